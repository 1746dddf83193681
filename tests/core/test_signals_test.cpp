// How the tests signal a process: only through vnq::test::OwnProcess, which signals a process
// only while it is proven to be the test's own, never one that got its number since.
#include "ownprocess.h"
#include "runningboard.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <ctime>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_signals_test {

using vnq::test::OwnProcess;

// The failures that taking the process adds to the test.
template <typename Take>
QStringList failuresOf(Take take)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        EXPECT_FALSE(take().isValid());
    }
    QStringList failures;
    for (int i = 0; i < results.size(); ++i)
        failures << QString::fromUtf8(results.GetTestPartResult(i).message());
    return failures;
}

// The one failure of a test that could not take the process as its own names it and the way.
void expectRefused(const QStringList& failures, pid_t pid, const QString& way)
{
    const QString name = QString::fromUtf8(vnq::test::commandLineOf(pid));
    ASSERT_EQ(failures.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
    const QString expected
        = QStringLiteral("process %1 (%2) cannot be taken as the test's own, %3").arg(pid).arg(name, way);
    EXPECT_TRUE(failures.first().contains(expected))
        << failures.first().toStdString() << "\nnot: " << expected.toStdString();
}

// What the process's /proc/<pid>/stat says of its state ("S", "Z", ...), empty once it has
// been waited for.
QString stateOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const int nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 ? QString() : QString::fromLatin1(line.mid(nameEnd + 2, 1));
}

// A child is the test's while it has not been waited for; after that, the same OwnProcess
// signals nothing, whatever process has its number by then.
TEST(TestSignals, AChildIsOwnUntilItHasBeenWaitedFor)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    const OwnProcess own = OwnProcess::child(child);
    ASSERT_TRUE(own.isValid());
    EXPECT_TRUE(own.isThere());
    EXPECT_TRUE(own.signal(SIGTERM));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(own.isThere());
    EXPECT_FALSE(own.signal(SIGKILL));
    EXPECT_FALSE(own.signalGroup(SIGKILL));
    expectRefused(failuresOf([&] { return OwnProcess::child(child); }), child,
                  QStringLiteral("a child of this test program: it cannot be held"));
    EXPECT_FALSE(OwnProcess::child(child, OwnProcess::Quietly).isValid());
}

// A process that is not the test's is never taken for its own: this program's parent, the
// first process, and one that no process has. The test that asked for it fails, naming it, unless
// it asked only whether the process is its own.
TEST(TestSignals, AProcessNotStartedByTheTestIsNotItsOwn)
{
    for (const pid_t stranger : {::getppid(), pid_t(1), pid_t(0), pid_t(-1)}) {
        SCOPED_TRACE(stranger);
        expectRefused(failuresOf([&] { return OwnProcess::child(stranger); }), stranger,
                      QStringLiteral("a child of this test program"));
        expectRefused(failuresOf([&] { return OwnProcess::marked(stranger); }), stranger,
                      QStringLiteral("a process with its mark"));
        EXPECT_FALSE(OwnProcess::child(stranger, OwnProcess::Quietly).isValid());
        EXPECT_FALSE(OwnProcess::marked(stranger, OwnProcess::Quietly).isValid());
    }
    // A child of this program is no child of another process of its own.
    QProcess first;
    first.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(first.waitForStarted(5000));
    QProcess second;
    second.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(second.waitForStarted(5000));
    const OwnProcess parent = OwnProcess::child(first.processId());
    ASSERT_TRUE(parent.isValid());
    const pid_t secondPid = pid_t(second.processId());
    expectRefused(failuresOf([&] { return OwnProcess::childOf(parent, secondPid); }), secondPid,
                  QStringLiteral("a child of its process %1: it is not").arg(parent.pid()));
    // Started without the mark, it is no marked process either.
    expectRefused(failuresOf([&] { return OwnProcess::marked(secondPid); }), secondPid,
                  QStringLiteral("a process with its mark: it is not"));
    first.kill();
    second.kill();
    first.waitForFinished(5000);
    second.waitForFinished(5000);
}

// A signal sent to a process that holds it blocked is seen pending at once, however busy the
// machine, and one not sent is not: how a test sees that a signal was never sent.
TEST(TestSignals, AHeldSignalIsSeenPendingAtOnce)
{
    vnq::test::SignalHoldingProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted(5000));
    EXPECT_FALSE(vnq::test::signalPending(holder.processId(), SIGINT));
    EXPECT_TRUE(OwnProcess::child(holder.processId()).signal(SIGINT));
    EXPECT_TRUE(vnq::test::signalPending(holder.processId(), SIGINT));
    EXPECT_FALSE(vnq::test::signalPending(holder.processId(), SIGTERM));
    EXPECT_EQ(holder.state(), QProcess::Running);
    holder.kill();
    holder.waitForFinished(5000);
}

