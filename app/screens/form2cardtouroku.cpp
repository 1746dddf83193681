/*
 * Drives the card registration page. A number typed on the keypad picks a user from the master
 * table, popups ask what to do, and a card touch supplies the card that the commit stores. While
 * `active` is set, clickMyLabel handles keypad buttons; popup buttons are answered in any state.
 * Each popup opens through beginWindow, which clears `active`. `cardWaiting` is set only by the
 * two touch popups, so onCardTouchRaw takes one card per touch popup and ignores cards at other
 * times.
 */
#include "form2cardtouroku.h"

#include "cloudlink.h"
#include "dbmaster.h"
#include "debugline.h"
#include "form3popup.h"
#include "iccardmodule.h"
#include "keypad.h"
#include "mydebug.h"
#include "mylabel.h"
#include "resultpage.h"
#include "platform/clock.h"
#include "screenparts.h"
#include "soundmodule.h"
#include "zsystem.h"

namespace {
// How long tryShowPopup leaves the unknown-number error on the keypad before restoring it.
constexpr int unknownNumberMs = 2000;
}  // namespace

Form2CardTouroku::Form2CardTouroku(QObject* parent)
    : QObject(parent)
    , label(MyLabel::getInstance())
    , cardModule(ICCardModule::getInstance())
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ctor.";
    connect(label, &MyLabel::clicked, this, &Form2CardTouroku::clickMyLabel);
    connect(cardModule, &ICCardModule::cardTouchRaw, this, &Form2CardTouroku::onCardTouchRaw);

    // With no link, or in any other edition, no answer is connected. In the Cloud edition the
    // answer arrives as text; in Merid it arrives as a number.
    cloud = CloudLink::current();
    if (cloud && ZSystem::mode() == ZSystem::Cloud) {
        connect(cloud, QOverload<QString>::of(&CloudLink::finishedPutUserIDm), this,
                QOverload<QString>::of(&Form2CardTouroku::onFinishPutUserIDm));
    } else if (cloud && ZSystem::mode() == ZSystem::Merid) {
        connect(cloud, QOverload<int>::of(&CloudLink::finishedPutUserIDm), this,
                QOverload<int>::of(&Form2CardTouroku::onFinishPutUserIDm));
    }

    cardWaiting = false;
    // The keypad is a child of the page, created with one ID field.
    keypad = new Keypad(this, 0, 0, QStringLiteral("ID"), QList<int>{-1}, true, QStringLiteral("非接触カードの登録"));
    keypad->activate();
    active = true;
    showKeypad();
}

Form2CardTouroku::~Form2CardTouroku()
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "dest.";
    // An answer that comes after the page is gone reaches nothing.
    if (cloud)
        disconnect(cloud, nullptr, this, nullptr);
}

// Rebuilds the keypad page from a cleared label and resets the typed value to -1. The master count
// is drawn between the keypad's background and its foreground.
void Form2CardTouroku::showKeypad()
{
    keypad->activate();
    label->setClear();
    keypad->setOriginalValue(-1);
    keypad->setBackground();
    setBgMasterCount();
    label->setCopy();
    label->setFlash();
    label->setPast();
    keypad->setForeground();
    label->setFlash();
}

// A failed count read shows 0 rather than whatever getUserCount left in count.
void Form2CardTouroku::setBgMasterCount()
{
    int count = 0;
    if (!DBMaster::getUserCount(&count))
        count = 0;
    setText(label, &item, FontStyle{15, 240, 14, 0, QStringLiteral("個人マスタ %1件").arg(count), 23, 113, 68, 255});
}

// Redraws the keypad and then deactivates it, so the popup drawn next sits over a keypad that
// takes no keys.
void Form2CardTouroku::updateScreenFade()
{
    label->setNew();
    label->setClear();
    showKeypad();
    keypad->deactivate();
    label->setFlash();
}

// Every popup passes through here. `active` stays false until Pop_No, Pop_Err, Pop_Info, Pop_Del
// or a Pop_Yes with a card sets it back.
void Form2CardTouroku::beginWindow()
{
    active = false;
    updateScreenFade();
}

void Form2CardTouroku::showUserCheck(QString name)
{
    beginWindow();
    Form3Popup::showCardYesNo(name, QStringLiteral("登録しますか"), QString(), QString());
}

void Form2CardTouroku::showCardAction(QString name)
{
    beginWindow();
    Form3Popup::showCardAction(name, QStringLiteral("は登録済みです"), QString(), QString());
}

// From here the next accepted card touch is taken as the card to register for this user.
void Form2CardTouroku::showCardTouch(QString name)
{
    beginWindow();
    Form3Popup::showCardTouch(QStringLiteral("登録"), name, QStringLiteral("カードをタッチしてください"), QString(),
                              QString());
    cardWaiting = true;
}

// Same wait as showCardTouch; the touched card replaces the user's stored one.
void Form2CardTouroku::showCardChange(QString name)
{
    beginWindow();
    Form3Popup::showCardTouch(QStringLiteral("変更"), name, QStringLiteral("カードをタッチしてください"), QString(),
                              QString());
    cardWaiting = true;
}

void Form2CardTouroku::showCardDelete()
{
    beginWindow();
    Form3Popup::showCardDeleteYesNo(QString(), QStringLiteral("削除しますか"), QString(), QString());
}

