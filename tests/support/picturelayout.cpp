#include "picturelayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QUrl>

#include <optional>

namespace vnq::test {

namespace {

constexpr int LabelMargin = 4;   // pixels between a text and its frame's edges, or any frame it is beside
constexpr int ScreenMargin = 4;  // pixels between a frame and the screen's edges
constexpr int ScreenWidth = 480;
constexpr int ScreenHeight = 272;

// IPA Gothic gives a full-width character one em and any other half.
int textWidth(const QString& text, int px)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? px : px / 2;
    return width;
}

struct Label {
    QString text;
    int x = 0;
    int y = 0;
    int px = 0;
    int alignment = 0;  // 0 starts at x, 1 centres on x, 2 ends at x

    // The text's em box: the display server puts the baseline px below y, and the em reaches
    // an eighth of it above and below.
    QRect box() const
    {
        const int width = textWidth(text, px);
        const int left = alignment == 1 ? x - width / 2 : alignment == 2 ? x - width : x;
        return QRect(left, y + px / 8, width, px);
    }
};

struct ScreenItem {
    QString id;
    QRect touch;      // empty when the item takes no touch
    QString picture;  // relative to /VnQo/app/Parts; empty when none
    QPoint at;        // where the picture is placed
    std::optional<Label> label;
    bool afterNew = false;  // the display server began a new hit table before this item
};

QString field(const QString& xml, const QString& tag)
{
    const int open = xml.indexOf(QStringLiteral("<%1>").arg(tag));
    if (open < 0)
        return {};
    const int from = open + tag.size() + 2;
    return xml.mid(from, xml.indexOf(QStringLiteral("</%1>").arg(tag), from) - from);
}

int number(const QString& xml, const QString& tag)
{
    return field(xml, tag).toInt();
}

QPoint position(const QString& xml)
{
    const QString pos = field(xml, QStringLiteral("pos"));
    return {number(pos, QStringLiteral("x")), number(pos, QStringLiteral("y"))};
}

QList<ScreenItem> itemsOf(const QString& update)
{
    QList<ScreenItem> items;
    static const QRegularExpression itemForm(QStringLiteral("<item>(.*?)</item>|<action>New</action>"));
    bool afterNew = false;
    for (auto it = itemForm.globalMatch(update); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength(1) == 0 && match.captured(0).startsWith(QStringLiteral("<action>"))) {
            afterNew = true;
            continue;
        }
        const QString xml = match.captured(1);
        ScreenItem item;
        item.afterNew = afterNew;
        afterNew = false;
        item.id = field(xml, QStringLiteral("id"));
        const QString back = field(xml, QStringLiteral("backbround"));
        if (!back.isEmpty()) {
            item.at = position(back);
            const QString size = field(back, QStringLiteral("size"));
            if (!size.isEmpty())
                item.touch = QRect(item.at, QSize(number(size, QStringLiteral("w")), number(size, QStringLiteral("h"))));
            const QString file = QUrl::fromPercentEncoding(field(back, QStringLiteral("filename")).toLatin1());
            if (!file.isEmpty())
                item.picture = file.mid(file.indexOf(QStringLiteral("Parts/")) + 6);
        }
        const QString label = field(xml, QStringLiteral("label"));
        const QString text = QUrl::fromPercentEncoding(field(label, QStringLiteral("text")).toLatin1());
        if (!text.isEmpty()) {
            const QPoint at = position(label);
            item.label = Label{text, at.x(), at.y(), number(label, QStringLiteral("px")),
                               number(label, QStringLiteral("margin"))};
        }
        items << item;
    }
    return items;
}

const QJsonArray& manifestPictures()
{
    static const QJsonArray pictures = [] {
        QFile file(QString::fromLocal8Bit(qgetenv("VNQ_SOURCE_DIR")) + QStringLiteral("/assets/parts/manifest.json"));
        return file.open(QIODevice::ReadOnly)
                   ? QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("pictures")).toArray()
                   : QJsonArray();
    }();
    return pictures;
}

// A text a picture writes itself, with its em box on the screen.
struct PictureText {
    QString text;
    QRect box;
};

// A button a background picture draws for the touch areas that other items place over it:
// a face or a key. A greyed face shows a button that cannot be pressed.
struct DrawnButton {
    QString name;  // the picture and the button's caption, for the faults
    QRect face;
    bool greyed = false;
};

