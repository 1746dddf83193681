// The processes a run starts: vq waits only on those still its own and signals only those it has
// proven its own (sim/own-processes.sh), so that the end of a run is bounded and reaches no
// stranger.
#include "ownprocess.h"
#include "runningboard.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <iterator>
#include <memory>
#include <vector>

#include <sched.h>

namespace vnq::test {
namespace vq_processes_test {

// A bash script that runs part of a run's life as vq runs it, with the files vq is made of
// sourced as vq sources them, on the board root VNQ_ROOT names, for the programs of the build
// VNQ_BUILD_DIR names (or those STAND_INS names); the board's files are read through the read
// tool of the build VNQ_BUILD_DIR names.
QString runScript(const QString& body)
{
    return QStringLiteral(R"sh(set -euo pipefail
here=$VNQ_SOURCE_DIR build=$VNQ_BUILD_DIR says="vq run" default_root=$VNQ_SOURCE_DIR/build/board-root
eval "$(grep -e '^run_sockets=' -e '^board_reader=' "$here/vq")"
build=${STAND_INS:-$VNQ_BUILD_DIR}
. "$here/scripts/messages.sh"
. "$here/sim/root-folders.sh"
. "$here/sim/board/VnQo/bin/_boardfile.sh"
. "$here/sim/board-run.sh"
)sh") + body;
}

bool writeProgram(const QString& path, const QByteArray& script)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + script) > 0
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The part of a run's life that RunOnOneCore runs by default: from holding the root to the end of
// its terminal.
const char* const terminalLife = R"sh(hold_board_root
take_board_root "./vq run"
start_wifi_hotplug
run_terminal -Basic
)sh";

// A run as vq runs it once it takes signals (runScript), that part of its life, in a session of
// its own on a root of its own, sharing one core with everything it starts, with that PATH: its
// terminal's stand-in says the clock screen is up, notes its pid in terminal.pid at the root, and
// ends at once on SIGINT or SIGTERM.
class RunOnOneCore {
public:
    explicit RunOnOneCore(const QByteArray& path = qgetenv("PATH"), const char* life = terminalLife)
    {
        if (!markAsBoardRoot(root.path()) || !QDir(root.path()).mkpath(QStringLiteral("VnQo/app/App"))
            || !QDir(root.path()).mkpath(QStringLiteral("var/log"))
            || !writeProgram(root.filePath(QStringLiteral("VnQo/app/App/VantroQo")),
                             "printf 'アクティブ化\\n' >>\"$VNQ_ROOT/var/log/VantroQo.log\"\n"
                             "echo $$ >\"$VNQ_ROOT/terminal.pid\"\nexec sleep 600\n"))
            return;
        QProcessEnvironment environment = withRoot(root.path());
        environment.insert(QStringLiteral("PATH"), QString::fromLocal8Bit(path));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setStandardOutputFile(outputDir.filePath(QStringLiteral("run.out")));
        const QString script = QStringLiteral("own_trap end_run_on INT TERM HUP\n") + QString::fromUtf8(life);
        run.start(QStringLiteral("taskset"), {QStringLiteral("-c"), firstCore(), QStringLiteral("bash"), QStringLiteral("-c"), runScript(script)});
        if (run.waitForStarted(5000))
            leader = OwnProcess::child(run.processId());
    }
    ~RunOnOneCore() { leader.signalGroup(SIGKILL); }

    QString printed() const { return fileText(outputDir.filePath(QStringLiteral("run.out"))); }
    bool clockIsUp() const { return printed().contains(QStringLiteral("vq run: the clock screen is up")); }
    bool ended() { return run.state() == QProcess::NotRunning || run.waitForFinished(0); }

    QTemporaryDir root{QStringLiteral("/tmp/vnq-ctrlc-XXXXXX")};
    QTemporaryDir outputDir;
    SessionProcess run;
    OwnProcess leader;

private:
    // The first core this test program may run on, as taskset -c names it.
    static QString firstCore()
    {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
            for (int core = 0; core < CPU_SETSIZE; ++core)
                if (CPU_ISSET(core, &cores))
                    return QString::number(core);
        }
        return QStringLiteral("0");
    }
};

