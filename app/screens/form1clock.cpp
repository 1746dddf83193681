/*
 * Brings the terminal up and hosts every screen over the clock. The constructor runs startUp()
 * inside a watchdog pause; startUp() mounts the storage, removes a stale lock file and starts the
 * path of the edition. Every page move goes through changePage(): it covers the clock, locks the
 * web service, closes the open page, the alert and the caller through closeScreens(), and creates
 * the next page from the page table. returnPage() brings the clock back, and unless keep is set it
 * also unlocks the web service and reloads the settings. formActive holds the clock's state: 0
 * while covered, 1 once shown, 2 once the label reports ready.
 */
#include "form1clock.h"

#include "debugline.h"
#include "heartbeat.h"
#include "iccardmodule.h"
#include "mydebug.h"
#include "mylabel.h"
#include "mytimer.h"
#include "platform/boardroot.h"
#include "zsystem.h"

#include <QFile>
#include <QTimer>

Form1Clock::Form1Clock(QObject* parent)
    : QObject(parent)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ctor.";
    // The start-up runs before the event loop, whose tick is the watchdog's heartbeat: its
    // board commands, database loads and waits are announced as one long operation, however
    // long a busy board takes over them. Its end counts as a heartbeat, so the watchdog's
    // next check does not fall before the first tick.
    {
        vnq::WatchdogPause startingUp;
        startUp();
        ++selftick;
    }
    // This connection is made only after startUp(), so an apiInfo emitted during start-up reaches
    // no slot here.
    connect(MyTimer::getInstance(), &MyTimer::apiInfo, this, &Form1Clock::recvApiInfo);
}

void Form1Clock::startUp()
{
    ZSystem::getInstance();
    label = MyLabel::getInstance();
    cardModule = ICCardModule::getInstance();
    connect(label, &MyLabel::clicked, this, &Form1Clock::clickMyLabel);
    connect(label, &MyLabel::ready, this, &Form1Clock::readyVistrel);
    connect(cardModule, &ICCardModule::cardTouch, this, &Form1Clock::onCardTouch);
    // The scheduler's tick is also the watchdog's heartbeat: it must run from here on, through
    // a long cloud start-up, although its deadlines are connected only at the first load.
    MyTimer::getInstance();

    usbMemoryMounted = ZSystem::mountSystemUsbmem();
    userFlashMounted = ZSystem::mountUserSpiFlush();
    deleteLockFile();

    // A Merid terminal takes the cloud start-up too, and any other mode starts neither path, so no
    // return to the clock is made here.
    switch (ZSystem::mode()) {
    case ZSystem::Basic:
        startBasic();
        break;
    case ZSystem::Cloud:
        MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "クラウドモデル";
        startCloud();
        break;
    case ZSystem::Merid:
        MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Meridモデル";
        startCloud();
        break;
    default:
        break;
    }
}

Form1Clock::~Form1Clock()
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "dest.";
    delete clockTimer;
}

void Form1Clock::startBasic()
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ベーシックモデル";
    // With ntpSynced cleared, the first settings load synchronises the clock.
    ntpSynced = false;
    loadSettings(true);
    returnPage(nullptr, false);
}

void Form1Clock::movePage(int number, QObject* caller)
{
    changePage(PageTable::MovePage, number, caller, QString());
}

void Form1Clock::moveToMenu(int number, QObject* caller)
{
    changePage(PageTable::MoveToMenu, number, caller, QString());
}

void Form1Clock::moveToShosai(int number, QObject* caller, QString id)
{
    changePage(PageTable::MoveToShosai, number, caller, id);
}

void Form1Clock::changePage(PageTable::Move move, int number, QObject* caller, const QString& id)
{
    // formActive is cleared before the check, so a move to number 0 covers the clock without
    // locking the web service or closing any screen.
    formActive = 0;
    if (number == 0)
        return;
    ZSystem::lockWebSerive();
    if (caller && move != PageTable::MoveToShosai)
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "delete.";
    // The caller is deleted here, so a page that calls a move must not touch its own members once
    // the call returns.
    closeScreens(caller);

    QObject* page = PageTable::create(move, number, this, id);
    // An unknown number falls back to the clock with a full return, which also unlocks the web
    // service locked above.
    if (!page) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "画面番号なし:" << number
                  << PageTable::moveName(move);
        returnPage(nullptr, false);
        return;
    }
    currentPage = page;
    setClockModoriTimer();
}

