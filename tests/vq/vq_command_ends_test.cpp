// vq's commands but run and test end whole: a signal ends them by that signal wherever it comes,
// noted as it comes and taken where vq looks, at the latest as vq ends, whatever failed after it;
// and they leave no file of their own behind.
#include "commandstubs.h"
#include "runningboard.h"
#include "tempboardroot.h"
#include "treepaths.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

namespace vnq::test {
namespace vq_command_ends_test {

const struct {
    const char* name;
    int number;
} kSignals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};

// How the signal comes: to vq's pid alone, or as Ctrl-C on a terminal sends it, to every process
// of vq's process group (vq's pid names it: vq runs in a session of its own).
enum class To { Vq, Group };

// The body of a stand-in that sends the signal (STUB_SIGNAL) to vq or its group (STUB_TO) at the
// first call of the programs named (STUB_PROGRAMS) whose arguments name something in TMPDIR (the
// mark "sent"); with STUB_DIES, the stand-in then dies, as a signal kills a program.
const char kSendsAtTheFirstCallInTmpdir[] = R"sh(
at=""
for argument; do
  if [[ $argument == "$TMPDIR"/* ]]; then at=1; fi
done
if [ -n "$at" ] && [[ " $STUB_PROGRAMS " == *" $name "* ]] && first sent; then
  send "$STUB_SIGNAL" "$STUB_TO"
  if [ -n "${STUB_DIES:-}" ]; then kill -s KILL $$; fi
fi
)sh";

// What a ./vq command did: how it ended and what it said.
struct Ended {
    bool ended = false;
    bool bySignal = false;
    int status = -1;  // the exit status, or the signal that ended it
    QByteArray output, errors;
};

// Runs ./vq with these arguments in a session of its own (as a shell with job control starts a
// program), in the folder given, with the environment given.
Ended runInASession(const QStringList& args, const QString& folder, const QProcessEnvironment& environment)
{
    SessionProcess vq;
    vq.setWorkingDirectory(folder);
    vq.setProcessEnvironment(environment);
    vq.start(QStringLiteral("bash"), QStringList{sourceTree() + QStringLiteral("/vq")} + args);
    Ended ended;
    // Only a bound against a command that never ends.
    ended.ended = vq.waitForFinished(120000);
    ended.bySignal = vq.exitStatus() == QProcess::CrashExit;
    ended.status = vq.exitCode();
    ended.output = vq.readAllStandardOutput();
    ended.errors = vq.readAllStandardError();
    return ended;
}

// The commands, as each reaches the board root: without a terminal or a board, each would refuse.
const char* const kCommands[][3] = {
    {"help", nullptr, nullptr},
    {"shot", "--as-is", "screen.png"},
    {"press", "Back", nullptr},
    {"card", "0123456789abcdef", nullptr},
    {"set", "動作モード", "2"},
};

QStringList wordsOf(const char* const (&command)[3])
{
    QStringList words;
    for (const char* word : command)
        if (word)
            words << QString::fromUtf8(word);
    return words;
}

// A signal that comes while vq makes the private file it reads a command's output through, or as
// that file's name goes, waits until the file is gone, and then ends vq by that signal: SIGINT,
// SIGTERM or SIGHUP to vq's pid, or Ctrl-C, for every command. vq neither goes on (./vq shot and
// ./vq press went on to their end and exited 0, the signal discarded) nor leaves the file in
// TMPDIR (./vq card and ./vq set did at SIGTERM and SIGHUP, and at a Ctrl-C that came as the
// program that removes its name started). The stand-ins of the programs that make the file and
// remove its name send the signal as they run, the one that removes it then dies as the Ctrl-C
// would kill it before it ignored the signal.
TEST(VqCommandEnds, ASignalAsItMakesItsOutputFileEndsItByTheSignalAndLeavesNothing)
{
    const CommandStubs stubs({QStringLiteral("mkdir"), QStringLiteral("mktemp"), QStringLiteral("rm")}, kSendsAtTheFirstCallInTmpdir);
    ASSERT_TRUE(stubs.isReady());
    struct Moment {
        const char* what;
        bool atRemoval;
        To to;
        int signalIndex;
    };
    const Moment moments[] = {
        {"SIGINT to vq as the file is made", false, To::Vq, 0},
        {"SIGTERM to vq as the file is made", false, To::Vq, 1},
        {"SIGHUP to vq as the file is made", false, To::Vq, 2},
        {"Ctrl-C as the file is made", false, To::Group, 0},
        {"Ctrl-C that kills the removal of the file's name", true, To::Group, 0},
    };
    for (const auto& command : kCommands) {
        for (const Moment& moment : moments) {
            const QStringList words = wordsOf(command);
            SCOPED_TRACE((words.join(QLatin1Char(' ')) + QStringLiteral(": ") + QLatin1String(moment.what)).toStdString());
            TempBoardRoot root;
            QTemporaryDir tmpdir, folder;
            ASSERT_TRUE(tmpdir.isValid() && folder.isValid());
            stubs.forget(QStringLiteral("sent"));
            QProcessEnvironment environment = withRoot(root.root());
            environment.insert(QStringLiteral("PATH"), stubs.path());
            environment.insert(QStringLiteral("TMPDIR"), tmpdir.path());
            environment.insert(QStringLiteral("STUB_SIGNAL"), QLatin1String(kSignals[moment.signalIndex].name));
            environment.insert(QStringLiteral("STUB_TO"), moment.to == To::Group ? QStringLiteral("group") : QStringLiteral("vq"));
            environment.insert(QStringLiteral("STUB_PROGRAMS"), moment.atRemoval ? QStringLiteral("rm") : QStringLiteral("mkdir mktemp"));
            if (moment.atRemoval)
                environment.insert(QStringLiteral("STUB_DIES"), QStringLiteral("1"));
            const Ended ended = runInASession(words, folder.path(), environment);
            ASSERT_TRUE(ended.ended);
            EXPECT_TRUE(stubs.marked(QStringLiteral("sent")));
            EXPECT_TRUE(ended.bySignal) << "it exited with status " << ended.status << ": " << ended.errors.toStdString();
            EXPECT_EQ(ended.status, kSignals[moment.signalIndex].number);
            EXPECT_EQ(QDir(tmpdir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).join(QLatin1Char(' ')).toStdString(),
                      "");
            EXPECT_TRUE(ended.output.isEmpty()) << "it went on: " << ended.output.left(200).toStdString();
            EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("screen.png"))));
        }
    }
}

// A build tree of the test's own, configured, whose build runs the stand-in of ninja. It lacks the
// board's tools, which every command that reaches a board root then builds first; or its board
// tools are the build's (the board root tool and the read tool), and ./vq shot's program a
// stand-in too. The stand-in of a step, "build" or "shot", sends the signal (STUB_SIGNAL to vq or
// its group, STUB_TO) where STUB_STEP names it, and ends as the step would: killed by a Ctrl-C
// (it is in vq's group), failed after a signal to vq alone. Any other step does nothing.
class TreeOfStandIns {
public:
    enum Tools { None, TheBoards };
    explicit TreeOfStandIns(Tools tools)
        : stubs({QStringLiteral("ninja")}, "step=shot\n"
                                           "if [ \"$name\" = ninja ]; then step=build; fi\n"
                                           "if [ \"$STUB_STEP\" = \"$step\" ]; then send \"$STUB_SIGNAL\" \"$STUB_TO\"; exit 1; fi\n"
                                           "exit 0\n")
    {
        const QDir dir(tree.path());
        ready = stubs.isReady() && tree.isValid();
        for (const char* file : {"CMakeCache.txt", "build.ninja"})
            ready = ready && QFile(dir.filePath(QLatin1String(file))).open(QIODevice::WriteOnly);
        if (tools == None)
            return;
        for (const char* folder : {"tools/fbshot", "sim/boardread"})
            ready = ready && dir.mkpath(QLatin1String(folder));
        for (const char* tool : {"tools/vnq_boardroot", "sim/boardread/vnq_board_read"})
            ready = ready && QFile::link(builtFile(tool), dir.filePath(QLatin1String(tool)));
        ready = ready && stubs.installAt(dir.filePath(QStringLiteral("tools/fbshot/vnq_fbshot")));
    }
    bool isReady() const { return ready; }
    QString path() const { return tree.path(); }
    // PATH with the stand-in of ninja first.
    QString programs() const { return stubs.path(); }

private:
    QTemporaryDir tree;
    CommandStubs stubs;
    bool ready = false;
};

// A signal noted decides how vq ends, whatever failed after it: a Ctrl-C that ends a program vq
// runs for the command, after which set -e ended vq with the program's status, 130, and the signal
// was never taken; and SIGTERM or SIGHUP to vq while such a program runs, which then fails. The
// programs: the build of a tool the tree lacks, for every command that builds its tools (./vq set
// and ./vq card ended with status 130 so), and ./vq shot's own program.
TEST(VqCommandEnds, ASignalNotedDecidesHowItEndsWhateverFailedAfterIt)
{
    const TreeOfStandIns lacking(TreeOfStandIns::None), withTools(TreeOfStandIns::TheBoards);
    ASSERT_TRUE(lacking.isReady() && withTools.isReady());
    const struct {
        const char* what;
        To to;
        int signalIndex;
    } ways[] = {{"Ctrl-C, which ends the program", To::Group, 0}, {"SIGTERM to vq, and the program fails", To::Vq, 1},
                {"SIGHUP to vq, and the program fails", To::Vq, 2}};
    const struct {
        const char* step;
        const char* command[3];
    } steps[] = {{"build", {"shot", "--as-is", "screen.png"}}, {"build", {"press", "Back", nullptr}},
                 {"build", {"touch", "1", "1"}},              {"build", {"card", "0123456789abcdef", nullptr}},
                 {"build", {"set", "動作モード", "2"}},        {"shot", {"shot", "--as-is", "screen.png"}}};
    for (const auto& step : steps) {
        for (const auto& way : ways) {
            const QStringList words = wordsOf(step.command);
            SCOPED_TRACE((words.join(QLatin1Char(' ')) + QStringLiteral(", at its ") + QLatin1String(step.step) + QStringLiteral(": ")
                          + QLatin1String(way.what))
                             .toStdString());
            TempBoardRoot root;
            ASSERT_TRUE(root.writeFile(QStringLiteral("/dev/fb0"), {}) && root.writeFile(QStringLiteral("/dev/fb0.info"), {}));
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            const TreeOfStandIns& tree = QLatin1String(step.step) == QLatin1String("build") ? lacking : withTools;
            QProcessEnvironment environment = withRoot(root.root());
            environment.insert(QStringLiteral("PATH"), tree.programs());
            environment.insert(QStringLiteral("VNQ_BUILD_DIR"), tree.path());
            environment.insert(QStringLiteral("STUB_STEP"), QLatin1String(step.step));
            environment.insert(QStringLiteral("STUB_SIGNAL"), QLatin1String(kSignals[way.signalIndex].name));
            environment.insert(QStringLiteral("STUB_TO"), way.to == To::Group ? QStringLiteral("group") : QStringLiteral("vq"));
            const Ended ended = runInASession(words, folder.path(), environment);
            ASSERT_TRUE(ended.ended);
            EXPECT_TRUE(ended.bySignal) << "it exited with status " << ended.status << ": " << ended.errors.toStdString();
            EXPECT_EQ(ended.status, kSignals[way.signalIndex].number);
        }
    }
}

}  // namespace vq_command_ends_test
}  // namespace vnq::test
