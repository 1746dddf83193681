#include "storefiles.h"

#include "tempboardroot.h"
#include "treepaths.h"

#include <QFile>
#include <QtEndian>

#include <chrono>

#include <sqlite3.h>

namespace vnq::test {

namespace {

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

const QByteArray journalMagic = QByteArray::fromHex("d9d505f920a163d7");

// A journal's header as SQLite writes it, padded to its 512-byte sector: records, the checksum's
// start, the database's pages before the transaction and the page size.
QByteArray journalHeader(quint32 records, quint32 checksumStart, quint32 pages, quint32 pageSize)
{
    QByteArray header = journalMagic + bigEndian(records) + bigEndian(checksumStart) + bigEndian(pages) + bigEndian(512)
                        + bigEndian(pageSize);
    return header + QByteArray(512 - header.size(), '\0');
}

// The lines of the rows of one statement, each value as text ("NULL" for none), joined by "|".
QStringList rowsOf(sqlite3* db, const QByteArray& sql)
{
    QStringList rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return {QStringLiteral("<%1: %2>").arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(db)))};
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList values;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            values << (text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QStringLiteral("NULL"));
        }
        rows << values.join(QLatin1Char('|'));
    }
    if (rc != SQLITE_DONE)
        rows << QStringLiteral("<%1: %2>").arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(statement);
    return rows;
}

}  // namespace

QString storeTool()
{
    return builtFile(VNQ_STORE_TOOL);
}

bool installStoreTool(const TempBoardRoot& board)
{
    const QString target = board.path(QStringLiteral("/sim/tools/vnq_store"));
    // A link to it: the tests lay out many roots.
    return board.makeDir(QStringLiteral("/sim/tools")) && (QFile::exists(target) || QFile::link(storeTool(), target));
}

QByteArray journalNaming(const QByteArray& superJournal, quint32 pages)
{
    quint32 checksum = 0;
    for (const char c : superJournal)
        checksum += uchar(c);
    return journalHeader(0, 0, pages, 4096) + bigEndian(0x40000) + superJournal + bigEndian(quint32(superJournal.size()))
           + bigEndian(checksum) + journalMagic;
}

QByteArray journalRestoring(const QByteArray& before)
{
    quint32 pageSize = qFromBigEndian<quint16>(before.constData() + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = quint32(before.size()) / pageSize;
    const quint32 checksumStart = 0x5eed;
    QByteArray journal = journalHeader(pages, checksumStart, pages, pageSize);
    for (quint32 page = 0; page < pages; ++page) {
        const QByteArray data = before.mid(int(page * pageSize), int(pageSize));
        // SQLite's checksum of a page: every 200th byte from its end, added to the start.
        quint32 checksum = checksumStart;
        for (int i = int(pageSize) - 200; i > 0; i -= 200)
            checksum += uchar(data.at(i));
        journal += bigEndian(page + 1) + data + bigEndian(checksum);
    }
    return journal;
}

QStringList storeContent(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString failure = QStringLiteral("<%1 not opened: %2>").arg(file, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return {failure};
    }
    // A writer's commit under way is waited for.
    sqlite3_busy_timeout(db, 20000);
    QStringList content = rowsOf(db, "PRAGMA integrity_check");
    const QStringList tables = rowsOf(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    content << rowsOf(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    for (const QString& table : tables)
        content << rowsOf(db, "SELECT '" + table.toUtf8() + "', * FROM \"" + table.toUtf8() + '"');
    sqlite3_close(db);
    return content;
}

PairWriter::PairWriter(const QString& file)
    : m_thread([this, name = QFile::encodeName(file)] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ++m_failures;
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 20000);
        sqlite3_exec(db, "PRAGMA cache_size = 2; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        for (int n = 0; !m_stop; ++n) {
            const QByteArray pair = QStringLiteral("BEGIN IMMEDIATE; DELETE FROM dakoku WHERE kubun = 9 AND user_id < %1 - 8; "
                                                   "INSERT INTO dakoku (user_id, insert_datetime, date, stamptime, kubun, flag) "
                                                   "VALUES (%1, %1, %1, %1, 9, randomblob(3000)), (%1, %1, %1, %1, 9, randomblob(3000)); "
                                                   "COMMIT;")
                                        .arg(n)
                                        .toUtf8();
            if (sqlite3_exec(db, pair.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
                ++m_commits;
            } else {
                ++m_failures;
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sqlite3_close(db);
    })
{
}

PairWriter::~PairWriter()
{
    stop();
}

void PairWriter::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

HeldLock::HeldLock(const QString& file)
{
    m_held = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
             && sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

HeldLock::~HeldLock()
{
    release();
}

void HeldLock::release()
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_held = false;
}

bool holdsWholePairs(const QString& file)
{
    if (storeContent(file).value(0) != QLatin1String("ok"))
        return false;
    sqlite3* db = nullptr;
    sqlite3_stmt* torn = nullptr;
    const bool whole = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                       && sqlite3_busy_timeout(db, 20000) == SQLITE_OK
                       && sqlite3_prepare_v2(db, "SELECT count(*) FROM (SELECT user_id FROM dakoku WHERE kubun = 9 GROUP BY user_id "
                                                             "HAVING count(*) != 2)", -1,
                                             &torn, nullptr)
                              == SQLITE_OK
                       && sqlite3_step(torn) == SQLITE_ROW && sqlite3_column_int(torn, 0) == 0;
    sqlite3_finalize(torn);
    sqlite3_close(db);
    return whole;
}

}  // namespace vnq::test
