#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

// A test program starts what it runs with the default actions of SIGINT and SIGQUIT, however
// it was started itself: a shell without job control starts a background job with both
// ignored, a disposition that every program started from it inherits and that no script can
// trap. The tests that end a script of the board with SIGINT (the hot-plug, ./vq run) would
// then wait on it in vain.
namespace vnq::test {
namespace test_program_signals_test {

// The signals a process started by this test ignores, as the kernel lists them (SigIgn).
quint64 ignoredByAChild()
{
    QProcess child;
    child.start(QStringLiteral("cat"), {QStringLiteral("/proc/self/status")});
    if (!child.waitForFinished(20000))
        return ~quint64(0);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return ~quint64(0);
}

TEST(TestPrograms, StartWhatTheyRunWithTheDefaultInterruptAndQuit)
{
    const quint64 ignored = ignoredByAChild();
    EXPECT_EQ(ignored & (quint64(1) << (SIGINT - 1)), 0u) << std::hex << ignored;
    EXPECT_EQ(ignored & (quint64(1) << (SIGQUIT - 1)), 0u) << std::hex << ignored;
}

TEST(TestPrograms, TakeBackTheInterruptAndQuitTheirStarterIgnored)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral("env"), {QStringLiteral("--ignore-signal=INT,QUIT"), QCoreApplication::applicationFilePath(),
                                          QStringLiteral("--gtest_filter=TestPrograms.StartWhatTheyRunWithTheDefaultInterruptAndQuit")});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QByteArray printed = program.readAll();
    EXPECT_EQ(program.exitCode(), 0) << printed.toStdString();
    EXPECT_TRUE(printed.contains("[  PASSED  ] 1 test")) << printed.toStdString();
}

}  // namespace test_program_signals_test
}  // namespace vnq::test
