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

#include <csignal>
#include <iterator>
#include <memory>
#include <vector>


namespace vnq::test {
namespace vq_processes_test {

bool writeProgram(const QString& path, const QByteArray& script)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + script) > 0
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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

// Nothing of a run is left once it has ended: every command the supervisor runs as the run ends
// (the look at the root's lock, sim/root-lock.sh) has ended before vq ends, however long it takes
// to end after it has said all it says. Here those commands are slow to end. The run ends on
// Ctrl-C, SIGTERM or SIGHUP to vq's pid, and as its terminal ends by itself; each ends with its
// session empty, saying how it ended.
TEST(VqScript, NothingOfARunOutlivesIt)
{
    struct Ending {
        int signal;  // to vq, or to the terminal where it ends by itself
        bool toTheTerminal;
        const char* said;
    };
    const Ending endings[] = {
        {SIGINT, false, "\nvq run: ended on INT; board root free\n"},
        {SIGHUP, false, "\nvq run: ended on HUP; board root free\n"},
        // The terminal ends at once on SIGTERM, with status 0 as at the end of its event loop.
        {SIGTERM, true, "\nvq run: the terminal ended (status 0); board root free\n"},
    };
    const SlowToEnd slow({QStringLiteral("awk"), QStringLiteral("cut"), QStringLiteral("grep"), QStringLiteral("sort"),
                          QStringLiteral("stat"), QStringLiteral("uniq"), QStringLiteral("xargs")});
    ASSERT_TRUE(slow.isReady());
    std::vector<std::unique_ptr<vnq::test::TempBoardRoot>> roots;
    std::vector<std::unique_ptr<RunningBoard>> runs;
    for (std::size_t i = 0; i < std::size(endings); ++i) {
        roots.push_back(std::make_unique<vnq::test::TempBoardRoot>(QStringLiteral("/tmp/vnq-outlive-XXXXXX")));
        ASSERT_TRUE(roots.back()->isValid());
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", slow.path());
        runs.push_back(std::make_unique<RunningBoard>(roots.back()->root(), QStringList{}, QStringLiteral("stand-in")));
        qputenv("PATH", path);
    }
    for (std::size_t i = 0; i < runs.size(); ++i)
        ASSERT_TRUE(boardIsUp(roots[i]->root(), *runs[i]));
    ASSERT_TRUE(slow.arm());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!endings[i].toTheTerminal) {
            EXPECT_TRUE(runs[i]->signal(endings[i].signal));
            continue;
        }
        const OwnProcess terminal = OwnProcess::marked(pidNamed(liveProcessesOf(runs[i]->pid()), QStringLiteral("VantroQo")));
        ASSERT_TRUE(terminal.isValid());
        EXPECT_TRUE(terminal.signal(endings[i].signal));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(endings[i].said);
        ASSERT_TRUE(pollUntil([&] { return runs[i]->ended(); }, kRunEndsWithinMs)) << describedProcessesOf(runs[i]->pid());
        EXPECT_TRUE(liveProcessesOf(runs[i]->pid()).isEmpty()) << liveProcessesOf(runs[i]->pid()).join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(runs[i]->printed().endsWith(QLatin1String(endings[i].said))) << runs[i]->output();
    }
    // What outlived a run notes so once the run has ended.
    for (const auto& run : runs)
        EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(run->pid()).isEmpty(); }, 40000));
    EXPECT_EQ(slow.outlived().toStdString(), "");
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
    EXPECT_TRUE(scripts.contains(QStringLiteral("sim/wifi-hotplug.sh")) && scripts.contains(QStringLiteral("scripts/test-tree.sh"))
                && scripts.contains(QStringLiteral("scripts/build-tree.sh")))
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

// A process a script starts in the background, and what it reads a command's output through.
const QRegularExpression backgroundStart(QStringLiteral(R"re((^|[^&<>|0-9])&\s*$|^\s*coproc\b)re"));
const QRegularExpression processSubstitution(QStringLiteral(R"re([<>]\()re"));

// The scans find each way around vq's one start in the background and the scripts' reads.
TEST(VqScript, TheScansOfTheScriptsStartsFindEachWayAround)
{
    const char* starts[] = {"  \"$here/sim/wifi-hotplug.sh\" \"$VNQ_ROOT\" \"$run_self\" >/dev/null &",
                            "  (cd \"$VNQ_ROOT/VnQo/app/App\" && exec ./VantroQo \"$1\") &",
                            "  \"$build/x\" >>\"$log\" 2>&1 &", "  ) <&0 &", "  coproc step_guard { exec x; }"};
    for (const char* line : starts)
        EXPECT_EQ(linesOutside(QString::fromLatin1(line), backgroundStart, {}).size(), 1) << line;
    for (const char* line : {"  [ -n \"$a\" ] && b", "  x >&2", "  exec 2>&1", "  a &&", "  cmd <&0", "# x &"})
        EXPECT_TRUE(linesOutside(QString::fromLatin1(line), backgroundStart, {}).isEmpty()) << line;
    EXPECT_EQ(linesOutside(QStringLiteral("  done < <(awk '{ print $7 }' /proc/net/unix)"), processSubstitution, {}).size(), 1);
    EXPECT_TRUE(linesOutside(QStringLiteral("  inodes=$(awk '{ print $7 }' /proc/net/unix)\n  [ $((a << 1)) -gt 0 ]"), processSubstitution, {})
                    .isEmpty());
    EXPECT_TRUE(linesOutside(QStringLiteral("bootstrap_step() {\n  x &\n}"), backgroundStart, {QStringLiteral("bootstrap_step")}).isEmpty());
}

// vq starts a process in the background only for a step of its bootstrap (bootstrap_step), which
// it ends whole on a signal: the run and ./vq test are the supervisor's to hold. Nor do vq and the
// scripts it runs read a command's output through a process substitution, which bash does not wait
// for: a look that returns before the end of that output leaves the command running. The one that
// is waited for is the nap's pipe, whose process ends at once.
TEST(VqScript, VqStartsInTheBackgroundOnlyTheStepsOfItsBootstrap)
{
    const QString tree = sourceTree() + QLatin1Char('/');
    QStringList around;
    for (const QString& call : linesOutside(fileText(tree + QStringLiteral("vq")), backgroundStart, {QStringLiteral("bootstrap_step")}))
        around << QStringLiteral("vq:") + call;
    const struct {
        const char* script;
        QStringList waitedFor;
    } reads[] = {
        {"vq", {}},
        {"sim/own-processes.sh", {QStringLiteral("own_nap_pipe")}},
        {"sim/run-marks.sh", {}},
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
    EXPECT_TRUE(scripts.contains(QStringLiteral("scripts/test-tree.sh")) && scripts.contains(QStringLiteral("sim/wifi-hotplug.sh")))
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
        {"sim/root-folders.sh", {}},
        {"sim/root-lock.sh",
         {QStringLiteral("lock_held"), QStringLiteral("lock_carriers"), QStringLiteral("lock_holders"), QStringLiteral("descriptors_on"),
          QStringLiteral("processes_named")}},
        {"sim/run-marks.sh", {}},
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
