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
    static const QRegularExpression itemForm(QStringLiteral("<item>(.*?)</item>"));
    for (auto it = itemForm.globalMatch(update); it.hasNext();) {
        const QString xml = it.next().captured(1);
        ScreenItem item;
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

// What the pictures of an update draw, placed where the update puts them: the rectangles
// (faces, keys, boxes, bands), among them the title bands across the top of the screen, and
// the pictures' own texts.
struct Drawing {
    QList<QRect> frames;
    QList<QRect> titleBands;
    QList<PictureText> texts;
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

// Adds what a manifest picture placed at `at` draws to `drawing`; an opaque picture that
// fills the screen hides everything drawn before it. False when the manifest does not list
// the picture.
bool draw(const QString& picture, const QPoint& at, Drawing& drawing)
{
    for (const QJsonValue& value : manifestPictures()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("file")).toString() != picture)
            continue;
        const bool opaque = entry.value(QStringLiteral("base")).toString() != QStringLiteral("transparent");
        if (opaque && at.isNull() && entry.value(QStringLiteral("width")).toInt() >= ScreenWidth
            && entry.value(QStringLiteral("height")).toInt() >= ScreenHeight)
            drawing = Drawing();
        for (const QJsonValue& element : entry.value(QStringLiteral("elements")).toArray()) {
            const QJsonObject e = element.toObject();
            const QString kind = e.value(QStringLiteral("kind")).toString();
            if (kind == QStringLiteral("text")) {
                drawing.texts << PictureText{e.value(QStringLiteral("text")).toString(), textBoxOf(e).translated(at)};
                continue;
            }
            const QRect frame = rectOf(e).translated(at);
            drawing.frames << frame;
            if (kind == QStringLiteral("band") && frame.top() == 0 && frame.width() >= ScreenWidth)
                drawing.titleBands << frame;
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
    for (const ScreenItem& item : items) {
        if (!item.picture.isEmpty() && !draw(item.picture, item.at, drawing) && faults)
            *faults << QStringLiteral("the picture %1 is not in the manifest").arg(item.picture);
    }
    return drawing;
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
    return drawing.titleBands.isEmpty() ? QString() : titleIn(drawing.titleBands.last(), items, drawing);
}

QStringList pictureLayoutFaults(const QString& update)
{
    QStringList faults;
    const QList<ScreenItem> items = itemsOf(update);
    const Drawing drawing = drawingOf(items, &faults);
    const QList<QRect>& frames = drawing.frames;
    QList<QRect> sideButtons;
    for (const ScreenItem& item : items) {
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
        if (titleIn(band, items, drawing).isEmpty())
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

    for (int i = 0; i < items.size(); ++i) {
        const ScreenItem& item = items.at(i);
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
        for (int j = 0; j < items.size(); ++j) {
            const ScreenItem& other = items.at(j);
            if (j != i && other.label && !other.touch.isEmpty() && other.touch != item.touch
                && frame->intersects(other.touch))
                faults << QStringLiteral("%1: the frame %2 reaches the item %3 at %4")
                              .arg(name, describe(*frame), other.label->text, describe(other.touch));
        }
    }
    return faults;
}

}  // namespace vnq::test
