/*
 * Draws the stamp kind panels for the operation mode, keeps the selected kinds in
 * selectedKubunList and answers panel touches. The selection defaults from the clock-in, clock-out
 * and unlock modes: loadShutaikinMode computes them from time bands, and MyTimer's mode deadlines
 * change them later. Every change goes through resetSelectedKubunList, which fills a default only
 * into an empty selection and only when touch priority is off. A touch picks one kind, replacing
 * any other, and arms the touch-priority deadline, whose handler brings the default back.
 */
#include "form1clock.h"

#include "dbsetting.h"
#include "debugline.h"
#include "form1clock_kinds.h"
#include "mydebug.h"
#include "mylabel.h"
#include "mytimer.h"
#include "platform/boardroot.h"
#include "platform/clock.h"
#include "cloudlink.h"
#include "soundmodule.h"

#include <QFile>

using namespace clockscreen;

// The stamp kind panels: drawing, the selection and its defaults, panel touches and the
// scheduler's window and touch-priority deadlines.

namespace {

const QString panelDir = QStringLiteral("../Parts/01時計画面/");
// clickMyLabel reads the code back from ids that carry this prefix; an id without it is not a
// panel.
const QString panelMark = QStringLiteral("_BG_");
const QString buttonSound = QStringLiteral("/VnQo/app/Sound/%1/BUTTON.wav");

struct Panel {
    int code;  // 0: the plain panel without id
    int x;
    int y;
    int w;
    int h;
    const char* image;     // null: a bare touch area
    const char* selected;  // null: the panel is never shown selected
};

// The panel columns lie at x 10, 164 and 318, each 154 wide, so neighbouring panels meet edge to
// edge.
constexpr int panelW = 154;
constexpr int panelH = 55;

// The panels of an operation mode, in drawing order.
QList<Panel> panelsOf(int mode)
{
    QList<Panel> panels{
        {Shukkin, 10, 155, panelW, panelH, "ボタン_出勤.png", "ボタン_出勤_選択.png"},
        {Taikin, 10, 210, panelW, panelH, "ボタン_退勤.png", "ボタン_退勤_選択.png"},
        {Gaishutsu, 164, 155, panelW, panelH, "ボタン_外出.png", "ボタン_外出_選択.png"},
        {Sainyu, 164, 210, panelW, panelH, "ボタン_再入.png", "ボタン_再入_選択.png"},
    };
    // loadTokeiGamen bounds the mode to 1..4, so the default case is mode 4. There Menu becomes a
    // small bare touch area at 12,123 instead of a drawn panel.
    switch (mode) {
    case 1:
        panels << Panel{0, 318, 155, panelW, panelH, "ボタン_無地.png", nullptr}
               << Panel{Menu, 318, 210, panelW, panelH, "ボタン_Menu.png", "ボタン_Menu_選択.png"};
        break;
    case 2:
        panels << Panel{Higawaritai, 318, 155, panelW, panelH, "ボタン_日替退.png", "ボタン_日替退_選択.png"}
               << Panel{Menu, 318, 210, panelW, panelH, "ボタン_Menu.png", "ボタン_Menu_選択.png"};
        break;
    case 3:
        panels << Panel{Kaijou, 318, 155, panelW, panelH, "ボタン_解錠.png", "ボタン_解錠_選択.png"}
               << Panel{Menu, 318, 210, panelW, panelH, "ボタン_Menu.png", "ボタン_Menu_選択.png"};
        break;
    default:
        panels << Panel{Higawaritai, 318, 155, panelW, panelH, "ボタン_日替退.png", "ボタン_日替退_選択.png"}
               << Panel{Kaijou, 318, 210, panelW, panelH, "ボタン_解錠.png", "ボタン_解錠_選択.png"}
               << Panel{Menu, 12, 123, 35, 28, nullptr, nullptr};
        break;
    }
    return panels;
}

// A time band of minute-of-day settings, as the instants that bound it around now: a band
// whose end lies before its start ends the next day, and when now lies before the start the
// band that began the day before is the one to look at. False when either end is unset.
bool bandOpen(const QString& item, const QDateTime& now)
{
    int startMinutes = -1;
    int endMinutes = -1;
    // A failed read is forced back to -1, so it counts as unset whatever the call left in the
    // variable.
    if (!DBSetting::getSetting(item + QStringLiteral("(開始)"), &startMinutes))
        startMinutes = -1;
    if (!DBSetting::getSetting(item + QStringLiteral("(終了)"), &endMinutes))
        endMinutes = -1;
    const QDateTime dayStart(now.date(), QTime(0, 0));
    QDateTime start = dayStart.addSecs(qint64(startMinutes) * 60);
    QDateTime end = dayStart.addSecs(qint64(endMinutes) * 60);
    if (startMinutes >= 0)
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << item << "開始" << start.toString(Qt::ISODate);
    if (endMinutes >= 0)
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << item << "終了" << end.toString(Qt::ISODate);
    if (startMinutes < 0 || endMinutes < 0)
        return false;
    // Example: start 1320 (22:00) and end 300 (05:00). At 02:00, end first moves to tomorrow
    // 05:00; then, since now < 22:00, the band shifts to yesterday 22:00 through today 05:00,
    // which is open. At 12:00 the same shift gives a closed band. Equal start and end leave an
    // empty band that is never open.
    if (end < start)
        end = end.addDays(1);
    if (now < start) {
        start = start.addDays(-1);
        end = end.addDays(-1);
    }
    return now >= start && now < end;
}

}  // namespace

