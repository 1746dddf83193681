#include "iccardmodule.h"

#include "cardanswerrecord.h"
#include "commandquote.h"
#include "dbmaster.h"
#include "debugline.h"
#include "iccardmessage.h"
#include "localsocketipcserver.h"
#include "loggabletext.h"
#include "mydebug.h"
#include "mytimer.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "platform/commandrunner.h"

LocalSocketIpcServer* ICCardModule::serverSocket = nullptr;

ICCardModule* ICCardModule::getInstance()
{
    static ICCardModule* instance = new ICCardModule(nullptr);
    if (!serverSocket)
        instance->listen();
    return instance;
}

ICCardModule::ICCardModule(QObject* parent)
    : QObject(parent)
{
    if (!serverSocket)
        listen();
}

ICCardModule::~ICCardModule()
{
    if (serverSocket && serverSocket->parent() == this)
        serverSocket = nullptr;
}

void ICCardModule::listen()
{
    serverSocket = new LocalSocketIpcServer(QStringLiteral("/tmp/iccard.uds"), this);
    connect(serverSocket, &LocalSocketIpcServer::messageReceived, this, &ICCardModule::messageReceived);
}

void ICCardModule::stopListening()
{
    delete serverSocket;
    serverSocket = nullptr;
}

void ICCardModule::messageReceived(QString message)
{
    const ICCardMessage card = ICCardMessage::parse(message);
    // On the simulated board, the card taken now and acted on as this returns (for ./vq card).
    const CardAnswerRecord answer(card.id.toUpper());

    // Keep the system clock in step with the RTC before the card is stamped.
    const QString clockCheck = QStringLiteral("/VnQo/bin/Tikwarden -D 180");
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "" << clockCheck;
    vnq::commandRunner().shell(vnq::shellWord(vnq::boardPath(QStringLiteral("/VnQo/bin/Tikwarden")))
                               + QStringLiteral(" -D 180"));

    // A card on a dark screen only wakes it.
    if (MyTimer::getInstance()->setBacklight(true))
        return;

    emit cardTouchRaw(card.id, card.type, card.len);
    if (!card.isComplete()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ICCared Message Error: " << vnq::loggableText(message);
        return;
    }

    const QString cardId = card.id.toUpper();
    int permission = -1;
    DBMaster::getCardAuthByCardID(cardId, &permission);
    if (permission == -1 || permission == 0)
        permission = 0;

    int userNumber = 0;
    QString name;
    const bool registered = DBMaster::getUserByCardID(cardId, &userNumber, &name, nullptr, nullptr);
    if (registered)
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "登録ユーザ!!";
    else
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "未登録ユーザ!!";
    emit cardTouch(registered, cardId, permission, userNumber, name);
}

QString ICCardModule::getVersion()
{
    const QString file = vnq::boardPath(QStringLiteral("/tmp/iccard.status"));
    QByteArray content;
    // A file the rule refuses (a NUL byte, a FIFO, a link) is said once, and is as none.
    if (const int error = vnq::readText(file, vnq::TextBound::smallFile(), &content)) {
        logReadFailure(Q_FUNC_INFO, __LINE__, file, error, vnq::TextBound::smallFile());
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "非接触カードリーダが未接続";
        return QStringLiteral("未接続");
    }
    return QString::fromUtf8(content).remove(QLatin1Char('\n'));
}