// Ctrl-C ends the run at whatever moment it comes once the clock is up: the terminal ends as
// vq takes the signal, which then ends the run (end_run_on). Bash, its wait for the terminal
// interrupted just as the terminal's end came in, may count the terminal as running still; a
// second wait for it would block for as long as another child of vq lives, and the Wi-Fi
// adapter's helper lives as long as vq does. The runs of the sweep share one core, as on a busy
// machine, where the terminal often ends before vq takes the signal; each gets Ctrl-C (SIGINT to
// its process group) 4 ms after the one before. Each ends, with nothing left of it, and frees its
// root.
TEST(VqScript, CtrlCAtAnyMomentOnceTheClockIsUpEndsTheRun)
{
    std::vector<std::unique_ptr<RunOnOneCore>> runs;
    for (int moment = 0; moment < 8; ++moment) {
        runs.push_back(std::make_unique<RunOnOneCore>());
        ASSERT_TRUE(runs.back()->leader.isValid());
    }
    for (const auto& run : runs)
        ASSERT_TRUE(pollUntil([&] { return run->clockIsUp(); }, kRunComesUpWithinMs)) << run->printed().toStdString();
    for (const auto& run : runs) {
        ASSERT_TRUE(run->leader.signalGroup(SIGINT));
        QThread::usleep(4000);
    }
    for (std::size_t moment = 0; moment < runs.size(); ++moment) {
        SCOPED_TRACE("Ctrl-C " + std::to_string(moment * 4) + " ms after the first");
        RunOnOneCore& run = *runs[moment];
        EXPECT_TRUE(pollUntil([&] { return run.ended(); }, kRunEndsWithinMs))
            << "./vq run still runs:\n" << describedProcessesOf(run.leader.pid()) << "\n" << run.printed().toStdString();
        EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(run.leader.pid()).isEmpty(); }, 10000)) << describedProcessesOf(run.leader.pid());
        EXPECT_TRUE(rootIsFree(run.root.path()));
        EXPECT_TRUE(run.printed().endsWith(QStringLiteral("\nvq run: ended on INT; board root free\n"))) << run.printed().toStdString();
    }
}

