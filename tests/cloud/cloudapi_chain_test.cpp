/*
 * Runs the cloud chain for each data-request mode and checks the result against a mock SOAP
 * service. Each chain(mode) call returns the chain's end signal, while the mock records
 * operations, received stamps, update times, status reports and tokens. The tests check the
 * operation order for each mode, the 200-stamp upload batches, and that a row is marked sent only
 * after its batch is confirmed. They also check that rows left "being sent" are retried, that
 * requests made while a chain runs are refused at once, and that neither secrets nor tokens reach
 * the log.
 */
#include "cloudchain.h"

#include "dbsetting.h"

namespace vnq::test {
namespace {

class CloudApiChain : public CloudChainTest {};

TEST_F(CloudApiChain, EachModeRunsItsOperationsInOrderAndEndsWithItsSignal)
{
    // With 201 stamps the upload runs in two batches, one of 200 and one of 1, so PutStampRaw is
    // called twice.
    const QStringList stamps201 = {QStringLiteral("PutStampRaw"), QStringLiteral("PutStampRaw")};
    const struct {
        int mode;
        int stamps;
        QStringList order;
        QString end;
    } cases[] = {
        {1, 0, {"GetVantroDataUpdateTime", "PutVantroInfo"}, "allUpdateFinish 1 success"},
        {1, 201, QStringList{"GetVantroDataUpdateTime"} + stamps201 + QStringList{"PutVantroInfo"}, "allUpdateFinish 1 success"},
        {3, 0, {"GetVantroDataUpdateTime", "PutVantroInfo"}, "allUpdateFinish 3 success"},
        {3, 200, {"PutStampRaw", "GetVantroDataUpdateTime", "PutVantroInfo"}, "allUpdateFinish 3 success"},
        {3, 201, stamps201 + QStringList{"GetVantroDataUpdateTime", "PutVantroInfo"}, "allUpdateFinish 3 success"},
        {4, 0, {"GetVantroDataUpdateTime", "PutVantroInfo"}, "finishedDakokuSending 0 0"},
        {4, 201, stamps201 + QStringList{"GetVantroDataUpdateTime", "PutVantroInfo"}, "finishedDakokuSending 0 201"},
        {5, 201, stamps201 + QStringList{"GetVantroDataUpdateTime", "PutVantroInfo"}, "finishedDakokuSending 0 201"},
    };
    // User ids move forward by each case's stamp count, so the stamps of different cases never
    // share a user id.
    int user = 1;
    for (const auto& c : cases) {
        // The trace encodes mode and count together; for example, mode 3 with 201 stamps shows as
        // 3201.
        SCOPED_TRACE(c.mode * 1000 + c.stamps);
        ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("DELETE FROM dakoku"), nullptr, nullptr, nullptr, nullptr));
        addStamps(c.stamps, user);
        user += c.stamps;
        // The call count before the chain lets operationsSince return only the calls this chain
        // made.
        const int before = cloud->service->calls().size();
        EXPECT_EQ(chain(c.mode), c.end);
        EXPECT_EQ(operationsSince(before), c.order);
        EXPECT_EQ(beingSent(), 0);
        // Mode 5 uploads its stamps but marks none of them, so sent() stays 0 even though the
        // service receives them.
        EXPECT_EQ(sent(), c.mode == 5 ? 0 : c.stamps);
    }
    // Every upload reaches the service, mode 5 included: four cases of 201 plus one of 200 gives
    // 1004.
    EXPECT_EQ(cloud->service->stamps().size(), 4 * 201 + 200);
}

