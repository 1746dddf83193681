// A pass of scripts/test-tree.sh, as ./vq test runs it, ends whole on a signal: no test program
// runs on after it.
#include "ownprocess.h"
#include "runningboard.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

namespace vnq::test {
namespace vq_test_pass_test {

bool writeExecutable(const QString& path, const QByteArray& script)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(script) > 0
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The pid a stand-in wrote to that file, once it has.
qint64 notedPid(const QString& file)
{
    const QString text = fileText(file);
    return text.endsWith(QLatin1Char('\n')) ? text.trimmed().toLongLong() : 0;
}

// Ctrl-C (SIGINT to the terminal's foreground group, here the pass's session) in the one-process
// pass: the pass runs each test program under timeout, which puts it in a process group of its
// own that the Ctrl-C does not reach, and a test program may start a process in a session of its
// own. The pass ends every one of them before it ends by the signal. Here a tree of one test
// program that never ends by itself, and starts such a process.
TEST(TestPass, ACtrlCInTheOneProcessPassEndsEveryProcessOfIt)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("tests/area")));
    QFile costs(tree.filePath(QStringLiteral("CTestTestfile.cmake")));
    ASSERT_TRUE(costs.open(QIODevice::WriteOnly));
    costs.close();
    const QString program = tree.filePath(QStringLiteral("tests/area/test_area"));
    ASSERT_TRUE(writeExecutable(program, "#!/bin/sh\n"
                                         "setsid sh -c 'echo $$ >\"$0.detached\"; exec sleep 600' \"$0\" &\n"
                                         "echo $$ >\"$0.pid\"\n"
                                         "exec sleep 600\n"));
    SessionProcess pass;
    pass.setProcessEnvironment(withRoot(QString()));
    pass.setProcessChannelMode(QProcess::MergedChannels);
    pass.start(sourceTree() + QStringLiteral("/scripts/test-tree.sh"), {tree.path(), QStringLiteral("one-process")});
    ASSERT_TRUE(pass.waitForStarted(10000));
    const OwnProcess leader = OwnProcess::child(pass.processId());
    ASSERT_TRUE(leader.isValid());
    ASSERT_TRUE(pollUntil([&] { return (notedPid(program + QStringLiteral(".pid")) && notedPid(program + QStringLiteral(".detached"))) || pass.state() == QProcess::NotRunning; },
                          kRunComesUpWithinMs))
        << pass.readAll().toStdString();

    EXPECT_TRUE(leader.signalGroup(SIGINT));
    ASSERT_TRUE(pass.waitForFinished(kRunEndsWithinMs)) << pass.readAll().toStdString();
    EXPECT_EQ(pass.exitStatus(), QProcess::CrashExit) << pass.readAll().toStdString();
    for (const char* noted : {".pid", ".detached"}) {
        OwnProcess left = OwnProcess::marked(notedPid(program + QLatin1String(noted)), OwnProcess::Quietly);
        EXPECT_FALSE(left.isValid()) << noted << " runs on after the pass";
        left.signal(SIGKILL);
    }
}

}  // namespace vq_test_pass_test
}  // namespace vnq::test
