#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The stores' files as the tests of the store tool and the store rule make and read them.
namespace vnq::test {

class TempBoardRoot;

// The build's store tool (tools/store/main.cpp), linked where the layout installs it,
// <root>/sim/tools/vnq_store, for the stand-ins that copy the databases. False when it could not.
bool installStoreTool(const TempBoardRoot& board);

// The build's store tool itself.
QString storeTool();

// A rollback journal whose end names superJournal, as SQLite writes one for a transaction over
// several databases: a header that rolls nothing back, then the name, its length, its checksum
// and the journal's magic. SQLite, finding it hot, opens the file of that name and deletes it.
QByteArray journalNaming(const QByteArray& superJournal, quint32 pages);

// A hot rollback journal that puts a database back as before holds it (a whole database): every
// page of it, as a write that was killed after its cache spilled leaves the old pages beside the
// database it changed. SQLite rolls it back at the database's next open.
QByteArray journalRestoring(const QByteArray& before);

// What the database at file holds, as SQLite opens it (a hot journal beside it rolled back, a
// writer's commit under way waited for):
// its integrity check, its schema and each table's rows, one line each, so that two copies of a
// store compare alike whatever their headers count; one line saying why for a file that cannot
// be read.
QStringList storeContent(const QString& file);

}  // namespace vnq::test
