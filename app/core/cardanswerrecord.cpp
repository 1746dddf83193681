#include "cardanswerrecord.h"

#include "localsocketipcclient.h"
#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The cards this terminal has taken.
quint64 cardsTaken = 0;

}  // namespace

CardAnswerRecord::CardAnswerRecord(const QString& id)
{
    // A simulated board whose run laid out its folders (a bare root of a test has none).
    if (vnq::boardRoot().isEmpty() || !QFileInfo(vnq::boardPath(QStringLiteral("/var/tmp"))).isDir())
        return;
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-F]+$"));
    const QByteArray shownId = hexDigits.match(id).hasMatch() ? id.toLatin1() : QByteArray("-");
    m_taken = QByteArray::number(QCoreApplication::applicationPid()) + ' ' + QByteArray::number(++cardsTaken) + ' '
            + shownId + ' ' + QByteArray::number(LocalSocketIpcClient::messagesWritten());
    write(m_taken);
}

CardAnswerRecord::~CardAnswerRecord()
{
    if (!m_taken.isEmpty())
        write(m_taken + ' ' + QByteArray::number(LocalSocketIpcClient::messagesWritten()));
}

void CardAnswerRecord::write(const QByteArray& line) const
{
    QString failure;
    if (!vnq::replaceFile(vnq::boardPath(QStringLiteral("/var/tmp/vantroq-card.txt")), line + '\n', &failure))
        logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
}
