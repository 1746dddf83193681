// A pass of scripts/test-tree.sh, as ./vq test runs it, ends whole on a signal: no test program
// runs on after it.
#include "ownprocess.h"
#include "runningboard.h"
#include "sessionprocesses.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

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

// A checkout of ./vq test's own, whose steps are stand-ins that the test holds: vq and the file of
// its messages as they are, the supervisor of the test's build, and scripts/ of the test's making.
class TestCheckout {
public:
    TestCheckout()
    {
        const QString real = sourceTree();
        ready = dir.isValid() && QDir(dir.path()).mkpath(QStringLiteral("scripts"))
             && QDir(dir.path()).mkpath(QStringLiteral("build/tools/supervisor"))
             && QFile::copy(real + QStringLiteral("/vq"), dir.filePath(QStringLiteral("vq")))
             && QFile::copy(real + QStringLiteral("/scripts/messages.sh"), dir.filePath(QStringLiteral("scripts/messages.sh")))
             && QFile::link(qEnvironmentVariable("VNQ_BUILD_DIR") + QStringLiteral("/tools/supervisor/vnq_supervisor"),
                            dir.filePath(QStringLiteral("build/tools/supervisor/vnq_supervisor")));
    }
    bool step(const char* name, const QByteArray& script)
    {
        return ready && writeExecutable(dir.filePath(QStringLiteral("scripts/") + QLatin1String(name)), "#!/bin/sh\n" + script);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    bool ready = false;
};

// ./vq test ends whole: a signal to vq's pid alone (SIGTERM, SIGHUP) or Ctrl-C to its whole
// foreground (SIGINT to the group) in any step ends that step, the sanitizer build in the
// background (in a process group and the idle class of its own, which a Ctrl-C does not reach),
// and whatever either started in a session of its own, before vq says so and ends by the signal.
// A step that fails ends the test run with its status, the background build with it. Here the
// steps are stand-ins that never end by themselves (but the one that fails).
TEST(TestPass, VqTestEndsEveryProcessOfEveryStepAndTheBackgroundBuild)
{
    struct Case {
        const char* what;
        const char* heldIn;  // the step that holds, by its file
        int signal;  // 0: the step fails
        bool toTheGroup;
    };
    const Case cases[] = {
        {"SIGTERM in the build", "build-tree.sh", SIGTERM, false},
        {"SIGHUP in the test pass", "test-tree.sh", SIGHUP, false},
        {"Ctrl-C in the build", "build-tree.sh", SIGINT, true},
        {"the test pass fails", "test-tree.sh", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCheckout checkout;
        const QByteArray noted = QFile::encodeName(checkout.path(QStringLiteral("noted")));
        // Each step notes its pid and its detached child's, one a line; the background build is the
        // one with --log.
        const QByteArray holds = "(setsid sleep 600 & echo $! >>\"" + noted + "\")\necho $$ >>\"" + noted + "\"\n";
        ASSERT_TRUE(checkout.step("install-deps.sh", "exit 0\n"));
        ASSERT_TRUE(checkout.step("build-tree.sh", "case \"$*\" in *--log*) ;; *) [ " + QByteArray(c.heldIn) + " = build-tree.sh ] || exit 0 ;; esac\n"
                                  + holds + ": >\"$0.$$.held\"\nexec sleep 600\n"));
        ASSERT_TRUE(checkout.step("test-tree.sh", holds + ": >\"$0.$$.held\"\n" + (c.signal ? "exec sleep 600\n" : "exit 3\n")));
        SessionProcess vq;
        vq.setWorkingDirectory(checkout.dir.path());
        vq.setProcessEnvironment(withRoot(QString()));
        vq.setProcessChannelMode(QProcess::MergedChannels);
        vq.start(QStringLiteral("bash"), {QStringLiteral("./vq"), QStringLiteral("test")});
        ASSERT_TRUE(vq.waitForStarted(10000));
        const qint64 session = vq.processId();
        const OwnProcess leader = OwnProcess::child(session);
        const auto heldSteps = [&] { return QDir(checkout.path(QStringLiteral("scripts"))).entryList({QStringLiteral("*.held")}, QDir::Files); };
        // The background build and the step held (where one holds) have started.
        ASSERT_TRUE(pollUntil([&] { return heldSteps().size() >= (c.signal ? 2 : 1) || vq.state() == QProcess::NotRunning; }, kRunComesUpWithinMs))
            << vq.readAll().toStdString();
        if (c.signal) {
            EXPECT_TRUE(c.toTheGroup ? leader.signalGroup(c.signal) : leader.signal(c.signal));
        }
        ASSERT_TRUE(vq.waitForFinished(kRunEndsWithinMs)) << describedProcessesOf(session);
        const QString said = QString::fromUtf8(vq.readAll());
        if (c.signal) {
            EXPECT_EQ(vq.exitStatus(), QProcess::CrashExit) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QStringLiteral("vq test: ended on %1\n").arg(QLatin1String(sigabbrev_np(c.signal))))) << said.toStdString();
        } else {
            EXPECT_EQ(vq.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(vq.exitCode(), 3) << said.toStdString();
        }
        EXPECT_TRUE(liveProcessesOf(session).isEmpty()) << describedProcessesOf(session);
        for (const QString& pid : fileText(QString::fromLocal8Bit(noted)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            OwnProcess left = OwnProcess::marked(pid.toLongLong(), OwnProcess::Quietly);
            EXPECT_FALSE(left.isValid()) << pid.toStdString() << " runs on after ./vq test";
            left.signal(SIGKILL);
        }
    }
}

}  // namespace vq_test_pass_test
}  // namespace vnq::test
