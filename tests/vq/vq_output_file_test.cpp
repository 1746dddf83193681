// own_output (sim/own-processes.sh) reads what a command says through a file of the shell's own,
// made in a folder of its own that no one else can put anything in, named by nothing once open and
// inherited by no command it runs. A place that cannot take the file is passed over, and where no
// place can, vq reads through a command substitution. vq acts on nothing but what it made.
#include "commandstubs.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace vnq::test {
namespace vq_output_file_test {

// Runs the script in bash with own-processes.sh sourced, TMPDIR set and PATH as given (the
// system's by default), in the folder given (the checkout by default); what it printed, its lines
// on standard error after "errors:", or "no end" for a script that has not ended in a minute.
QString runWithTmpdir(const QString& tmpdir, const QString& body, const QString& path = QString(), const QString& folder = QString())
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_SOURCE_DIR"), sourceTree());
    environment.insert(QStringLiteral("TMPDIR"), tmpdir);
    if (!path.isEmpty())
        environment.insert(QStringLiteral("PATH"), path);
    script.setProcessEnvironment(environment);
    script.setWorkingDirectory(folder.isEmpty() ? sourceTree() : folder);
    script.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -euo pipefail\n. \"$VNQ_SOURCE_DIR/sim/own-processes.sh\"\n") + body});
    if (!script.waitForFinished(60000))
        return QStringLiteral("no end");
    return QString::fromUtf8(script.readAllStandardOutput()) + QStringLiteral("errors:") + QString::fromUtf8(script.readAllStandardError());
}

// The lines of a script that say where own_output's file is: "in TMPDIR", a place (/dev/shm/,
// /tmp/), or what else the command's standard output is (a pipe, for a command substitution).
const char kWhereTheFileIs[] = R"sh(
own_output where readlink /proc/self/fd/1
case $where in
  "$TMPDIR"/vq-output.*/output" (deleted)") echo "in TMPDIR" ;;
  /dev/shm/vq-output.*/output" (deleted)") echo "in /dev/shm" ;;
  /tmp/vq-output.*/output" (deleted)") echo "in /tmp" ;;
  pipe:*) echo "through a pipe" ;;
  *) echo "elsewhere: $where" ;;
esac
)sh";

// What a folder holds, its names joined by blanks.
std::string entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).join(QLatin1Char(' ')).toStdString();
}

// The file is made in TMPDIR, and no name leads to it once it is open: TMPDIR is left as it was.
// The command it reads sees it only as its standard output, and a subshell's command reads
// through a file of its own.
TEST(OwnOutput, ReadsThroughAPrivateFileNoNameLeadsTo)
{
    QTemporaryDir tmpdir;
    ASSERT_TRUE(tmpdir.isValid());
    const QString said = runWithTmpdir(tmpdir.path(), QStringLiteral(R"sh(
own_output said printf 'said\n\n'
echo "[$said]"
)sh") + QLatin1String(kWhereTheFileIs) + QStringLiteral(R"sh(
ls -A "$TMPDIR"
echo names
# The descriptors of the command it runs, but for its standard output.
own_output held find /proc/self/fd/ -mindepth 1 -lname '*vq-output.*' ! -name 1
echo "[$held]"
inner() { own_output in_subshell printf 'inner'; printf '%s' "$in_subshell"; }
own_output outer inner
echo "[$outer]"
)sh"));
    EXPECT_EQ(said.toStdString(), "[said]\nin TMPDIR\nnames\n[]\n[inner]\nerrors:");
}

// vq makes its folder and opens its file only where nothing else stands, and acts on nothing it did
// not make: a link planted at the file's name, to a file elsewhere, is neither followed nor
// written through; a FIFO planted there is not opened (its read would never end); a folder swapped
// for a link is not taken. vq passes over that place, and reads the command's output all the same.
// (The one who plants in TMPDIR here is a stand-in of the program that makes the folder, or the
// file, which plants as soon as it has made it.) Where nothing is planted, the folder is of mode
// 0700, its user's alone.
TEST(OwnOutput, ActsOnlyOnTheFileItMadeWhateverStandsInItsPlace)
{
    const CommandStubs stubs({QStringLiteral("mkdir"), QStringLiteral("mktemp")}, R"sh(
made=""
for argument; do
  if [[ $argument == "$TMPDIR"* ]]; then made=$argument; fi
done
if [ -z "$made" ] || ! first planted; then real "$@"; exit; fi
if [ "$name" = mktemp ]; then
  made=$(real "$@") || exit
  file=$made
else
  real "$@" || exit
  file=$made/output
fi
case $STUB_PLANT in
  link) rm -f -- "$file"; ln -s -- "$STUB_AT" "$file" ;;
  fifo) rm -f -- "$file"; mkfifo -- "$file" ;;
  folder) if [ "$name" = mkdir ]; then mv -- "$made" "$made.moved"; ln -s -- "$STUB_AT" "$made"; fi ;;
  nothing) if [ "$name" = mkdir ]; then stat -c %a -- "$made" >"$STUB_AT"; fi ;;