// What the pictures of an update draw, placed where the update puts them: the rectangles
// (faces, keys, boxes, bands), among them the title bands across the top of the screen, the
// pictures' own texts, and the buttons of the background pictures. `firstItem` is the item
// that placed the opaque full-screen picture under them all.
struct Drawing {
    QList<QRect> frames;
    QList<QRect> titleBands;
    QList<PictureText> texts;
    QList<DrawnButton> buttons;
    int firstItem = 0;
};

QRect rectOf(const QJsonObject& element)
{
    return QRect(element.value(QStringLiteral("x")).toInt(), element.value(QStringLiteral("y")).toInt(),
                 element.value(QStringLiteral("w")).toInt(), element.value(QStringLiteral("h")).toInt());
}

// The em box of a text element: aligned in its rectangle as the picture tool draws it,
// centred from top to bottom.
QRect textBoxOf(const QJsonObject& element)
{
    const QRect area = rectOf(element);
    const int px = element.value(QStringLiteral("size")).toInt(20);
    const int width = textWidth(element.value(QStringLiteral("text")).toString(), px);
    const QString align = element.value(QStringLiteral("align")).toString();
    const int left = align == QStringLiteral("left")    ? area.left()
                     : align == QStringLiteral("right") ? area.left() + area.width() - width
                                                        : area.left() + (area.width() - width) / 2;
    return QRect(left, area.top() + (area.height() - px) / 2, width, px);
}

// Adds what the manifest picture of the update's item `index` draws to `drawing`; an opaque
// picture that fills the screen hides everything drawn before it. False when the manifest
// does not list the picture.
bool draw(const QList<ScreenItem>& items, int index, Drawing& drawing)
{
    const ScreenItem& item = items.at(index);
    const QPoint& at = item.at;
    for (const QJsonValue& value : manifestPictures()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("file")).toString() != item.picture)
            continue;
        const bool opaque = entry.value(QStringLiteral("base")).toString() != QStringLiteral("transparent");
        const bool fillsScreen = at.isNull() && entry.value(QStringLiteral("width")).toInt() >= ScreenWidth
                                 && entry.value(QStringLiteral("height")).toInt() >= ScreenHeight;
        if (opaque && fillsScreen) {
            drawing = Drawing();
            drawing.firstItem = index;
        }
        // The buttons of a background: a picture filling the screen with no touch area of
        // its own (an id and a size), whose buttons other items place touch areas over.
        const bool background = fillsScreen && (item.touch.isEmpty() || item.id.isEmpty());
        const QJsonArray elements = entry.value(QStringLiteral("elements")).toArray();
        for (int n = 0; n < elements.size(); ++n) {
            const QJsonObject e = elements.at(n).toObject();
            const QString kind = e.value(QStringLiteral("kind")).toString();
            if (kind == QStringLiteral("text")) {
                drawing.texts << PictureText{e.value(QStringLiteral("text")).toString(), textBoxOf(e).translated(at)};
                continue;
            }
            const QRect frame = rectOf(e).translated(at);
            drawing.frames << frame;
            if (kind == QStringLiteral("band") && frame.top() == 0 && frame.width() >= ScreenWidth)
                drawing.titleBands << frame;
            const QString style = e.value(QStringLiteral("style")).toString();
            if (background && (kind == QStringLiteral("face") || kind == QStringLiteral("key"))) {
                const QString caption = e.value(QStringLiteral("label")).toString();
                drawing.buttons << DrawnButton{QStringLiteral("%1, button %2%3")
                                                   .arg(item.picture)
                                                   .arg(n)
                                                   .arg(caption.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(caption)),
                                               frame, style.endsWith(QStringLiteral("-grey"))};
            }
        }
        return true;
    }
    return false;
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1x%2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The innermost frame narrower than the screen that holds the point; full-width bands
// carry titles of their own length and are left out.
std::optional<QRect> frameAt(const QList<QRect>& frames, const QPoint& point)
{
    std::optional<QRect> inner;
    for (const QRect& f : frames) {
        if (f.width() < ScreenWidth && f.contains(point)
            && (!inner || f.width() * f.height() < inner->width() * inner->height()))
            inner = f;
    }
    return inner;
}

