/*
 * Checks DBMaster's user, card and card-permission records in master.db, and the reload that
 * rebuilds that store from a template. Lookups and writes are tested against wildcards, letter
 * case, half-registered rows and password masking in the log. The reload runs in a fixed order:
 * makeMasterReloadCopy copies def/master.db to master.temp.db, setUser2 and setCard2 fill the copy
 * batch by batch while readers still see the live file, and replaceMasterByReloadCopy moves the
 * copy over master.db while keeping its owner and mode. Links, FIFOs or unreadable files on those
 * paths make the steps fail without touching anything.
 */
#include "dbmaster.h"
#include "dbtestfixture.h"
#include "fakeclock.h"
#include "messagecapture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using vnq::test::DbTest;

class MasterTest : public DbTest {
protected:
    // Reads one value from master.db as text.
    QString masterValue(const QString& sql) { return value(QStringLiteral("master.db"), sql); }
};

TEST_F(MasterTest, CardsAreFoundByTheirHexTextInAnyCase)
{
    ASSERT_TRUE(DBMaster::setUser(5, QStringLiteral("山田 太郎"), 1));
    ASSERT_TRUE(DBMaster::setCard(QStringLiteral("0123456789abcdef"), QStringLiteral("FeliCa"), 0, 5));
    // The card is stored uppercased with id_length 8, counting its 16 hex digits as bytes.
    EXPECT_EQ(masterValue(QStringLiteral("SELECT card_id || '/' || id_length FROM card")),
              QStringLiteral("0123456789ABCDEF/8"));

    int user = -9, auth = -9;
    QString name, password = QStringLiteral("x");
    // The lowercase lookup text still matches. The password was never set, so it comes back empty
    // even though the variable held x.
    EXPECT_TRUE(DBMaster::getUserByCardID(QStringLiteral("0123456789abcdef"), &user, &name, &auth, &password));
    EXPECT_EQ(user, 5);
    EXPECT_EQ(name, QStringLiteral("山田 太郎"));
    EXPECT_EQ(auth, 0);
    EXPECT_EQ(password, QString());

    // Patterns and texts that are no card ID find nothing.
    for (const char* notACard : {"%", "0123%", "0123456789ABCDE_", "", "clear", "0123456789ABCDEF0"}) {
        // Wildcards, a 15-digit text ending in _, the empty string, the lowercase word clear and a
        // 17-digit text are all rejected. Each failed lookup resets user to 0 and auth to -1.
        user = -9;
        EXPECT_FALSE(DBMaster::getUserByCardID(QString::fromUtf8(notACard), &user, &name, &auth, &password))
            << notACard;
        EXPECT_EQ(user, 0);
        EXPECT_EQ(auth, -1);
    }
    // A store with a % in the ID is refused as well.
    EXPECT_FALSE(DBMaster::setCard(QStringLiteral("12%4"), QString(), 0, 5));
}

TEST_F(MasterTest, HalfRegisteredUsersAndCardsAreNotRegistered)
{
    // A card pointing at a user that does not exist.
    ASSERT_TRUE(DBMaster::setCard(QStringLiteral("00000000000000AA"), QStringLiteral("TypeA"), 4, 77));
    // The card belongs to user 77, who has no master row. The lookup fails and clears every
    // output, not only user and auth.
    int user = -9, auth = -9;
    QString name = QStringLiteral("keep"), password = QStringLiteral("keep");
    EXPECT_FALSE(DBMaster::getUserByCardID(QStringLiteral("00000000000000aa"), &user, &name, &auth, &password));
    EXPECT_EQ(user, 0);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(auth, -1);
    EXPECT_EQ(password, QString());

    // A user without any card row.
    ASSERT_TRUE(DBMaster::setUser(6, QStringLiteral("佐藤"), 1));
    QString card = QStringLiteral("keep");
    // Without a card row the user lookup fails and empties name, password and card, but sets auth
    // to 0.
    EXPECT_FALSE(DBMaster::getUserByUserID(6, &name, &auth, &password, &card));
    EXPECT_EQ(name + password + card, QString());
    EXPECT_EQ(auth, 0);

    // A user whose card was removed: the "CLEAR" row.
    ASSERT_TRUE(DBMaster::setCard(QStringLiteral("CLEAR"), QString(), 5, 6));
    // A CLEAR card row completes the user, so both lookups succeed and the card ID reads CLEAR.
    EXPECT_TRUE(DBMaster::getCardIDByUserID(6, &card));
    EXPECT_EQ(card, QStringLiteral("CLEAR"));
    EXPECT_TRUE(DBMaster::getUserByUserID(6, &name, &auth, &password, &card));
    EXPECT_EQ(name, QStringLiteral("佐藤"));

    // User 0 owns no card, so the delete succeeds and both rows remain. User 6's delete then
    // removes only the CLEAR row.
    EXPECT_TRUE(DBMaster::deleteCardByUserID(0));
    EXPECT_EQ(masterValue(QStringLiteral("SELECT COUNT(*) FROM card")), QStringLiteral("2"));
    EXPECT_TRUE(DBMaster::deleteCardByUserID(6));
    EXPECT_EQ(masterValue(QStringLiteral("SELECT COUNT(*) FROM card")), QStringLiteral("1"));
}

