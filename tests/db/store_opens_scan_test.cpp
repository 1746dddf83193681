// Every store the programs open is opened by DBSession (the terminal's) or SqliteConnection (the
// tools'), which open only what the store rule (storerule.h) lets SQLite open: no other program
// source names a database file to a connection of its own, or opens one with SQLite's own calls.
// The stores' own file steps (durablefile.h, the master reload's and the set copy's) are taken
// only where the source looks with the same rule, and a lock is waited for only as LockWait says.
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

// The program sources under the tree's areas, each with its path from the tree; a file that
// cannot be read fails the test.
QMap<QString, QString> programSources()
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    QMap<QString, QString> sources;
    for (const char* area : {"app", "tools", "reader", "Vistrel", "sim", "common", "src"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(area),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile source(file);
            EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
            sources.insert(file.mid(root.size() + 1), QString::fromUtf8(source.readAll()));
        }
    }
    return sources;
}

TEST(StoreOpens, OnlyTheSessionOpensAStore)
{
    const QRegularExpression opens(
        QStringLiteral(R"(\b(addDatabase|cloneDatabase|setDatabaseName|sqlite3_open(?:_v2|16)?)\s*\()"));
    // The thread's connection, made once, the session that points it at a store, and the tools'
    // connection.
    const QSet<QString> allowed{QStringLiteral("app/db/db.cpp: addDatabase"),
                                QStringLiteral("app/db/dbsession.cpp: setDatabaseName"),
                                QStringLiteral("app/db/sqliteconnection.cpp: sqlite3_open_v2")};
    QSet<QString> found;
    const QMap<QString, QString> sources = programSources();
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        for (auto m = opens.globalMatch(source.value()); m.hasNext();)
            found << source.key() + QStringLiteral(": ") + m.next().captured(1);
    }
    EXPECT_EQ(found, allowed) << "opened outside DBSession and SqliteConnection: "
                              << QStringList((found - allowed).values()).join(QStringLiteral(", ")).toStdString();
}

// A lock another connection holds is waited for only as LockWait says (one wait for a step, on
// the clock): no other source sets SQLite's own wait or Qt's driver's.
TEST(StoreOpens, OnlyLockWaitWaitsForALock)
{
    const QRegularExpression waits(QStringLiteral(R"(\b(sqlite3_busy_handler|sqlite3_busy_timeout|QSQLITE_BUSY_TIMEOUT)\b)"));
    const QSet<QString> allowed{QStringLiteral("app/db/lockwait.cpp: sqlite3_busy_handler")};
    QSet<QString> found;
    const QMap<QString, QString> sources = programSources();
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        for (auto m = waits.globalMatch(source.value()); m.hasNext();)
            found << source.key() + QStringLiteral(": ") + m.next().captured(1);
    }
    EXPECT_EQ(found, allowed) << "waits set outside LockWait: " << QStringList((found - allowed).values()).join(QStringLiteral(", ")).toStdString();
}

// The files SQLite opens beside a store are named in one list, the store rule's (besideAStore in
// storerule.h): no other program source spells one of their names' ends.
TEST(StoreOpens, OnlyTheStoreRuleNamesTheFilesBesideAStore)
{
    const QRegularExpression spelled(QStringLiteral(R"re("-(journal|wal|shm)")re"));
    const QMap<QString, QString> sources = programSources();
    QStringList found;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        if (source.key() != QLatin1String("app/db/storerule.h") && spelled.match(source.value()).hasMatch())
            found << source.key();
    }
    EXPECT_TRUE(sources.contains(QStringLiteral("app/db/storerule.h")) && spelled.match(sources.value(QStringLiteral("app/db/storerule.h"))).hasMatch())
        << "the store rule's list is gone: the scan looks for names it no longer holds";
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral(", ")).toStdString();
}

TEST(StoreOpens, TheStoresFileStepsLookWithTheStoreRule)
{
    const QRegularExpression steps(QStringLiteral(R"(\b(copyFileDurably|removeFileIfPresent|renameFile|makeReplacementFile|renameOverNothing|swapIntoPlace|putBackKeptStores)\s*\()"));
    const QMap<QString, QString> sources = programSources();
    QStringList taking, withoutTheRule;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        if (source.key().startsWith(QLatin1String("app/db/durablefile.")) || !steps.match(source.value()).hasMatch())
            continue;
        taking << source.key();
        if (!source.value().contains(QLatin1String("storeRefusal(")) && !source.value().contains(QLatin1String("sqliteStore(")))
            withoutTheRule << source.key();
    }
    EXPECT_FALSE(taking.isEmpty()) << "the scan found no file step: the names it looks for are gone";
    EXPECT_TRUE(withoutTheRule.isEmpty()) << withoutTheRule.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