// item is reused, so initItem clears it before each panel. A panel with code 0 gets no id, and a
// bare area gets no filename. The day-change panel's unpressable image wins over its selected one.
void Form1Clock::setTokeiPanels()
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "entry.";
    LabelItemList item;
    for (const Panel& panel : panelsOf(operationMode)) {
        label->initItem(&item);
        if (panel.code != 0)
            item.id = panelMark + QString::number(panel.code);
        item.x = panel.x;
        item.y = panel.y;
        item.w = panel.w;
        item.h = panel.h;
        if (panel.image) {
            const char* image = panel.image;
            if (panel.code == Higawaritai && !higawaritaiMode)
                image = "ボタン_日替退_押せないボタン.png";
            else if (panel.selected && selectedKubunList.contains(panel.code))
                image = panel.selected;
            item.filename = panelDir + QString::fromUtf8(image);
        }
        label->setItem(&item);
    }
}

void Form1Clock::setPanelParts()
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "entry." << formActive;
    if (formActive != 0)
        setTokeiPanels();
}

void Form1Clock::clearSelectedKubunList()
{
    selectedKubunList.clear();
    infoMessage.clear();
}

void Form1Clock::appendSelectedKubunList(int code)
{
    // Codes of 0 and below are dropped, so the plain panel's code never enters the selection.
    if (code <= 0)
        return;
    selectedKubunList.append(code);
    infoMessage.clear();
}

void Form1Clock::selectPanel(int code)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "entry." << code;
    // Menu and any code above it never become a selection. Clearing first keeps at most one
    // touched kind.
    if (code >= Menu)
        return;
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "区分採用 :" << code;
    clearSelectedKubunList();
    appendSelectedKubunList(code);
    MyTimer::getInstance()->setTouchYusen(-1);
}

void Form1Clock::resetSelectedKubunList(bool clear)
{
    if (clear)
        clearSelectedKubunList();
    // Only an empty selection with touch priority off gets a default. Clock-in wins over
    // clock-out, and both win over unlock in modes 3 and 4.
    if (!selectedKubunList.isEmpty() || touchYusen)
        return;
    if (shukinMode) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "出勤モードON" << shukinMode;
        appendSelectedKubunList(Shukkin);
    } else if (taikinMode) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "退勤モードON" << taikinMode;
        appendSelectedKubunList(Taikin);
    } else if (operationMode == 3 || operationMode == 4) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "解錠モードON";
        appendSelectedKubunList(Kaijou);
    }
}

void Form1Clock::resetPanel()
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "entry.";
    MyTimer::getInstance()->stopTouchYusen();
    resetSelectedKubunList(true);
}

void Form1Clock::loadTokeiGamen()
{
    int value = 1;
    // Example: a stored mode of 7 becomes 4, and a failed read gives 1. value is reused for the
    // display setting, where any value above 0 gives 1 and a failed read also gives 1.
    operationMode = DBSetting::getSetting(QStringLiteral("動作モード"), &value) ? qBound(1, value, 4) : 1;
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "動作モード:" << operationMode;
    clockDisplay = DBSetting::getSetting(QStringLiteral("時計表示"), &value) ? (value > 0 ? 1 : 0) : 1;
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "時計表示(1224):" << clockDisplay;
}

