/*
 * Implements ZSystem's static board services and the instance's start-up: the edition mode kept in
 * a static, the version string built from the build date and that mode, the parameter and
 * serial-number files, and the lock and status files. Every path goes through vnq::boardPath, so a
 * simulated board reads and writes under its own root. Constructing the instance sets the inputs
 * up, disarms both pulse deadlines, records the trigger level, starts the 300 ms ticker and writes
 * the version status file, in that order.
 */
#include "zsystem.h"

#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "platform/clock.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

// Basic until setMode runs; mode() and so applicationVersion() read it, so the status file the
// constructor writes carries whatever mode is set at that moment.
int ZSystem::sysmode = ZSystem::Basic;

namespace {

// Reads one line per output while the file has lines; later outputs stay empty.
bool readParameterLines(const QString& boardFile, const QList<QString*>& outputs)
{
    // Clearing first means a failed read or a short file leaves the later outputs empty rather
    // than holding the caller's old values; every pointer in the list is dereferenced, so none may
    // be null.
    for (QString* out : outputs)
        out->clear();
    const QString file = vnq::boardPath(boardFile);
    QByteArray content;
    if (const int error = vnq::readText(file, vnq::TextBound::smallFile(), &content)) {
        logReadFailure(Q_FUNC_INFO, __LINE__, file, error, vnq::TextBound::smallFile());
        return false;
    }
    QTextStream in(content);
    in.setCodec("UTF-8");
    // Example: getCloudInfo on a file of two lines fills url and uniqueKey, leaves cloudKey empty
    // and still returns true.
    for (QString* out : outputs) {
        if (in.atEnd())
            break;
        *out = in.readLine();
    }
    return true;
}

}  // namespace

ZSystem* ZSystem::getInstance()
{
    // Built on the first call, so that call runs the constructor's GPIO set-up, starts the ticker
    // and writes the status file.
    static ZSystem instance;
    return &instance;
}

ZSystem::ZSystem(QObject* parent)
    : QObject(parent)
{
    initGpip();
    // Time 0 is the unarmed marker isArmed tests, so no pulse ends on the first tick.
    gpio1Deadline = QDateTime::fromSecsSinceEpoch(0);
    gpio2Deadline = QDateTime::fromSecsSinceEpoch(0);
    // Recording the current level keeps the first tick from reporting a change that happened
    // before construction.
    lastTriggerLevel = gpio(GPIO136);

    tickTimer = new QTimer(this);
    connect(tickTimer, &QTimer::timeout, this, &ZSystem::tickerTask);
    tickTimer->setInterval(300);
    tickTimer->start();

    writeVersionStatusFile();
}

ZSystem::~ZSystem() = default;

void ZSystem::writeVersionStatusFile()
{
    QString failure;
    if (!vnq::replaceFile(vnq::boardPath(QStringLiteral("/var/tmp/vantroqo.status")), applicationVersion().toUtf8(),
                          &failure)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "システムバージョン書き出し失敗";
        logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
    }
}

void ZSystem::setMode(_zmode mode)
{
    sysmode = mode;
}

int ZSystem::mode()
{
    return sysmode;
}

QString ZSystem::applicationVersion()
{
    return versionString(buildDate(), mode());
}

QString ZSystem::versionString(const QString& buildDate, int mode)
{
    static const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const monthCodes[] = {"1", "2", "3", "4", "5", "6",
                                             "7", "8", "9", "X", "Y", "Z"};
    QString monthCode;
    // The first month abbreviation found anywhere in the date wins; a date with none leaves the
    // month code empty.
    for (int i = 0; i < 12; ++i) {
        if (buildDate.contains(QLatin1String(monthNames[i]))) {
            monthCode = QLatin1String(monthCodes[i]);
            break;
        }
    }
    // The compiler's form pads single-digit days with a space, hence trimmed(). Example "Sep  7
    // 2020": mid(4, 2) is " 7" giving 7, mid(7) gives 2020, month code "9", so "Qo02-0907", and
    // "Qo02-0907-C" in the cloud edition.
    const int day = buildDate.mid(4, 2).trimmed().toInt();
    const int year = buildDate.mid(7).trimmed().toInt();

    QString version = QStringLiteral("Qo02-") + QString::number(year % 10) + monthCode
                      + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    if (mode == Cloud)
        version += QStringLiteral("-C");
    else if (mode == Merid)
        version += QStringLiteral("-M");
    return version;
}

bool ZSystem::needUpdate(QString version)
{
    return isNewerVersion(version, applicationVersion());
}

bool ZSystem::isNewerVersion(const QString& offered, const QString& own)
{
    // A character comparison, not a numeric one: month codes sort 1 to 9 then X, Y, Z because
    // letters follow digits. Example: offered "qo02-0x05" becomes "QO02-0X05", which sorts after
    // "QO02-0907" since 'X' follows '9'.
    return offered.toUpper() > own.toUpper();
}

bool ZSystem::getCloudInfo(QString* url, QString* uniqueKey, QString* cloudKey)
{
    return readParameterLines(QStringLiteral("/VnQo/var/cloud.param"), {url, uniqueKey, cloudKey});
}

bool ZSystem::getMeridInfo(QString* url, QString* uniqueKey)
{
    return readParameterLines(QStringLiteral("/VnQo/var/merid.param"), {url, uniqueKey});
}

bool ZSystem::lockWebSerive()
{
    // The file's content is the local time of locking; only its presence and text are written,
    // nothing reads it here.
    const QString stamp = vnq::clock().now().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    QString failure;
    if (!vnq::replaceFile(vnq::boardPath(QStringLiteral("/tmp/webservice.lock")), stamp.toUtf8(), &failure)) {
        logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
        return false;
    }
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "webservice.lock 作成";
    return true;
}

bool ZSystem::unlockWebSerive()
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "webservice.lock 削除";
    // The result of remove is ignored, so the call reports true whether or not a file was there.
    QFile::remove(vnq::boardPath(QStringLiteral("/tmp/webservice.lock")));
    return true;
}

bool ZSystem::mountUserSpiFlush()
{
    // Both directories must exist for the flash to count as present.
    const bool db = QFileInfo::exists(vnq::boardPath(QStringLiteral("/mnt/spi_user/DB")));
    const bool log = QFileInfo::exists(vnq::boardPath(QStringLiteral("/mnt/spi_user/Log")));
    return db && log;
}

bool ZSystem::mountSystemUsbmem()
{
    return QFileInfo::exists(vnq::boardPath(QStringLiteral("/dev/sda")));
}

QString ZSystem::termSerialNumber()
{
    const QString file = vnq::boardPath(QStringLiteral("/mnt/spi_user/termid"));
    QByteArray content;
    // A file the rule refuses (a NUL byte, a FIFO, a link) is said once and read as nothing.
    if (const int error = vnq::readText(file, vnq::TextBound::smallFile(), &content))
        logReadFailure(Q_FUNC_INFO, __LINE__, file, error, vnq::TextBound::smallFile());
    const QString text = QString::fromUtf8(content);
    if (text.isEmpty()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "シリアルナンバーが見つかりません:" << text;
        return QStringLiteral("未設定");
    }
    // simplified() trims and collapses white space, so "AB12\n" gives "AB12" and two lines "AB
    // 12\nX\n" give "AB 12 X".
    return text.simplified();
}
