// vnq_store: the one way the simulated board's scripts (vq, sim/make-board-root.sh and the
// stand-ins of /VnQo/bin) use a store: through the terminal's store rule (app/db/storerule.h,
// the super-journal included) and SQLite, never as a plain file.
//   vnq_store look <store>...                   whether the rule lets SQLite open each store that
//                                               is there (one that is not is passed over)
//   vnq_store setting <setting.db> <item>       the item's range, the value a new setting.db
//                                               holds and the value it holds: "<min> <max> <new>
//                                               <value>", "-" for none
//   vnq_store set <setting.db> <item> <value>   the item's value, a whole number
//   vnq_store fill <store> <table> <sql file>   the SQL run on the store in one transaction, when
//                                               the table holds no row; a statement that is no
//                                               INSERT into the store's tables, one into a table
//                                               that holds rows and one that replaces a row are
//                                               refused, and a fill past its bound of steps is
//                                               stopped (insertsonly.cpp); a file larger than
//                                               1 GiB is not read
//   vnq_store copy [--says <name>] <from> <to> <store>...
//                                               the stores of the folder from written over those
//                                               of the folder to, all or none (storeset.h)
// The board root is VNQ_ROOT. A store's path, or a folder's, has no "." or ".." part past the
// root, and no hard link stands at a store: the store rule refuses them as it refuses a link.
// A lock another program holds on a store is waited for up to VNQ_STORE_WAIT_MS milliseconds
// (10000 by default), once for the whole command. Exit status: 0 done; 1 failed, said on
// standard error ("<name>: <what>", the name --says gives or vnq_store), a copy the rule refused
// too; 2 a word it does not take; 3 refused by the store rule, the path at fault and why printed
// as "<path>\t<reason>"; 4 the store stayed locked past the wait; 5 no setting of that name. -h
// or --help prints the usage.
#include "platform/boardfile.h"
#include "shippedschemas.h"
#include "storecommands.h"
#include "storerule.h"
#include "storevfs.h"
#include "vnq_usage.h"

#include <QFileInfo>
#include <QTextCodec>

#include <cstdio>

#include <sqlite3.h>

