/*
 * Reads and writes the users, cards and card permissions of master.db, and bulk-loads the reload
 * copy. The single-row methods hand bound values to the shared DB instance's query helpers on
 * masterDb. Card IDs first pass through cardKey, so only upper-case hexadecimal text reaches SQL,
 * and "CLEAR" is let through only where a card row is stored. setUser2 and setCard2 share
 * bulkLoad, which opens masterTempDb and writes a batch in one transaction through one reused
 * QSqlQuery. A look-up by card ID ends in the look-up by user ID, so it succeeds only when both
 * rows exist.
 */
#include "dbmaster.h"

#include "db.h"
#include "dbsession.h"
#include "debugline.h"
#include "loggabletext.h"
#include "masterfiles.h"
#include "mydebug.h"
#include "nowseconds.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Fourteen digits, year down to second, as the card update time arrives in bulk rows; it is parsed
// in local time and stored as seconds since 1970.
const QString updateTimeFormat = QStringLiteral("yyyyMMddhhmmss");

// The upper-case form of a card ID, or an empty text when it is not hexadecimal card-ID text
// (so it can never act as a LIKE pattern nor match the "CLEAR" marker).
QString cardKey(const QString& cardId)
{
    // The match is anchored and runs on the upper-cased text, so "ab12" becomes "AB12". "CLEAR",
    // "%", an empty text or 17 digits all give an empty key.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{1,16}$"));
    const QString upper = cardId.toUpper();
    return hex.match(upper).hasMatch() ? upper : QString();
}

QString idLengthText(const QString& cardId, int idLength)
{
    // With idLength 0 the byte count comes from the text, at two hex digits per byte: "A1B2C3D4"
    // gives 4, and an odd 7 digits gives 3.
    return QString::number(idLength != 0 ? idLength : cardId.length() / 2);
}

}  // namespace

DBMaster::DBMaster(QObject* parent)
    : QObject(parent)
{
}

bool DBMaster::execQuery(const QString& sql, QString* a, QString* b, QString* c, const QVariantList& binds)
{
    // The DB helper takes a fourth text output, which these callers never ask for.
    return DB::getInstance()->execQuery(masterDb, sql, a, b, c, nullptr, binds);
}

bool DBMaster::execQuery(const QString& sql, int* a, int* b, int* c, const QVariantList& binds)
{
    return DB::getInstance()->execQuery(masterDb, sql, a, b, c, binds);
}

bool DBMaster::selectQuery(const QString& sql, QList<QStringList>* rows, const QVariantList& binds)
{
    return DB::getInstance()->selectQueryBase(masterDb, sql, rows, binds);
}

bool DBMaster::health()
{
    int count = 0;
    // count is only a target: health means both tables can be counted, and the card count is not
    // run when the master count fails.
    return execQuery(QStringLiteral("SELECT count(user_id) FROM master"), &count, nullptr, nullptr)
        && execQuery(QStringLiteral("SELECT count(user_id) FROM card"), &count, nullptr, nullptr);
}

bool DBMaster::setUser(int userId, const QString& name, int groupCode)
{
    int* none = nullptr;
    // The eight master columns are user id, name, null, group code, '0', then three nulls.
    return execQuery(QStringLiteral("INSERT INTO master VALUES (?, ?, null, ?, '0', null, null, null);"), none, none,
                     none, {QString::number(userId), name, QString::number(groupCode)});
}

bool DBMaster::deleteAllUser()
{
    int* none = nullptr;
    return execQuery(QStringLiteral("DELETE FROM master;"), none, none, none);
}

bool DBMaster::getUserList(const QString& groupCode, QList<QStringList>* rows)
{
    return selectQuery(QStringLiteral("SELECT t.user_id, t.name FROM master t WHERE t.group_code = ? ;"), rows,
                       {groupCode});
}

bool DBMaster::getAllUserList(QList<QStringList>* rows)
{
    return selectQuery(QStringLiteral("SELECT t.user_id, t.name FROM master t ;"), rows);
}

