// How the tests look at the processes of a session (vnq::test::liveProcessesOf): as they all were
// at one moment of the look, so that a session seen empty has ended for good.
#include "runningboard.h"
#include "sessionprocesses.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace session_processes_test {

// A relay in a session of its own: each of its processes starts the next and ends at once, so the
// session has a live process at every moment, each only for a moment, and each may start where a
// listing of /proc has passed while its parent ends before the look reaches it. No look sees that
// session empty. The relay runs while its file is there; once it is gone, the session ends, and
// a look sees that.
TEST(SessionLook, SeesASessionWhoseProcessesComeAndGoAtEveryLook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString running = dir.filePath(QStringLiteral("running"));
    ASSERT_TRUE(QFile(running).open(QIODevice::WriteOnly));
    vnq::test::SessionProcess relay;
    // Each process of the relay starts the next, a shell of the same script, and ends.
    const QString script = QStringLiteral(R"([ -e "$0" ] || exit 0; sh -c "$1" "$0" "$1" & exit 0)");
    relay.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, running, script});
    ASSERT_TRUE(relay.waitForStarted(5000));
    const qint64 session = relay.processId();
    int looks = 0, empty = 0;
    for (; looks < 50; ++looks) {
        if (vnq::test::liveProcessesOf(session).isEmpty())
            ++empty;
    }
    EXPECT_EQ(empty, 0) << "of " << looks << " looks at a session that never was empty";
    ASSERT_TRUE(QFile::remove(running));
    EXPECT_TRUE(vnq::test::pollUntil([&] { return vnq::test::liveProcessesOf(session).isEmpty(); }, 10000))
        << vnq::test::liveProcessesOf(session).join(QStringLiteral(", ")).toStdString();
    relay.waitForFinished(5000);
}

}  // namespace session_processes_test
