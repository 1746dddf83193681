#pragma once

#include "platform/boardfile.h"

#include <QObject>
#include <QString>

// Builds one log line from its parts and, when the temporary dies, sends it to syslog
// (identity "APP") and to Qt's message output. Every part is preceded by one space; QString
// parts are wrapped in double quotes, texts and numbers are not. Use it as a temporary:
//   MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "message" << value;
class MyDebug : public QObject {
    Q_OBJECT
public:
    MyDebug();
    ~MyDebug() override;

    MyDebug& operator<<(int value);
    MyDebug& operator<<(unsigned int value);
    MyDebug& operator<<(const char* text);
    MyDebug& operator<<(const QString& text);

    // The line as built so far.
    const QString& buffer() const { return m_buffer; }

private:
    Q_DISABLE_COPY(MyDebug)
    QString m_buffer;
};

// Logs a board file's write failure as an "<ERR>" line of function and line, once: failure is
// the line vnq::replaceFile() and its siblings give the first time, empty after.
void logWriteFailure(const char* function, int line, const QString& failure);

// Logs a board file's read that failed with error as an "<ERR>" line of function and line,
// "<file> not read: <reason>", once for each file and reason (vnq::readFailure()); a file that is
// not there is not logged.
void logReadFailure(const char* function, int line, const QString& file, int error);

// The same for a read within bound (vnq::readFile()): a file past it is "larger than <bound>
// bytes".
void logReadFailure(const char* function, int line, const QString& file, int error, vnq::ReadBound bound);
void logReadFailure(const char* function, int line, const QString& file, int error, vnq::TextBound bound);
