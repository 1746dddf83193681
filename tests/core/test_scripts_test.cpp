// The scripts that run the test suite: scripts/soak-suite.sh refuses what it cannot run before
// it starts, and scripts/test-tree.sh says each test program of its one-process pass as it ends,
// why a test was skipped, and how far a background build has come; and the stamping soak's
// refusals, its count of the cards and of the rows stored, sent and taken, and its verdicts.
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace test_scripts_test {

struct ScriptRun {
    int status;  // -1 when it did not end by itself
    QString out, err;
};

// A script of the checkout under test with these arguments and variables.
ScriptRun runScript(const QString& script, const QStringList& args, const QStringList& variables = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : variables)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(qEnvironmentVariable("VNQ_SOURCE_DIR"));
    process.start(QStringLiteral("bash"), QStringList{script} + args);
    const bool ended = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The soak refuses a word or a core list it cannot take with status 2, before it runs or
// removes anything: one line that names the word, then its usage. A word given empty, or
// VNQ_SOAK_CORES set empty, is no default. Every case asks for no rounds, or names cores that
// taskset refuses, so that a soak that took the word would run nothing.
TEST(SoakSuite, RefusesWhatItCannotRunBeforeItStarts)
{
    struct Case {
        QStringList args;
        const char* cores;  // VNQ_SOAK_CORES, or nullptr for the default
        const char* said;   // the first line, after "soak-suite: "
    };
    const Case cases[] = {
        {{QStringLiteral("0"), QStringLiteral("0")}, "bogus",
         "VNQ_SOAK_CORES 'bogus' is no list of this machine's cores as taskset -c takes it"},
        {{QStringLiteral("0"), QStringLiteral("0")}, "0-", "VNQ_SOAK_CORES '0-' is no list of this machine's cores"},
        {{QStringLiteral("0"), QStringLiteral("0")}, "4096", "VNQ_SOAK_CORES '4096' is no list of this machine's cores"},
        {{QStringLiteral("0"), QStringLiteral("0")}, "0\n1", "VNQ_SOAK_CORES $'0\\n1' is no list of this machine's cores"},
        {{QStringLiteral("0"), QStringLiteral("0")}, "", "VNQ_SOAK_CORES '' is no list of this machine's cores"},
        {{QString()}, "bogus", "'' is no number of rounds (0 to 999)"},
        {{QStringLiteral("0"), QString()}, "bogus", "'' is no number of rounds (0 to 999)"},
        {{QStringLiteral("x")}, nullptr, "'x' is no number of rounds (0 to 999)"},
        {{QStringLiteral("0"), QStringLiteral("1000")}, nullptr, "'1000' is no number of rounds (0 to 999)"},
        {{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}, nullptr, "'0' is one word too many"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString() + ", cores " + (c.cores ? c.cores : "(default)"));
        QStringList variables;
        if (c.cores)
            variables << QStringLiteral("VNQ_SOAK_CORES=") + QString::fromUtf8(c.cores);
        const ScriptRun run = runScript(QStringLiteral("scripts/soak-suite.sh"), c.args, variables);
        EXPECT_EQ(run.status, 2) << run.err.toStdString();
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << run.err.toStdString();  // two lines and the end of the last
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("soak-suite: ") + QString::fromUtf8(c.said))) << run.err.toStdString();
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("usage: scripts/soak-suite.sh"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

// The stamping soak refuses a word it cannot take with status 2 before it starts a run or
// removes its earlier figures: one line that names the word, then its usage.
TEST(SoakStamping, RefusesWhatItCannotRunBeforeItStarts)
{
    struct Case {
        QStringList args;
        const char* sampleSeconds;  // VNQ_SOAK_SAMPLE_S, or nullptr for the default
        const char* said;           // the first line, after "soak-stamping: "
    };
    const Case cases[] = {
        {{QStringLiteral("x")}, nullptr, "'x' is no number of minutes (1 to 9999)"},
        {{QStringLiteral("0")}, nullptr, "'0' is no number of minutes (1 to 9999)"},
        {{QString()}, nullptr, "'' is no number of minutes (1 to 9999)"},
        {{QStringLiteral("5"), QStringLiteral("-Bogus")}, nullptr, "unknown edition '-Bogus'"},
        {{QStringLiteral("5"), QString()}, nullptr, "unknown edition ''"},
        {{QStringLiteral("5"), QStringLiteral("-Cloud"), QStringLiteral("x")}, nullptr, "'x' is one word too many"},
        {{QStringLiteral("5")}, "", "VNQ_SOAK_SAMPLE_S '' is no number of seconds (1 to 9999)"},
        {{QStringLiteral("5")}, "0", "VNQ_SOAK_SAMPLE_S '0' is no number of seconds (1 to 9999)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString() + ", samples " + (c.sampleSeconds ? c.sampleSeconds : "(default)"));
        QStringList variables;
        if (c.sampleSeconds)
            variables << QStringLiteral("VNQ_SOAK_SAMPLE_S=") + QString::fromUtf8(c.sampleSeconds);
        const ScriptRun run = runScript(QStringLiteral("scripts/soak-stamping.sh"), c.args, variables);
        EXPECT_EQ(run.status, 2) << run.err.toStdString();
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << run.err.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("soak-stamping: ") + QString::fromUtf8(c.said));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("usage: scripts/soak-stamping.sh"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

// A function of the stamping soak's rows, scripts/soak-stamping-rows.sh, called as given, with
// these lines on its standard input.
ScriptRun runRowsFunction(const QString& call, const QByteArray& lines)
{
    QProcess process;
    process.setWorkingDirectory(qEnvironmentVariable("VNQ_SOURCE_DIR"));
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -euo pipefail; . scripts/soak-stamping-rows.sh; ") + call});
    process.write(lines);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The terminal's log line of an upload's batch: the rows the upload has sent before it.
QByteArray sendingLine(int sentBefore)
{
    return "<DBG> void Form1Clock::recvApiInfo(int, QString) [ 108 ]: 4 \"打刻データ 送信中 " + QByteArray::number(sentBefore)
           + "件\" \n";
}

// The soak counts the rows the terminal's uploads sent from the log, where each batch of an
// upload says the rows sent before it, from 0: an upload sent its last count, once, however many
// batches it took; one whose batch failed sent those before; one that found none sent nothing.
// It counts a row stored for each line of a kind stamped, and of the mock cloud's stamps.csv the
// rows taken and those taken as cancelled, flag 3.
TEST(SoakStamping, CountsTheRowsStoredSentAndTaken)
{
    const struct {
        const char* what;
        std::vector<int> counts;  // the log's counts, in turn
        const char* sent;         // "<rows> <uploads>"
    } uploads[] = {
        {"no upload", {}, "0 0\n"},
        {"an upload that found none", {0}, "0 0\n"},
        {"an upload of one row", {0, 1}, "1 1\n"},
        {"an upload of 251 rows in two batches", {0, 200, 251}, "251 1\n"},
        {"three uploads, one of none, one whose second batch failed", {0, 2, 0, 0, 200, 0, 7}, "209 3\n"},
    };
    for (const auto& u : uploads) {
        SCOPED_TRACE(u.what);
        QByteArray log = "\" <IFO> void CloudAPI::runDataRequest(quint8) [ 27 ]: データリクエスト開始 4\" \n";
        for (const int count : u.counts)
            log += sendingLine(count) + "<DBG> unrelated line: 送信中 99件\n";
        const ScriptRun run = runRowsFunction(QStringLiteral("rows_sent"), log);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromUtf8(u.sent));
    }

    const QByteArray stored = "\" <IFO> bool Form1Clock::saveDakoku(int, QString, const QList<int>&, QDateTime) [ 142 ]: 打刻保存 userID: 1001 "
                              "kubunCode: 1 now: \"2026-12-16T21:05:41\"\" \n"
                              "\" <ERR> bool Form1Clock::saveDakoku(int, QString, const QList<int>&, QDateTime) [ 137 ]: 打刻保存失敗！！\" \n"
                              "\" <IFO> bool Form1Clock::saveDakoku(int, QString, const QList<int>&, QDateTime) [ 142 ]: 打刻保存 userID: 1002 "
                              "kubunCode: 821 now: \"2026-12-16T21:05:44\"\" \n";
    ScriptRun run = runRowsFunction(QStringLiteral("rows_stored"), stored);
    EXPECT_EQ(run.out, QStringLiteral("2\n")) << run.err.toStdString();
    run = runRowsFunction(QStringLiteral("rows_stored"), {});
    EXPECT_EQ(run.out, QStringLiteral("0\n")) << run.err.toStdString();

    const QByteArray taken = "QOC0100000,1001,001,20261216211246,0\n"
                             "QOC0100000,1001,001,20261216211246,3\n"
                             "QOM1000000,1002,1,20261216211251,0\n"
                             "QOM1000000,1002,1,20261216211251,3\n"
                             "QOM1000000,1002,2,20261216211300,0\n";
    run = runRowsFunction(QStringLiteral("rows_taken"), taken);
    EXPECT_EQ(run.out, QStringLiteral("5 2\n")) << run.err.toStdString();
    run = runRowsFunction(QStringLiteral("rows_taken"), {});
    EXPECT_EQ(run.out, QStringLiteral("0 0\n")) << run.err.toStdString();
}

// A judgement of the stamping soak, called as given: status 1 and the lines said, one for each
// fault, where it finds any; status 0 and nothing where it finds none.
void expectJudged(const QString& call, const char* said)
{
    const ScriptRun run = runRowsFunction(call, {});
    EXPECT_EQ(run.status, *said ? 1 : 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), said);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// The terminal's log line of a card it took, of 山田太郎's card or 佐藤花子's.
QByteArray touchLine(int user)
{
    return QByteArray("\" <IFO> void Form1Clock::onCardTouch(bool, QString, int, int, QString) [ 33 ]: false true ")
           + (user == 1001 ? "\"0123456789ABCDEF\" 0 1001 \"山田太郎\"\" \n" : "\"04A1B2C300000000\" 0 1002 \"佐藤花子\"\" \n");
}

// The terminal's log line of a kind a card stamped.
QByteArray storedLine(int user, int kind, const char* time)
{
    return "\" <IFO> bool Form1Clock::saveDakoku(int, QString, const QList<int>&, QDateTime) [ 144 ]: 打刻保存 userID: " + QByteArray::number(user)
           + " kubunCode: " + QByteArray::number(kind) + " now: \"" + time + "\"\" \n";
}

// The soak counts the cards the terminal took, a line of onCardTouch each, and what became of
// them: a card stored is one however many kinds it stamped (解錠 beside its kind, in the door-lock
// modes), told from the next by its holder and its time; a card whose store failed, one that
// found no kind selected and one refused as dakoku.db holds its limit of unsent stamps are each
// counted by the line that says so; one taken while the clock screen was not up says nothing more.
TEST(SoakStamping, CountsTheCardsTakenAndWhatBecameOfThem)
{
    const QByteArray around = "<DBG> bool Form1Clock::saveDakoku(int, QString, const QList<int>&, QDateTime) [ 129 ]: dakokuCapacityLevel: 0 \n"
                              "\" <IFO> void Form1Clock::loadDakokuCapacityLevel() [ 126 ]: 打刻未送信件数: 13\" \n"
                              "<DBG> void Form1Clock::selectPanel(int) [ 152 ]: 区分採用 : 1 \n";
    const struct {
        const char* what;
        QByteArray log;
        const char* counted;  // "<taken> <stored> <failed> <unselected> <full>"
    } cases[] = {
        {"no card", around, "0 0 0 0 0\n"},
        {"a card stored", touchLine(1001) + storedLine(1001, 4, "2026-12-17T08:21:31") + around, "1 1 0 0 0\n"},
        {"a card stored with its kind and 解錠",
         touchLine(1001) + storedLine(1001, 1, "2026-12-17T08:21:31") + storedLine(1001, 821, "2026-12-17T08:21:31"), "1 1 0 0 0\n"},
        {"two holders' cards stored in the same second",
         touchLine(1001) + storedLine(1001, 1, "2026-12-17T08:21:31") + touchLine(1002) + storedLine(1002, 1, "2026-12-17T08:21:31"),
         "2 2 0 0 0\n"},
        {"one holder's cards stored at two times",
         touchLine(1001) + storedLine(1001, 1, "2026-12-17T08:21:31") + touchLine(1001) + storedLine(1001, 102, "2026-12-17T08:21:35"),
         "2 2 0 0 0\n"},
        {"a card whose store failed",
         touchLine(1002) + "\" <ERR> bool Form1Clock::saveDakoku(int, QString, const QList<int>&, QDateTime) [ 139 ]: 打刻保存失敗！！\" \n",
         "1 0 1 0 0\n"},
        {"a card with no kind selected",
         touchLine(1001) + "\" <IFO> void Form1Clock::onCardTouch(bool, QString, int, int, QString) [ 67 ]: パネルが選択されていません\" \n",
         "1 0 0 1 0\n"},
        {"a card refused as dakoku.db holds its limit of unsent stamps",
         touchLine(1001) + "\" <ERR> void Form1Clock::onCardTouch(bool, QString, int, int, QString) [ 62 ]: 打刻拒否 未送信打刻件数が上限: 30000\" \n",
         "1 0 0 0 1\n"},
        {"a card taken while the clock screen was not up", touchLine(1002) + around, "1 0 0 0 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptRun run = runRowsFunction(QStringLiteral("cards_counted"), c.log);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.counted);
    }
}

// A soak fails where a card it held was not stored, saying how many and why, and where a kind it
// pressed was not selected or a card got no answer: the disk under the stores full, a selection
// that ran out before the card came on an overloaded core, dakoku.db at its limit of unsent
// stamps, a card that came before the clock screen was up.
TEST(SoakStamping, FailsWhereACardWasNotStoredOrAKindNotSelected)
{
    const struct {
        const char* counts;  // held, unanswered, kinds not selected; taken, stored, failed, unselected, full
        const char* said;    // nothing where every card was stored
    } cases[] = {
        {"20 0 0 20 20 0 0 0", ""},
        {"19 0 0 19 10 9 0 0", "9 of 19 cards were not stored: 9 failed to store (打刻保存失敗)\n"},
        {"23 0 0 23 9 12 2 0", "14 of 23 cards were not stored: 12 failed to store (打刻保存失敗), 2 found no kind selected\n"},
        {"5 0 0 5 0 0 5 0", "5 of 5 cards were not stored: 5 found no kind selected\n"},
        {"9 0 0 9 2 0 0 7", "7 of 9 cards were not stored: 7 were refused: dakoku.db holds its limit of unsent stamps\n"},
        {"10 0 0 10 9 0 0 0", "1 of 10 cards were not stored: 1 were taken and stamped nothing (see the terminal's log)\n"},
        {"10 0 2 10 8 0 2 0",
         "2 of 10 cards were not stored: 2 found no kind selected\n2 of 10 kinds were not selected: the terminal took no press of the kind's panel in 30 s\n"},
        {"9 1 0 9 9 0 0 0", "1 of 10 cards were not stored: 1 were not taken by the terminal\n1 of 10 cards got no answer in 30 s (./vq card; see commands.log)\n"},
        {"9 1 0 10 10 0 0 0", "1 of 10 cards got no answer in 30 s (./vq card; see commands.log)\n"},
        {"4 0 0 5 5 0 0 0", "the terminal stored 5 cards, more than the 4 the soak held\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        expectJudged(QStringLiteral("cards_agree ") + QLatin1String(c.counts), c.said);
    }
}

// A soak fails where the board's double-stamp window, which it set for its run, does not hold
// again what it held before, naming it and how to set it back: a full disk under setting.db
// keeps the soak's 2 s.
TEST(SoakStamping, FailsWhereTheBoardsWindowWasNotSetBack)
{
    const struct {
        const char* call;
        const char* said;
    } cases[] = {
        {"window_agrees 60 60", ""},
        {"window_agrees 5 5", ""},
        {"window_agrees 60 2",
         "the board's double-stamp window, 二重打刻の有効秒数, was left at 2 s, not set back to 60 s (see commands.log); ./vq set 二重打刻の有効秒数 60 does it\n"},
        {"window_agrees 60 ''",
         "the board's double-stamp window, 二重打刻の有効秒数, was left at an unread value, not set back to 60 s (see commands.log); ./vq set 二重打刻の有効秒数 60 does it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        expectJudged(QString::fromUtf8(c.call), c.said);
    }
}

// A cloud soak fails where it sent no row, where the mock cloud took a row as cancelled (a stamp
// of the soak's cancelled another), where the mock cloud took rows the terminal did not mark sent,
// or where the rows the terminal stored, those it sent and those the mock cloud took are not as
// many, naming each fault in a line. Cancelled rows are sent as rows of their own, so counts that
// agree may still hold them.
TEST(SoakStamping, FailsWhereNoRowWasSentARowWasCancelledOrTheRowsDiffer)
{
    const struct {
        const char* rows;  // stored, sent, taken, cancelled
        const char* said;  // nothing where they agree
    } cases[] = {
        {"12 12 12 0", ""},
        {"1 1 1 0", ""},
        {"0 0 0 0", "no row was sent to the mock cloud\n"},
        {"12 0 0 0", "no row was sent to the mock cloud\nrows stored 12, sent 0 and taken by the mock cloud 0 differ\n"},
        // The mock took the rows; the terminal could not mark them sent.
        {"12 0 12 0", "the mock cloud took 12 rows, the terminal marked 0 of them sent\nrows stored 12, sent 0 and taken by the mock cloud 12 differ\n"},
        {"12 10 12 0", "the mock cloud took 12 rows, the terminal marked 10 of them sent\nrows stored 12, sent 10 and taken by the mock cloud 12 differ\n"},
        {"42 42 42 40",
         "40 of the rows taken by the mock cloud were cancellations: a stamp cancelled one its holder made within the double-stamp window "
         "before it\n"},
        {"40 42 42 2",
         "2 of the rows taken by the mock cloud were cancellations: a stamp cancelled one its holder made within the double-stamp window "
         "before it\nrows stored 40, sent 42 and taken by the mock cloud 42 differ\n"},
        {"12 10 10 0", "rows stored 12, sent 10 and taken by the mock cloud 10 differ\n"},
        {"12 12 11 0", "rows stored 12, sent 12 and taken by the mock cloud 11 differ\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        expectJudged(QStringLiteral("rows_agree ") + QLatin1String(c.rows), c.said);
    }
}

// A soak asks only for the builds whose rounds it runs: 0 rounds of a build skip it, built or not.
// And a build whose rounds run has every test program built: a tree configured but never built
// (as ./vq run leaves build/) lists each of its programs as one test, "<program>_NOT_BUILT", and
// is refused, naming them, before anything runs. Here a stand-in checkout holds the soak's
// scripts and one of the two builds, whose suite lists the tests given.
TEST(SoakSuite, AsksOnlyForTheBuildsWhoseRoundsRunWithTheirTestsBuilt)
{
    const QByteArray notBuilt = "add_test(test_core_NOT_BUILT test_core_NOT_BUILT)\n"
                                "add_test(test_db_NOT_BUILT test_db_NOT_BUILT)\n";
    const struct {
        const char* built;  // the one build tree there
        QStringList args;
        QByteArray suite;  // its CTestTestfile.cmake
        int status;
        const char* said;  // a line of its output; %1 the stand-in checkout
    } cases[] = {
        {"build", {QStringLiteral("1"), QStringLiteral("0")}, {}, 0, "soak-suite: every round passed\n"},
        {"build-asan", {QStringLiteral("1"), QStringLiteral("0")}, {}, 1, "soak-suite: no built tests in %1/build; ./vq test builds them\n"},
        {"build", {QStringLiteral("0"), QStringLiteral("1")}, {}, 1, "soak-suite: no built tests in %1/build-asan; ./vq test builds them\n"},
        {"build", {QStringLiteral("1"), QStringLiteral("0")}, notBuilt, 1,
         "soak-suite: no built tests in %1/build of the test programs test_core, test_db; ./vq test builds them\n"},
        {"build", {QStringLiteral("1"), QStringLiteral("0")}, "add_test(Built.Test true)\nadd_test(test_db_NOT_BUILT test_db_NOT_BUILT)\n", 1,
         "soak-suite: no built tests in %1/build of the test programs test_db; ./vq test builds them\n"},
        {"build-asan", {QStringLiteral("0"), QStringLiteral("1")}, notBuilt, 1,
         "soak-suite: no built tests in %1/build-asan of the test programs test_core, test_db; ./vq test builds them\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString() + " with only " + c.built + ", whose suite is:\n" + c.suite.toStdString());
        QTemporaryDir checkout;
        ASSERT_TRUE(checkout.isValid());
        ASSERT_TRUE(QDir(checkout.path()).mkpath(QStringLiteral("scripts")));
        for (const char* script : {"scripts/soak-suite.sh", "scripts/messages.sh", "scripts/test-tree.sh"})
            ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VNQ_SOURCE_DIR") + QLatin1Char('/') + QLatin1String(script),
                                    checkout.filePath(QLatin1String(script))));
        ASSERT_TRUE(QDir(checkout.path()).mkpath(QLatin1String(c.built)));
        QFile suite(checkout.filePath(QLatin1String(c.built) + QStringLiteral("/CTestTestfile.cmake")));
        ASSERT_TRUE(suite.open(QIODevice::WriteOnly) && suite.write(c.suite) == c.suite.size());
        suite.close();
        const ScriptRun run = runScript(checkout.filePath(QStringLiteral("scripts/soak-suite.sh")), c.args);
        EXPECT_EQ(run.status, c.status) << run.out.toStdString() << run.err.toStdString();
        const QString said = QString::fromUtf8(c.said).replace(QStringLiteral("%1"), checkout.path());
        EXPECT_TRUE((run.out + run.err).contains(said)) << run.out.toStdString() << run.err.toStdString();
        if (c.status == 0) {
            EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("build-asan"))) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_FALSE(QFileInfo::exists(checkout.filePath(QStringLiteral("build/Testing/soak")))) << "a round ran";
        }
    }
}

// A test program of a stand-in build tree: a shell script that says one test and its end.
void writeProgram(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The one-process pass says each program as it ends: how many have ended of how many, its name,
// whether it passed, its time and how many are left, so a pass of many minutes is seen to move;
// a program that failed is named at the end with its failed test. The tree is named by its
// absolute path, as ./vq test names it, or relative to the working directory.
TEST(TestTree, OneProcessPassSaysEachProgramAsItEnds)
{
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "the tree named relative to the checkout" : "the tree named by its absolute path");
        QTemporaryDir tree;
        ASSERT_TRUE(tree.isValid());
        const QByteArray passes = "echo '[ RUN      ] A.B'; echo '[       OK ] A.B (0 ms)'\n";
        writeProgram(tree.filePath(QStringLiteral("tests/a/test_one")), passes);
        writeProgram(tree.filePath(QStringLiteral("tests/a/test_two")), passes);
        writeProgram(tree.filePath(QStringLiteral("tests/b/test_three")),
                     "echo '[ RUN      ] C.D'; echo 'c.cpp:1: Failure'; echo '[  FAILED  ] C.D (3 ms)'; exit 1\n");
        // runScript starts the script in the checkout.
        const QString dir = relative ? QDir(qEnvironmentVariable("VNQ_SOURCE_DIR")).relativeFilePath(tree.path()) : tree.path();

        const ScriptRun run = runScript(QStringLiteral("scripts/test-tree.sh"), {dir, QStringLiteral("one-process")},
                                        {QStringLiteral("VNQ_JOBS=1")});
        EXPECT_EQ(run.status, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("vq test: 3 test programs, each with all its tests in one process, 3 at a time\n")))
            << run.out.toStdString();
        const QRegularExpression ended(QStringLiteral(R"(^vq test: (\d)/3 (test_\w+) (passed|FAILED) in \d+ s, (\d) left$)"),
                                       QRegularExpression::MultilineOption);
        QStringList programs;
        int count = 0;
        for (auto it = ended.globalMatch(run.out); it.hasNext();) {
            const auto line = it.next();
            ++count;
            EXPECT_EQ(line.captured(1).toInt(), count) << run.out.toStdString();
            EXPECT_EQ(line.captured(4).toInt(), 3 - count) << run.out.toStdString();
            EXPECT_EQ(line.captured(3), line.captured(2) == QLatin1String("test_three") ? QStringLiteral("FAILED") : QStringLiteral("passed"));
            programs << line.captured(2);
        }
        programs.sort();
        EXPECT_EQ(programs, (QStringList{QStringLiteral("test_one"), QStringLiteral("test_three"), QStringLiteral("test_two")}))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("c.cpp:1: Failure"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("vq test: test programs that fail with all their tests in one process: test_three")))
            << run.err.toStdString();
    }
}

// The pass of a tree's tests under CTest, which shows a skipped test without its reason, says
// each one the tests skipped with the reason it gave, and none of those that ran.
TEST(TestTree, PerTestPassSaysWhyEachSkippedTestWasSkipped)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    writeProgram(tree.filePath(QStringLiteral("skips")), "echo \"[ RUN      ] $1\"\n"
                                                         "echo 'x_test.cpp:7: Skipped'; echo \"$2\"; echo\n"
                                                         "echo \"[  SKIPPED ] $1 (0 ms)\"\n");
    writeProgram(tree.filePath(QStringLiteral("passes")), "echo '[ RUN      ] A.Runs'; echo '[       OK ] A.Runs (0 ms)'\n");
    QFile tests(tree.filePath(QStringLiteral("CTestTestfile.cmake")));
    ASSERT_TRUE(tests.open(QIODevice::WriteOnly));
    tests.write("add_test([=[A.Runs]=] \"" + QFile::encodeName(tree.filePath(QStringLiteral("passes"))) + "\")\n");
    for (const char* skipped : {"A.NeedsANamespace no PID namespace can be made here", "B.OnlyInTheOtherBuild it runs in the other build"}) {
        const QByteArray name = QByteArray(skipped).left(QByteArray(skipped).indexOf(' '));
        tests.write("add_test([=[" + name + "]=] \"" + QFile::encodeName(tree.filePath(QStringLiteral("skips"))) + "\" \"" + name + "\" \""
                    + QByteArray(skipped).mid(name.size() + 1) + "\")\n"
                    "set_tests_properties([=[" + name + "]=] PROPERTIES SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n");
    }
    tests.close();

    const ScriptRun run = runScript(QStringLiteral("scripts/test-tree.sh"), {tree.path(), QStringLiteral("per-test")},
                                    {QStringLiteral("VNQ_JOBS=1")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    const QRegularExpression said(QStringLiteral("^vq test: .*$"), QRegularExpression::MultilineOption);
    QStringList lines;
    for (auto it = said.globalMatch(run.out); it.hasNext();)
        lines << it.next().captured(0);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("vq test: A.NeedsANamespace was skipped: no PID namespace can be made here"),
                                  QStringLiteral("vq test: B.OnlyInTheOtherBuild was skipped: it runs in the other build")}))
        << run.out.toStdString();
}

// While a tree is built in the background, its progress says the build's latest [n/N] count in
// its log once in a while, in a line each time it moved, and ends once the build has ended.
TEST(TestTree, ProgressSaysHowFarABackgroundBuildHasCome)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    QFile log(tree.filePath(QStringLiteral("vq-background.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_TRUE(log.write("[0/2] Re-checking globbed directories...\n[1/3] Building a.o\n") > 0);
    // The build, a process that lives until the test ends it, known by its pid and its start.
    QProcess build;
    build.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(build.waitForStarted(10000));
    QFile stat(QStringLiteral("/proc/%1/stat").arg(build.processId()));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray start = stat.readAll().split(')').last().simplified().split(' ').value(19);
    QProcess progress;
    progress.setWorkingDirectory(qEnvironmentVariable("VNQ_SOURCE_DIR"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNQ_PROGRESS_SECONDS"), QStringLiteral("1"));
    progress.setProcessEnvironment(env);
    progress.start(QStringLiteral("bash"), {QStringLiteral("scripts/test-tree.sh"), tree.path(), QStringLiteral("progress"),
                                            QStringLiteral("%1:%2").arg(build.processId()).arg(QString::fromLatin1(start)),
                                            QStringLiteral("vq-background.log")});
    QByteArray said;
    const auto saidLines = [&](int lines) {
        return vnq::test::waitUntil([&] {
            said += progress.readAllStandardOutput();
            return said.count('\n') >= lines || progress.state() == QProcess::NotRunning;
        });
    };
    EXPECT_TRUE(saidLines(1));
    ASSERT_TRUE(log.write("warning: a line of no count\n[2/3] Building b.o\n") > 0);
    EXPECT_TRUE(saidLines(2));
    build.kill();
    build.waitForFinished(10000);
    EXPECT_TRUE(progress.waitForFinished(30000)) << "the progress did not end with the build";
    said += progress.readAllStandardOutput();
    const QString folder = QFileInfo(tree.path()).fileName();
    EXPECT_EQ(QString::fromUtf8(said).toStdString(),
              QStringLiteral("vq test: building %1/: [1/3]\nvq test: building %1/: [2/3]\n").arg(folder).toStdString());
    EXPECT_EQ(progress.exitCode(), 0) << progress.readAllStandardError().toStdString();
}

}  // namespace test_scripts_test
