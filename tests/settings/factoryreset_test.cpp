// Factory reset and stamp deletion end to end: the maintenance screen runs the simulated
// board's stand-in scripts, which put back the shipped databases kept in sim/factory.

#include "boardroottool.h"
#include "dbdakoku.h"
#include "dbmaster.h"
#include "dbsetting.h"
#include "form4menteshosai.h"
#include "platform/commandrunner.h"
#include "settingsfixture.h"
#include "storedisguises.h"
#include "storefiles.h"

#include <QFile>

namespace {

class FactoryReset : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        const QString source = qEnvironmentVariable("VNQ_SOURCE_DIR");
        ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/bin")));
        ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/factory")));
        ASSERT_TRUE(board.makeDir(QStringLiteral("/var/log")));
        for (const char* script : {"vnq_restore", "vnq_dakoku_reset", "_boardfile.sh"}) {
            const QString target = board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(script));
            ASSERT_TRUE(QFile::copy(source + QStringLiteral("/sim/board/VnQo/bin/") + QLatin1String(script), target));
            QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
        }
        for (const char* db : {"dakoku.db", "master.db", "setting.db"}) {
            ASSERT_TRUE(QFile::copy(vnq::test::shippedDatabase(QLatin1String(db)),
                                    board.path(QStringLiteral("/sim/factory/") + QLatin1String(db))));
        }
        // The store tool the scripts copy the databases with, and the board root tool they look at
        // their folders with, where the layout installs them.
        ASSERT_TRUE(vnq::test::installStoreTool(board));
        ASSERT_TRUE(vnq::test::installBoardRootTool(board));
        // Only the two scripts really run; every other command stays recorded.
        runner.onCommand = [this](const QString& command) {
            if (command == board.path(QStringLiteral("/VnQo/bin/vnq_restore"))
                || command == board.path(QStringLiteral("/VnQo/bin/vnq_dakoku_reset"))) {
                const vnq::CommandResult result = vnq::ProcessCommandRunner().run(command, 120000);
                runner.script(command, result.started && result.finished ? result.exitCode : -1);
            }
        };
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("タッチ選択優先秒数"), 42));
        ASSERT_TRUE(DBDakoku::setDakoku(7, 1, fakeClock.now()));
        ASSERT_EQ(unsent(), 1u);
        ASSERT_TRUE(DBMaster::setUser(4242, QStringLiteral("山田"), 1));
        ASSERT_TRUE(hasAddedUser());
    }

    static bool hasAddedUser()
    {
        QList<QStringList> rows;
        if (!DBMaster::getAllUserList(&rows))
            return false;
        for (const QStringList& row : rows) {
            if (row.contains(QStringLiteral("4242")) && row.contains(QStringLiteral("山田")))
                return true;
        }
        return false;
    }

    static unsigned int unsent()
    {
        unsigned int count = 99;
        DBDakoku::getDakokuUnsentCount(&count);
        return count;
    }

    static int seconds()
    {
        int value = 0;
        DBSetting::getSetting(QStringLiteral("タッチ選択優先秒数"), &value);
        return value;
    }

    // Runs the maintenance item from its question to its result; the text it shows.
    QString run(const char* id)
    {
        auto* screen = new Form4MenteShosai(&host, QString::fromLatin1(id));
        const int before = mark();
        click(QStringLiteral("Pop_Yes"));
        const QString shown = updatesSince(before).join(QString());
        delete screen;
        return shown;
    }
};

TEST_F(FactoryReset, BringsBackTheShippedSettingsAndNoStamp)
{
    EXPECT_TRUE(run("01").contains(expect::enc(QStringLiteral("完了しました"))));
    EXPECT_EQ(seconds(), 10);
    EXPECT_EQ(unsent(), 0u);
    EXPECT_FALSE(hasAddedUser());
}

TEST_F(FactoryReset, StampDeletionKeepsTheSettings)
{
    EXPECT_TRUE(run("02").contains(expect::enc(QStringLiteral("完了しました"))));
    EXPECT_EQ(seconds(), 42);
    EXPECT_EQ(unsent(), 0u);
    EXPECT_TRUE(hasAddedUser());
}

// A store whose header was changed on the board (vnq::test::storeDisguises(), its bytes of the
// header: a write version SQLite opens read-only, a schema format it does not read, ...) is put
// right by the factory reset and, the stamps', by their deletion: each is done, and a stamp is
// saved after it.
TEST_F(FactoryReset, PutsRightAStoreWhoseHeaderWasChanged)
{
    for (const vnq::test::StoreDisguise& disguise : vnq::test::storeDisguises()) {
        if (disguise.headerAt < 0)
            continue;
        for (const char* id : {"01", "02"}) {
            if (qstrcmp(id, "02") == 0 && disguise.store != QLatin1String("dakoku.db"))
                continue;
            SCOPED_TRACE(std::string(disguise.what) + ", " + id);
            ASSERT_TRUE(vnq::test::disguiseStore(board.path(QStringLiteral("/VnQo/app/DB/") + disguise.store), disguise));
            EXPECT_TRUE(run(id).contains(expect::enc(QStringLiteral("完了しました"))));
            EXPECT_EQ(unsent(), 0u);
            EXPECT_TRUE(DBDakoku::setDakoku(7, 1, fakeClock.now()));
            EXPECT_EQ(unsent(), 1u);
        }
    }
}

}  // namespace