bool DBMaster::getUserCount(int* count)
{
    return execQuery(QStringLiteral("SELECT Count(*) FROM master ;"), count, nullptr, nullptr);
}

bool DBMaster::setCard(const QString& cardId, const QString& type, int idLength, int userId)
{
    const QString upper = cardId.toUpper();
    // "CLEAR" is stored as it is; any other text must be card-ID text, else nothing is inserted
    // and false is returned.
    if (upper != QLatin1String("CLEAR") && cardKey(upper).isEmpty())
        return false;
    int* none = nullptr;
    return execQuery(QStringLiteral("INSERT INTO card VALUES (?, ?, ?, ?, ?, 0);"), none, none, none,
                     {upper, type, idLengthText(cardId, idLength), nowSecondsText(), QString::number(userId)});
}

bool DBMaster::replaceCardOfUser(int userId, const QString& cardId, const QString& type, int idLength)
{
    if (userId == 0)
        return false;
    // "clear" in any case is taken as the marker and stored as "CLEAR".
    const bool clear = cardId.compare(QLatin1String("CLEAR"), Qt::CaseInsensitive) == 0;
    const QString key = clear ? QStringLiteral("CLEAR") : cardKey(cardId);
    if (key.isEmpty())
        return false;
    // The user's own rows are deleted first, so the insert below leaves exactly one row for that
    // user.
    QList<DB::Statement> statements{
        {QStringLiteral("DELETE FROM card WHERE user_id = ?;"), {QString::number(userId)}},
    };
    // Any other row of the same card belongs to a user the master no longer has (a card of a
    // known user is refused before it gets here): it goes, so the card has one row.
    if (!clear)
        statements.append({QStringLiteral("DELETE FROM card WHERE upper(card_id) = ?;"), {key}});
    statements.append({QStringLiteral("INSERT INTO card VALUES (?, ?, ?, ?, ?, 0);"),
                       {key, type, idLengthText(cardId, idLength), nowSecondsText(), QString::number(userId)}});
    // All statements run as one transaction on masterDb, so a failed insert also leaves the
    // deleted rows in place.
    return DB::getInstance()->execTransaction(masterDb, statements);
}

bool DBMaster::deleteAllCard()
{
    int* none = nullptr;
    return execQuery(QStringLiteral("DELETE FROM card;"), none, none, none);
}

bool DBMaster::getCardIDByUserID(int userId, QString* cardId)
{
    const bool found = execQuery(QStringLiteral("SELECT t.card_id FROM card t WHERE t.user_id = ? ;"), cardId, nullptr,
                                 nullptr, {QString::number(userId)});
    // The ID is given upper-case whatever case it was stored in.
    if (cardId)
        *cardId = cardId->toUpper();
    return found;
}

bool DBMaster::getUserByUserID(int userId, QString* name, int* auth, QString* password, QString* cardId)
{
    QString foundName, foundAuth, foundPassword, foundCard;
    // The bound user ID is decimal digits only, so this LIKE matches that ID's text exactly.
    const bool user = execQuery(QStringLiteral("SELECT t.name, t.auth, t.password FROM master t WHERE t.user_id LIKE ? ;"),
                                &foundName, &foundAuth, &foundPassword, {QString::number(userId)});
    // The card is looked up even when the user row was not found, so the log line shows both
    // results.
    const bool card = getCardIDByUserID(userId, &foundCard);
    // The password reaches the log only in its masked form.
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << user << card << userId << foundName
                << foundAuth << vnq::maskedSecret(foundPassword) << foundCard;
    if (!user || !card) {
        if (name)
            name->clear();
        if (password)
            password->clear();
        if (cardId)
            cardId->clear();
        if (auth)
            *auth = 0;
        return false;
    }
    if (name)
        *name = foundName;
    if (auth)
        *auth = foundAuth.toInt();
    if (password)
        *password = foundPassword;
    if (cardId)
        *cardId = foundCard.toUpper();
    return true;
}

