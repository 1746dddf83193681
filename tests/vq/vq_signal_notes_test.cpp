// A script takes a signal only through own_trap (sim/own-processes.sh): the trap notes it, and
// the script acts on it where it looks, never within the trap.
#include "ownprocess.h"
#include "runningboard.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <csignal>

namespace vnq::test {
namespace vq_signal_notes_test {

// Starts bash with the script as vq is written: set -euo pipefail, and sim/own-processes.sh
// sourced.
void startWithOwnProcesses(QProcess* script, const QString& body)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_SOURCE_DIR"), sourceTree());
    script->setProcessEnvironment(environment);
    script->start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -euo pipefail\n. \"$VNQ_SOURCE_DIR/sim/own-processes.sh\"\n") + body});
}

// A script with naps within functions that hold locals and a nameref, as the run's hold of a
// starting process does, which takes SIGINT through own_trap and says each time it acts on one.
const char* const nappingScript = R"sh(
taken=0
take() { taken=$((taken + 1)); printf 'taken %s\n' "$1"; }
own_trap take INT
naps() { local -n naps_counted=$1; local nap; for nap in 1 2 3; do own_nap 0.001; done; naps_counted=$((naps_counted + 1)); }
echo ready
rounds=0
while [ "$rounds" -lt 300 ]; do naps rounds; echo .; done
echo "done, taken $taken"
)sh";

