#include "cloudchain.h"
#include "fullstore.h"
#include "meridchain.h"

namespace vnq::test {
namespace {

// The update times of what a full update downloaded are recorded at the end of its downloads;
// a store that cannot record them (setting.db full) fails the update, in both clients, and the
// next full update asks for the kinds again.

class CloudUpdateRecord : public CloudChainTest {};

TEST_F(CloudUpdateRecord, UpdateTimesTheStoreCannotRecordFailTheUpdate)
{
    ASSERT_TRUE(DBSetting::setDataUpdate(1, 0, 0));
    cloud->service->setUpdateTimes({{1, QStringLiteral("2024-03-01 12:00:00"), 1}});
    {
        const fullstore::Scope full(fullstore::Fault::SettingsFull);
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 failed"));
    }
    EXPECT_EQ(recorded(1), 0);
    const int first = cloud->service->operations().size();
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    EXPECT_TRUE(operationsSince(first).contains(QStringLiteral("GetVantroUser")));
    EXPECT_GT(recorded(1), 0);
}

class MeridUpdateRecord : public MeridChainTest {};

TEST_F(MeridUpdateRecord, UpdateTimesTheStoreCannotRecordFailTheUpdate)
{
    ASSERT_TRUE(DBSetting::setDataUpdate(33, 0, 0));
    service().setUpdateTimes({{33, QStringLiteral("20240301120000")}});
    {
        const fullstore::Scope full(fullstore::Fault::SettingsFull);
        EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3"));
    }
    EXPECT_TRUE(steps.contains(QStringLiteral("-1 データ更新日時 記録失敗"))) << steps.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(recorded(33), 0);
    const int first = service().operations().size();
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 success"));
    EXPECT_TRUE(operationsSince(first).contains(QStringLiteral("getVantroUser")));
    EXPECT_GT(recorded(33), 0);
}

}  // namespace
}  // namespace vnq::test