TEST_F(CloudApiChain, UpdateTimesAreCommittedBeforeTheStampsInModeOneAndAfterThemOtherwise)
{
    // Table 2 gets a valid time with count 7, and table 3 gets a time with hour 25, which cannot
    // be parsed.
    cloud->service->setUpdateTimes({{2, QStringLiteral("2024-03-01 12:00:00"), 7},
                                    {12, QStringLiteral("2024-03-01 12:00:00"), 1},
                                    {3, QStringLiteral("2024-03-01 25:00"), 1}});
    // Seconds since the epoch for 2024-03-01 12:00:00 in local time, which is what recorded(2)
    // should hold once table 2's time is committed.
    const int received = int(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)).toSecsSinceEpoch());
    for (const int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        // Table 2's record is reset to zero before each mode, so a read taken before the commit
        // shows 0.
        ASSERT_TRUE(DBSetting::setDataUpdate(2, 0, 0));
        addStamps(1, mode * 100);
        int atUpload = -2;
        // The record is read at the moment the upload request arrives. Mode 1 has already
        // committed the update times by then, so it sees received; mode 3 commits them afterwards,
        // so it still sees 0.
        const auto watch = QObject::connect(cloud->server.get(), &MockHttpServer::requestReceived,
                                            [&](const MockRequest& r) {
                                                if (r.header("SOAPAction").contains("PutStampRaw"))
                                                    atUpload = recorded(2);
                                            });
        EXPECT_EQ(chain(mode), QStringLiteral("allUpdateFinish %1 success").arg(mode));
        // The lambda captures atUpload by reference, so it is disconnected before the loop moves
        // on.
        QObject::disconnect(watch);
        EXPECT_EQ(atUpload, mode == 1 ? received : 0);
        EXPECT_EQ(recorded(2), received);
        int count = 0;
        qint64 time = 0;
        ASSERT_EQ(DBSetting::getDataUpdate(2, &count, &time), DBSetting::Stored::Read);
        // The count 7 sent by the service for table 2 is stored along with the time.
        EXPECT_EQ(count, 7);
        // A malformed time is not recorded.
        EXPECT_NE(recorded(3), received);
    }
}

TEST_F(CloudApiChain, ARequestWhileAChainRunsIsRefusedAtOnce)
{
    addStamps(5);
    // The first upload is held back by 300 ms, which keeps the chain busy while the further
    // requests are made.
    cloud->service->scriptFault(QStringLiteral("PutStampRaw"), MockFault::delay(300), 1);
    ASSERT_TRUE(worker().startDataRequest(3));
    EXPECT_TRUE(worker().busy());
    EXPECT_FALSE(worker().startDataRequest(4));
    EXPECT_FALSE(worker().startDataRequest(1));
    EXPECT_FALSE(worker().startDataRequest(2));
    // Each refusal emits its end signal straight away: mode 4 gives -9999 with 0 sent, and modes 1
    // and 2 each report failed.
    EXPECT_EQ(ends, (QStringList{QStringLiteral("finishedDakokuSending -9999 0"), QStringLiteral("allUpdateFinish 1 failed"),
                                 QStringLiteral("allUpdateFinish 2 failed")}));
    // The fourth end signal is the running mode 3 chain finishing.
    ASSERT_TRUE(waitUntil([&] { return ends.size() == 4; }, 120000));
    EXPECT_EQ(ends.last(), QStringLiteral("allUpdateFinish 3 success"));
    EXPECT_EQ(sent(), 5);
}

TEST_F(CloudApiChain, UploadsGoInBatchesOfTwoHundredAndModeFivePagesWithoutMarking)
{
    // 450 stamps go up in batches of 200, 200 and 50, which makes three PutStampRaw calls.
    addStamps(450);
    EXPECT_EQ(chain(5), QStringLiteral("finishedDakokuSending 0 450"));
    EXPECT_EQ(operations().count(QStringLiteral("PutStampRaw")), 3);
    EXPECT_EQ(unsent(), 450);
    EXPECT_EQ(cloud->service->stamps().size(), 450);

    // Mode 3 uploads the same 450 rows again, making 6 calls in all; the service's stamp count
    // stays at 450.
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 success"));
    EXPECT_EQ(operations().count(QStringLiteral("PutStampRaw")), 6);
    EXPECT_EQ(sent(), 450);
    EXPECT_EQ(cloud->service->stamps().size(), 450);
}

