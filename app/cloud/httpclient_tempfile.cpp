#include "httpclient.h"

#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"

#include <QFile>

void HttpClient::simplifiedRecvData()
{
    m_recvData = m_recvData.simplified();
}

namespace {

// Opens the temp file for reading through the board's rule; a failure is logged.
bool openTempFile(QFile* file, const char* function, int line)
{
    if (const int error = vnq::openForReading(file)) {
        MyDebug() << "<ERR>" << function << "[" << line << "]:" << "Open failed temp file!!";
        logReadFailure(function, line, file->fileName(), error);
        return false;
    }
    return true;
}

}  // namespace

qint64 HttpClient::getTempFileSize()
{
    QFile file(vnq::boardPath(QString::fromLatin1(tempFilePath)));
    if (!openTempFile(&file, Q_FUNC_INFO, __LINE__))
        return -1;
    return file.size();
}

int HttpClient::getTempFileData(int pos, int len)
{
    m_recvData.clear();
    if (pos < 0 || len < 0)
        return -1;
    QFile file(vnq::boardPath(QString::fromLatin1(tempFilePath)));
    if (!openTempFile(&file, Q_FUNC_INFO, __LINE__))
        return -1;
    if (!file.seek(pos))
        return -1;
    m_recvData = file.read(len);
    return m_recvData.size();
}

// Copies the temp file to path and removes it; -1 when the copy failed, and the temp file is
// then kept.
int HttpClient::moveTempFile(QString path)
{
    const QString temp = vnq::boardPath(QString::fromLatin1(tempFilePath));
    QByteArray content;
    if (const int error = vnq::readFile(temp, vnq::ReadBound::largeFile(), &content)) {
        logReadFailure(Q_FUNC_INFO, __LINE__, temp, error);
        return -1;
    }
    QString failure;
    if (!vnq::replaceFile(path, content, &failure)) {
        logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
        return -1;
    }
    QFile::remove(temp);
    return 0;
}
