#include "dbsession.h"

#include "db.h"
#include "mydebug.h"

#include "vnq_boardfile.h"

#include <QFile>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>

#include <sys/stat.h>

namespace {

// Whether a store may be opened at file: a regular file stands there, and no link. SQLite opens
// a store by its path, through a link too (Qt's driver gives it no flag against that), so this
// look just before the open is what keeps a store at rest from being read or written through a
// link. A refusal is logged once for each file and reason; a missing file is not logged here.
bool isStoreFile(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat info;
    int error = 0;
    if (::lstat(name.constData(), &info) != 0)
        error = errno;
    else if (S_ISLNK(info.st_mode))
        error = ELOOP;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = VNQ_ENOTREGULAR;
    if (error == 0)
        return true;
    if (error != ENOENT && vnq_first_write_failure(name.constData(), error)) {
        char reason[128];
        vnq_write_failure_reason(name.constData(), error, reason, sizeof reason);
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:"
                  << QStringLiteral("%1 not opened: %2").arg(file, QString::fromLocal8Bit(reason));
    }
    return false;
}

// Opens an existing store read-write. The URI form with mode=rw makes SQLite refuse to create
// a missing file (plain open would create an empty database in its place).
bool openExisting(QSqlDatabase& db, const QString& file)
{
    if (!isStoreFile(file))
        return false;
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(QStringLiteral("file:%1?mode=rw")
                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(file, "/"))));
    if (!db.open())
        return false;
    // A commit removes its rollback journal; EXTRA also syncs the directory after the
    // removal, so a committed transaction is on storage before it is reported. Without that,
    // a power loss can bring the journal back and roll an acknowledged stamp back. A file the
    // pragma fails on cannot be read at all, so its own statement will fail and report it.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=EXTRA"));
    return true;
}

}  // namespace

DBSession::DBSession(const QString& dbPath, bool pauseWatchdog)
    : m_lock(&DB::getInstance()->mutex)
    , m_db(DB::getInstance()->getDBBase())
{
    if (pauseWatchdog)
        m_pause.emplace();
    m_open = openExisting(*m_db, DB::filePath(dbPath));
}

DBSession::~DBSession()
{
    m_db->close();
}
