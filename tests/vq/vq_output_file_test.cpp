// own_output (sim/own-processes.sh) reads what a command says through a file of the shell's own:
// private, named by nothing once open, inherited by no command it runs, and where TMPDIR cannot
// take it vq goes on without it.
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace vnq::test {
namespace vq_output_file_test {

// Runs the script in bash with own-processes.sh sourced and TMPDIR set; what it printed, its
// lines on standard error after "errors:".
QString runWithTmpdir(const QString& tmpdir, const QString& body)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_SOURCE_DIR"), sourceTree());
    environment.insert(QStringLiteral("TMPDIR"), tmpdir);
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -euo pipefail\n. \"$VNQ_SOURCE_DIR/sim/own-processes.sh\"\n") + body});
    if (!script.waitForFinished(60000))
        return QStringLiteral("no end");
    return QString::fromUtf8(script.readAllStandardOutput()) + QStringLiteral("errors:") + QString::fromUtf8(script.readAllStandardError());
}

// The file is made in TMPDIR as mktemp makes one, of mode 0600, and no name leads to it once it
// is open; the command it reads sees it only as its standard output, and a subshell's command
// reads through a file of its own.
TEST(OwnOutput, ReadsThroughAPrivateFileNoNameLeadsTo)
{
    QTemporaryDir tmpdir;
    ASSERT_TRUE(tmpdir.isValid());
    const QString said = runWithTmpdir(tmpdir.path(), QStringLiteral(R"sh(
own_output said printf 'said\n\n'
echo "[$said]"
stat -L -c %a "/proc/$$/fd/$own_output_fd"
ls -A "$TMPDIR"
echo names
# The descriptors of the command it runs, but for its standard output.
own_output held find /proc/self/fd/ -mindepth 1 -lname '*vq-output.*' ! -name 1
echo "[$held]"
inner() { own_output in_subshell printf 'inner'; printf '%s' "$in_subshell"; }
own_output outer inner
echo "[$outer]"
)sh"));
    EXPECT_EQ(said.toStdString(), "[said]\n600\nnames\n[]\n[inner]\nerrors:");
}

// A TMPDIR that is full, or not there, cannot take the file: the output is read through a command
// substitution, and the commands work as before, saying nothing of it. The full one is a small
// tmpfs in a mount namespace of the test's own.
TEST(OwnOutput, ATmpdirThatCannotTakeTheFileIsDoneWithout)
{
    EXPECT_EQ(runWithTmpdir(QStringLiteral("/nonexistent/tmp"), QStringLiteral("own_output said echo said\necho \"[$said]\"\n")).toStdString(),
              "[said]\nerrors:");

    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    QProcess full;
    full.setProcessChannelMode(QProcess::MergedChannels);
    full.setWorkingDirectory(sourceTree());
    full.start(QStringLiteral("unshare"),
               {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("bash"), QStringLiteral("-c"),
                QStringLiteral(R"sh(mount -t tmpfs -o size=16k tmpfs "$1" 2>/dev/null || exit 3
head -c 16384 /dev/zero >"$1/filler" 2>/dev/null || true
TMPDIR=$1 ./vq help | head -n 1
echo "status ${PIPESTATUS[0]}"
)sh"),
                QStringLiteral("full-tmpdir"), mountPoint.path()});
    ASSERT_TRUE(full.waitForFinished(60000));
    const QString said = QString::fromUtf8(full.readAll());
    if (full.exitStatus() != QProcess::NormalExit || full.exitCode() == 3)
        GTEST_SKIP() << "no mount namespace with a tmpfs can be made here: " << said.toStdString();
    EXPECT_EQ(said.toStdString(), "Developer entry point.\nstatus 0\n");
}

}  // namespace vq_output_file_test
}  // namespace vnq::test