bool DBMaster::getUserByCardID(const QString& cardId, int* userId, QString* name, int* auth, QString* password)
{
    const QString key = cardKey(cardId);
    QString foundUser, foundName, userName, userPassword, userCard;
    // -1 is the permission reported for an unknown card. getUserByUserID replaces it when the
    // lookup runs.
    int userAuth = -1;
    bool card = false;
    if (!key.isEmpty()) {
        // No wildcard can be in the key, so LIKE is the case-insensitive equality of card IDs.
        card = execQuery(QStringLiteral("SELECT t.user_id, m.name FROM card t LEFT JOIN master m ON t.user_id = "
                                        "m.user_id WHERE t.card_id LIKE ? ;"),
                         &foundUser, &foundName, nullptr, {key});
    }
    // Looked up (and logged) whether or not the card was found; an unknown card asks for user 0.
    const bool user = getUserByUserID(foundUser.toInt(), &userName, &userAuth, &userPassword, &userCard);
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << card << user << foundUser << foundName
                << userAuth << vnq::maskedSecret(userPassword) << userCard;
    // A card row whose user is gone from master gives the same failure outputs as an unknown card.
    if (!card || !user) {
        if (userId)
            *userId = 0;
        if (name)
            name->clear();
        if (auth)
            *auth = -1;
        if (password)
            password->clear();
        return false;
    }
    if (userId)
        *userId = foundUser.toInt();
    if (name)
        *name = userName;
    if (auth)
        *auth = userAuth;
    if (password)
        *password = userPassword;
    return true;
}

bool DBMaster::deleteCardByUserID(int userId)
{
    int* none = nullptr;
    // The user_id != 0 condition means a call for user 0 deletes nothing.
    return execQuery(QStringLiteral("DELETE FROM card WHERE user_id != 0 AND user_id = ?;"), none, none, none,
                     {QString::number(userId)});
}

bool DBMaster::setCardAuth(const QString& cardId, const QString& text, int idLength, int auth)
{
    const QString key = cardKey(cardId);
    if (key.isEmpty())
        return false;
    int* none = nullptr;
    return execQuery(QStringLiteral("INSERT INTO card_auth VALUES (?, ?, ?, ?, ?);"), none, none, none,
                     {key, text, idLengthText(cardId, idLength), nowSecondsText(), auth});
}

bool DBMaster::getCardAuthCount(int auth, int* count)
{
    if (count)
        *count = -1;
    // The permission is bound as decimal text; -1 stays in count unless the query writes a result.
    return execQuery(QStringLiteral("SELECT Count(*) FROM card_auth t WHERE t.auth = ?;"), count, nullptr, nullptr,
                     {QString::number(auth)});
}

bool DBMaster::getCardAuthByCardID(const QString& cardId, int* auth)
{
    if (auth)
        *auth = -1;
    const QString key = cardKey(cardId);
    if (key.isEmpty())
        return false;
    // The trailing '%' is the only wildcard, so this is a prefix match: the key "AB12" finds a
    // stored "AB12" or "AB12FF".
    return execQuery(QStringLiteral("SELECT t.auth FROM card_auth t WHERE t.card_id LIKE ? ;"), auth, nullptr, nullptr,
                     {key + QLatin1Char('%')});
}

bool DBMaster::deleteCardAuthByCardID(const QString& cardId)
{
    const QString key = cardKey(cardId);
    if (key.isEmpty())
        return false;
    int* none = nullptr;
    // Like the look-up, this is a prefix match, so every entry beginning with the key is deleted.
    return execQuery(QStringLiteral("DELETE FROM card_auth WHERE card_id LIKE ?;"), none, none, none,
                     {key + QLatin1Char('%')});
}

