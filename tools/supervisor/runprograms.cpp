#include "runprograms.h"

#include "boardfiles.h"

#include "vnq_boardfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vnq::supervise {

namespace {

bool isFilled(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && status.st_size > 0;
}

}  // namespace

std::string mockParameterFile(const std::string& edition)
{
    if (edition == "-Cloud")
        return "cloud.param";
    if (edition == "-Merid")
        return "merid.param";
    return {};
}

std::vector<ProgramRow> programsOf(const RunPlan& plan)
{
    const std::string& root = plan.root;
    std::vector<ProgramRow> rows;
    ProgramRow display;
    if (plan.standInDisplay) {
        display.called = "the display stand-in";
        display.argv = {plan.build + "/sim/display/vnq_sim_display"};
        display.log = root + "/var/log/sim-display.log";
        // It listens on its control socket once it listens on the screen socket.
        display.ready = ProgramRow::Ready::Listens;
        display.readyAt = root + "/tmp/vistrel-stand-in.ctl";
    } else {
        // Started first: the terminal's screen client drops an update sent before it is connected.
        display.called = "the display server";
        display.argv = {"./Vistrel"};
        display.folder = root + "/VnQo/app/App";
        display.log = root + "/var/log/Vistrel.log";
        display.ready = ProgramRow::Ready::Listens;
        display.readyAt = root + "/tmp/vistrel.uds";
    }
    rows.push_back(display);

    // cardpoll opens the reader's line once this run's reader has linked it (the run removed any
    // earlier link), which the reader does once it listens on its control socket.
    ProgramRow reader;
    reader.called = "the simulated reader";
    reader.argv = {plan.build + "/sim/reader/vnq_sim_reader"};
    reader.log = root + "/var/log/sim-reader.log";
    reader.ready = ProgramRow::Ready::ListensAndLinked;
    reader.readyAt = root + "/tmp/vnq_sim_reader.ctl";
    reader.linkedAt = root + "/dev/ttyS0";
    rows.push_back(reader);

    // cardpoll waits for /var/log/iccard_start, which the terminal writes at its settings load. Its
    // chip is a program on a shared machine, which may answer later than a chip on the board's
    // line: each exchange has a second where the board's chip has 100 ms, and each exchange of its
    // start-up 30 s, which a busy machine's wait for the processor can take (the board sets no such
    // wait). A wait the run's environment names already (a test's shorter one) stays.
    ProgramRow cardpoll;
    cardpoll.called = "the card service cardpoll";
    cardpoll.argv = {plan.build + "/reader/cardpoll/cardpoll", "-t", "1000"};
    const char* startWait = std::getenv("VNQ_CARDPOLL_START_WAIT_MS");
    cardpoll.environment = {std::string("VNQ_CARDPOLL_START_WAIT_MS=") + (startWait && *startWait ? startWait : "30000")};
    cardpoll.log = root + "/var/log/cardpoll.log";
    rows.push_back(cardpoll);

    // The simulated Wi-Fi adapter comes and goes with its power line while the run lives; what the
    // watch says is the run's to show.
    ProgramRow wifi;
    wifi.called = "the Wi-Fi watch";
    wifi.argv = {plan.here + "/sim/wifi-hotplug.sh", root, plan.self};
    rows.push_back(wifi);

    const std::string parameters = mockParameterFile(plan.edition);
    if (!parameters.empty()) {
        // It writes fresh parameter files, which the terminal reads once at its start.
        ProgramRow mock;
        mock.called = "the mock cloud";
        mock.argv = {plan.build + "/sim/cloud/vnq_mock_cloud", "--root", root};
        mock.log = root + "/var/log/mock-cloud.out";
        mock.removedFirst = {root + "/VnQo/var/cloud.param", root + "/VnQo/var/merid.param"};
        mock.ready = ProgramRow::Ready::Writes;
        mock.readyAt = root + "/VnQo/var/" + parameters;
        rows.push_back(mock);
    }
    return rows;
}

std::string readinessOf(const ProgramRow& row)
{
    switch (row.ready) {
    case ProgramRow::Ready::Listens:
        return "listened on " + row.readyAt;
    case ProgramRow::Ready::ListensAndLinked:
        return "linked " + row.linkedAt;
    case ProgramRow::Ready::Writes:
        return "wrote " + row.readyAt;
    case ProgramRow::Ready::AtOnce:
        break;
    }
    return "started";
}

bool isReady(const Program& program)
{
    const ProgramRow& row = program.row;
    switch (row.ready) {
    case ProgramRow::Ready::AtOnce:
        return true;
    case ProgramRow::Ready::Listens:
        return listensOn(program.pid, row.readyAt);
    case ProgramRow::Ready::ListensAndLinked:
        return listensOn(program.pid, row.readyAt) && isLink(row.linkedAt);
    case ProgramRow::Ready::Writes:
        return isFilled(row.readyAt);
    }
    return false;
}

std::optional<Program> startProgram(Context& context, const ProgramRow& row, const std::vector<std::string>& environment)
{
    Program program;
    program.row = row;
    for (const std::string& file : row.removedFirst)
        unlink(file.c_str());
    int log = -1;
    int words[2] = {-1, -1};
    if (!row.log.empty()) {
        // A link in the place of its log is removed, so that the log is a file of the root's own.
        if (isLink(row.log))
            unlink(row.log.c_str());
        program.logged = sizeOf(row.log);
        log = vnq_open_append(row.log.c_str());
        if (log < 0) {
            const int error = errno;
            char reason[512];
            program.notWritten = row.log + " not written: " + vnq_write_failure_reason(row.log.c_str(), error, reason, sizeof reason);
            context.saying.say(program.notWritten);
            if (pipe2(words, O_CLOEXEC) == 0)
                log = words[1];
        }
    }
    Launch launch;
    launch.argv = row.argv;
    launch.folder = row.folder;
    launch.environment = environment;
    launch.environment.insert(launch.environment.end(), row.environment.begin(), row.environment.end());
    launch.holdsTheRoot = true;
    launch.logTo(log);
    int error = 0;
    program.pid = startUnder(context, launch, &error);
    if (log >= 0)
        close(log);
    if (words[0] >= 0) {
        if (program.pid > 0)
            program.words = context.loop.follow(words[0]);
        else
            close(words[0]);
    }
    if (program.pid < 0) {
        context.saying.say("cannot start " + row.called + " (" + row.argv.front() + "): " + std::strerror(error));
        return std::nullopt;
    }
    bool there = false;
    program.entry = lookAt(program.pid, &there);
    return program;
}

std::string Program::whereItsLinesAre() const
{
    if (row.log.empty())
        return "what it said is above";
    if (notWritten.empty())
        return "see " + row.log;
    const std::string last = words ? words->lastLine() : std::string();
    return row.log + " could not be written; " + (last.empty() ? std::string("it said nothing") : "it said last: " + last);
}

std::string Program::lastSaid(const std::string& text) const
{
    std::string said;
    if (notWritten.empty()) {
        const FileRead read = readPast(row.log, logged, kProgramLogWindow);
        said = read.content;
    } else if (words) {
        said = words->kept + words->partial;
    }
    const std::size_t at = said.rfind(text);
    if (at == std::string::npos)
        return {};
    const std::size_t end = said.find('\n', at);
    return said.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace vnq::supervise