void Form2CardTouroku::showCardCaution(QString owner)
{
    beginWindow();
    Form3Popup::showCardInfo(owner, QStringLiteral("として登録されています"), QString(), QString());
}

void Form2CardTouroku::showCardSaveSuccess(QString name)
{
    beginWindow();
    Form3Popup::showCardSuccess(QStringLiteral("確認"), name, QStringLiteral("登録完了しました"), QString(), QString());
}

void Form2CardTouroku::showCardSaveFailed(QString name)
{
    beginWindow();
    Form3Popup::showCardSuccess(QStringLiteral("確認"), name, QStringLiteral("登録に失敗しました"), QString(), QString());
}

void Form2CardTouroku::showCardDeleteSuccess(QString name)
{
    beginWindow();
    Form3Popup::showCardSuccess(QStringLiteral("確認"), name, QStringLiteral("削除しました"), QString(), QString());
}

void Form2CardTouroku::showCardDeleteFailed(QString name)
{
    beginWindow();
    Form3Popup::showCardSuccess(QStringLiteral("確認"), name, QStringLiteral("削除に失敗しました"), QString(), QString());
}

// While active, Cancel or Back leaves the page and _BG_Enter looks up the typed number (-1 when
// the keypad holds no value). Popup ids fall through and are handled whether or not the page is
// active.
void Form2CardTouroku::clickMyLabel(MyLabel* obj, QString id)
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Active: " << (active ? "true" : "false")
              << " id: " << id;
    if (!obj)
        return;
    if (active) {
        if (id == QLatin1String("Cancel") || id == QLatin1String("Back")) {
            moveToBack();
            return;
        }
        if (id == QLatin1String("_BG_Enter")) {
            tryShowPopup(keypad->getValues().value(0, -1));
            return;
        }
    }
    if (id == QLatin1String("Pop_C_Yes")) {
        showCardChange(userName);
    } else if (id == QLatin1String("Pop_C_Del")) {
        showCardDelete();
    } else if (id == QLatin1String("Pop_Yes")) {
        // cardID holds the user's stored card after tryShowPopup, or the touched card after
        // onCardTouchRaw. "CLEAR" or empty means no card, so the user is asked to touch one.
        if (cardID != noCard && !cardID.isEmpty()) {
            active = true;
            commitRegistration();
        } else {
            showCardTouch(userName);
        }
    } else if (id == QLatin1String("Pop_Del")) {
        active = true;
        commitDeletion();
    } else if (id == QLatin1String("Pop_No") || id == QLatin1String("Pop_Err") || id == QLatin1String("Pop_Info")) {
        // Any closing popup ends a pending card wait and returns to a fresh keypad.
        active = true;
        cardWaiting = false;
        label->setNew();
        showKeypad();
    }
}

// Stores the user number and reads the user's name and card into the fields.
void Form2CardTouroku::tryShowPopup(int number)
{
    userID = number;
    const bool found = DBMaster::getUserByUserID(number, &userName, nullptr, nullptr, &cardID);
    // Unknown number: the keypad shows "-2" with the error text and plays the error sound. After a
    // 2000 ms pause it restores its initial text and stops editing, so the page stays on the
    // keypad.
    if (!found) {
        keypad->text = QStringLiteral("-2");
        keypad->errorString = QStringLiteral("ID番号不明");
        keypad->updateScreen();
        SoundModule::play(QStringLiteral("/VnQo/app/Sound/%1/ERROR.wav"), SoundModule::touchVolume);
        vnq::clock().sleepMs(unknownNumberMs);
        keypad->text = keypad->initialText;
        keypad->editing = false;
        keypad->updateScreen();
        return;
    }
    SoundModule::play(QStringLiteral("/VnQo/app/Sound/%1/BUTTON.wav"), SoundModule::touchVolume);
    // A user with a stored card is told the card is registered, with change and delete choices. A
    // user without one is asked to confirm registration.
    if (cardID != noCard && !cardID.isEmpty())
        showCardAction(userName);
    else
        showUserCheck(userName);
}

void Form2CardTouroku::onCardTouchRaw(QString id, QString type, QString len)
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:"
              << QStringLiteral("ID: %1 Type: %2 Len: %3").arg(id, type, len);
    // A touch while the label is still drawing is dropped. cardWaiting stays set, so the next
    // touch is still taken.
    if (label->busy) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "描画中なので回避";
        return;
    }
    if (!cardWaiting)
        return;
    // Cleared before anything else, so one popup consumes exactly one card.
    cardWaiting = false;
    cardID = id;
    cardType = type;
    cardLen = len;
    ICCardModule::playOKSound();

    int ownerID = 0;
    QString owner;
    int auth = 0;
    QString password;
    // No holder for this card means it is free, and it is committed for the selected user at once.
    if (!DBMaster::getUserByCardID(id, &ownerID, &owner, &auth, &password)) {
        active = true;
        commitRegistration();
        return;
    }
    // A card held by any user, the selected one included, only shows who holds it. An empty holder
    // name is shown as "不明".
    if (owner.isEmpty()) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:"
                    << "このカードは手動削除できないので、マスタ情報を受信してください。";
        owner = QStringLiteral("不明");
    }
    showCardCaution(owner);
}

void Form2CardTouroku::moveToBack()
{
    backToClock(this);
}