esac
if [ "$name" = mktemp ]; then printf '%s\n' "$made"; fi
exit 0
)sh");
    ASSERT_TRUE(stubs.isReady());
    const char* const plants[] = {"link", "fifo", "folder", "nothing"};
    for (const char* plant : plants) {
        SCOPED_TRACE(plant);
        stubs.forget(QStringLiteral("planted"));
        QTemporaryDir tmpdir, outside;
        ASSERT_TRUE(tmpdir.isValid() && outside.isValid());
        const QString victim = outside.filePath(QStringLiteral("victim"));
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept\n") == 5);
        }
        const QString elsewhere = outside.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkdir(elsewhere));
        const QString mode = outside.filePath(QStringLiteral("mode"));
        const QString at = QLatin1String(plant) == QLatin1String("link") ? victim
                         : QLatin1String(plant) == QLatin1String("folder") ? elsewhere
                                                                           : mode;
        const QString said = runWithTmpdir(tmpdir.path(),
                                           QStringLiteral("export STUB_PLANT=%1 STUB_AT=%2\nown_output said printf 'said\\n'\necho \"[$said]\"\n")
                                               .arg(QLatin1String(plant), at),
                                           stubs.path());
        EXPECT_TRUE(stubs.marked(QStringLiteral("planted")));
        EXPECT_EQ(said.toStdString(), "[said]\nerrors:");
        EXPECT_EQ(fileText(victim).toStdString(), "kept\n");
        EXPECT_EQ(entriesOf(elsewhere), "");
        if (QLatin1String(plant) == QLatin1String("nothing")) {
            EXPECT_EQ(fileText(mode).toStdString(), "700\n");
        }
        if (QLatin1String(plant) != QLatin1String("folder")) {
            EXPECT_EQ(entriesOf(tmpdir.path()), "");
        }
    }
}

// A signal that comes as the file is made waits until its folder is gone, and is then taken, in
// every shell: one that takes signals through own_trap takes it as own_output ends; any other (a
// script that takes none, such as scripts/build-tree.sh, or a subshell, such as the command of
// own_output) ends by it as soon as the folder is gone, before the command runs. One of the latter
// went on as if no signal had come (it ignored them meanwhile): ./vq shot went on to its end so.
// The stand-in of the program that makes the folder sends the signal to the shell that runs it.
TEST(OwnOutput, ASignalAsTheFileIsMadeWaitsUntilItIsGone)
{
    const CommandStubs stubs({QStringLiteral("mkdir"), QStringLiteral("mktemp")}, R"sh(
for argument; do
  if [[ $argument == "$TMPDIR"* ]] && first sent; then kill -s "$STUB_SIGNAL" "$PPID"; fi
done
)sh");
    ASSERT_TRUE(stubs.isReady());
    const struct {
        const char* shell;
        const char* script;  // $1: the signal's name
        const char* said;    // %1: the signal's name
    } shells[] = {
        {"a shell that takes signals through own_trap",
         "taken() { echo \"taken $1\"; own_end_by \"$1\"; }\nown_trap taken INT TERM HUP\nown_output said echo ran\necho went on",
         "taken %1\n"},
        {"a shell that takes none", "own_output said echo ran\necho went on", ""},
        {"a subshell",
         "inner() { own_output said echo ran; echo \"$said\"; }\nstatus=0\n{ (inner) || status=$?; } 2>/dev/null\n"
         "echo \"the subshell ended by $(kill -l \"$status\")\"",
         "the subshell ended by %1\n"},
    };
    for (const auto& shell : shells) {
        for (const char* signal : {"INT", "TERM", "HUP"}) {
            SCOPED_TRACE(std::string(shell.shell) + ", SIG" + signal);
            stubs.forget(QStringLiteral("sent"));
            QTemporaryDir tmpdir;
            ASSERT_TRUE(tmpdir.isValid());
            const QString said = runWithTmpdir(tmpdir.path(),
                                               QStringLiteral("export STUB_SIGNAL=%1\n%2\n").arg(QLatin1String(signal), QLatin1String(shell.script)),
                                               stubs.path());
            EXPECT_TRUE(stubs.marked(QStringLiteral("sent")));
            EXPECT_EQ(said.toStdString(), QString::fromLatin1(shell.said).replace(QStringLiteral("%1"), QLatin1String(signal)).toStdString() + "errors:");
            EXPECT_EQ(entriesOf(tmpdir.path()), "");
        }
    }
}