namespace storetool {

namespace {

QString sayer = QStringLiteral("vnq_store");

void print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// The rule's fault as look and every command print it.
void printFault(const vnq::StoreFault& fault)
{
    print(fault.at + QLatin1Char('\t') + fault.reason);
}

const char usageText[] = "vnq_store look <store>... | setting <setting.db> <item> | set <setting.db> <item> <value>\n"
                         "       | fill <store> <table> <sql file> | copy [--says <name>] <from> <to> <store>...";

Status usage()
{
    return Status(vnq_usage_refused(usageText));
}

Status look(const QStringList& stores)
{
    for (const QString& store : stores) {
        const vnq::StoreFault fault = vnq::storeFault(store, vnq::StoreUse::Sqlite);
        if (fault.error != 0 && fault.error != ENOENT) {
            printFault(fault);
            return Refused;
        }
    }
    return Done;
}

// The table's name as SQL quotes an identifier.
QString identifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

Status fill(const QString& file, const QString& table, const QString& sqlFile)
{
    // The SQL is a file of the checkout, outside the board root (sim/demo): a link there is
    // followed, but only a regular file is read, without waiting.
    QByteArray sql;
    if (const int error = vnq::readFile(sqlFile, vnq::ReadBound::largeFile(), &sql, vnq::Links::Followed)) {
        say(vnq::readFailureLine(sqlFile, error, vnq::ReadBound::largeFile()));
        return Failed;
    }
    const QString statements = QString::fromUtf8(sql);
    Status status = Done;
    std::optional<vnq::SqliteConnection> store = openStore(file, &status);
    if (!store)
        return status;
    if (!writable(*store, file))
        return Failed;
    if (!store->exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failure(*store, file);
    const QString rows = store->value(QStringLiteral("SELECT count(*) FROM ") + identifier(table));
    QString reason;
    const FillRun ran = rows == QLatin1String("0") ? runInsertsOnly(*store, statements, &reason) : FillRun::Done;
    const QString what = file + QStringLiteral(" (") + sqlFile + QLatin1Char(')');
    if (rows.isNull()) {
        status = failure(*store, file);
    } else if (ran == FillRun::Refused) {
        say(what + QStringLiteral(": not authorized") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        status = Failed;
    } else if (ran == FillRun::Stopped) {
        say(what + QStringLiteral(": ") + reason);
        status = Failed;
    } else if (ran == FillRun::Failed) {
        status = failure(*store, what);
    } else if (store->exec(QStringLiteral("COMMIT"))) {
        sayIfUnsynced(file);
        return Done;
    } else {
        status = failure(*store, file);
    }
    store->exec(QStringLiteral("ROLLBACK"));
    return status;
}

Status copy(QStringList arguments)
{
    if (arguments.value(0) == QLatin1String("--says")) {
        if (arguments.size() < 2)
            return usage();
        sayer = arguments.at(1);
        arguments = arguments.mid(2);
    }
    if (arguments.size() < 3)
        return usage();
    const vnq::StoreSetCopy copied =
        vnq::copyStoreSet(arguments.at(0), arguments.at(1), arguments.mid(2), shippedSchemas(), waitMs());
    for (const QString& line : copied.said)
        say(line);
    return copied.done ? Done : Failed;
}

// The store rule logs a refusal as the terminal does; the tool says its own.
void dropLogLines(QtMsgType, const QMessageLogContext&, const QString&)
{
}

}  // namespace

int waitMs()
{
    bool number = false;
    const int ms = qEnvironmentVariableIntValue("VNQ_STORE_WAIT_MS", &number);
    return number && ms >= 0 ? ms : 10000;
}

void say(const QString& text)
{
    std::fputs((sayer + QStringLiteral(": ") + text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

void sayIfUnsynced(const QString& file)
{
    const vnq::UnsyncedRemoval unsynced = vnq::takeUnsyncedRemoval();
    if (!unsynced.file.isEmpty())
        say(vnq::unsyncedLine(file, unsynced.error));
}

std::optional<vnq::SqliteConnection> openStore(const QString& file, Status* status)
{
    vnq::StoreFault fault;
    const std::optional<vnq::SqliteStore> store = vnq::sqliteStore(file, &fault);
    if (!store) {
        if (fault.error == ENOENT) {
            say(file + QStringLiteral(" not opened: ") + fault.at + QStringLiteral(": no file stands there"));
            *status = Failed;
        } else {
            printFault(fault);
            *status = Refused;
        }
        return std::nullopt;
    }
    vnq::SqliteConnection connection(*store, vnq::LockWait::forStep(waitMs()));
    if (!connection.isOpen()) {
        *status = failure(connection, file);
        return std::nullopt;
    }
    return connection;
}

bool writable(const vnq::SqliteConnection& store, const QString& file)
{
    if (!store.readOnly())
        return true;
    const QString name = QFileInfo(file).fileName();
    const QString header = shippedSchemas().contains(name) ? vnq::headerMismatch(store, shippedSchemas().value(name)) : QString();
    say(file + QStringLiteral(" not written: SQLite opens it read-only") + (header.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(header)));
    return false;
}

Status failure(const vnq::SqliteConnection& connection, const QString& what)
{
    const int code = connection.errorCode() & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return Locked;
    say(what + QStringLiteral(": ") + connection.error());
    return Failed;
}

}  // namespace storetool

int main(int argc, char* argv[])
{
    using namespace storetool;
    if (vnq_help_asked(argc, argv, usageText))
        return Done;
    // Arguments, paths and the settings' names are UTF-8, whatever the locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    qInstallMessageHandler(dropLogLines);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    const QString command = arguments.value(0);
    arguments = arguments.mid(1);
    if (command == QLatin1String("look") && !arguments.isEmpty())
        return look(arguments);
    if (command == QLatin1String("setting") && arguments.size() == 2)
        return printSetting(arguments);
    if (command == QLatin1String("set") && arguments.size() == 3)
        return setSetting(arguments);
    if (command == QLatin1String("fill") && arguments.size() == 3)
        return fill(arguments.at(0), arguments.at(1), arguments.at(2));
    if (command == QLatin1String("copy"))
        return copy(arguments);
    return usage();
}
