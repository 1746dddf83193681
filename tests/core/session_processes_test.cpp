// How the tests look at the processes of a session (vnq::test::liveProcessesOf): as they all were
// at one moment of the look, so that a session seen empty has ended for good.
#include "runningboard.h"
#include "sessionprocesses.h"
#include "vqcommand.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>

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

// A table of processes scripted look by look: each time the look asks for the newest number,
// one more is given while the script lasts, first to each process the session starts ("sh"),
// then to each of other sessions'. A listing finds the leader and each process started by then.
class ScriptedProcesses : public vnq::test::ProcessTable {
public:
    ScriptedProcesses(qint64 leader, int sessionStarts, int othersStart)
        : leader(leader)
        , sessionStarts(sessionStarts)
        , othersStart(othersStart)
        , newest(leader)
    {
    }

    std::vector<qint64> listed() const override
    {
        std::vector<qint64> pids{leader};
        for (const auto& process : started)
            pids.push_back(process.first);
        return pids;
    }
    qint64 newestNumber() const override
    {
        if (sessionStarts > 0) {
            --sessionStarts;
            started[++newest] = QStringLiteral("sh");
        } else if (othersStart > 0) {
            --othersStart;
            ++newest;
        }
        return newest;
    }
    qint64 numberLimit() const override { return qint64(1) << 22; }
    QString liveMember(qint64 pid, qint64 session) const override
    {
        if (session != leader)
            return QString();
        if (pid == leader)
            return QStringLiteral("%1 relay").arg(pid);
        const auto member = started.find(pid);
        return member == started.end() ? QString() : QStringLiteral("%1 %2").arg(pid).arg(member->second);
    }
    bool isProcess(qint64) const override { return true; }

private:
    const qint64 leader;
    mutable int sessionStarts;
    mutable int othersStart;
    mutable qint64 newest;
    mutable std::map<qint64, QString> started;
};

// A session that starts a process in every round of the look never lets it settle: the look
// ends at its bound and fails the test, naming the processes the session was still starting,
// where it went on for good before. So do other sessions that start a process in every round, at
// the bound of all rounds. One that starts a few settles, and so does a look whose rounds go on a
// while as other sessions start processes.
TEST(SessionLook, FailsNamingWhatASessionKeepsStarting)
{
    const qint64 leader = 1000;
    const int bound = vnq::test::kMostRoundsASessionStartsIn;
    const int allRounds = vnq::test::kMostRoundsOfALook;
    const struct {
        const char* name;
        int sessionStarts;
        int othersStart;
        QString failure;  // how the one failure ends, naming the last processes started; empty for none
        int live;
    } cases[] = {
        // Ten times the bound stands for a session that never stops. The look began as the first
        // process started, which its listings find; each round then finds one more.
        {"keeps starting", 10 * bound, 0,
         QStringLiteral("%1 sh, %2 sh").arg(leader + bound).arg(leader + bound + 1), bound + 2},
        {"starts a few", 5, 0, QString(), 6},
        {"others start a while", 0, 10 * bound, QString(), 1},
        // Twice the bound of all rounds stands for other sessions that never stop.
        {"others keep starting", 0, 2 * allRounds,
         QStringLiteral("processes were started in each of its %1 rounds, by the session in 0 of them").arg(allRounds), 1},
    };
    for (const auto& c : cases) {
        const ScriptedProcesses table(leader, c.sessionStarts, c.othersStart);
        ::testing::TestPartResultArray results;
        QStringList live;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            live = vnq::test::liveProcessesOf(leader, table);
        }
        QStringList failures;
        for (int i = 0; i < results.size(); ++i)
            failures << QString::fromUtf8(results.GetTestPartResult(i).message());
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(failures.isEmpty()) << c.name << ": " << failures.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(failures.size(), 1) << c.name << ": " << failures.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(failures.first().contains(QLatin1String("never settled: ")) && failures.first().endsWith(c.failure))
                << failures.first().toStdString() << "\nnot ending: " << c.failure.toStdString();
        }
        EXPECT_EQ(live.size(), c.live) << c.name;
        EXPECT_EQ(live.value(0), QStringLiteral("%1 relay").arg(leader)) << c.name;
    }
}

}  // namespace session_processes_test