// A TMPDIR whose name holds a line break (a<newline>b) is taken whole: vq neither removes nor writes
// what stands at the part before the line break (a), a file or a link and the file it leads to,
// whichever command it runs. Its file is made in that TMPDIR, and nothing of it is left there.
TEST(OwnOutput, TakesATmpdirWhoseNameHoldsALineBreakWhole)
{
    const char* const commands[][2] = {{"help", nullptr}, {"pid", nullptr}, {"usb", "ls"}};
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link beside it" : "a file beside it");
        QTemporaryDir folder, root;
        ASSERT_TRUE(folder.isValid() && root.isValid());
        const QString tmpdir = folder.filePath(QStringLiteral("a\nb"));
        const QString beside = folder.filePath(QStringLiteral("a"));
        const QString target = folder.filePath(QStringLiteral("target"));
        ASSERT_TRUE(QDir().mkdir(tmpdir));
        {
            QFile file(link ? target : beside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept\n") == 5);
        }
        if (link) {
            ASSERT_TRUE(QFile::link(target, beside));
        }
        for (const auto& command : commands) {
            QStringList words{QLatin1String(command[0])};
            if (command[1])
                words << QLatin1String(command[1]);
            SCOPED_TRACE(words.join(QLatin1Char(' ')).toStdString());
            QProcess vq;
            QProcessEnvironment environment = withRoot(root.path());
            environment.insert(QStringLiteral("TMPDIR"), tmpdir);
            vq.setProcessEnvironment(environment);
            vq.setWorkingDirectory(sourceTree());
            vq.start(QStringLiteral("bash"), QStringList{QStringLiteral("./vq")} + words);
            ASSERT_TRUE(vq.waitForFinished(120000));
            EXPECT_EQ(QFileInfo(beside).isSymLink(), link);
            EXPECT_EQ(fileText(link ? target : beside).toStdString(), "kept\n");
            EXPECT_EQ(entriesOf(tmpdir), "");
        }
        EXPECT_EQ(runWithTmpdir(tmpdir, QLatin1String(kWhereTheFileIs)).toStdString(), "in TMPDIR\nerrors:");
        EXPECT_EQ(entriesOf(tmpdir), "");
    }
}

// A TMPDIR that cannot take the file is passed over for /dev/shm or /tmp, saying nothing of it:
// one that is not there, a file, /dev/null, a name relative to the working directory (of a folder
// there), or none. Every command works as before, a quiet build too (scripts/build-tree.sh
// --quiet, which ./vq shot runs), which keeps the lines of a build that fails.
TEST(OwnOutput, ATmpdirThatCannotTakeTheFileIsPassedOver)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid() && QDir(folder.path()).mkdir(QStringLiteral("relative")));
    const QString file = folder.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const QString build = qEnvironmentVariable("VNQ_BUILD_DIR");
    const QString tmpdirs[] = {folder.filePath(QStringLiteral("missing")), file, QStringLiteral("/dev/null"), QStringLiteral("relative"),
                               QString()};
    for (const QString& tmpdir : tmpdirs) {
        SCOPED_TRACE(tmpdir.toStdString());
        const QString where = runWithTmpdir(tmpdir, QLatin1String(kWhereTheFileIs), QString(), folder.path());
        EXPECT_TRUE(where == QLatin1String("in /dev/shm\nerrors:") || where == QLatin1String("in /tmp\nerrors:")) << where.toStdString();
        EXPECT_EQ(entriesOf(folder.filePath(QStringLiteral("relative"))), "");

        const QString quietBuilds = runWithTmpdir(tmpdir, QStringLiteral(R"sh(
"$VNQ_SOURCE_DIR/scripts/build-tree.sh" --quiet --name built "$1" vnq_board_read && echo "built: status 0"
status=0
"$VNQ_SOURCE_DIR/scripts/build-tree.sh" --quiet --name failed "$1" no-such-target 2>&1 || status=$?
echo "failed: status $status"
)sh").replace(QStringLiteral("\"$1\""), QLatin1Char('\'') + build + QLatin1Char('\'')),
                                                  QString(), folder.path());
        EXPECT_TRUE(quietBuilds.startsWith(QStringLiteral("built: status 0\n"))) << quietBuilds.toStdString();
        EXPECT_TRUE(quietBuilds.contains(QStringLiteral("no-such-target"))) << quietBuilds.toStdString();
        EXPECT_TRUE(quietBuilds.endsWith(QStringLiteral("failed: building no-such-target in %1 failed (the build's lines above say what failed "
                                                        "and why)\nfailed: status 1\nerrors:")
                                             .arg(build)))
            << quietBuilds.toStdString();

        QProcess vq;
        QProcessEnvironment environment = withRoot(QString());
        environment.insert(QStringLiteral("TMPDIR"), tmpdir);
        vq.setProcessEnvironment(environment);
        vq.setWorkingDirectory(folder.path());
        vq.start(QStringLiteral("bash"), {sourceTree() + QStringLiteral("/vq"), QStringLiteral("help")});
        ASSERT_TRUE(vq.waitForFinished(60000));
        EXPECT_EQ(vq.exitCode(), 0);
        EXPECT_EQ(vq.readAllStandardError().toStdString(), "");
        EXPECT_TRUE(vq.readAllStandardOutput().startsWith("Developer entry point.\n"));
    }
}

