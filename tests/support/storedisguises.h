#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Stores of the terminal's changed so that they look like the shipped ones to a check that reads
// SQL otherwise than SQLite does, or that looks at the schema alone: the tests of the check of a
// store copied (storeschema.h) and of the restores that go through it.
namespace vnq::test {

struct StoreDisguise {
    StoreDisguise(const char* what, const QString& store, bool inPlace, const QString& sql, const QString& mismatch,
                  int headerAt = -1, const QByteArray& headerBytes = {})
        : what(what), store(store), inPlace(inPlace), sql(sql), mismatch(mismatch), headerAt(headerAt), headerBytes(headerBytes)
    {
    }

    const char* what;
    QString store;  // "dakoku.db", ...
    bool inPlace;   // sql makes the store anew; else it runs on a copy of the shipped one
    QString sql;
    QString mismatch;  // what the check names
    int headerAt;  // where headerBytes are written over the store's file, after sql; -1: nowhere
    QByteArray headerBytes;
};

QList<StoreDisguise> storeDisguises();

// Applies the disguise to the store at file, a copy of the shipped one of its name (made anew
// from the SQL where the disguise is made in place): its SQL, then its bytes of the header. The
// test's own writes are not synced.
bool disguiseStore(const QString& file, const StoreDisguise& disguise);

// The SQL of db/ that makes the shipped store of that name.
QString shippedSchema(const QString& store);

// Runs sql on the database at file, made when it is not there, not synced to storage.
bool executeOn(const QString& file, const QByteArray& sql);

}  // namespace vnq::test
