/*
 * Takes a finished firmware download from the receive temp file, keeping it only when the exchange
 * succeeded and `whole` accepts it.
 */
#include "firmwaredownload.h"

#include "httpclient.h"

#include "mydebug.h"
#include "platform/boardroot.h"

#include <QFile>
#include <QFileInfo>

stepend::Facts takeFirmwareDownload(int exchange, const std::function<bool(const QString& file)>& whole)
{
    const QString file = vnq::boardPath(QString::fromLatin1(HttpClient::tempFilePath));
    stepend::Facts facts;
    facts.exchange = exchange;
    // Because of the short-circuit, `whole` is called only when the exchange ended with code 0.
    facts.readWhole = exchange == 0 && whole(file);
    if (exchange == 0 && !facts.readWhole) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ファームウェア受信データ不完全"
                  << QString::number(QFileInfo(file).size());
        QFile::remove(file);
    }
    return facts;
}
