// Every store the programs open is opened by DBSession, which refuses a link or anything but a
// regular file at the store's path: no program source names a database file to a connection of
// its own, or opens one with SQLite's own calls.
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

TEST(StoreOpens, OnlyTheSessionOpensAStore)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    const QRegularExpression opens(
        QStringLiteral(R"(\b(addDatabase|cloneDatabase|setDatabaseName|sqlite3_open(?:_v2|16)?)\s*\()"));
    // The thread's connection, made once, and the session that points it at a store.
    const QSet<QString> allowed{QStringLiteral("app/db/db.cpp: addDatabase"),
                                QStringLiteral("app/db/dbsession.cpp: setDatabaseName")};
    QSet<QString> found;
    for (const char* area : {"app", "tools", "reader", "Vistrel", "sim", "common", "src"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(area),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
            const QString text = QString::fromUtf8(source.readAll());
            for (auto m = opens.globalMatch(text); m.hasNext();)
                found << file.mid(root.size() + 1) + QStringLiteral(": ") + m.next().captured(1);
        }
    }
    EXPECT_EQ(found, allowed) << "opened outside DBSession: "
                              << QStringList((found - allowed).values()).join(QStringLiteral(", ")).toStdString();
}

}  // namespace