// The innermost frame of any width that holds the point.
std::optional<QRect> innermostAt(const QList<QRect>& frames, const QPoint& point)
{
    std::optional<QRect> inner;
    for (const QRect& f : frames) {
        if (f.contains(point) && (!inner || f.width() * f.height() < inner->width() * inner->height()))
            inner = f;
    }
    return inner;
}

QRect withMargin(const QRect& r, int margin)
{
    return r.adjusted(margin, margin, -margin, -margin);
}

// What the update's pictures draw; `faults`, when given, gets the pictures the manifest
// does not list.
Drawing drawingOf(const QList<ScreenItem>& items, QStringList* faults)
{
    Drawing drawing;
    for (int i = 0; i < items.size(); ++i) {
        const ScreenItem& item = items.at(i);
        if (!item.picture.isEmpty() && !draw(items, i, drawing) && faults)
            *faults << QStringLiteral("the picture %1 is not in the manifest").arg(item.picture);
    }
    return drawing;
}

// One entry of the display server's hit table: a touch area and the update's item that
// placed it, by its index.
struct TouchArea {
    int item = 0;
    QRect rect;
};

// The display server's hit table after the update, in the order it tries the entries
// (newest first): every touch area placed since the last New; an id placed again keeps
// its first entry.
QList<TouchArea> hitTable(const QList<ScreenItem>& items)
{
    QList<TouchArea> table;
    QStringList ids;
    for (int i = 0; i < items.size(); ++i) {
        const ScreenItem& item = items.at(i);
        if (item.afterNew) {
            table.clear();
            ids.clear();
        }
        if (item.touch.isEmpty() || item.id.isEmpty() || ids.contains(item.id))
            continue;
        ids << item.id;
        table.prepend(TouchArea{i, item.touch});
    }
    return table;
}

// An item as the faults name it: its text, or its id without the screen's generation digit.
QString nameOf(const ScreenItem& item)
{
    if (item.label)
        return QStringLiteral("\"%1\"").arg(item.label->text);
    return item.id.size() > 1 && item.id.at(0).isDigit() ? item.id.mid(1) : item.id;
}

// Where the face of an item's button may lie: its touch area, and on a side where the item
// writes its text from the area's very edge, the label margin beyond it, so that the text
// keeps clear of the face's border.
QRect buttonReach(const ScreenItem& item)
{
    QRect reach = item.touch;
    if (!item.label)
        return reach;
    const Label& label = *item.label;
    if (label.alignment == 0 && label.x == reach.left())
        reach.setLeft(reach.left() - LabelMargin);
    if (label.alignment == 2 && label.x == reach.right() + 1)
        reach.setRight(reach.right() + LabelMargin);
    if (label.y == reach.top())
        reach.setTop(reach.top() - LabelMargin);
    return reach;
}

// Every point of a button that a background draws under the touch areas of other items must
// reach that button's item: the face lies in the touch area the display server finds at
// its centre (with buttonReach's slack), and clear of every other touch area of the screen
// shown and of any the server tries first. A greyed button may have no touch area at all.
void checkDrawnButtons(const QList<ScreenItem>& items, const Drawing& drawing, QStringList& faults)
{
    const QList<TouchArea> table = hitTable(items);
    for (const DrawnButton& button : drawing.buttons) {
        const TouchArea* owner = nullptr;
        for (const TouchArea& area : table) {
            if (area.rect.contains(button.face.center())) {
                owner = &area;
                break;
            }
        }
        if (owner && owner->item < drawing.firstItem)
            owner = nullptr;  // an item of the screen the picture hides
        if (!owner) {
            if (!button.greyed)
                faults << QStringLiteral("%1: no touch area under the face %2").arg(button.name, describe(button.face));
        } else if (!buttonReach(items.at(owner->item)).contains(button.face)) {
            faults << QStringLiteral("%1: the face %2 reaches beyond the touch area %3 of the item %4")
                          .arg(button.name, describe(button.face), describe(owner->rect), nameOf(items.at(owner->item)));
        }
        for (const TouchArea& other : table) {
            if (&other == owner)
                continue;
            const bool shown = other.item >= drawing.firstItem;
            const bool triedFirst = owner && other.item > owner->item;
            if ((shown || triedFirst) && other.rect.intersects(button.face))
                faults << QStringLiteral("%1: the face %2 lies over the touch area %3 of the item %4")
                              .arg(button.name, describe(button.face), describe(other.rect), nameOf(items.at(other.item)));
        }
    }
}

