#include "shippeddatabases.h"

#include "filecopy.h"
#include "tempboardroot.h"

#include <QFile>
#include <QTime>
#include <QStringList>

#include <sqlite3.h>

namespace vnq::test {

QString shippedDatabase(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("VNQ_BUILD_DIR")) + QStringLiteral("/board/VnQo/app/DB/") + name;
}

bool installShippedDatabases(const TempBoardRoot& board)
{
    if (!board.makeDir(QStringLiteral("/VnQo/app/App")) || !board.makeDir(QStringLiteral("/VnQo/app/DB/def")))
        return false;
    const QStringList names{QStringLiteral("setting.db"), QStringLiteral("dakoku.db"),
                            QStringLiteral("master.db"), QStringLiteral("def/master.db")};
    for (const QString& name : names) {
        const QString target = board.path(QStringLiteral("/VnQo/app/DB/") + name);
        QFile::remove(target);
        if (!copyUnsynced(shippedDatabase(name), target))
            return false;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return takeTheTestsRebootMinute(board.path(QStringLiteral("/VnQo/app/DB/setting.db")));
}

int rebootMinuteAwayFromNow()
{
    return (QTime::currentTime().msecsSinceStartOfDay() / 60000 + 12 * 60) % (24 * 60);
}

bool takeTheTestsRebootMinute(const QString& settingDb)
{
    bool given = false;
    const int minute = qEnvironmentVariableIntValue("VNQ_REBOOT_MINUTE", &given);
    if (!given)
        return true;
    sqlite3* db = nullptr;
    bool taken = sqlite3_open_v2(QFile::encodeName(settingDb).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* update = nullptr;
    taken = taken
            && sqlite3_prepare_v2(db, "UPDATE setting SET value = ? WHERE jname = 'リブート時刻'", -1, &update, nullptr)
                   == SQLITE_OK
            && sqlite3_bind_int(update, 1, minute) == SQLITE_OK && sqlite3_step(update) == SQLITE_DONE
            && sqlite3_changes(db) == 1;
    sqlite3_finalize(update);
    sqlite3_close(db);
    return taken;
}

}  // namespace vnq::test
