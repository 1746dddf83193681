#include "vistrelprocess.h"

#include "fb_info.h"
#include "packagedfont.h"
#include "treepaths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>

#include <sys/stat.h>

namespace vnq::test {

VistrelProcess::VistrelProcess(const TempBoardRoot& root, const QByteArray& startXml)
    : m_root(root)
{
    root.makeDir(QStringLiteral("/tmp"));
    root.makeDir(QStringLiteral("/var/log"));
    root.makeDir(QStringLiteral("/var/tmp"));
    root.makeDir(QStringLiteral("/VnQo/app/App/Font"));
    // The simulated touch feed.
    root.makeDir(QStringLiteral("/dev/input"));
    ::mkfifo(root.path(QStringLiteral("/dev/input/event0")).toUtf8().constData(), 0600);
    simfb::writeFramebuffer(root.path(QStringLiteral("/dev/fb0")).toStdString(), simfb::boardScreen());
    if (!startXml.isEmpty())
        root.writeFile(QStringLiteral("/VnQo/app/App/start.xml"), startXml);
    // A copy, as the board's own: the display server reads no font through a link.
    QFile::copy(QString::fromStdString(packagedFont()), root.path(QStringLiteral("/VnQo/app/App/Font/ipag.ttf")));
}

VistrelProcess::~VistrelProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VistrelProcess::start(int timeoutMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_ROOT"), m_root.root());
    environment.insert(QStringLiteral("VNQ_VISTREL_DRAW"), m_drawPort);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setWorkingDirectory(m_root.path(QStringLiteral("/VnQo/app/App")));
    m_process.start(vnq::test::builtFile(VISTREL_PROGRAM), QStringList());
    if (!m_process.waitForStarted(5000))
        return false;
    // Up once it takes connections: its socket file is there as soon as it has bound the
    // address, which it does before it listens, and a client refused then stays away.
    const QString socket = m_root.path(QStringLiteral("/tmp/vistrel.uds"));
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket probe;
        probe.connectToServer(socket);
        if (probe.waitForConnected(1000))
            return true;
        if (!isRunning())
            return false;
        m_process.waitForReadyRead(20);
    }
    return false;
}

QString VistrelProcess::output()
{
    m_output += m_process.readAll();
    return QString::fromUtf8(m_output);
}

bool VistrelProcess::hasSaid(const QString& text, int timeoutMs)
{
    for (QDeadlineTimer deadline(timeoutMs); !output().contains(text) && !deadline.hasExpired();)
        m_process.waitForReadyRead(20);
    return output().contains(text);
}

}  // namespace vnq::test