// One way a stamp batch can go unconfirmed.
struct UnconfirmedBatch {
    const char* name;
    QString result;  // scripted PutStampRaw result, or
    MockFault fault;  // an HTTP-level fault
    bool faulty;
};

class CloudApiUnconfirmed : public CloudApiChain, public ::testing::WithParamInterface<UnconfirmedBatch> {};

TEST_P(CloudApiUnconfirmed, OnlyConfirmedBatchesAreMarkedSent)
{
    const UnconfirmedBatch& k = GetParam();
    addStamps(450);
    for (int batch = 1; batch <= 3; ++batch) {
        SCOPED_TRACE(batch);
        cloud->service->clearScripts();
        // The call number of this round's failing batch is the calls made so far plus the batch
        // number. For example, in round 2 with the result script, 1 earlier call gives n = 3: call
        // 2 is batch 1 and call 3 is the one that fails.
        const int n = cloud->service->callCount(QStringLiteral("PutStampRaw")) + batch;
        if (k.faulty) {
            // Also a repeat of the request by the network layer misbehaves.
            cloud->service->scriptFault(QStringLiteral("PutStampRaw"), k.fault, n);
            // A repeated request from the network layer, call n+1, is faulted as well, so the
            // batch cannot be confirmed by the repeat.
            cloud->service->scriptFault(QStringLiteral("PutStampRaw"), k.fault, n + 1);
        } else {
            cloud->service->scriptResult(QStringLiteral("PutStampRaw"), k.result, n);
        }
        // Every row is made unsent again, so each round starts uploading from the first batch.
        ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("UPDATE dakoku SET send = '0'"), nullptr, nullptr, nullptr,
                                        nullptr));
        std::function<bool()> stalled;
        if (k.faulty && k.fault.kind == MockFault::Stall)
            stalled = [&] { return cloud->service->callCount(QStringLiteral("PutStampRaw")) >= n; };
        EXPECT_EQ(chain(3, stalled), QStringLiteral("allUpdateFinish 3 failed"));
        EXPECT_EQ(beingSent(), 0);
        const QSet<QString> marked = sentUsers();
        EXPECT_TRUE(storedUsers().contains(marked));
        // Only the batches before the failing one are confirmed, so round 3 marks 400 rows.
        EXPECT_EQ(marked.size(), (batch - 1) * 200);
    }
    // With the scripts cleared, a full run confirms all three batches.
    cloud->service->clearScripts();
    ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("UPDATE dakoku SET send = '0'"), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 success"));
    EXPECT_EQ(sent(), 450);
    EXPECT_EQ(cloud->service->stamps().size(), 450);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CloudApiUnconfirmed,
    ::testing::Values(UnconfirmedBatch{"ResultMinusOne", QStringLiteral("-1"), {}, false},
                      UnconfirmedBatch{"NoResult", {}, MockFault::answer(200, "<a/>"), true},
                      UnconfirmedBatch{"XmlError", {}, MockFault::answer(200, "<a><result>0</result>"), true},
                      UnconfirmedBatch{"Stall", {}, MockFault::stall(), true},
                      UnconfirmedBatch{"Close", {}, MockFault::close(), true},
                      UnconfirmedBatch{"Http500", {}, MockFault::answer(500, "<a><result>0</result></a>"), true}),
    [](const ::testing::TestParamInfo<UnconfirmedBatch>& info) { return std::string(info.param.name); });

TEST_F(CloudApiChain, RowsLeftBeingSentAreUploadedAndMarkedOnlyAfterConfirmation)
{
    addStamps(3);
    // All rows are set to send = '1', as an interrupted run would leave them; the failed chain
    // must then leave all 3 rows unsent.
    ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("UPDATE dakoku SET send = '1'"), nullptr, nullptr, nullptr, nullptr));
    cloud->service->scriptResult(QStringLiteral("PutStampRaw"), QStringLiteral("-1"), 1);
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 failed"));
    EXPECT_EQ(unsent(), 3);
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 success"));
    EXPECT_EQ(sent(), 3);
    EXPECT_EQ(cloud->service->stamps().size(), 3);
}