// Every card touch looks its holder up and logs the user row: the whole row but the password,
// which shows neither itself nor its length. The callers still get the password itself.
TEST_F(MasterTest, UserLookUpsLogTheRowWithThePasswordMasked)
{
    ASSERT_TRUE(DBMaster::setUser(5, QStringLiteral("山田 太郎"), 1));
    ASSERT_TRUE(DBMaster::setCard(QStringLiteral("0123456789abcdef"), QStringLiteral("FeliCa"), 0, 5));
    // Each case pairs a password with the expected ends of the two functions' log lines. Fields
    // are quoted, the user id is unquoted in one line and quoted in the other, and the password
    // shows as **** whatever its length, or empty when it is empty.
    const struct {
        const char* password;
        const char* byUserId;  // the end of each function's line
        const char* byCardId;
    } cases[] = {
        {"S3cret-Pass", R"(true true 5 "山田 太郎" "0" "****" "0123456789ABCDEF" )",
         R"(true true "5" "山田 太郎" 0 "****" "0123456789ABCDEF" )"},
        {"7", R"(true true 5 "山田 太郎" "0" "****" "0123456789ABCDEF" )",
         R"(true true "5" "山田 太郎" 0 "****" "0123456789ABCDEF" )"},
        {"", R"(true true 5 "山田 太郎" "0" "" "0123456789ABCDEF" )",
         R"(true true "5" "山田 太郎" 0 "" "0123456789ABCDEF" )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const QString password = QString::fromUtf8(c.password);
        // The password is bound as a parameter, so it reaches the row without being parsed as SQL.
        ASSERT_TRUE(raw(QStringLiteral("master.db"),
                        {QStringLiteral("UPDATE master SET password = ? WHERE user_id = '5'")}, {{password}}));
        vnq::test::MessageCapture log;
        int user = 0, auth = -1;
        QString name, readPassword, card;
        EXPECT_TRUE(DBMaster::getUserByCardID(QStringLiteral("0123456789abcdef"), &user, &name, &auth, &readPassword));
        EXPECT_EQ(readPassword, password);
        EXPECT_TRUE(DBMaster::getUserByUserID(5, &name, &auth, &readPassword, &card));
        EXPECT_EQ(readPassword, password);

        const QStringList byUserId = log.matching(QStringLiteral("getUserByUserID"));
        const QStringList byCardId = log.matching(QStringLiteral("getUserByCardID"));
        // Two lines must name getUserByUserID and one must name getUserByCardID, each ending
        // exactly as the case gives.
        ASSERT_EQ(byUserId.size(), 2);
        ASSERT_EQ(byCardId.size(), 1);
        for (const QString& line : byUserId)
            EXPECT_EQ(line.section(QStringLiteral("]: "), 1).toStdString(), c.byUserId);
        EXPECT_EQ(byCardId[0].section(QStringLiteral("]: "), 1).toStdString(), c.byCardId);
        // The password in quotes must appear in no captured line. The check is skipped for an
        // empty password, whose quoted form is expected in the log.
        if (!password.isEmpty()) {
            EXPECT_EQ(log.matching(QStringLiteral("\"%1\"").arg(password)).size(), 0);
        }
    }
}

TEST_F(MasterTest, CardPermissionsMatchByBoundPrefix)
{
    // The stored IDs are longer than the text looked up, so 0123abcd finds the entry beginning
    // 0123ABCD and its permission 3.
    ASSERT_TRUE(DBMaster::setCardAuth(QStringLiteral("0123ABCD01"), QString(), 0, 3));
    ASSERT_TRUE(DBMaster::setCardAuth(QStringLiteral("FFFF000000000001"), QString(), 0, 1));
    int auth = 0;
    EXPECT_TRUE(DBMaster::getCardAuthByCardID(QStringLiteral("0123abcd"), &auth));
    EXPECT_EQ(auth, 3);
    // A miss returns false and sets auth to -1, and a lone % matches nothing.
    EXPECT_FALSE(DBMaster::getCardAuthByCardID(QStringLiteral("9999"), &auth));
    EXPECT_EQ(auth, -1);
    EXPECT_FALSE(DBMaster::getCardAuthByCardID(QStringLiteral("%"), &auth));

    // An empty or wildcard ID must not delete every entry.
    EXPECT_FALSE(DBMaster::deleteCardAuthByCardID(QString()));
    EXPECT_FALSE(DBMaster::deleteCardAuthByCardID(QStringLiteral("%")));
    EXPECT_EQ(masterValue(QStringLiteral("SELECT COUNT(*) FROM card_auth")), QStringLiteral("2"));
    // The prefix deletes the 0123ABCD01 entry. That leaves only the permission-1 entry, which the
    // count then reports.
    EXPECT_TRUE(DBMaster::deleteCardAuthByCardID(QStringLiteral("0123abcd")));
    int count = 0;
    EXPECT_TRUE(DBMaster::getCardAuthCount(1, &count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(masterValue(QStringLiteral("SELECT COUNT(*) FROM card_auth")), QStringLiteral("1"));
}

// The newest registration of a permission goes, with every entry of the same second.
TEST_F(MasterTest, DeleteCardAuthLastRemovesTheNewestSecondOfThatPermission)
{
    // Clock times are A1 at t, A2 and A3 at t+5 s, and A4 at t+10 s, with permissions 1, 3, 1 and
    // 3.
    vnq::test::FakeClock clock;
    ASSERT_TRUE(DBMaster::setCardAuth(QStringLiteral("00000000000000A1"), QString(), 0, 1));
    clock.advanceMs(5000);
    ASSERT_TRUE(DBMaster::setCardAuth(QStringLiteral("00000000000000A2"), QString(), 0, 3));
    ASSERT_TRUE(DBMaster::setCardAuth(QStringLiteral("00000000000000A3"), QString(), 0, 1));
    clock.advanceMs(5000);
    ASSERT_TRUE(DBMaster::setCardAuth(QStringLiteral("00000000000000A4"), QString(), 0, 3));
    const QString left = QStringLiteral("SELECT group_concat(card_id) FROM card_auth ORDER BY rowid");

    EXPECT_TRUE(DBMaster::deleteCardAuthLast(5)) << "no entry of that permission";
    EXPECT_EQ(masterValue(left), QStringLiteral("00000000000000A1,00000000000000A2,00000000000000A3,00000000000000A4"));
    // The newest permission-1 entry is A3 at t+5 s. A2 is removed too because it was registered in
    // that same second, even though its permission is 3.
    EXPECT_TRUE(DBMaster::deleteCardAuthLast(1));
    EXPECT_EQ(masterValue(left), QStringLiteral("00000000000000A1,00000000000000A4"));
    // Removes every permission-3 entry that is left, here only A4.
    EXPECT_TRUE(DBMaster::deleteCardAuthAll(3));
    EXPECT_EQ(masterValue(left), QStringLiteral("00000000000000A1"));
}

// The cloud clients' reload: a fresh copy of the template, filled batch by batch, then moved
// over the live master.
class MasterReload : public MasterTest {
protected:
    // The update times in users() are wall-clock text, so the zone decides the epoch values
    // stored.
    vnq::test::ScopedTimeZone zone{"JST-9"};  // update times are local, not UTC
    QString temp() const { return dbFile(QStringLiteral("master.temp.db")); }
    bool copyTemplate() { return DBMaster::makeMasterReloadCopy(); }

    // Each row holds a user id, a name, a fixed 10, a card ID and an update time. Row 2's name
    // carries a quote mark, row 3's card is CLEAR, and row 4's time has month 13, which must be
    // rejected. The other cards are 01020304 followed by i as eight hex digits, for example
    // 0102030400000002.
    static QList<QStringList> users(int count)
    {
        QList<QStringList> rows;
        for (int i = 1; i <= count; ++i) {
            const QString name = i == 2 ? QStringLiteral("O'Brien") : QStringLiteral("社員%1").arg(i);
            const QString card = i == 3 ? QStringLiteral("CLEAR") : QStringLiteral("01020304%1").arg(i, 8, 16, QLatin1Char('0'));
            const QString updated = i == 4 ? QStringLiteral("20241301000000") : QStringLiteral("20240105123000");
            rows << QStringList{QString::number(i), name, QStringLiteral("10"), card, updated};
        }
        return rows;
    }
};

TEST_F(MasterReload, LoadsInBatchesAndReplacesTheMasterWhole)
{
    ASSERT_TRUE(DBMaster::setUser(999, QStringLiteral("旧ユーザー"), 1));
    vnq::test::MessageCapture capture;
    ASSERT_TRUE(copyTemplate());

    const QList<QStringList> all = users(250);
    int calls = 0;
    // 250 rows taken in BulkBatchRows steps make three calls, each with a batch of at most 100
    // rows.
    for (int start = 0; start < all.size(); start += DBMaster::BulkBatchRows) {
        QList<QStringList> batch = all.mid(start, DBMaster::BulkBatchRows);
        EXPECT_LE(batch.size(), 100);
        EXPECT_TRUE(DBMaster::setUser2(&batch));
        EXPECT_TRUE(DBMaster::setCard2(&batch));
        ++calls;
        // Readers keep seeing the old master until the move.
        EXPECT_EQ(masterValue(QStringLiteral("SELECT COUNT(*) FROM master")), QStringLiteral("1"));
    }
    EXPECT_EQ(calls, 3);
    // Only row 4's impossible date is reported.
    EXPECT_EQ(capture.matching(QStringLiteral("更新日時エラー")).size(), 1);

    ASSERT_TRUE(DBMaster::replaceMasterByReloadCopy());
    // The copy was moved, not copied, so it no longer exists afterwards.
    EXPECT_FALSE(QFileInfo::exists(temp()));
    // The file steps are logged as the shell lines they stand for, in their order.
    const QString copy = board.path(QStringLiteral("/VnQo/app/DB/master.temp.db"));
    QStringList steps;
    // Collects the quoted rm, cp and mv steps from debug lines, whatever text comes before them.
    for (const QString& line : capture.matching(QStringLiteral("<DBG>")))
        for (const QString& step : {QStringLiteral("\"rm "), QStringLiteral("\"cp "), QStringLiteral("\"mv ")})
            if (line.contains(step))
                steps << line.mid(line.indexOf(step)).trimmed();
    EXPECT_EQ(steps.join(QLatin1Char('\n')).toStdString(), (QStringList{QStringLiteral("\"rm %1\"").arg(copy),
                                  QStringLiteral("\"cp %1 %2\"").arg(board.path(QStringLiteral("/VnQo/app/DB/def/master.db")), copy),
                                  QStringLiteral("\"mv %1 %2\"").arg(copy, board.path(QStringLiteral("/VnQo/app/DB/master.db")))})
                                                                .join(QLatin1Char('\n'))
                                                                .toStdString());

    int count = 0;
    EXPECT_TRUE(DBMaster::getUserCount(&count));
    EXPECT_EQ(count, 250);
    int user = 0, auth = -9;
    QString name, password;
    // The apostrophe survived, so the name was stored intact.
    EXPECT_TRUE(DBMaster::getUserByCardID(QStringLiteral("0102030400000002"), &user, &name, &auth, &password));
    EXPECT_EQ(name, QStringLiteral("O'Brien"));
    QString card;
    EXPECT_TRUE(DBMaster::getCardIDByUserID(3, &card));
    EXPECT_EQ(card, QStringLiteral("CLEAR"));
    // Row 4's rejected time falls back to 2000-01-01 00:00 local time.
    EXPECT_EQ(masterValue(QStringLiteral("SELECT reg_datetime FROM card WHERE user_id = 4")),
              QString::number(QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toSecsSinceEpoch()));
    // setCard2 leaves the card type empty and stores id_length 8.
    EXPECT_EQ(masterValue(QStringLiteral("SELECT card_type || '/' || id_length FROM card WHERE user_id = 1")),
              QStringLiteral("/8"));
}

// The new master keeps the owner, group and mode of the one it replaces: a reload by root of a
// master owned by the board's user leaves it the board's user's.
TEST_F(MasterReload, TheNewMasterKeepsTheOwnerAndModeOfTheOld)
{
    const QByteArray master = QFile::encodeName(dbFile(QStringLiteral("master.db")));
    const bool root = ::geteuid() == 0;
    // Only root can hand master.db to other ids; otherwise the test keeps its own ids, so the
    // check still runs but proves less.
    const uid_t user = root ? 1234 : ::geteuid();
    const gid_t group = root ? 1235 : ::getegid();
    ASSERT_EQ(::chown(master.constData(), user, group), 0);
    ASSERT_EQ(::chmod(master.constData(), 0640), 0);
    ASSERT_TRUE(copyTemplate());
    QList<QStringList> batch = users(2);
    ASSERT_TRUE(DBMaster::setUser2(&batch));

    // Only the user half is loaded, and the replace still succeeds.
    ASSERT_TRUE(DBMaster::replaceMasterByReloadCopy());

    struct stat info;
    // lstat reports a link at master.db as the link itself, not as its target.
    ASSERT_EQ(::lstat(master.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, user);
    EXPECT_EQ(info.st_gid, group);
    // Compares the permission bits together with the set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(masterValue(QStringLiteral("SELECT COUNT(*) FROM master")), QStringLiteral("2"));
}

TEST_F(MasterReload, AFailedRowFailsTheLoad)
{
    ASSERT_TRUE(copyTemplate());
    // The trigger aborts only user 2's insert and the load carries on: the call returns false, but
    // rows 1 and 3 remain in the copy.
    ASSERT_TRUE(raw(QStringLiteral("master.temp.db"),
                    {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON master WHEN NEW.user_id = 2 "
                                    "BEGIN SELECT RAISE(ABORT, 'forced'); END")}));
    QList<QStringList> batch = users(3);
    EXPECT_FALSE(DBMaster::setUser2(&batch));
    EXPECT_EQ(value(QStringLiteral("master.temp.db"), QStringLiteral("SELECT group_concat(user_id) FROM master")),
              QStringLiteral("1,3"));

    // A two-field row lacks the card and the time, and both loaders refuse it.
    QList<QStringList> shortRow{{QStringLiteral("4"), QStringLiteral("短い")}};
    EXPECT_FALSE(DBMaster::setUser2(&shortRow));
    EXPECT_FALSE(DBMaster::setCard2(&shortRow));
}

TEST_F(MasterReload, AnUnreadableCopyNeverReplacesTheMasterAndARemovedCopyTakesItsJournal)
{
    ASSERT_TRUE(DBMaster::setUser(7, QStringLiteral("残る"), 1));
    // The copy is no database, so replacing must fail with exactly one error and leave the old
    // user row in master.db.
    ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/DB/master.temp.db"), QByteArray(4096, 'x')));
    vnq::test::MessageCapture capture;
    EXPECT_FALSE(DBMaster::replaceMasterByReloadCopy());
    EXPECT_EQ(capture.matching(QStringLiteral("<ERR>")).size(), 1);
    EXPECT_EQ(masterValue(QStringLiteral("SELECT name FROM master")), QStringLiteral("残る"));

    // A leftover journal beside the copy is removed together with it.
    ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/DB/master.temp.db-journal"), QByteArray(512, 'j')));
    EXPECT_TRUE(DBMaster::removeMasterReloadCopy());
    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_FALSE(QFileInfo::exists(temp() + QStringLiteral("-journal")));
    EXPECT_TRUE(DBMaster::removeMasterReloadCopy());  // nothing left to remove is no failure
}

// The reload reads the template and makes and removes its copy only as a store is opened: the
// template a regular file, no folder on the way a link. Anything else there fails the step,
// which reads, makes and removes nothing there or outside the root, and waits on no FIFO.
TEST_F(MasterReload, TheTemplateAndTheCopyFollowTheStoreRule)
{
    // Each placement puts something other than a regular file where the template should be, or a
    // link on the folder path.
    enum class Put { FifoAtTemplate, LinkAtTemplate, LinkAtTemplateFolder, LinkAtStoreFolder };
    for (const Put put : {Put::FifoAtTemplate, Put::LinkAtTemplate, Put::LinkAtTemplateFolder, Put::LinkAtStoreFolder}) {
        SCOPED_TRACE(int(put));
        QTemporaryDir outside;
        ASSERT_TRUE(outside.isValid());
        const QString folder = dbFile(QString()).chopped(1);
        const QString templateFile = dbFile(QStringLiteral("def/master.db"));
        const QString moved = outside.filePath(QStringLiteral("moved"));
        switch (put) {
        case Put::FifoAtTemplate:
            ASSERT_TRUE(QFile::rename(templateFile, moved));
            // Opening a FIFO for reading blocks until a writer appears, so a reload that opened it
            // would hang the test.
            ASSERT_EQ(mkfifo(QFile::encodeName(templateFile).constData(), 0644), 0);
            break;
        case Put::LinkAtTemplate:
            ASSERT_TRUE(QFile::rename(templateFile, moved));
            ASSERT_TRUE(QFile::link(moved, templateFile));
            break;
        case Put::LinkAtTemplateFolder:
            ASSERT_TRUE(QDir().rename(dbFile(QStringLiteral("def")), moved));
            ASSERT_TRUE(QFile::link(moved, dbFile(QStringLiteral("def"))));
            break;
        case Put::LinkAtStoreFolder:
            // An earlier copy and its journal in the folder outside, which the reload's start
            // would remove.
            ASSERT_TRUE(QFile::copy(templateFile, temp()));
            ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/DB/master.temp.db-journal"), QByteArray(512, 'j')));
            // The whole store folder moves outside and a link takes its place.
            ASSERT_TRUE(QDir().rename(folder, moved));
            ASSERT_TRUE(QFile::link(moved, folder));
            break;
        }
        // Lists every entry under the outside folder, FIFOs included through QDir::System, with
        // its size and sorted, so any file made, removed or resized there shows up.
        const auto outsideFiles = [&] {
            QStringList files;
            for (QDirIterator it(outside.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories); it.hasNext();)
                files << it.next() + QLatin1Char(' ') + QString::number(QFileInfo(it.filePath()).size());
            files.sort();
            return files.join(QLatin1Char('\n')).toStdString();
        };
        const std::string before = outsideFiles();
        EXPECT_FALSE(DBMaster::makeMasterReloadCopy());
        // With the store folder replaced by a link, removing the copy must fail as well, leaving
        // the earlier copy and journal outside.
        if (put == Put::LinkAtStoreFolder) {
            EXPECT_FALSE(DBMaster::removeMasterReloadCopy());
        }
        EXPECT_EQ(outsideFiles(), before);
        // The board as it was, for the next case.
        if (put == Put::LinkAtStoreFolder) {
            // Drops the link and moves the folder back, then removes the earlier copy and its
            // journal through the real path.
            ASSERT_TRUE(QFile::remove(folder) && QDir().rename(moved, folder));
            ASSERT_TRUE(DBMaster::removeMasterReloadCopy());
        } else {
            // No copy may appear in the store in the template cases.
            EXPECT_FALSE(QFileInfo::exists(temp())) << "a copy was made";
            QFile::remove(temp());
            const QString at = put == Put::LinkAtTemplateFolder ? dbFile(QStringLiteral("def")) : templateFile;
            ASSERT_TRUE(QFile::remove(at) && QDir().rename(moved, at));
        }
    }
    // Once every placement is undone the same call succeeds, so the failures came from the
    // placements.
    EXPECT_TRUE(DBMaster::makeMasterReloadCopy());
}

TEST_F(MasterReload, AMissingTempFileIsRefusedNotCreated)
{
    QList<QStringList> batch = users(2);
    // makeMasterReloadCopy was never called, so both loaders fail and neither creates
    // master.temp.db.
    EXPECT_FALSE(DBMaster::setUser2(&batch));
    EXPECT_FALSE(DBMaster::setCard2(&batch));
    EXPECT_FALSE(QFileInfo::exists(temp()));
}

}  // namespace