void Form1Clock::returnPage(QObject* caller, bool keep)
{
    if (!keep) {
        ZSystem::unlockWebSerive();
        lockBusy = false;
        deleteLockFile();
    }

    lastSecond = -1;
    formActive = 1;
    closeScreens(caller);
    MyTimer::getInstance()->stopClockModori();
    allowCardTouch = false;
    lastUserID = -1;

    // With keep set, the stamp selection survives unless touchYusen is set, in which case it is
    // reset just as a full return resets it.
    if (!keep) {
        loadSettings(false);
        resetSelectedKubunList(true);
    } else if (!touchYusen) {
        // The selection made for the stamp stays a moment, then the deadline resets it.
        MyTimer::getInstance()->setTouchYusen(2);
    } else {
        resetSelectedKubunList(true);
    }

    setBackPicture();
    setTokeiPanels();
    infoMessage.clear();
    setInfo();
    dispClockParts();
    label->setPast();
}

void Form1Clock::closeScreens(QObject* caller)
{
    // Both pointers are cleared before any deletion, so the host holds neither page nor alert
    // while a screen's destructor runs.
    QObject* page = currentPage.data();
    QObject* alert = popAlert.data();
    currentPage = nullptr;
    popAlert = nullptr;
    // A page that suspended the return-to-clock deadline cannot end the suspension once it
    // is gone: the next page would never return.
    MyTimer::getInstance()->unlockClockModori();

    // These conditions delete each object once: a caller that is also the page or the alert is
    // deleted only by the last step, and an alert that is the page is skipped.
    if (page && page != caller)
        dropScreen(page);
    if (alert && alert != caller && alert != page)
        dropScreen(alert);
    if (caller)
        dropScreen(caller);
}

void Form1Clock::dropScreen(QObject* screen)
{
    disconnect(label, nullptr, screen, nullptr);
    disconnect(cardModule, nullptr, screen, nullptr);
    delete screen;
}

void Form1Clock::changeSettings()
{
    ntpSynced = false;
}

void Form1Clock::readyVistrel()
{
    // Only a shown clock (1) becomes active (2); a covered clock stays at 0, and a repeated ready
    // signal changes nothing.
    if (formActive != 1)
        return;
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "アクティブ化";
    formActive = 2;
}

void Form1Clock::showPopAlert(Form3PopAlart::PopOption option, QString first, QString second, QString third)
{
    closeAlertForNext();
    popAlert = new Form3PopAlart(this, option, first, second, third);
}

void Form1Clock::showPopAlert(Form3PopAlart::PopOption option, QString first, QString second,
                              QList<Form3PopAlart::AlertMessage> lines)
{
    closeAlertForNext();
    popAlert = new Form3PopAlart(this, option, first, second, lines);
}

void Form1Clock::closeAlertForNext()
{
    formActive = 0;
    // While an alert stands, allowCardTouch is set, so updateScreen() closes the alert with a full
    // return instead of redrawing under it.
    allowCardTouch = true;
    // popAlert is a QPointer, so an alert already deleted elsewhere reads as null here and is not
    // deleted twice.
    if (popAlert)
        dropScreen(popAlert.data());
}

void Form1Clock::showError(QString text)
{
    // The alert's message list holds an empty line above the text.
    showPopAlert(Form3PopAlart::MessageAlert, QString(), QStringLiteral("エラー"),
                 QList<Form3PopAlart::AlertMessage>{{0, QString()}, {0, text}});
}

void Form1Clock::updateScreen()
{
    // An alert opened through showPopAlert() ends here with a full reload; otherwise only an
    // active clock, or one accepting touches, is redrawn.
    if (allowCardTouch && popAlert) {
        returnPage(nullptr, false);
    } else if (formActive == 2 || allowCardTouch) {
        setTokeiPanels();
        setInfo();
        label->setCopy();
        label->setFlash();
        label->setPast();
    }
}

void Form1Clock::deleteLockFile()
{
    const QString path = vnq::boardPath(QStringLiteral("/tmp/vantroq.lock"));
    // The existence check keeps the log line to the times when a file was actually there.
    if (!QFile::exists(path))
        return;
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "vantroq.lock 削除";
    QFile::remove(path);
}

void Form1Clock::deleteUnlockFile()
{
    const QString path = vnq::boardPath(QStringLiteral("/tmp/vantroq.unlock"));
    if (!QFile::exists(path))
        return;
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "vantroq.unlock 削除";
    QFile::remove(path);
}
