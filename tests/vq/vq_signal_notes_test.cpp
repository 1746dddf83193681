// A script takes a signal only through own_trap (sim/own-processes.sh): the trap notes it, and
// the script acts on it where it looks, never within the trap.
#include "ownprocess.h"
#include "runningboard.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QStringList>

#include <csignal>

namespace vnq::test {
namespace vq_signal_notes_test {

// A script as vq is written (set -euo pipefail, naps within functions that hold locals and a
// nameref, as the run's hold of a starting process does), which takes SIGINT through own_trap
// and says each time it acts on one.
const char* const nappingScript = R"sh(set -euo pipefail
. "$VNQ_SOURCE_DIR/sim/own-processes.sh"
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_SOURCE_DIR"), sourceTree());
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"), {QStringLiteral("-c"), QString::fromUtf8(nappingScript)});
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

}  // namespace vq_signal_notes_test
}  // namespace vnq::test