// Stand-ins, first on PATH, of commands that vq runs, which do what the real ones do. Once armed,
// each ends only a second after it has said all it says (its output closed), as a command may on a
// busy machine, or as soon as the leader of its session, ./vq run, has ended before it: then it
// notes itself in outlived, one call a line.
class SlowToEnd {
public:
    explicit SlowToEnd(const QStringList& commands)
    {
        const QByteArray dir = QFile::encodeName(bin.path());
        ready = bin.isValid();
        for (const QString& command : commands) {
            const QString real = QStandardPaths::findExecutable(command);
            ready = ready && !real.isEmpty()
                 && writeProgram(bin.filePath(command),
                                 "call=\"$0 $*\"\n" + QFile::encodeName(real) + " \"$@\"\nstatus=$?\n"
                                 "if [ -e " + dir + "/armed ]; then\n"
                                 "  exec >/dev/null 2>&1\n"
                                 "  read -r stat </proc/$$/stat\n"
                                 "  set -- ${stat##*) }\n"
                                 "  leader=$4 i=0\n"
                                 "  while [ $i -lt 20 ]; do\n"
                                 "    read -r stat 2>/dev/null </proc/$leader/stat || break\n"
                                 "    case ${stat##*) } in Z*|X*) break ;; esac\n"
                                 "    sleep 0.05\n"
                                 "    i=$((i + 1))\n"
                                 "  done\n"
                                 "  [ $i -eq 20 ] || echo \"${call#" + dir + "/}\" >>" + dir + "/outlived\n"
                                 "fi\nexit $status\n");
        }
    }
    bool isReady() const { return ready; }
    QByteArray path() const { return QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"); }
    bool arm() const { return QFile(bin.filePath(QStringLiteral("armed"))).open(QIODevice::WriteOnly); }
    QString outlived() const { return fileText(bin.filePath(QStringLiteral("outlived"))); }

private:
    QTemporaryDir bin;
    bool ready = false;
};

// Nothing of a run is left once it has ended: every command that vq runs as the run ends has
// ended before vq ends, however long it takes to end after it has said all it says. The run ends
// on Ctrl-C, SIGTERM or SIGHUP to vq's pid, as its terminal ends by itself, and on a signal that
// comes while vq pauses (as it does between its looks for the clock screen; here for 30 s); each
// ends with its session empty, saying how it ended. Here the commands the end runs are slow to
// end.
TEST(VqScript, NothingOfARunOutlivesIt)
{
    enum class Moment { ClockUp, TerminalEnds, InAPause };
    struct Ending {
        Moment moment;
        int signal;  // to vq, or to the terminal where it ends by itself
        const char* said;
    };
    const Ending endings[] = {
        {Moment::ClockUp, SIGINT, "\nvq run: ended on INT; board root free\n"},
        {Moment::ClockUp, SIGTERM, "\nvq run: ended on TERM; board root free\n"},
        {Moment::ClockUp, SIGHUP, "\nvq run: ended on HUP; board root free\n"},
        {Moment::TerminalEnds, SIGTERM, "\nvq run: the terminal ended (on SIGTERM, status 143); board root free\n"},
        {Moment::InAPause, SIGTERM, "vq run: ended on TERM; board root free\n"},
    };
    const SlowToEnd slow({QStringLiteral("awk"), QStringLiteral("cut"), QStringLiteral("flock"), QStringLiteral("head"),
                          QStringLiteral("rm"), QStringLiteral("sed"), QStringLiteral("sort"), QStringLiteral("stat"),
                          QStringLiteral("xargs")});
    ASSERT_TRUE(slow.isReady());
    std::vector<std::unique_ptr<RunOnOneCore>> runs;
    for (const Ending& ending : endings) {
        runs.push_back(ending.moment == Moment::InAPause
                           ? std::make_unique<RunOnOneCore>(slow.path(), "hold_board_root\ntake_board_root \"./vq run\"\necho napping\nown_nap 30\n")
                           : std::make_unique<RunOnOneCore>(slow.path()));
        ASSERT_TRUE(runs.back()->leader.isValid());
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RunOnOneCore& run = *runs[i];
        if (endings[i].moment == Moment::InAPause)
            ASSERT_TRUE(pollUntil([&] { return run.printed().contains(QStringLiteral("napping\n")); }, kRunComesUpWithinMs));
        else
            ASSERT_TRUE(pollUntil([&] { return run.clockIsUp(); }, kRunComesUpWithinMs)) << run.printed().toStdString();
    }
    ASSERT_TRUE(slow.arm());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RunOnOneCore& run = *runs[i];
        if (endings[i].moment != Moment::TerminalEnds) {
            EXPECT_TRUE(run.leader.signal(endings[i].signal));
            continue;
        }
        // Its environment, which shows it the test's own, does not show while it starts sleep.
        const QString noted = run.root.filePath(QStringLiteral("terminal.pid"));
        OwnProcess terminal;
        ASSERT_TRUE(pollUntil(
            [&] {
                if (fileText(noted).endsWith(QLatin1Char('\n')))
                    terminal = OwnProcess::marked(fileText(noted).trimmed().toLongLong(), OwnProcess::Quietly);
                return terminal.isValid();
            },
            10000));
        EXPECT_TRUE(terminal.signal(endings[i].signal));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(endings[i].said);
        RunOnOneCore& run = *runs[i];
        ASSERT_TRUE(pollUntil([&] { return run.ended(); }, kRunEndsWithinMs)) << describedProcessesOf(run.leader.pid());
        EXPECT_TRUE(liveProcessesOf(run.leader.pid()).isEmpty()) << liveProcessesOf(run.leader.pid()).join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(run.printed().endsWith(QLatin1String(endings[i].said))) << run.printed().toStdString();
    }
    // What outlived a run notes so once the run has ended.
    for (const auto& run : runs)
        EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(run->leader.pid()).isEmpty(); }, 40000));
    EXPECT_EQ(slow.outlived().toStdString(), "");
}