TEST_F(CloudApiChain, TheStatusReportCarriesSettingsAndStampStatistics)
{
    // The service's last status report, as name/value pairs, is gathered into a hash for lookup.
    const auto status = [&] {
        QHash<QString, QString> values;
        for (const auto& pair : cloud->service->lastStatus(QString::fromLatin1(clientKey)))
            values.insert(pair.first, pair.second);
        return values;
    };
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    QHash<QString, QString> empty = status();
    EXPECT_EQ(empty.value(QStringLiteral("stamp_count")), QStringLiteral("0"));
    EXPECT_EQ(empty.value(QStringLiteral("unsent_stamp_count")), QStringLiteral("0"));
    EXPECT_EQ(empty.value(QStringLiteral("sent_stamp_count")), QStringLiteral("0"));
    // With no stamps stored, the report has no oldest-date entry at all, rather than an empty one.
    EXPECT_FALSE(empty.contains(QStringLiteral("oldest_stamp_date")));
    EXPECT_TRUE(empty.contains(QStringLiteral("admin_password")));
    EXPECT_EQ(cloud->service->lastVersion(QString::fromLatin1(clientKey)), ZSystem::applicationVersion());

    // A row left "being sent" by an interrupted run is unsent again once the next chain
    // starts; mode 5 marks nothing.
    addStamps(2);
    // Only user 1's row is left marked "being sent".
    ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("UPDATE dakoku SET send = '1' WHERE user_id = '1'"), nullptr, nullptr,
                                    nullptr, nullptr));
    EXPECT_EQ(chain(5), QStringLiteral("finishedDakokuSending 0 2"));
    const QHash<QString, QString> some = status();
    EXPECT_EQ(some.value(QStringLiteral("stamp_count")), QStringLiteral("2"));
    EXPECT_EQ(some.value(QStringLiteral("unsent_stamp_count")), QStringLiteral("2"));
    EXPECT_EQ(some.value(QStringLiteral("sent_stamp_count")), QStringLiteral("0"));
    EXPECT_EQ(some.value(QStringLiteral("oldest_stamp_date")), QStringLiteral("20240101"));
    EXPECT_EQ(some.value(QStringLiteral("unsent_newest_stamp_date")), QStringLiteral("20240101"));
    EXPECT_FALSE(some.contains(QStringLiteral("sent_oldest_stamp_date")));
}

TEST_F(CloudApiChain, NoSecretReachesTheLog)
{
    // The admin password is set to a known value, so the log can be searched for it.
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("管理者パスワード"), 918273));
    addStamps(3);
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    addStamps(2, 10);
    EXPECT_EQ(chain(4), QStringLiteral("finishedDakokuSending 0 2"));
    const QString all = log.messages().join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QString::fromLatin1(CloudAPI::defaultCloudKey)));
    EXPECT_FALSE(all.contains(QStringLiteral("918273")));
    ASSERT_FALSE(cloud->service->acceptedTokens().isEmpty());
    for (const QString& token : cloud->service->acceptedTokens())
        EXPECT_FALSE(all.contains(token)) << token.toStdString();
    for (const QString& seed : cloud->service->issuedSeeds())
        EXPECT_FALSE(all.contains(seed)) << seed.toStdString();
    // No log message contains the word "thread".
    EXPECT_TRUE(log.matching(QStringLiteral("thread")).isEmpty());
    // Every operation had its own seed.
    const QStringList& tokens = cloud->service->acceptedTokens();
    // The set is as large as the list only if no token was accepted twice.
    EXPECT_EQ(QSet<QString>(tokens.begin(), tokens.end()).size(), tokens.size());
}

}  // namespace
}  // namespace vnq::test