// A signal that comes while the trap of the one before runs, within a nap's read, within a
// function's call or its return: a trap that ran a function there broke bash's own records of
// its functions ("pop_var_context: head of shell_variables not a function context", and bash
// ended the script, or crashed). A signal comes here as each round of the script's naps ends, for
// as long as it runs, so that some come at each such moment. The script goes on to its end, says
// nothing of bash's, and acts on the signal once, at the first look after the first one.
TEST(SignalNotes, SignalsOneAfterTheOtherAreTakenOnceWhereTheScriptLooks)
{
    SessionProcess script;
    startWithOwnProcesses(&script, QString::fromUtf8(nappingScript));
    ASSERT_TRUE(script.waitForStarted(10000));
    const OwnProcess own = OwnProcess::child(script.processId());
    ASSERT_TRUE(own.isValid());
    ASSERT_TRUE(pollUntil([&] { return script.canReadLine() || script.waitForReadyRead(0) || script.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(script.readLine(), QByteArray("ready\n"));

    // Only a bound against a hang: the script ends by itself once its rounds are done.
    const QDeadlineTimer bound(120000);
    int sent = 0;
    QStringList said;
    while (script.state() != QProcess::NotRunning && !bound.hasExpired()) {
        if (!script.canReadLine() && !script.waitForReadyRead(1000))
            continue;
        while (script.canReadLine()) {
            const QString line = QString::fromUtf8(script.readLine()).trimmed();
            if (line != QLatin1String("."))
                said << line;
            else if (own.signal(SIGINT))
                ++sent;
        }
    }
    ASSERT_TRUE(script.state() == QProcess::NotRunning || script.waitForFinished(10000));
    for (const QByteArray& line : script.readAllStandardOutput().split('\n'))
        if (!line.isEmpty() && line != ".")
            said << QString::fromUtf8(line);
    EXPECT_GT(sent, 1);
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script.exitCode(), 0);
    EXPECT_EQ(said.join(QLatin1Char('|')).toStdString(), "taken INT|done, taken 1");
    EXPECT_EQ(script.readAllStandardError().toStdString(), "");
}

// A signal noted ends the script by that signal once the functions of own_at_exit have run (a
// card leaves the reader, a record of the root's hold goes), wherever the script takes it: at a
// nap, where its function ends the script (own_end_by: bash runs no trap on EXIT as a signal whose
// trap it took back ends it, and a ./vq cloud that SIGTERM ended left its record), or as the script
// exits after a failure the signal caused (set -e ended vq with the failed program's status, 130,
// and took no signal). Here the signal comes from the script's command itself, by its parent's pid.
TEST(SignalNotes, ASignalNotedEndsTheScriptByItOnceItsEndFunctionsHaveRun)
{
    const struct {
        const char* name;
        int number;
    } signalsSent[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
    const struct {
        const char* where;
        const char* line;  // sends the signal ($signal) to the script ($$), then ends
    } ends[] = {
        {"at a nap", "kill -s \"$signal\" $$; own_nap 60; echo 'the nap went on'"},
        {"as a failure that set -e follows ends it", "bash -c 'kill -s \"$0\" \"$1\"; exit 130' \"$signal\" $$; echo 'set -e went on'"},
    };
    // Bash runs its trap on EXIT as a signal ends it where that trap was set before the signal's
    // own, and not where it was set after: the functions of own_at_exit are given before own_trap
    // and after it.
    const char* const orders[] = {"own_at_exit leave\nown_trap end INT TERM HUP", "own_trap end INT TERM HUP\nown_at_exit leave"};
    for (const auto& sent : signalsSent) {
        for (const auto& end : ends) {
            for (const char* order : orders) {
                SCOPED_TRACE(std::string(sent.name) + " " + end.where + ", " + order);
                QProcess script;
                startWithOwnProcesses(&script, QStringLiteral(R"sh(
signal=%1
leave() { echo "left as it found"; }
end() { echo "taken $1"; own_end_by "$1"; }
%3
%2
)sh").arg(QLatin1String(sent.name), QLatin1String(end.line), QLatin1String(order)));
                ASSERT_TRUE(script.waitForFinished(60000));
                EXPECT_EQ(script.exitStatus(), QProcess::CrashExit) << "it exited with status " << script.exitCode();
                EXPECT_EQ(script.exitCode(), sent.number);
                // The order of the two is the way's: the signal's function ends the script at a nap, the
                // end runs the functions of own_at_exit first.
                QStringList said = QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                said.sort();
                EXPECT_EQ(said.join(QLatin1Char('|')).toStdString(), "left as it found|taken " + std::string(sent.name));
            }
        }
    }
}

// own_wait gives a child's own status as wait does, one past 128 too: a child that exited with it
// (`exit 145`, `exit 130`) or that a signal ended (SIGTERM, 143). A wait that a trap interrupts ends
// past 128 too (one on SIGCHLD, which a script sets to say no line of its children that a signal
// ended, with 145 as another child ends): own_wait took a child's `exit 145` for one and waited
// again, for good, a core busy. Here children end beside it, the script with and without its
// trap on SIGCHLD.
TEST(SignalNotes, AWaitGivesTheChildsOwnStatusPast128Too)
{
    QProcess script;
    startWithOwnProcesses(&script, QStringLiteral(R"sh(
for trap in none CHLD; do
  if [ "$trap" = CHLD ]; then own_quiet_children; fi
  for child in 'exit 145' 'exit 130' 'kill -s TERM $BASHPID' 'exit 3' 'exit 0'; do
    for beside in 1 2 3; do (exit 0) & done
    (eval "$child") &
    own_note own $!
    status=0
    own_wait "$own" || status=$?
    echo "$trap, $child: $status"
  done
done
)sh"));
    // Only a bound against a wait without end.
    ASSERT_TRUE(script.waitForFinished(60000)) << "a wait did not end: " << script.readAllStandardOutput().toStdString();
    EXPECT_EQ(script.readAllStandardOutput().toStdString(),
              "none, exit 145: 145\nnone, exit 130: 130\nnone, kill -s TERM $BASHPID: 143\nnone, exit 3: 3\nnone, exit 0: 0\n"
              "CHLD, exit 145: 145\nCHLD, exit 130: 130\nCHLD, kill -s TERM $BASHPID: 143\nCHLD, exit 3: 3\nCHLD, exit 0: 0\n");
    EXPECT_EQ(script.readAllStandardError().toStdString(), "");
}

}  // namespace vq_signal_notes_test
}  // namespace vnq::test
