/*
 * Tests the JSON cloud client in five areas: deriving the client key from a board serial, reading
 * the service URL and key from merid.param, building request bodies with MeridBody, accepting
 * answers by their integer result, and running whole exchanges against a mock server through the
 * MeridChainTest fixture. The exchange tests start a chain or request on the worker first. They
 * then read back the recorded requests, signals and board files, so every check follows the
 * traffic it inspects.
 */
#include "meridchain.h"

#include "meridbody.h"

namespace vnq::test {
namespace {

TEST(MeridApiKey, SerialNumbersGiveTheirKeys)
{
    const struct {
        const char* serial;
        const char* key;
    } cases[] = {
        {"12345678", "QOM1025678"},
        {"00130005", "QOM1010005"},
        {"SIM0000001", "QOM1000000"},
        {"未設定", "QA9VKSAMP3"},
    };
    // Each row's serial is streamed on failure so the failing row can be told apart; the serial is
    // read as UTF-8 and the expected key as Latin-1.
    for (const auto& c : cases)
        EXPECT_EQ(MeridAPI::deriveClientKey(QString::fromUtf8(c.serial)), QString::fromLatin1(c.key)) << c.serial;
}

TEST(MeridApiConfig, MeridParamLinesOrTheirDefaults)
{
    // The termid serial 00130005 is the one whose key QOM1010005 the first test checks, so that
    // key is the expected default in every row below that gives no key line.
    TempBoardRoot board;
    ASSERT_TRUE(board.writeFile(QStringLiteral("/mnt/spi_user/termid"), "00130005\n"));
    const QString url = QStringLiteral("https://127.0.0.1:9/api/communication/");
    const QString fallback = QString::fromLatin1(MeridAPI::defaultServiceUrl);
    // Each row gives the param file content and the URL and key MeridAPI must then report: first
    // line URL, second line key, with a missing key line, a missing file or blank lines falling
    // back to the default URL or the termid key.
    const struct {
        const char* name;
        QByteArray file;  // empty: no file
        QString url, key;
    } cases[] = {
        {"full", (url + "\nKEY1\n").toUtf8(), url, QStringLiteral("KEY1")},
        {"short", (url + "\n").toUtf8(), url, QStringLiteral("QOM1010005")},
        {"missing", QByteArray(), fallback, QStringLiteral("QOM1010005")},
        {"empty lines", "\n\n", fallback, QStringLiteral("QOM1010005")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before every row so an earlier row's file cannot show through in the
        // missing case.
        QFile::remove(board.path(QStringLiteral("/VnQo/var/merid.param")));
        if (!c.file.isEmpty()) {
            ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/var/merid.param"), c.file));
        }
        // A new MeridAPI is built for each row, after that row's file is in place.
        MeridAPI api;
        EXPECT_EQ(api.baseUrl(), c.url);
        EXPECT_EQ(api.clientKey(), c.key);
    }
    // Pins the compiled-in default itself, so a change to it shows here and not only through the
    // fallback rows.
    EXPECT_EQ(fallback, QStringLiteral("https://merid.vantroqo.invalid/api/communication/"));
}

TEST(MeridBody, MembersInCallOrderWithoutWhiteSpaceAndEscaped)
{
    // Members come out in the order they were added, with no white space, the key's quote and
    // backslash escaped, and the integer written bare.
    EXPECT_EQ(MeridBody().member(QStringLiteral("client_key"), QStringLiteral("K\"1\\")).member(QStringLiteral("n"), 5).text(),
              QStringLiteral("{\"client_key\":\"K\\\"1\\\\\",\"n\":5}"));
    // raw() inserts its value unquoted, so a JSON array goes in as is.
    EXPECT_EQ(MeridBody().raw(QStringLiteral("a"), QStringLiteral("[]")).text(), QStringLiteral("{\"a\":[]}"));
}

TEST(MeridApiAnswer, OnlyAnObjectWithAnIntegerResultCounts)
{
    // Only an object whose result is an integer within int range is usable; strings holding
    // digits, fractions, null, a number past int range, non-objects, cut-off text and an empty
    // answer all fail.
    const struct {
        QByteArray answer;
        bool usable;
        int result;
    } cases[] = {
        {"{\"result\":0}", true, 0},
        {"{\"result\":-1101,\"x\":1}", true, -1101},
        {"{\"result\":\"-1002\"}", false, 0},
        {"{}", false, 0},
        {"{\"result\":\"abc\"}", false, 0},
        {"{\"result\":1.5}", false, 0},
        {"{\"result\":null}", false, 0},
        {"{\"result\":99999999999}", false, 0},
        {"[]", false, 0},
        {"\"0\"", false, 0},
        {"{\"result\":0", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // The result starts at a sentinel and is compared only for usable answers, so what
        // answerResult leaves in it on failure is not checked.
        int result = 12345;
        EXPECT_EQ(MeridAPI::answerResult(c.answer, &result), c.usable) << c.answer.constData();
        if (c.usable) {
            EXPECT_EQ(result, c.result) << c.answer.constData();
        }
    }
}

class MeridApiExchange : public MeridChainTest {};

TEST_F(MeridApiExchange, TokenAndStampRequestsAreExactlyTheServiceFormat)
{
    // The directory of drop_caches is made on the scratch board so the write at the end of the
    // upload has somewhere to land and can be read back.
    ASSERT_TRUE(board.makeDir(QStringLiteral("/proc/sys/vm")));
    // Two stamps for two users; user 1001's row is then marked 'D', which the body below carries
    // as flag 3, while the untouched row goes as flag 0.
    ASSERT_TRUE(DBDakoku::setDakoku(1001, 4, QDateTime(QDate(2024, 1, 1), QTime(9, 5, 7))));
    ASSERT_TRUE(DBDakoku::setDakoku(1002, 1, QDateTime(QDate(2024, 1, 1), QTime(10, 30, 5))));
    ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("UPDATE dakoku SET flag = 'D' WHERE user_id = '1001'"), nullptr,
                                    nullptr, nullptr, nullptr));
    clock.advanceMs(3600 * 1000);
    EXPECT_EQ(chain(2), QStringLiteral("allUpdateFinish 2"));

    const auto& requests = cloud->server->requests();
    // Token, stamp and release requests at least; on failure the first body and its answer are
    // printed.
    ASSERT_GE(requests.size(), 3) << requests.value(0).body.constData() << " -> " << requests.value(0).answer.constData();
    EXPECT_EQ(requests[0].path, "/api/communication/getToken");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    // The key is the one derived from the serial 12345678, as in the first test.
    EXPECT_EQ(requests[0].body, "{\"client_key\":\"QOM1025678\"}");
    const QString token = service().issuedTokens().value(0);
    // The stamp and release paths keep a doubled slash after the base URL, and the test pins that
    // exact form.
    EXPECT_EQ(requests[1].path, "/api/communication//putStamp");
    // Date and time go as bare integers: 2024-01-01 as 20240101 and 09:05:07 as 90507, with no
    // leading zero.
    EXPECT_EQ(QString::fromUtf8(requests[1].body),
              QStringLiteral("{\"client_key\":\"QOM1025678\",\"token\":\"%1\",\"stamps\":["
                             "{\"ymd\":20240101,\"hms\":90507,\"id_code\":1001,\"kubun\":4,\"flag\":3},"
                             "{\"ymd\":20240101,\"hms\":103005,\"id_code\":1002,\"kubun\":1,\"flag\":0}]}")
                  .arg(token));
    EXPECT_EQ(service().stamps().size(), 2);
    EXPECT_EQ(pathsSince(2).last(), QStringLiteral("/api/communication//releaseToken"));
    EXPECT_EQ(service().openTokens(), 0);
    EXPECT_EQ(idleAtEnd.load(), 0);
    // The upload ended with nothing left: the trim, then the page cache dropped on the board.
    EXPECT_EQ(runner.commands().last(), QStringLiteral("sync"));
    EXPECT_EQ(board.readFile(QStringLiteral("/proc/sys/vm/drop_caches")), QByteArray("3\n"));
}

TEST_F(MeridApiExchange, AClientKeyWithAQuoteIsEscapedInEveryBody)
{
    // A cloud whose key holds a quote replaces the fixture's; its JSON service must know that
    // client and takes the test clock as its time source.
    cloud = std::make_unique<MockCloud>(board, QStringLiteral("K\"Q"));
    cloud->json->addClient(QStringLiteral("K\"Q"));
    cloud->json->setNow([this] { return clock.now().toSecsSinceEpoch(); });
    EXPECT_EQ(chain(2), QStringLiteral("allUpdateFinish 2"));
    // The quote is escaped in the token request body.
    EXPECT_EQ(cloud->server->requests().value(0).body, "{\"client_key\":\"K\\\"Q\"}");
    EXPECT_EQ(service().callCount(QStringLiteral("releaseToken")), 1) << "the token was accepted for that key";
}

TEST_F(MeridApiExchange, BusyRefusesOtherModesOnceAndIgnoresTheRunningOne)
{
    // The first token answer is held, so the chain of mode 3 stays running.
    cloud->server->addFault(MockJsonService::pathOf(QStringLiteral("getToken")), MockFault::delay(1500), 1);
    // One spy per completion signal, so a refusal of any request type can be seen whichever signal
    // carries it.
    MeridWarker& w = worker();
    QSignalSpy updates(&w, &CloudLink::allUpdateFinish);
    QSignalSpy stamps(&w, qOverload<int, int>(&CloudLink::finishedDakokuSending));
    QSignalSpy idm(&w, qOverload<int>(&CloudLink::finishedPutUserIDm));
    QSignalSpy service(&w, qOverload<int>(&CloudLink::finishedGetServiceName));
    QSignalSpy version(&w, qOverload<int, QString, int, QString>(&CloudLink::finishedFirmwareVersion));
    QSignalSpy firmware(&w, qOverload<int>(&CloudLink::finishedGetFirmware));
    // Mode 3 starts and the worker stays busy while the delayed token answer is held.
    EXPECT_TRUE(w.startDataRequest(3));
    EXPECT_TRUE(w.busy());

    // Each row is a request made while mode 3 runs and the one signal it must emit at once; a
    // repeat of mode 3 emits nothing, and the service-name refusal carries -8888, not -9999.
    const struct {
        int mode;
        QSignalSpy* spy;
        QVariantList args;  // empty: no signal at all
    } cases[] = {
        {1, &updates, {1, QStringLiteral("failed")}},
        {2, &updates, {2, QStringLiteral("failed")}},
        {3, &updates, {}},
        {4, &stamps, {-9999, 0}},
        {5, &stamps, {-9999, 0}},
        {6, &idm, {-9999}},
        {7, &service, {-8888}},
        {8, &version, {-9999, QString(), -1, QString()}},
        {9, &firmware, {-9999}},
    };
    QList<QSignalSpy*> spies = {&updates, &stamps, &idm, &service, &version, &firmware};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Cleared per row so each row counts only its own signals.
        for (QSignalSpy* spy : spies)
            spy->clear();
        if (c.mode == 6)
            w.putUserIDm(7, QStringLiteral("0123"), QStringLiteral("20240101090000"));
        else if (c.mode == 7)
            w.getServiceName();
        else if (c.mode == 8)
            w.getFirmwareVersion();
        else if (c.mode == 9)
            w.getFirmwareFile();
        else
            w.startDataRequest(c.mode);
        int total = 0;
        for (QSignalSpy* spy : spies)
            total += spy->count();
        // Refusals come at once, on the caller's thread.
        ASSERT_EQ(total, c.args.isEmpty() ? 0 : 1);
        if (!c.args.isEmpty()) {
            EXPECT_EQ(c.spy->at(0), c.args);
        }
    }
    for (QSignalSpy* spy : spies)
        spy->clear();
    // After the rows, only mode 3's own success is left to arrive, within 20 s.
    ASSERT_TRUE(waitUntil([&] { return updates.count() == 1 && !w.busy(); }, 20000));
    EXPECT_EQ(updates.at(0), (QVariantList{3, QStringLiteral("success")}));
    EXPECT_EQ(idleAtEnd.load(), 0);
}

TEST_F(MeridApiExchange, UnknownModesEndAtOnceAndLeaveTheClientIdle)
{
    MeridWarker& w = worker();
    QSignalSpy updates(&w, &CloudLink::allUpdateFinish);
    // Modes 0, 10 and 12 each return false, emit one failed allUpdateFinish at once and leave the
    // worker not busy.
    for (int mode : {0, 10, 12}) {
        SCOPED_TRACE(mode);
        updates.clear();
        EXPECT_FALSE(w.startDataRequest(mode));
        ASSERT_EQ(updates.count(), 1);
        EXPECT_EQ(updates.at(0), (QVariantList{mode, QStringLiteral("failed")}));
        EXPECT_FALSE(w.busy());
    }
    // None of them reaches the server.
    EXPECT_TRUE(cloud->server->requests().isEmpty());
}

}  // namespace
}  // namespace vnq::test