bool DBMaster::deleteCardAuthLast(int auth)
{
    int* none = nullptr;
    // The subquery picks the newest registration time among that permission's entries, and every
    // row stored with that time is deleted. When the permission has no entries, MAX is NULL and no
    // row matches.
    return execQuery(QStringLiteral("DELETE FROM card_auth WHERE reg_datetime = (SELECT MAX(reg_datetime) FROM "
                                    "card_auth WHERE auth = ?) ;"),
                     none, none, none, {auth});
}

bool DBMaster::deleteCardAuthAll(int auth)
{
    int* none = nullptr;
    return execQuery(QStringLiteral("DELETE FROM card_auth WHERE auth = ?;"), none, none, none, {auth});
}

bool DBMaster::execQuery2(QSqlQuery* query, const QString& sql, const QVariantList& binds)
{
    const bool ok = DB::runStatement(*query, sql, binds, Q_FUNC_INFO, __LINE__);
    // finish() releases the result, so the same query object can run the next row's statement.
    query->finish();
    return ok;
}

namespace {

// One bulk load: one transaction on the reload copy, each row stored by storeRow.
template <typename StoreRow>
bool bulkLoad(QList<QStringList>* rows, StoreRow storeRow)
{
    // A null batch fails before the reload copy is opened.
    if (!rows)
        return false;
    // Held for the whole batch; the batches are short, so the watchdog flag stays as it is.
    DBSession session(masterTempDb, false);
    if (!session.isOpen())
        return false;
    QSqlDatabase& db = session.database();
    // One transaction per batch, so a batch of up to BulkBatchRows rows is written to the file
    // once rather than row by row.
    if (!db.transaction())
        return false;
    bool everyRow = true;
    {
        QSqlQuery query(db);
        for (const QStringList& row : *rows) {
            // A short row is logged and skipped; it makes the result false, but the other rows are
            // still committed.
            if (row.size() < 5) {
                MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "行データ不足"
                          << vnq::loggableText(row.join(QLatin1Char(',')));
                everyRow = false;
                continue;
            }
            if (!storeRow(&query, row))
                everyRow = false;
        }
    }
    if (!db.commit()) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << db.lastError().text();
        // After a failed commit the whole batch is rolled back and false is returned.
        db.rollback();
        return false;
    }
    // A true commit can still return false: rows that were stored stay committed even though one
    // was skipped or failed.
    return everyRow;
}

}  // namespace

bool DBMaster::setUser2(QList<QStringList>* rows)
{
    return bulkLoad(rows, [](QSqlQuery* query, const QStringList& row) {
        // Row [2], the group code, fills the fourth column, as setUser does.
        return execQuery2(query,
                          QStringLiteral("INSERT INTO master VALUES ") + QStringLiteral("(?,?,null,?,'0',null,null,null)")
                              + QStringLiteral(" ;"),
                          {row.at(0), row.at(1), row.at(2)});
    });
}

bool DBMaster::setCard2(QList<QStringList>* rows)
{
    return bulkLoad(rows, [](QSqlQuery* query, const QStringList& row) {
        QDateTime updated = QDateTime::fromString(row.at(4), updateTimeFormat);
        if (!updated.isValid()) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "更新日時エラー" << -1
                          << vnq::loggableText(row.at(4));
            // An unreadable update time is logged and replaced by the fixed time in this literal,
            // so the row is still stored.
            updated = QDateTime::fromString(QStringLiteral("20000101000000"), updateTimeFormat);
        }
        // Unlike setCard, the ID is not checked here; it is only upper-cased. Its byte count is
        // half its length, so "CLEAR" is stored with length 2 (5 / 2) and an empty type. The time
        // is stored as seconds since 1970.
        return execQuery2(query,
                          QStringLiteral("INSERT INTO card VALUES ") + QStringLiteral("(?,?,?,?,?,0)") + QStringLiteral(" ;"),
                          {row.at(3).toUpper(), QStringLiteral(""), QString::number(row.at(3).length() / 2),
                           QString::number(updated.toSecsSinceEpoch()), row.at(0)});
    });
}
