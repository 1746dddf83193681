/*
 * Turns the display server's replies into signals. messageReceived splits the raw text into whole
 * replies and keeps an unfinished tail in pendingReplies. handleReply reads each reply as XML: a
 * ready status clears busy, stops the timer and emits ready. Each id is checked against the
 * current generation, and an id paired with an event is passed to dispatchTouch, which lights a
 * dark screen or emits the matching signal.
 */
#include "mylabel.h"

#include "debugline.h"
#include "loggabletext.h"
#include "mytimer.h"
#include "screenreplies.h"
#include "soundmodule.h"

#include <QTimer>
#include <QXmlStreamReader>

namespace {
// The display server's full-screen background: no generation digit, never a click.
const QString backgroundMark = QStringLiteral("@@_BG_@@");
// Id of the screen-shot hot spot; a touch down on it takes a screen shot instead of a click.
const QString screenShotId = QStringLiteral("_SCREENSHOT_");
// A touch on a screen that has been replaced since.
const QString staleId = QStringLiteral("_FAIL_");

// Event numbers as the display server sends them; any other number only reaches the log line.
enum TouchEvent { TouchDown = 0, TouchReleased = 1, TouchHeld = 3 };
}  // namespace

void MyLabel::messageReceived(QString message)
{
    // A reply split across two messages waits in pendingReplies until its rest arrives.
    for (const QString& reply : ScreenReplies::take(&pendingReplies, message))
        handleReply(reply);
}

// One reply, read token by token up to its end or the first XML error.
void MyLabel::handleReply(const QString& reply)
{
    QXmlStreamReader xml(reply);
    QString id;
    // -1 means no event has been read yet for the current id.
    int event = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            break;
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("status")) {
                const QString status = xml.readElementText();
                if (xml.hasError())
                    break;
                if (status == QLatin1String("ready")) {
                    busy = false;
                    timer->stop();
                    emit ready();
                }
            } else if (xml.name() == QLatin1String("id")) {
                id = xml.readElementText();
                if (xml.hasError())
                    break;
                // With generation 3, "3Pop_Yes" becomes "Pop_Yes" and "2Pop_Yes" becomes staleId.
                // An id without a leading digit counts as digit 0, so it passes only in generation
                // 0, and then its first character is removed.
                if (!id.contains(backgroundMark)) {
                    const QChar first = id.isEmpty() ? QChar() : id.at(0);
                    const int digit = first >= QLatin1Char('0') && first <= QLatin1Char('9') ? first.digitValue() : 0;
                    if (digit == generation)
                        id.remove(0, 1);
                    else
                        id = staleId;
                }
            } else if (xml.name() == QLatin1String("event")) {
                const QString number = xml.readElementText();
                if (xml.hasError())
                    break;
                event = number.toInt();
            }
        }
        // Once both an id and an event are read, they are dispatched and reset, so one reply can
        // carry several touches.
        if (!id.isEmpty() && event >= 0) {
            // When the touch only woke the screen, the rest of this reply is dropped.
            if (!dispatchTouch(id, event))
                return;
            id.clear();
            event = -1;
        }
    }
}

bool MyLabel::dispatchTouch(const QString& id, int event)
{
    // A touch on a dark screen only lights it.
    if (MyTimer::getInstance()->setBacklight(true))
        return false;

    // A stale touch is logged only, whatever its event.
    if (id == staleId) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "タッチイベント遅れ";
    } else if (event == TouchReleased) {
        emit released(this, id);
    } else if (event == TouchHeld) {
        emit clickedLong(this, id);
    } else if (event == TouchDown) {
        // Only a touch down plays the click sound or emits clicked; a background id does neither.
        if (id.contains(screenShotId)) {
            shotScreen();
        } else if (!id.contains(backgroundMark)) {
            if (!id.contains(silentMark))
                SoundModule::play(QStringLiteral("/VnQo/app/Sound/%1/BUTTON.wav"), SoundModule::touchVolume);
            emit clicked(this, id);
        }
    }
    // The id goes through loggedTouchId, so a key typed during secret input is logged as "*".
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "end parse:" << vnq::loggableText(loggedTouchId(id)) << event;
    return true;
}