// A process started with the test's mark is the test's own wherever it went: here the leader of
// a session of its own, whose parent ended, and a member of its group. A signal to the group it
// leads reaches the member also after the leader itself has ended.
TEST(TestSignals, AMarkedProcessIsOwnAfterItsParentEnded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString numbers = dir.filePath(QStringLiteral("numbers"));
    QProcess starter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    vnq::test::markAsOwn(environment);
    starter.setProcessEnvironment(environment);
    starter.setStandardOutputFile(QProcess::nullDevice());
    // The leader starts the member, writes both numbers and waits; the starter ends at once.
    starter.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("setsid sh -c 'sleep 60 & echo $$ $! >\"$0.new\"; "
                                                                              "mv \"$0.new\" \"$0\"; wait' \"$0\" &"),
                                         numbers});
    ASSERT_TRUE(starter.waitForFinished(10000));
    QFile file(numbers);
    for (int i = 0; i < 1000 && !file.exists(); ++i)
        ::usleep(10000);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> pids = file.readAll().trimmed().split(' ');
    ASSERT_EQ(pids.size(), 2);
    const OwnProcess leader = OwnProcess::marked(pids[0].toInt());
    const OwnProcess member = OwnProcess::marked(pids[1].toInt());
    ASSERT_TRUE(leader.isValid());
    ASSERT_TRUE(member.isValid());
    expectRefused(failuresOf([&] { return OwnProcess::child(leader.pid()); }), leader.pid(),
                  QStringLiteral("a child of this test program: it is not"));

    // Ended (collected by its new parent, or not yet).
    ASSERT_TRUE(leader.signal(SIGKILL));
    for (int i = 0; i < 1000 && leader.isThere() && stateOf(leader.pid()) != QLatin1String("Z"); ++i)
        ::usleep(10000);
    ASSERT_TRUE(!leader.isThere() || stateOf(leader.pid()) == QLatin1String("Z"));
    ASSERT_TRUE(member.isThere());
    EXPECT_TRUE(leader.signalGroup(SIGTERM));
    for (int i = 0; i < 1000 && member.isThere() && stateOf(member.pid()) != QLatin1String("Z"); ++i)
        ::usleep(10000);
    const QString state = stateOf(member.pid());
    EXPECT_TRUE(state.isEmpty() || state == QLatin1String("Z")) << state.toStdString();
    member.signal(SIGKILL);
}

// A process shows no environment while it starts a program, from the moment its old memory is
// gone until the new program's is laid out, for as long as a busy machine holds it up there. A
// marked process looked at then is looked at again, and taken as the test's own once it shows
// its mark. The child here shows an empty environment for a moment, then its mark, by moving
// where its environment lies (prctl), as a process starting a program does.
TEST(TestSignals, AMarkedProcessStartingAProgramIsOwn)
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 48);
    // The process's memory map as it stands, its environment moved.
    prctl_mm_map map = {};
    map.start_code = fields[23].toULongLong();
    map.end_code = fields[24].toULongLong();
    map.start_stack = fields[25].toULongLong();
    map.start_data = fields[42].toULongLong();
    map.end_data = fields[43].toULongLong();
    map.start_brk = fields[44].toULongLong();
    map.brk = reinterpret_cast<quint64>(::sbrk(0));
    map.arg_start = fields[45].toULongLong();
    map.arg_end = fields[46].toULongLong();
    map.exe_fd = -1;
    prctl_mm_map empty = map;
    empty.env_start = empty.env_end = fields[47].toULongLong();
    QProcessEnvironment marking;
    vnq::test::markAsOwn(marking);
    const QString name = marking.keys().first();
    const QByteArray entry = (name + QLatin1Char('=') + marking.value(name)).toLatin1() + '\0';
    prctl_mm_map withTheMark = map;
    withTheMark.env_start = reinterpret_cast<quint64>(entry.constData());
    withTheMark.env_end = withTheMark.env_start + quint64(entry.size());

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const char said = ::prctl(PR_SET_MM, PR_SET_MM_MAP, &empty, sizeof empty, 0) == 0 ? 'R' : 'E';
        (void)!::write(ready[1], &said, 1);
        if (said == 'E')
            ::_exit(1);
        const timespec starting{0, 200000000};
        ::nanosleep(&starting, nullptr);
        ::prctl(PR_SET_MM, PR_SET_MM_MAP, &withTheMark, sizeof withTheMark, 0);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char said = 0;
    const bool heard = ::read(ready[0], &said, 1) == 1;
    ::close(ready[0]);
    const OwnProcess child = OwnProcess::child(pid);
    if (heard && said == 'R') {
        EXPECT_TRUE(OwnProcess::marked(pid).isValid());
    }
    child.signal(SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(heard);
    if (said == 'E') {
        GTEST_SKIP() << "this machine lets no process move where its environment lies (prctl PR_SET_MM_MAP)";
    }
}

// Every signal a test sends goes through OwnProcess: no test calls kill(), killpg() or the like
// itself, which would reach whatever process has the number by then. A QProcess's own kill()
// and terminate() signal its child only while it runs, and take no number.
TEST(TestSignals, GoThroughOwnProcessAlone)
{
    const QString tests = qEnvironmentVariable("VNQ_SOURCE_DIR") + QStringLiteral("/tests");
    const QRegularExpression raw(QStringLiteral(R"((?:^|[^\w.>:])(?:::)?(?:kill|killpg|tgkill|tkill|sigqueue|pidfd_send_signal)\s*\(\s*[^)\s])"
                                                R"(|\bSYS_(?:kill|tgkill|tkill|pidfd_send_signal|rt_sigqueueinfo)\b)"));
    QStringList found;
    int files = 0;
    QDirIterator it(tests, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("/support/ownprocess.cpp")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
            if (raw.match(code).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(path.mid(tests.size() + 1)).arg(i + 1).arg(lines[i].trimmed());
        }
    }
    EXPECT_GT(files, 0) << "no test sources under " << tests.toStdString();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace test_signals_test
