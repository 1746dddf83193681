/*
 * Collects one log line in a buffer through the stream operators and writes it, when the object is
 * destroyed, once to syslog and once to Qt's debug output; the failure helpers turn board-file
 * read and write failures into such "<ERR>" lines.
 */
#include "mydebug.h"

#include "platform/boardfile.h"

#include <QDebug>

#include <syslog.h>

MyDebug::MyDebug()
    : QObject(nullptr)
{
}

MyDebug::~MyDebug()
{
    // With the locale codec set to UTF-8 at start-up this gives UTF-8 bytes, so syslog gets the
    // Japanese text intact.
    const QByteArray text = m_buffer.toLocal8Bit();
    openlog("APP", LOG_PID | LOG_NDELAY, LOG_USER);
    syslog(LOG_INFO, "%s", text.constData());
    // Qt 4's debug stream wrote a QString quoted and followed by one space; keep that shape.
    qDebug().noquote().nospace() << QLatin1Char('"') << m_buffer << QLatin1String("\" ");
    closelog();
}

MyDebug& MyDebug::operator<<(int value)
{
    m_buffer += QLatin1Char(' ') + QString::number(value);
    return *this;
}

MyDebug& MyDebug::operator<<(unsigned int value)
{
    m_buffer += QLatin1Char(' ') + QString::number(value);
    return *this;
}

MyDebug& MyDebug::operator<<(const char* text)
{
    m_buffer += QLatin1Char(' ') + QString::fromUtf8(text);
    return *this;
}

MyDebug& MyDebug::operator<<(const QString& text)
{
    m_buffer += QStringLiteral(" \"%1\"").arg(text);
    return *this;
}

void logWriteFailure(const char* function, int line, const QString& failure)
{
    // An empty failure, which the board-file helpers give once a reason has already been reported,
    // writes nothing.
    if (!failure.isEmpty())
        MyDebug() << "<ERR>" << function << "[" << line << "]:" << failure;
}

void logReadFailure(const char* function, int line, const QString& file, int error)
{
    logWriteFailure(function, line, vnq::readFailure(file, error));
}

void logReadFailure(const char* function, int line, const QString& file, int error, vnq::ReadBound bound)
{
    logWriteFailure(function, line, vnq::readFailure(file, error, bound));
}

void logReadFailure(const char* function, int line, const QString& file, int error, vnq::TextBound bound)
{
    logWriteFailure(function, line, vnq::readFailure(file, error, bound));
}
