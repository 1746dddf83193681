/*
 * Sends the stored unsent stamps to the cloud service from a touch page. "Dakoku" sends at once
 * with request mode 4. "DakokuAll" first opens a code keypad, and only the matching code sends
 * with mode 5. send locks the return to the clock and connects the CloudLink answer signal used by
 * the edition; onFinishDakokuSending undoes both and moves pageMode to a result. pageMode decides
 * what is drawn and active decides which touches count, while blinkTimer redraws the progress text
 * only during a send.
 */
#include "form2tsushincloud.h"

#include "blink.h"
#include "cloudlink.h"
#include "dbdakoku.h"
#include "debugline.h"
#include "keypad.h"
#include "mydebug.h"
#include "mylabel.h"
#include "mytimer.h"
#include "platform/clock.h"
#include "resultpage.h"
#include "screenparts.h"
#include "soundmodule.h"
#include "zsystem.h"

#include <QTimer>

namespace {

// The refusal stays on the keypad this long, with the main thread blocked in sleepMs.
constexpr int wrongCodeMs = 2000;
const QString accessCode = QStringLiteral("583019");
const QString tsushinButtonSound = QStringLiteral("/VnQo/app/Sound/%1/BUTTON.wav");
const QString tsushinErrorSound = QStringLiteral("/VnQo/app/Sound/%1/ERROR.wav");

}  // namespace

Form2TsushinCloud::Form2TsushinCloud(QObject* parent)
    : QObject(parent)
    , label(MyLabel::getInstance())
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ctor.";
    pageMode = Idle;
    connect(label, &MyLabel::clicked, this, &Form2TsushinCloud::clickMyLabel);
    blinkTimer = new QTimer(this);
    blinkTimer->setInterval(blinkMs);
    connect(blinkTimer, &QTimer::timeout, this, &Form2TsushinCloud::onTimeout);
    keypad = new Keypad(this, 0, 0, QStringLiteral("パスワード******"), QList<int>{-1}, true,
                        QStringLiteral("パスワード入力"));
    cloud = CloudLink::current();
    active = true;
    keypad->deactivate();
    updateScreenNew();
}

Form2TsushinCloud::~Form2TsushinCloud()
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "dest.";
    delete blinkTimer;
    // Drops any answer connection left open by a send still under way.
    if (cloud)
        disconnect(cloud, nullptr, this, nullptr);
}

void Form2TsushinCloud::setBackground()
{
    setFullScreenImage(label, &item, QStringLiteral("../Parts/09クラウド画面/通信_画面.png"));
    setScreenTitle(label, &item, QStringLiteral("通信"));
    setTouchArea(label, &item, QStringLiteral("Back"), 390, 228, 80, 34);
    // Outside Idle, every result mode included, only Back is touchable, so after one send the page
    // offers no further send.
    if (active && pageMode == Idle) {
        setTouchArea(label, &item, QStringLiteral("Dakoku"), 120, 110, 240, 70);
        setTouchArea(label, &item, QStringLiteral("DakokuAll"), 120, 185, 240, 70);
    }
}

void Form2TsushinCloud::setForeground()
{
    QString text;
    switch (pageMode) {
    case Idle: {
        unsigned int unsent = 0;
        DBDakoku::getDakokuUnsentCount(&unsent);
        text = QStringLiteral("未送信%1件").arg(unsent);
        break;
    }
    case Sending:
    case SendingAll:
        text = communicatingText(blinkCount);
        // Each timer tick advances the count 0, 1, 2, 0, so the progress text changes while
        // waiting.
        blinkCount = (blinkCount + 1) % 3;
        break;
    case Sent:
    case SentAll:
        text = QStringLiteral("送信%1件").arg(sendCount);
        break;
    case SendFailed:
    case SendAllFailed:
        // -9999 is the code send uses when no cloud link can answer.
        text = resultCode == QLatin1String("-9999") ? QStringLiteral("ネットワーク異常")
                                                     : QStringLiteral("エラー：%1").arg(resultCode);
        break;
    }
    setText(label, &item, FontStyle{240, 65, 28, 1, text, 255, 255, 255, 255});
}

void Form2TsushinCloud::updateScreenNew()
{
    label->setNew();
    label->setClear();
    setBackground();
    label->setCopy();
    setForeground();
    label->setFlash();
}

void Form2TsushinCloud::onTimeout()
{
    updateScreenNew();
}

void Form2TsushinCloud::clickMyLabel(MyLabel* obj, QString id)
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << MyLabel::loggedTouchId(id)
              << (active ? "true" : "false");
    if (!obj)
        return;
    if (active && id == QLatin1String("Back")) {
        moveToBack();
        return;
    }
    // Only the open code keypad can be cancelled: a send that has begun runs to its answer.
    if (id == QLatin1String("Cancel") && keypad->active()) {
        pageMode = Idle;
        active = true;
        keypad->deactivate();
        updateScreenNew();
        return;
    }
    // While the keypad is open or a send runs, only Enter on the open keypad does anything, and
    // Back is ignored.
    if (!active) {
        if (id == QLatin1String("_BG_Enter") && keypad->active())
            tryMoveToNext(SendingAll);
        return;
    }
    if (id == QLatin1String("Dakoku"))
        tryMoveToNext(Sending);
    else if (id == QLatin1String("DakokuAll"))
        showKeypad();
}

