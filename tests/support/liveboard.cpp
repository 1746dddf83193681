#include "liveboard.h"

#include "treepaths.h"

#include <QFile>
#include <QProcess>
#include <QTime>

#include <sqlite3.h>

namespace vnq::test {

bool layOutBoardRoot(const QString& root)
{
    return QProcess::execute(QString::fromStdString(inSourceTree("sim/make-board-root.sh")),
                             {root, QString::fromLocal8Bit(qgetenv("VNQ_BUILD_DIR"))})
           == 0;
}

bool holdKindPicksLongest(const QString& root)
{
    const QByteArray path = QFile::encodeName(root + QStringLiteral("/VnQo/app/DB/setting.db"));
    sqlite3* db = nullptr;
    bool held = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* update = nullptr;
    held = held
           && sqlite3_prepare_v2(db, "UPDATE setting SET value = max WHERE jname = 'タッチ選択優先秒数' AND max IS NOT NULL",
                                 -1, &update, nullptr)
                  == SQLITE_OK
           && sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 1;
    sqlite3_finalize(update);
    sqlite3_close(db);
    return held;
}

int rebootMinuteAwayFromNow()
{
    return (QTime::currentTime().msecsSinceStartOfDay() / 60000 + 12 * 60) % (24 * 60);
}

}  // namespace vnq::test