// A program of the run that has ended, and whose number another process has taken since, is
// neither signalled nor waited on as the run ends: vq knows its programs by their pid and start,
// as the tests know theirs (OwnProcess). In a PID namespace of its own the run can have the
// number given to a stranger for certain (ns_last_pid): here the simulated reader, which the
// script ends once the card service's stand-in has started (nothing else of the run makes a
// process by then, which would take the number first), and a process that leads a group of its
// own, as the background build of ./vq test does.
TEST(VqScript, AProgramWhoseNumberAStrangerTookIsNeitherSignalledNorWaitedOn)
{
    const QStringList namespaced{QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QStringLiteral("--kill-child")};
    if (QProcess::execute(QStringLiteral("unshare"), namespaced + QStringList{QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no PID namespace can be made here (unshare --pid)";
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-stranger-XXXXXX"));
    ASSERT_TRUE(root.makeDir(QStringLiteral("/dev")) && root.makeDir(QStringLiteral("/var/log")) && root.makeDir(QStringLiteral("/tmp")));
    QTemporaryDir standIns;
    ASSERT_TRUE(QDir(standIns.path()).mkpath(QStringLiteral("sim/reader")) && QDir(standIns.path()).mkpath(QStringLiteral("reader/cardpoll")));
    ASSERT_TRUE(writeProgram(standIns.filePath(QStringLiteral("sim/reader/vnq_sim_reader")),
                             "echo $$ >\"$VNQ_ROOT/reader.pid\"\nexec \"$VNQ_BUILD_DIR/sim/reader/vnq_sim_reader\"\n"));
    ASSERT_TRUE(writeProgram(standIns.filePath(QStringLiteral("reader/cardpoll/cardpoll")),
                             "echo $$ >\"$VNQ_ROOT/cardpoll.pid\"\nexec sleep 600\n"));
    QProcessEnvironment env = withRoot(root.root());
    env.insert(QStringLiteral("STAND_INS"), standIns.path());
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("unshare"), namespaced + QStringList{QStringLiteral("bash"), QStringLiteral("-c"), runScript(QStringLiteral(R"sh(
# stranger_takes <pid>: starts a process that gets that number, once the process that had it is
# gone (the number before it is the last one given).
stranger_takes() {
  while [ -e "/proc/$1" ]; do sleep 0.05; done
  echo $(($1 - 1)) >/proc/sys/kernel/ns_last_pid
}
# state_of <pid>: the state of that process, "gone" once it has been collected.
state_of() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || { echo gone; return; }
  stat=${stat##*) }
  echo "${stat%% *}"
}
start_card_reader
reader=$(<"$VNQ_ROOT/reader.pid")
# The card service has started, and with it every process its start made.
until [ -s "$VNQ_ROOT/cardpoll.pid" ]; do sleep 0.05; done
kill -TERM "$reader"
stranger_takes "$reader"
sleep 600 &
echo "the reader's number taken: $([ $! = "$reader" ] && echo yes || echo "no, $! for $reader")"
end_run
echo "the stranger: $(state_of "$reader")"

set -m
sleep 0.1 &
own_note build $!
set +m
stranger_takes "${build%%:*}"
set -m
sleep 600 &
set +m
echo "the build's number taken: $([ $! = "${build%%:*}" ] && echo yes || echo no)"
own_signal_group TERM "$build"
sleep 0.2
echo "the group's stranger: $(state_of "${build%%:*}")"
)sh"))});
    ASSERT_TRUE(run.waitForFinished(60000)) << run.readAll().toStdString();
    const QString said = QString::fromUtf8(run.readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("the reader's number taken: yes\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("the stranger: S\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("the build's number taken: yes\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("the group's stranger: S\n"))) << said.toStdString();
}

// The processes vq ends, and those it has to kill, leave no line of bash's behind ("line 140:
// 1234 Killed ..."), which bash says at the next command once it has collected a child that a
// signal ended: the run's end is said in vq's own lines alone. Rounds of both ways, the kill as
// own_end makes it once SIGTERM is not taken in time.
TEST(VqScript, TheProcessesItEndsLeaveNoLineOfBashs)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(R"sh(. "$VNQ_SOURCE_DIR/sim/own-processes.sh"
for round in {1..60}; do
  sleep 600 &
  own_note child $!
  if ((round % 3)); then
    own_signal KILL "$child"
    own_await 3 "$child" || true
    own_wait "$child" || true
  else
    own_end "$child"
  fi
  : the next command
done
echo ended
)sh")});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(run.readAll()).toStdString(), "ended\n");
}

// The lines of a shell script that run one of the commands as a command of their own (by
// default kill, wait or pkill, which wait on or signal a process), but for those that list the
// signals' names or signal the script itself: each as "<line>: <text>".
QStringList processCallsIn(const QString& text, const QString& commands = QStringLiteral("kill|wait|pkill"))
{
    const QRegularExpression command(
        QStringLiteral(R"re((?:^|[;&|({!`]|\$\(|\b(?:then|do|else|if|elif|while|until|exec|command|builtin|xargs|env|nohup)\b|\btrap\s+["'])\s*(%1)\b([^;&|)`]*))re").arg(commands));
    static const QRegularExpression allowed(QStringLiteral(R"re(^\s+-l\b|\s\\?\$\\?\$(?:["'\s]|$))re"));
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        line = line.section(QRegularExpression(QStringLiteral(R"(\s#)")), 0, 0);
        for (auto it = command.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch call = it.next();
            if (call.captured(1) == QLatin1String("kill") && allowed.match(call.captured(2)).hasMatch())
                continue;
            found << QStringLiteral("%1: %2").arg(i + 1).arg(lines[i].trimmed());
            break;
        }
    }
    return found;
}

// The scan finds each way around the rule and takes what is none.
TEST(VqScript, TheScanOfWaitsAndSignalsFindsEachCall)
{
    const char* calls[] = {
        "kill -TERM \"$pid\" 2>/dev/null || true",
        "  wait \"$step_pid\" || status=$?",
        "if kill -0 \"$follow\" 2>/dev/null; then",
        "while kill -0 \"$pid\"; do sleep 1; done",
        "sleep 1 & wait $!",
        "trap \"kill $helper\" EXIT",
        "pkill -f VantroQo",
        "left=$(still_running); [ -n \"$left\" ] && kill -KILL $left",
        "kill -- \"-$background_pid\"",
    };
    for (const char* call : calls)
        EXPECT_EQ(processCallsIn(QString::fromLatin1(call)).size(), 1) << call;
    const char* none[] = {
        "refuse 2 \"a terminal already runs ($holder); end it with Ctrl-C in its shell or kill $pid\"",
        "local how=\"kill$pids\"",
        "how=\"kill -- -$groups (their process group)\"",
        "kill -s \"$1\" $$",
        "for signal in INT TERM HUP; do trap \"trap - $signal; kill -s $signal \\$\\$\" \"$signal\"; done",
        "if [ \"$status\" -gt 128 ] && signal=$(kill -l \"$status\" 2>/dev/null); then",
        "# kill -TERM \"$pid\"",
        "own_wait \"$terminal\" || status=$?  # waits for it",
        "await_clock_screen \"$logged\"",
    };
    for (const char* line : none)
        EXPECT_TRUE(processCallsIn(QString::fromLatin1(line)).isEmpty()) << line;
    for (const char* line : {"sleep 0.1", "while [ -e \"$f\" ]; do sleep 0.5; done", "( sleep 2; board_replace \"$f\" ) &"})
        EXPECT_EQ(processCallsIn(QString::fromLatin1(line), QStringLiteral("sleep")).size(), 1) << line;
    for (const char* line : {"own_nap 0.1", "echo \"no sleep here\"", "# sleep 1"})
        EXPECT_TRUE(processCallsIn(QString::fromLatin1(line), QStringLiteral("sleep")).isEmpty()) << line;
}

// The scripts wait on a process and signal one only through sim/own-processes.sh, whose
// functions prove the process their own first: vq, the scripts it runs and sources, and the
// board's stand-ins. The bash scripts among them pause through it too (own_nap).
TEST(VqScript, ScriptsWaitAndSignalOnlyThroughOwnProcesses)
{
    const QString tree = sourceTree();
    QStringList scripts{QStringLiteral("vq")};
    for (const char* folder : {"scripts", "sim", "sim/bin", "sim/board"}) {
        const bool deep = QLatin1String(folder) == QLatin1String("sim/board");
        QDirIterator it(tree + QLatin1Char('/') + QLatin1String(folder), QDir::Files,
                        deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.peek(2) == "#!")
                scripts << path.mid(tree.size() + 1);
            else if (path.endsWith(QLatin1String(".sh")))
                scripts << path.mid(tree.size() + 1);
        }
    }
    EXPECT_TRUE(scripts.contains(QStringLiteral("sim/board-run.sh")) && scripts.contains(QStringLiteral("sim/wifi-hotplug.sh"))
                && scripts.contains(QStringLiteral("sim/step-guard.sh")) && scripts.contains(QStringLiteral("scripts/build-tree.sh")))
        << scripts.join(QLatin1Char(' ')).toStdString();
    QStringList around;
    for (const QString& script : scripts) {
        if (script == QLatin1String("sim/own-processes.sh"))
            continue;
        const QString text = fileText(tree + QLatin1Char('/') + script);
        for (const QString& call : processCallsIn(text))
            around << script + QLatin1Char(':') + call;
        // The bash scripts (and the files they source, which name no shell) wait between their
        // looks through own_nap, which starts no process; a sleep each time would start thousands
        // in a test pass. The board's stand-ins run under sh, which has no timed read.
        const QString shell = text.section(QLatin1Char('\n'), 0, 0);
        if (!shell.startsWith(QLatin1String("#!")) || shell.contains(QLatin1String("bash"))) {
            for (const QString& call : processCallsIn(text, QStringLiteral("sleep")))
                around << script + QLatin1Char(':') + call;
        }
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QLatin1Char('\n')).toStdString();
}

// The lines of a shell script as "<line>: <text>" that match the pattern, but for comments and
// those within one of the functions named (the function's text from "name() {" to the "}" that
// begins a line), and those before the first line that sources one of the files given (none:
// from the first line on).
QStringList linesOutside(const QString& text, const QRegularExpression& pattern, const QStringList& functions,
                         const QStringList& sourcedFirst = {})
{
    QStringList found;
    QString function;
    bool on = sourcedFirst.isEmpty();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.endsWith(QStringLiteral("() {")))
            function = line.section(QLatin1Char('('), 0, 0);
        else if (line == QLatin1String("}"))
            function.clear();
        for (const QString& file : sourcedFirst)
            on = on || (line.startsWith(QLatin1String(". ")) && line.contains(file));
        if (!on || line.trimmed().startsWith(QLatin1Char('#')) || functions.contains(function))
            continue;
        if (pattern.match(line.section(QRegularExpression(QStringLiteral(R"(\s#)")), 0, 0)).hasMatch())
            found << QStringLiteral("%1: %2").arg(i + 1).arg(line.trimmed());
    }
    return found;
}

// A process the run starts in the background, and what it reads a command's output through.
const QRegularExpression backgroundStart(QStringLiteral(R"re((^|[^&<>|0-9])&\s*$|^\s*coproc\b)re"));
const QRegularExpression processSubstitution(QStringLiteral(R"re([<>]\()re"));

// The scans find each way around the run's one start and the run's reads.
TEST(VqScript, TheScansOfTheRunsStartsFindEachWayAround)
{
    const char* starts[] = {"  \"$here/sim/wifi-hotplug.sh\" \"$VNQ_ROOT\" \"$run_self\" >/dev/null &",
                            "  (cd \"$VNQ_ROOT/VnQo/app/App\" && run_program ./VantroQo \"$1\") &",
                            "  run_program \"$build/x\" >>\"$(board_output \"$log\")\" 2>&1 &", "  ) <&0 &",
                            "  coproc step_guard { run_program x; }"};
    for (const char* line : starts)
        EXPECT_EQ(linesOutside(QString::fromLatin1(line), backgroundStart, {}).size(), 1) << line;
    for (const char* line : {"  [ -n \"$a\" ] && b", "  x >&2", "  exec 2>&1", "  a &&", "  cmd <&0", "# x &"})
        EXPECT_TRUE(linesOutside(QString::fromLatin1(line), backgroundStart, {}).isEmpty()) << line;
    EXPECT_EQ(linesOutside(QStringLiteral("  done < <(awk '{ print $7 }' /proc/net/unix)"), processSubstitution, {}).size(), 1);
    EXPECT_TRUE(linesOutside(QStringLiteral("  inodes=$(awk '{ print $7 }' /proc/net/unix)\n  [ $((a << 1)) -gt 0 ]"), processSubstitution, {})
                    .isEmpty());
    EXPECT_TRUE(linesOutside(QStringLiteral("start_own() {\n  x &\n}"), backgroundStart, {QStringLiteral("start_own")}).isEmpty());
}

// Every process a run starts goes through its one start, start_own (sim/board-run.sh), which gives
// it the run's mark and notes it before vq takes a signal, but for the guard of the steps, which
// carries no mark and is noted the same way: no other line of the run's scripts starts a process
// in the background (vq's other is ./vq test's background build; its steps start through
// own_beside). Nor do they read a command's output through a process substitution, which bash
// does not wait for: a look that returns before the end of that output leaves the command
// running, a process of the run after its end. The one that is waited for is the nap's pipe, whose process ends at once.
TEST(VqScript, TheRunStartsEachProcessThroughItsOneStart)
{
    const QString tree = sourceTree() + QLatin1Char('/');
    QStringList around;
    for (const QString& call : linesOutside(fileText(tree + QStringLiteral("sim/board-run.sh")), backgroundStart,
                                            {QStringLiteral("start_own"), QStringLiteral("start_step_guard")}))
        around << QStringLiteral("sim/board-run.sh:") + call;
    for (const QString& call : linesOutside(fileText(tree + QStringLiteral("vq")), backgroundStart,
                                            {QStringLiteral("background_build")}))
        around << QStringLiteral("vq:") + call;
    const struct {
        const char* script;
        QStringList waitedFor;
    } reads[] = {
        {"vq", {}},
        {"sim/board-run.sh", {}},
        {"sim/own-processes.sh", {QStringLiteral("own_nap_pipe")}},
        {"sim/run-marks.sh", {}},
        {"sim/step-guard.sh", {}},
        {"sim/wifi-hotplug.sh", {}},
    };
    for (const auto& read : reads) {
        const QString text = fileText(tree + QLatin1String(read.script));
        EXPECT_FALSE(text.isEmpty()) << read.script;
        for (const QString& call : linesOutside(text, processSubstitution, read.waitedFor))
            around << QLatin1String(read.script) + QLatin1Char(':') + call;
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QLatin1Char('\n')).toStdString();
}

// Every script takes a signal through own_trap (sim/own-processes.sh), whose trap only notes it:
// bash runs a trap wherever its loop of commands stands, and one that ran commands there, a
// function's call within a read or within another trap's, has broken bash's own records
// (SignalNotes). A trap that only ignores the signal or gives back its default action is none.
// Every bash script of vq's, from its first line: vq, the scripts it sources and runs, and
// those of scripts/.
TEST(VqScript, ScriptsTakeSignalsOnlyThroughOwnTrap)
{
    const QRegularExpression signalTrap(QStringLiteral(R"re(\btrap\s+(?!''\s|-\s)\S.*\s(("?\$\w+"?)|INT|TERM|HUP|QUIT|USR1|USR2)\s*(;.*)?$)re"));
    for (const char* line : {"trap 'end_watch; exit 143' TERM", "  trap \"end_run_on $signal\" $signal", "trap end_marked TERM INT HUP",
                             "trap 'exit 130' INT", "  card | set | cloud) trap 'trap - INT; kill -s INT $$' INT ;;"})
        EXPECT_EQ(linesOutside(QString::fromLatin1(line), signalTrap, {}).size(), 1) << line;
    for (const char* line : {"trap '' INT TERM HUP", "  trap - INT QUIT", "trap end_run EXIT", "own_trap end_run_on INT TERM HUP",
                             "  trap - \"$1\"", "  (trap '' INT TERM HUP; exec rm -f -- \"$name\")",
                             "  trap 'rm -f \"$log\"' EXIT"})
        EXPECT_TRUE(linesOutside(QString::fromLatin1(line), signalTrap, {}).isEmpty()) << line;

    const QString tree = sourceTree() + QLatin1Char('/');
    QStringList scripts{QStringLiteral("vq")};
    for (const char* folder : {"sim", "scripts"}) {
        QDirIterator it(tree + QLatin1String(folder), {QStringLiteral("*.sh")}, QDir::Files);
        while (it.hasNext())
            scripts << it.next().mid(tree.size());
    }
    EXPECT_TRUE(scripts.contains(QStringLiteral("scripts/test-tree.sh")) && scripts.contains(QStringLiteral("sim/step-guard.sh")))
        << scripts.join(QLatin1Char(' ')).toStdString();
    QStringList around;
    for (const QString& script : scripts) {
        if (script == QLatin1String("sim/own-processes.sh"))
            continue;
        for (const QString& call : linesOutside(fileText(tree + script), signalTrap, {}))
            around << script + QLatin1Char(':') + call;
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QLatin1Char('\n')).toStdString();
}

// The script with the lines of its top, outside its functions, before it first sets a trap
// through own_trap left empty: the script takes no signal yet as it runs them.
QString withoutTopBeforeTrap(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    bool inFunction = false;
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("own_trap ")) || line.contains(QRegularExpression(QStringLiteral(R"(^\s+\S.*\)\s+own_trap )"))))
            break;
        if (line.endsWith(QStringLiteral("() {")))
            inFunction = true;
        else if (line == QLatin1String("}"))
            inFunction = false;
        else if (!inFunction)
            line.clear();
    }
    return lines.join(QLatin1Char('\n'));
}

// A script that takes signals through own_trap expands no command or process substitution in the
// shell that sets the trap: bash parses one as it runs it, and a trap that comes meanwhile fails
// to parse ("interrupt trap: line 2: unexpected EOF while looking for matching `)'"), the signal
// lost and the script ended by set -e. A command's output is read through own_output. What is
// none of that: a substitution in the words of a refusal (the command ends there), a line at the
// top of the script before it sets the trap, and a function that runs only in a subshell (the
// lock's look, the one-process pass's programs), before the trap is set (the nap's pipe), or once
// signals are ignored (the end of a run). A substitution whose failure leads to a refusal is
// expanded all the same, before the refusal, whether or not it fails.
QStringList substitutionsInTheShell(const QString& text, const QStringList& exempt)
{
    const QRegularExpression substitution(QStringLiteral(R"re(\$\((?!\()|[<>]\((?!\())re"));
    const QRegularExpression refusal(QStringLiteral(R"(\b(refuse|misuse|too_many)\s)"));
    QStringList found;
    for (const QString& call : linesOutside(text, substitution, exempt)) {
        const QRegularExpressionMatch refused = refusal.match(call);
        if (!refused.hasMatch() || substitution.match(call).capturedStart() < refused.capturedStart())
            found << call;
    }
    return found;
}

TEST(VqScript, ScriptsThatTakeSignalsExpandNoSubstitutionInTheirShell)
{
    const struct {
        const char* line;
        bool found;
    } lines[] = {
        {"  said=$(x)", true},
        {"  exec {fd}< <(tool)", true},
        {"  [ -n \"$(f)\" ] || return 0", true},
        {"  vq_pid=$(\"$vq\" pid) || refuse 1 \"./vq pid names no run\"", true},
        {"  x=$(f) && [ -n \"$x\" ] || misuse \"$(quoted \"$1\") is no word\"", true},
        {"  [ -n \"$1\" ] || refuse 2 \"$(quoted \"$1\") is no word\" \"$usage\"", false},
        {"  too_many \"$(quoted \"$2\")\"", false},
        {"  ok=`x`", false},
        {"  n=$((a + 1))", false},
        {"  own_output said x", false},
        {"  own_output vq_pid \"$vq\" pid || refuse 1 \"./vq pid names no run\"", false},
        {"  [ $((${EPOCHREALTIME/[.,]/} - start)) -lt 1 ]", false},
    };
    for (const auto& l : lines)
        EXPECT_EQ(substitutionsInTheShell(QString::fromLatin1(l.line), {}).size(), l.found ? 1 : 0) << l.line;

    const struct {
        const char* script;
        QStringList exempt;
    } scripts[] = {
        {"vq", {}},
        {"sim/own-processes.sh", {QStringLiteral("own_nap_pipe"), QStringLiteral("own_output")}},
        {"sim/board-run.sh", {QStringLiteral("run_marked"), QStringLiteral("say_run_ended")}},
        {"sim/root-folders.sh", {}},
        // hold_board_root runs mkdir again for its words only where it failed, to refuse with them.
        {"sim/root-lock.sh",
         {QStringLiteral("lock_held"), QStringLiteral("lock_carriers"), QStringLiteral("lock_holders"), QStringLiteral("descriptors_on"),
          QStringLiteral("processes_named"), QStringLiteral("hold_board_root")}},
        {"sim/run-marks.sh", {}},
        {"sim/step-guard.sh", {}},
        {"sim/wifi-hotplug.sh", {}},
        {"scripts/test-tree.sh", {QStringLiteral("one_process_runs"), QStringLiteral("longest_first"), QStringLiteral("failed_tests_of")}},
        {"scripts/early-signal-probe.sh", {}},
        {"scripts/soak-stamping.sh", {}},
    };
    const QString tree = sourceTree() + QLatin1Char('/');
    QStringList around;
    for (const auto& script : scripts) {
        const QString text = fileText(tree + QLatin1String(script.script));
        EXPECT_FALSE(text.isEmpty()) << script.script;
        for (const QString& call : substitutionsInTheShell(withoutTopBeforeTrap(text), script.exempt))
            around << QLatin1String(script.script) + QLatin1Char(':') + call;
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QLatin1Char('\n')).toStdString();
}

}  // namespace vq_processes_test
}  // namespace vnq::test