void Form2TsushinCloud::moveToBack()
{
    if (sending())
        return;
    backToClock(this);
}

void Form2TsushinCloud::showKeypad()
{
    active = false;
    keypad->activate();
    label->setClear();
    keypad->setOriginalValue(-1);
    keypad->setBackground();
    label->setCopy();
    label->setFlash();
    label->setPast();
    keypad->setForeground();
    label->setFlash();
}

void Form2TsushinCloud::startBlink()
{
    blinkCount = 0;
    blinkTimer->start();
}

void Form2TsushinCloud::tryMoveToNext(PageMode next)
{
    // The timer is stopped first and only the sending branches start it again, so result modes are
    // drawn once and stay still.
    blinkTimer->stop();
    if (next == Sending) {
        active = false;
        keypad->deactivate();
        pageMode = Sending;
        startBlink();
        send(4);
    } else if (next == SendingAll && pageMode == Idle && keypad->active()) {
        checkAccessCode();
    } else if (next == SendingAll) {
        active = false;
        keypad->deactivate();
        pageMode = SendingAll;
        startBlink();
        send(5);
    } else {
        pageMode = next;
        updateScreenNew();
    }
}

// The code typed on the keypad: the access code starts the send of every stamp; anything
// else is answered on the keypad for 2 s.
void Form2TsushinCloud::checkAccessCode()
{
    // The first keypad value, or -1 when there is none, is written as six decimal digits with
    // leading zeros. A typed 12345 becomes "012345", so codes beginning with 0 compare as typed.
    const QString typed = QStringLiteral("%1").arg(keypad->getValues().value(0, -1), 6, 10, QLatin1Char('0'));
    // Both a long-enough entry and a match are needed; otherwise the refusal below runs.
    if (keypad->isMinimumOrMore() && typed == accessCode) {
        SoundModule::play(tsushinButtonSound, SoundModule::touchVolume);
        active = false;
        keypad->deactivate();
        pageMode = SendingAll;
        startBlink();
        send(5);
        return;
    }
    keypad->text = QStringLiteral("-2");
    // A short entry shows the shortage text, while a long but wrong one shows no text.
    keypad->errorString = keypad->isMinimumOrMore() ? QString() : QStringLiteral("入力不足");
    keypad->updateScreen();
    SoundModule::play(tsushinErrorSound, SoundModule::touchVolume);
    vnq::clock().sleepMs(wrongCodeMs);
    keypad->text = keypad->initialText;
    keypad->editing = false;
    keypad->updateScreen();
}

void Form2TsushinCloud::send(int mode)
{
    // The lock is released in onFinishDakokuSending, which the no-link case below calls at once.
    MyTimer::getInstance()->lockClockModori();
    const int edition = ZSystem::mode();
    if (!cloud || (edition != ZSystem::Cloud && edition != ZSystem::Merid)) {
        // Nobody would answer: fail at once as a refused request, so "Back" works again.
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "クラウド接続なし";
        onFinishDakokuSending(QStringLiteral("-9999"), 0);
        return;
    }
    // The Cloud edition answers with a text code and Merid with a number, so the matching overload
    // is connected.
    if (edition == ZSystem::Cloud) {
        connect(cloud, QOverload<QString, int>::of(&CloudLink::finishedDakokuSending), this,
                QOverload<QString, int>::of(&Form2TsushinCloud::onFinishDakokuSending));
    } else {
        connect(cloud, QOverload<int, int>::of(&CloudLink::finishedDakokuSending), this,
                QOverload<int, int>::of(&Form2TsushinCloud::onFinishDakokuSending));
    }
    cloud->startDataRequest(mode);
}

void Form2TsushinCloud::disconnectAnswer()
{
    if (!cloud)
        return;
    // Both overloads are disconnected whichever one was connected, so each send connects afresh
    // and connections do not pile up over repeated sends.
    disconnect(cloud, QOverload<QString, int>::of(&CloudLink::finishedDakokuSending), this, nullptr);
    disconnect(cloud, QOverload<int, int>::of(&CloudLink::finishedDakokuSending), this, nullptr);
}

void Form2TsushinCloud::onFinishDakokuSending(QString code, int dakokuSendCount)
{
    MyTimer::getInstance()->unlockClockModori();
    disconnectAnswer();
    resultCode = code;
    sendCount = dakokuSendCount;
    // Only "0" counts as success. From the int overload, 0 becomes "0" and -9999 becomes the
    // network failure.
    const bool ok = code == QLatin1String("0");
    if (pageMode == SendingAll)
        tryMoveToNext(ok ? SentAll : SendAllFailed);
    else
        tryMoveToNext(ok ? Sent : SendFailed);
    // Set after the redraw. The mode is now a result, so the page offers only Back either way, and
    // Back works again.
    active = true;
    keypad->deactivate();
}

void Form2TsushinCloud::onFinishDakokuSending(int code, int dakokuSendCount)
{
    onFinishDakokuSending(QStringLiteral("%1").arg(code), dakokuSendCount);
}