// Where no place can take the file, own_output reads through a command substitution, and vq works as
// before: here TMPDIR is not there, /dev/shm is full (a small tmpfs) and /tmp is read-only (itself,
// bound read-only, so that a checkout under it is still there), in a mount namespace of the test's
// own. A place that is full is passed over as one that is not there.
TEST(OwnOutput, WhereNoPlaceCanTakeTheFileItReadsThroughACommandSubstitution)
{
    const struct {
        const char* what;
        const char* mounts;  // bash lines, run as the namespace's root
        const char* said;
    } cases[] = {
        {"/dev/shm full", "mount -t tmpfs -o size=16k tmpfs /dev/shm\nhead -c 16384 /dev/zero >/dev/shm/filler 2>/dev/null || true\n",
         "in /tmp\n[said] [inner]\nDeveloper entry point.\nstatus 0\n"},
        {"/dev/shm full, /tmp read-only",
         "mount -t tmpfs -o size=16k tmpfs /dev/shm\nhead -c 16384 /dev/zero >/dev/shm/filler 2>/dev/null || true\n"
         "mount --bind /tmp /tmp\nmount -o remount,bind,ro /tmp\n",
         "through a pipe\n[said] [inner] none\nDeveloper entry point.\nstatus 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString script = QLatin1String(c.mounts) + QStringLiteral(R"sh(
export TMPDIR=/nonexistent/tmp VNQ_SOURCE_DIR=$PWD
bash -c 'set -euo pipefail
. "$VNQ_SOURCE_DIR/sim/own-processes.sh"
)sh") + QString::fromLatin1(kWhereTheFileIs).replace(QLatin1Char('\''), QStringLiteral("'\\''"))
                             + QStringLiteral(R"sh(
own_output said printf "said\n\n"
inner() { own_output in_subshell printf inner; printf "%s" "$in_subshell"; }
own_output outer inner
fd=$own_output_fd
[ "$fd" = none ] || fd=""
echo "[$said] [$outer]${fd:+ $fd}"'
./vq help | head -n 1
echo "status ${PIPESTATUS[0]}"
)sh");
        QProcess namespaced;
        namespaced.setProcessChannelMode(QProcess::MergedChannels);
        namespaced.setWorkingDirectory(sourceTree());
        // As the machine's root, or as root of a user namespace where the machine lets one be made.
        const QStringList tries[] = {{QStringLiteral("--mount")}, {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")}};
        QString said;
        bool made = false;
        for (const QStringList& options : tries) {
            namespaced.start(QStringLiteral("unshare"), options + QStringList{QStringLiteral("--propagation"), QStringLiteral("private"),
                                                                                QStringLiteral("bash"), QStringLiteral("-c"),
                                                                                QStringLiteral("set -e\n") + script});
            ASSERT_TRUE(namespaced.waitForFinished(60000));
            said = QString::fromUtf8(namespaced.readAll());
            made = namespaced.exitStatus() == QProcess::NormalExit && !said.startsWith(QStringLiteral("unshare:"))
                && !said.startsWith(QStringLiteral("mount:"));
            if (made)
                break;
        }
        if (!made)
            GTEST_SKIP() << "no mount namespace with a tmpfs can be made here: " << said.toStdString();
        EXPECT_EQ(said.toStdString(), c.said);
    }
}

}  // namespace vq_output_file_test
}  // namespace vnq::test