// The title written in the band: the labels and picture texts that lie inside it.
QString titleIn(const QRect& band, const QList<ScreenItem>& items, const Drawing& drawing)
{
    QStringList parts;
    for (const PictureText& text : drawing.texts) {
        if (band.contains(text.box))
            parts << text.text;
    }
    for (const ScreenItem& item : items) {
        if (item.label && band.contains(item.label->box()))
            parts << item.label->text;
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

QString titleShown(const QString& update)
{
    const QList<ScreenItem> items = itemsOf(update);
    const Drawing drawing = drawingOf(items, nullptr);
    return drawing.titleBands.isEmpty() ? QString()
                                        : titleIn(drawing.titleBands.last(), items.mid(drawing.firstItem), drawing);
}

QStringList pictureLayoutFaults(const QString& update)
{
    QStringList faults;
    const QList<ScreenItem> items = itemsOf(update);
    const Drawing drawing = drawingOf(items, &faults);
    const QList<QRect>& frames = drawing.frames;
    // The items of the screen shown: those an opaque full-screen picture hides are left out.
    const QList<ScreenItem> shown = items.mid(drawing.firstItem);
    QList<QRect> sideButtons;
    for (const ScreenItem& item : shown) {
        if (!item.touch.isEmpty() && item.picture.isEmpty() && !item.label
            && !item.id.endsWith(QStringLiteral("_SCREENSHOT_")))
            sideButtons << item.touch;
    }

    const QRect screen(0, 0, ScreenWidth, ScreenHeight);
    for (const QRect& frame : frames) {
        if (frame.width() < ScreenWidth && !withMargin(screen, ScreenMargin).contains(frame))
            faults << QStringLiteral("the frame %1 is not inside the screen with a margin of %2")
                          .arg(describe(frame))
                          .arg(ScreenMargin);
    }
    for (const QRect& band : drawing.titleBands) {
        if (titleIn(band, shown, drawing).isEmpty())
            faults << QStringLiteral("the title band %1 is empty").arg(describe(band));
    }
    for (const PictureText& text : drawing.texts) {
        if (const auto frame = innermostAt(frames, text.box.center())) {
            if (!withMargin(*frame, LabelMargin).contains(text.box))
                faults << QStringLiteral("%1: the picture's text %2 is not inside the frame %3 with a margin of %4")
                              .arg(text.text, describe(text.box), describe(*frame))
                              .arg(LabelMargin);
            continue;
        }
        for (const QRect& frame : frames) {
            if (withMargin(frame, -LabelMargin).intersects(text.box))
                faults << QStringLiteral("%1: the picture's text %2 is closer than %3 to the frame %4")
                              .arg(text.text, describe(text.box))
                              .arg(LabelMargin)
                              .arg(describe(frame));
        }
    }

    for (int i = 0; i < shown.size(); ++i) {
        const ScreenItem& item = shown.at(i);
        if (!item.label)
            continue;
        const QString name = item.label->text;
        const std::optional<QRect> frame = frameAt(frames, QPoint(item.label->x, item.label->y));
        const bool ownItem = !item.touch.isEmpty() || !item.picture.isEmpty();
        if (!frame) {
            if (ownItem)
                faults << QStringLiteral("%1: no frame under the label").arg(name);
            continue;
        }
        const QRect text = item.label->box();
        if (!frame->adjusted(LabelMargin, LabelMargin, -LabelMargin, -LabelMargin).contains(text))
            faults << QStringLiteral("%1: the text %2 is not inside the frame %3 with a margin of %4")
                          .arg(name, describe(text), describe(*frame))
                          .arg(LabelMargin);
        if (!ownItem)
            continue;
        for (const QRect& button : qAsConst(sideButtons)) {
            if (frame->intersects(button))
                faults << QStringLiteral("%1: the frame %2 runs under the button %3")
                              .arg(name, describe(*frame), describe(button));
        }
        for (int j = 0; j < shown.size(); ++j) {
            const ScreenItem& other = shown.at(j);
            if (j != i && other.label && !other.touch.isEmpty() && other.touch != item.touch
                && frame->intersects(other.touch))
                faults << QStringLiteral("%1: the frame %2 reaches the item %3 at %4")
                              .arg(name, describe(*frame), other.label->text, describe(other.touch));
        }
    }
    checkDrawnButtons(items, drawing, faults);
    return faults;
}

}  // namespace vnq::test