void Form1Clock::loadTouchYusen()
{
    int value = 0;
    // Only a stored 1 turns touch priority on.
    touchYusen = DBSetting::getSetting(QStringLiteral("タッチ選択優先"), &value) && value == 1;
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "タッチ選択優先:" << touchYusen;
}

void Form1Clock::loadShutaikinMode()
{
    shukinMode = false;
    taikinMode = false;
    higawaritaiMode = false;
    const QDateTime now = vnq::clock().now();
    // Under touch priority the two bands are not evaluated and both modes stay off at this load.
    if (!touchYusen) {
        shukinMode = bandOpen(QStringLiteral("出勤モード"), now);
        taikinMode = bandOpen(QStringLiteral("退勤モード"), now);
    }
    // Evaluated like the two above: a band across midnight is also open after midnight,
    // where a day-change clock-out is meant to be used.
    higawaritaiMode = bandOpen(QStringLiteral("日替退勤有効時刻帯"), now);
}

void Form1Clock::clickMyLabel(MyLabel*, QString id)
{
    setClockModoriTimer();
    // Touches count only with formActive 2 or while card touch is allowed. The return deadline has
    // already been re-armed either way.
    if (formActive != 2 && !allowCardTouch) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "this->formActive     " << formActive
                    << "this->allowCardTouch " << allowCardTouch;
        return;
    }
    // Panels carry "_BG_" and a code; the plain panel of mode 1 has no id. Anything else
    // ("Exit" of the alert, the screen-shot spot) is not a panel.
    if (!id.isEmpty() && !id.startsWith(panelMark))
        return;
    // The plain panel's empty id gives code 0, which falls into the 0..199 branch. There the
    // button sound plays and selectPanel clears the selection and appends nothing, so touching
    // that panel empties the selection.
    const int code = id.mid(panelMark.size()).toInt();

    // The message stays for 1.5 s while this handler blocks, then the screen is redrawn without
    // it.
    if (code == Higawaritai && !higawaritaiMode) {
        SoundModule::play(errorSound, SoundModule::touchVolume);
        infoMessage = QStringLiteral("日替退は無効時間帯です");
        updateScreen();
        vnq::clock().sleepMs(messageWaitMs);
        infoMessage.clear();
        updateScreen();
        return;
    }
    // The range 0..199 covers the clock-in, re-entry, clock-out, going-out and day-change codes;
    // unlock's 821 is listed on its own.
    if (code == Higawaritai || (code >= 0 && code <= 199) || code == Kaijou) {
        SoundModule::play(buttonSound, SoundModule::touchVolume);
        selectPanel(code);
        updateScreen();
        return;
    }
    if (code != Menu)
        return;

    // Setting lockBusy here means the next lock check, once the lock is gone, takes the
    // removed-lock path and reloads the clock.
    if (QFile::exists(vnq::boardPath(QStringLiteral("/tmp/vantroq.lock")))
        || QFile::exists(vnq::boardPath(QStringLiteral("/tmp/vantroq.unlock")))) {
        SoundModule::play(errorSound, SoundModule::touchVolume);
        lockBusy = true;
        return;
    }
    if (cloudBusy()) {
        SoundModule::playTouchNG();
        lockBusy = true;
        return;
    }
    SoundModule::play(buttonSound, SoundModule::touchVolume);
    clearSelectedKubunList();
    // The selection is dropped before page 7 opens.
    movePage(7, nullptr);
}

bool Form1Clock::cloudBusy() const
{
    CloudLink* link = CloudLink::current();
    return link && link->busy();
}

void Form1Clock::timeoutHandlerTouchYusen()
{
    if (formActive != 2 && !allowCardTouch) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << formActive << allowCardTouch;
        return;
    }
    resetSelectedKubunList(true);
    updateScreen();
}

// Each mode deadline recomputes the default from a cleared selection, so a touched kind is lost
// when a mode changes.
void Form1Clock::timeoutHandlerShukinMode(bool enabled, bool update)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << enabled << update;
    shukinMode = enabled;
    resetSelectedKubunList(true);
    if (update)
        updateScreen();
}

void Form1Clock::timeoutHandlerTaikinMode(bool enabled)
{
    taikinMode = enabled;
    resetSelectedKubunList(true);
    updateScreen();
}

void Form1Clock::timeoutHandlerHigawaritaiMode(bool enabled)
{
    higawaritaiMode = enabled;
    resetSelectedKubunList(true);
    updateScreen();
}
