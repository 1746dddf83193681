#include "cloudchain.h"
#include "fullstore.h"
#include "meridchain.h"

namespace vnq::test {
namespace {

// A stamp batch the service confirmed but the store cannot mark sent (a full disk): sent once,
// it counts as unconfirmed, its rows stay unsent and the chain ends failed, the manual upload
// with code -1 in both clients. Sent again, the rows would go up for as long as the store
// refuses.

struct MarkCase {
    int mode;
    const char* end;
};

class CloudStampMark : public CloudChainTest {};

TEST_F(CloudStampMark, ABatchTheStoreCannotMarkIsSentOnceAndFailsTheChain)
{
    const MarkCase cases[] = {
        {1, "allUpdateFinish 1 failed"},
        {3, "allUpdateFinish 3 failed"},
        {4, "finishedDakokuSending -1 0"},
    };
    int user = 1;
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.mode);
        addStamps(3, user);
        user += 3;
        const int waiting = unsent();
        const int batches = cloud->service->callCount(QStringLiteral("PutStampRaw"));
        // A second sending, should one come, is refused, so that the chain ends either way.
        cloud->service->clearScripts();
        cloud->service->scriptResult(QStringLiteral("PutStampRaw"), QStringLiteral("-1"), batches + 2);
        infos.clear();
        {
            const fullstore::Scope full(fullstore::Fault::StampsFull);
            EXPECT_EQ(chain(c.mode), QString::fromLatin1(c.end));
        }
        EXPECT_EQ(cloud->service->callCount(QStringLiteral("PutStampRaw")), batches + 1);
        EXPECT_EQ(unsent(), waiting);
        EXPECT_TRUE(infos.contains(QStringLiteral("打刻データ 送信失敗")));
        EXPECT_FALSE(infos.contains(QStringLiteral("打刻データ 送信完了")));
    }
}

class MeridStampMark : public MeridChainTest {};

TEST_F(MeridStampMark, ABatchTheStoreCannotMarkIsSentOnceAndEndsTheChainFailed)
{
    // A fresh service and worker, as after a restart.
    const auto restart = [this] {
        cloud = std::make_unique<MockCloud>(board);
        service().addClient(QString::fromLatin1(clientKey));
        service().setNow([this] { return clock.now().toSecsSinceEpoch(); });
        warker.reset();
    };
    // The JSON chains that upload stamps; the manual upload ends with code -1.
    const MarkCase cases[] = {
        {1, "allUpdateFinish 1"},
        {2, "allUpdateFinish 2"},
        {4, "finishedDakokuSending -1 0"},
    };
    int user = 1;
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // A second sending, should one come, is refused, so that the chain ends either way.
        restart();
        service().scriptResult(QStringLiteral("putStamp"), -5, 2);
        addStamps(3, user);
        user += 3;
        const int waiting = unsent();
        steps.clear();
        {
            const fullstore::Scope full(fullstore::Fault::StampsFull);
            EXPECT_EQ(chain(c.mode), QString::fromLatin1(c.end));
        }
        EXPECT_EQ(service().callCount(QStringLiteral("putStamp")), 1);
        EXPECT_EQ(unsent(), waiting);
        EXPECT_TRUE(steps.contains(QStringLiteral("-1 打刻データ 送信失敗"))) << steps.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(steps.contains(QStringLiteral("0 打刻データ 送信成功")));
    }
    // Room again: the next upload marks them all.
    restart();
    EXPECT_EQ(chain(2), QStringLiteral("allUpdateFinish 2"));
    EXPECT_EQ(unsent(), 0);
}

}  // namespace
}  // namespace vnq::test
