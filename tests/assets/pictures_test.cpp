/*
 * Checks the screen pictures the parts generator builds from its manifest. It confirms each PNG
 * has the size the manifest and the screens give it, and that keypad and keyboard faces sit under
 * the touch areas their layouts place. It also checks that clock panels and digits differ where
 * they must, that the generator repeats byte for byte, and that it stops on a faulty manifest.
 * Sizes are read straight from each PNG header, while pixel checks use decodePicture together with
 * the picture's manifest entry, found by file name. The touch-area tests write screen items as
 * wire text, hand them to pictureLayoutFaults and compare the start of each fault it returns, in
 * order.
 */
#include "assetfiles.h"
#include "treepaths.h"

#include "fullkeyboardkeys.h"
#include "keypadlayout.h"
#include "picturelayout.h"
#include "zsystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

using namespace vnq::test;

namespace {

// Width and height from a PNG's IHDR chunk; {0, 0} when the file is no PNG.
QPair<int, int> pngSize(const QString& partsPath)
{
    // Bytes 0 to 7 are the PNG signature, 8 to 11 the first chunk's length and 12 to 15 its type,
    // which must be IHDR; width and height follow as big-endian 32-bit values at 16 and 20, so
    // fewer than 24 bytes cannot hold them.
    const QByteArray bytes = readBytes(builtAppDir() + QStringLiteral("/Parts/") + partsPath);
    if (bytes.size() < 24 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
        return {0, 0};
    // Assembles four bytes, most significant first. Each byte goes through quint8 so that a byte
    // of 0x80 or above adds its value instead of a sign-extended negative: the bytes 00 00 01 E0
    // give 480.
    auto be32 = [&](int at) {
        return int(quint8(bytes[at]) << 24 | quint8(bytes[at + 1]) << 16 | quint8(bytes[at + 2]) << 8
                   | quint8(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

// Linear search of the manifest's pictures array by file name, where the first match wins. An
// unknown file gives an empty object, whose lookups then yield empty values.
QJsonObject manifestEntry(const QString& file)
{
    for (const QJsonValue& picture : partsManifest().value(QStringLiteral("pictures")).toArray()) {
        if (picture.toObject().value(QStringLiteral("file")).toString() == file)
            return picture.toObject();
    }
    return {};
}

// Turns a "#rrggbb" string into 0xRRGGBBFF, with full alpha in the low byte. For "#102030", mid(1,
// 6) is "102030", shifting 0x102030 left by 8 gives 0x10203000, and or-ing 0xff gives 0x102030ff.
// A string that does not parse gives 0, and so 0x000000ff.
quint32 rgbaOf(const QString& hex)
{
    return quint32(hex.mid(1, 6).toUInt(nullptr, 16)) << 8 | 0xff;
}

QString relativeToParts(const QString& screenPath)
{
    return screenPath.mid(QStringLiteral("../Parts/").size());
}

}  // namespace

TEST(ScreenPictures, EveryManifestPictureIsBuiltWithItsSize)
{
    const QJsonArray pictures = partsManifest().value(QStringLiteral("pictures")).toArray();
    ASSERT_FALSE(pictures.isEmpty());
    for (const QJsonValue& value : pictures) {
        const QJsonObject picture = value.toObject();
        const QString file = picture.value(QStringLiteral("file")).toString();
        // A file that is not a PNG reads as 0x0, so it fails unless the manifest also gives zero.
        const auto size = pngSize(file);
        EXPECT_EQ(size.first, picture.value(QStringLiteral("width")).toInt()) << qPrintable(file);
        EXPECT_EQ(size.second, picture.value(QStringLiteral("height")).toInt()) << qPrintable(file);
    }
}

TEST(ScreenPictures, SizesAreThoseTheScreensPlaceThemFor)
{
    struct Case {
        const char* file;
        int width;
        int height;
    };
    // Sizes the screens are laid out for, kept apart from the manifest: a manifest edit that
    // changes one of these sizes fails here even when the built file matches the manifest.
    const Case cases[] = {
        {"01時計画面/ボタン_出勤.png", 154, 55},
        {"01時計画面/ボタン_日替退_押せないボタン.png", 154, 55},
        {"01時計画面/メッセージ.png", 456, 28},
        {"01時計画面/時計画面_背景.png", 480, 272},
        {"01時計画面/オープニング.png", 480, 272},
        {"06_テンキー画面/テンキー画面01.png", 480, 272},
        {"07メッセージウインドウ画面/メッセージウインドウ_ボタン数3.png", 480, 272},
        {"03設定画面背景/メニュー枠.png", 217, 34},
        {"03設定画面背景/メニュー枠2.png", 300, 32},
        {"03設定画面背景/Qo設定メニュー画面_ボタン風パーツ.png", 165, 34},
        {"04非接触カードの確認画面/TypeA_7.png", 100, 40},
        {"10プロキシ設定/しない.png", 100, 28},
    };
    for (const Case& c : cases) {
        const auto size = pngSize(QString::fromUtf8(c.file));
        EXPECT_EQ(size, qMakePair(c.width, c.height)) << c.file;
    }
}

// Each key's touch area, as the toolkit places it with the keypad at (0, 0), lies on a key
// face: its centre is not the picture's background.
TEST(ScreenPictures, KeypadFacesLieUnderTheToolkitsTouchAreas)
{
    struct Case {
        const char* keyType;
        int edition;
    };
    // 動作モード is checked under both editions, since the picture and the layout are both looked up by
    // key type and edition.
    const Case cases[] = {
        {"ID", ZSystem::Basic},          {"するしない", ZSystem::Basic}, {"使用するしない", ZSystem::Basic},
        {"自動手動", ZSystem::Basic},    {"1224", ZSystem::Basic},       {"音声モード", ZSystem::Basic},
        {"アドレス", ZSystem::Basic},    {"アドレスPING", ZSystem::Basic}, {"音量", ZSystem::Basic},
        {"動作モード", ZSystem::Basic},  {"動作モード", ZSystem::Cloud}, {"スタート", ZSystem::Basic},
    };
    for (const Case& c : cases) {
        const QString keyType = QString::fromUtf8(c.keyType);
        const QString file = relativeToParts(keypadlayout::imagePath(keyType, c.edition));
        const Rgba picture = decodePicture(file);
        ASSERT_FALSE(picture.isNull()) << qPrintable(file);
        // The background is the manifest's base fill for this picture; a centre pixel equal to it
        // means the touch area's centre falls on bare background instead of a key face.
        const quint32 background = rgbaOf(manifestEntry(file).value(QStringLiteral("base")).toObject()
                                              .value(QStringLiteral("fill")).toString());
        for (const KeypadShape& shape : keypadlayout::shapes(keypadlayout::forKeyType(keyType, c.edition))) {
            // Integer centre of the shape, in picture coordinates because the keypad is taken at
            // (0, 0): a shape at x 10 with w 45 gives cx = 10 + 22 = 32.
            const int cx = shape.x + shape.w / 2;
            const int cy = shape.y + shape.h / 2;
            EXPECT_NE(picture.at(cx, cy), background)
                << qPrintable(file) << " key " << qPrintable(shape.id) << " at " << cx << "," << cy;
        }
    }
}

// Every key face of the full keyboard's pages lies inside its key's touch area and clear of
// the touch areas of the keys sent after it, which the display server tries first: a touch
// anywhere on a face reaches the key it shows.
TEST(ScreenPictures, KeyboardFacesAnswerToTheirOwnKeys)
{
    using fullkeyboardkeys::Layout;
    for (const Layout layout : {Layout::Lower, Layout::Upper, Layout::Symbols}) {
        const QString file = relativeToParts(fullkeyboardkeys::imagePath(layout));
        QVector<QRect> keys;
        for (const KeypadShape& shape : fullkeyboardkeys::shapes(layout))
            keys << QRect(shape.x, shape.y, shape.w, shape.h);
        // Counts the manifest's key elements, so that the number of faces can be matched with the
        // number of touch areas at the end.
        int faces = 0;
        for (const QJsonValue& value : manifestEntry(file).value(QStringLiteral("elements")).toArray()) {
            const QJsonObject element = value.toObject();
            if (element.value(QStringLiteral("kind")).toString() != QStringLiteral("key"))
                continue;
            ++faces;
            const QRect face(element.value(QStringLiteral("x")).toInt(), element.value(QStringLiteral("y")).toInt(),
                             element.value(QStringLiteral("w")).toInt(), element.value(QStringLiteral("h")).toInt());
            const QString name = file + QStringLiteral(" key \"%1\"").arg(element.value(QStringLiteral("label")).toString());
            // Keeps the last touch area that contains the face's centre, because areas sent later
            // are tried first by the display server; owner stays -1 when no area contains the
            // centre.
            int owner = -1;
            for (int k = 0; k < keys.size(); ++k) {
                if (keys[k].contains(face.center()))
                    owner = k;
            }
            // An assertion rather than an expectation, since keys[owner] below would index out of
            // range with -1.
            ASSERT_GE(owner, 0) << qPrintable(name);
            EXPECT_TRUE(keys[owner].contains(face)) << qPrintable(name);
            // Only areas after the owner can take a touch meant for this face, as they are tried
            // before it. Earlier areas are tried after the owner and cannot reach a touch inside
            // it, and the line above already requires the whole face to be inside the owner.
            for (int later = owner + 1; later < keys.size(); ++later) {
                EXPECT_FALSE(face.intersects(keys[later]))
                    << qPrintable(name) << " runs under the touch area at " << keys[later].x() << "," << keys[later].y();
            }
        }
        EXPECT_EQ(faces, keys.size()) << qPrintable(file);
    }
}

// The display server's first screen (/VnQo/app/App/start.xml): "起動中" over the opening
// picture, in its box, and the box inside the screen.
TEST(ScreenPictures, StartScreenWritesItsLabelInTheOpeningBoxInsideTheScreen)
{
    const QByteArray start = readBytes(QString::fromLocal8Bit(qgetenv("VNQ_SOURCE_DIR")) + QStringLiteral("/assets/start.xml"));
    ASSERT_FALSE(start.isEmpty());
    // Each returned string is one fault; an empty list means the label, its box and the screen
    // bounds all agree.
    const QStringList faults = pictureLayoutFaults(QString::fromUtf8(start));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A touch area on the wire, with a label of 18 px started at (labelX, labelY) when given.
QString touchArea(const char* id, const QRect& area, int labelX = -1, int labelY = -1)
{
    // Without a label position the item carries only its touch area.
    QString label;
    if (labelX >= 0)
        label = QStringLiteral("<label><pos><x>%1</x><y>%2</y></pos><px>18</px><margin>0</margin><text>Go</text></label>")
                    .arg(labelX)
                    .arg(labelY);
    // Inside size the height is written before the width, so QRect(120, 110, 240, 70) gives
    // <h>70</h><w>240</w>.
    return QStringLiteral("<item><id>1%1</id><backbround><pos><x>%2</x><y>%3</y></pos><size><h>%4</h><w>%5</w></size>"
                          "</backbround>%6</item>")
        .arg(QLatin1String(id))
        .arg(area.x())
        .arg(area.y())
        .arg(area.height())
        .arg(area.width())
        .arg(label);
}

// The manual upload page's background and its title: the faces 未送信データ送信 (120, 110)
// and 全データ送信 (120, 185), both 240x70, and 戻る (390, 228), 80x34.
QString uploadBackground()
{
    // toPercentEncoding leaves only unreserved characters, so the slashes and the Japanese names
    // are encoded too. The expected faults below still name the picture by its Parts-relative
    // path.
    return QStringLiteral("<item><backbround><pos><x>0</x><y>0</y></pos><size><h>272</h><w>480</w></size><filename>%1"
                          "</filename></backbround></item><item><label><pos><x>53</x><y>14</y></pos><px>22</px>"
                          "<text>Upload</text></label></item>")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("../Parts/09クラウド画面/通信_画面.png"))));
}

// A button a background draws answers a touch anywhere on it with its own item: its face
// lies in the touch area placed over it (4 px beyond it on the side where the item's text
// starts at the area's edge) and clear of every other touch area of the screen shown.
TEST(ScreenPictures, ButtonsOfABackgroundLieInTheirOwnTouchAreas)
{
    // Areas that match the three faces exactly; each case below swaps one of them for a changed
    // area, or leaves one out.
    const QString upper = touchArea("Unsent", QRect(120, 110, 240, 70));
    const QString lower = touchArea("All", QRect(120, 185, 240, 70));
    const QString back = touchArea("Back", QRect(390, 228, 80, 34));
    struct Case {
        const char* name;
        QString items;
        QStringList faults;  // the start of each fault, in order
    };
    // With the label starting at the area's left edge, the face may reach 4 px past that edge: 124
    // - 120 = 4 passes and 125 - 120 = 5 fails. A label at 130 does not start at the edge, so it
    // gets no allowance.
    const Case cases[] = {
        {"areas on the faces", upper + lower + back, {}},
        {"the text starts at the area's left edge, the face 4 px to its left",
         touchArea("Unsent", QRect(124, 110, 236, 70), 124, 140) + lower + back, {}},
        {"the face 5 px to the left of the text's edge",
         touchArea("Unsent", QRect(125, 110, 235, 70), 125, 140) + lower + back,
         {"09クラウド画面/通信_画面.png, button 1 \"未送信データ送信\": the face 240x70 at (120, 110) reaches beyond "
          "the touch area 235x70 at (125, 110) of the item \"Go\""}},
        {"the text clear of the area's edge",
         touchArea("Unsent", QRect(124, 110, 236, 70), 130, 140) + lower + back,
         {"09クラウド画面/通信_画面.png, button 1 \"未送信データ送信\": the face 240x70 at (120, 110) reaches beyond"}},
        {"an area short of its face", upper + lower + touchArea("Back", QRect(380, 228, 80, 34)),
         {"09クラウド画面/通信_画面.png, button 3 \"戻る\": the face 80x34 at (390, 228) reaches beyond the touch "
          "area 80x34 at (380, 228) of the item Back"}},
        {"an area over another button", touchArea("Unsent", QRect(120, 110, 240, 80)) + lower + back,
         {"09クラウド画面/通信_画面.png, button 2 \"全データ送信\": the face 240x70 at (120, 185) lies over the touch "
          "area 240x80 at (120, 110) of the item Unsent"}},
        {"no area over a button", upper + back,
         {"09クラウド画面/通信_画面.png, button 2 \"全データ送信\": no touch area under the face 240x70 at (120, 185)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each screen opens with New, which empties the touch-area table, so only this case's
        // areas are checked against the faces.
        const QStringList faults =
            pictureLayoutFaults(QStringLiteral("<items><action>New</action>") + uploadBackground() + c.items
                                + QStringLiteral("<action>Flash</action></items>"));
        // Counts must match before messages are compared by position. Only each message's start is
        // compared, so the text after it may vary.
        ASSERT_EQ(faults.size(), c.faults.size()) << faults.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < faults.size(); ++i)
            EXPECT_TRUE(faults[i].startsWith(c.faults[i])) << faults[i].toStdString();
    }
}

// The touch areas are the display server's: a New empties its table, and a window drawn
// over a screen hides the areas of the screen beneath, which answer none of its buttons.
TEST(ScreenPictures, ButtonsAnswerOnlyToTheTouchAreasOfTheScreenShown)
{
    const QString background = uploadBackground();
    const QString areas = touchArea("Unsent", QRect(120, 110, 240, 70)) + touchArea("All", QRect(120, 185, 240, 70))
                          + touchArea("Back", QRect(390, 228, 80, 34));
    const QString flash = QStringLiteral("<action>Flash</action></items>");
    // The areas come in one screen and the background in the next. After a New the table is empty
    // again, so none of the three faces has an area.
    const QStringList fresh = pictureLayoutFaults(QStringLiteral("<items><action>New</action>") + areas + flash
                                                  + QStringLiteral("<items><action>New</action>") + background + flash);
    EXPECT_EQ(fresh.size(), 3) << fresh.join(QLatin1Char('\n')).toStdString();
    // With Clear in place of New, the areas stay in the table but belong to the screen beneath the
    // window, and the same three faults are expected.
    const QStringList hidden = pictureLayoutFaults(QStringLiteral("<items><action>New</action>") + areas + flash
                                                   + QStringLiteral("<items><action>Clear</action>") + background + flash);
    EXPECT_EQ(hidden.size(), 3) << hidden.join(QLatin1Char('\n')).toStdString();
    // Three per run means one per button face, and every fault must be of the no-area kind.
    for (const QString& fault : fresh + hidden)
        EXPECT_TRUE(fault.contains(QStringLiteral("no touch area under the face"))) << fault.toStdString();
}

TEST(ScreenPictures, PanelsStandOutAndShowTheirSelection)
{
    const Rgba clock = decodePicture(QStringLiteral("01時計画面/時計画面_背景.png"));
    ASSERT_FALSE(clock.isNull());
    // Panel positions on the clock screen; each panel picture is drawn there at its own size.
    const QPoint positions[] = {{10, 155}, {10, 210}, {164, 155}, {164, 210}, {318, 155}, {318, 210}};
    const char* const kinds[] = {"出勤", "退勤", "外出", "再入", "日替退", "解錠", "Menu"};
    for (const char* kind : kinds) {
        const Rgba plain = decodePicture(QStringLiteral("01時計画面/ボタン_%1.png").arg(QString::fromUtf8(kind)));
        const Rgba selected = decodePicture(QStringLiteral("01時計画面/ボタン_%1_選択.png").arg(QString::fromUtf8(kind)));
        ASSERT_FALSE(plain.isNull() || selected.isNull()) << kind;
        // Each panel's centre pixel must differ from the clock background at that point under all
        // six positions, so a panel stands out wherever it is drawn.
        const QPoint centre(plain.width / 2, plain.height / 2);
        for (const QPoint& at : positions) {
            EXPECT_NE(plain.at(centre.x(), centre.y()), clock.at(at.x() + centre.x(), at.y() + centre.y())) << kind;
            EXPECT_NE(selected.at(centre.x(), centre.y()), clock.at(at.x() + centre.x(), at.y() + centre.y())) << kind;
        }
        // Reads 15 px below the centre: for a 154x55 panel the centre is (77, 27), so this reads
        // (77, 42), the same point compared for the disabled 日替退 below.
        EXPECT_NE(plain.at(centre.x(), centre.y() + 15), selected.at(centre.x(), centre.y() + 15)) << kind;
    }
    const Rgba disabled = decodePicture(QStringLiteral("01時計画面/ボタン_日替退_押せないボタン.png"));
    const Rgba enabled = decodePicture(QStringLiteral("01時計画面/ボタン_日替退.png"));
    EXPECT_NE(disabled.at(77, 42), enabled.at(77, 42));
}

TEST(ScreenPictures, DigitsArePairwiseDifferentAndTransparentAroundTheFigure)
{
    QVector<Rgba> digits;
    for (int d = 0; d < 10; ++d) {
        digits.append(decodePicture(QStringLiteral("01時計画面/%1.png").arg(d)));
        ASSERT_FALSE(digits.last().isNull()) << d;
        // The low byte is the alpha, so the top-left corner of each digit must be fully
        // transparent.
        EXPECT_EQ(digits.last().at(0, 0) & 0xff, 0u) << d;
    }
    // Each of the 45 pairs of distinct digits must differ somewhere in its pixels.
    for (int a = 0; a < 10; ++a) {
        for (int b = a + 1; b < 10; ++b)
            EXPECT_NE(digits[a].pixels, digits[b].pixels) << a << " and " << b;
    }
}

TEST(ScreenPictures, TheGeneratorGivesTheSameBytesEveryRun)
{
    QTemporaryDir again;
    ASSERT_TRUE(again.isValid());
    const QString manifest = QString::fromLocal8Bit(qgetenv("VNQ_SOURCE_DIR")) + QStringLiteral("/assets/parts/manifest.json");
    // Reruns the generator with the same manifest and font into a temporary folder; anything that
    // varies between runs would then show as a byte difference against the build's copy.
    ASSERT_EQ(runTool(vnq::test::builtFile(VNQ_MAKE_PARTS), {manifest, QStringLiteral(VNQ_IPAG_FONT), again.path()}), 0);
    for (const QString& file : manifestFiles()) {
        const QByteArray built = readBytes(builtAppDir() + QStringLiteral("/Parts/") + file);
        ASSERT_FALSE(built.isEmpty()) << qPrintable(file);
        EXPECT_EQ(readBytes(again.filePath(file)), built) << qPrintable(file);
    }
}

// A faulty manifest stops the generator with the entry named, before any picture is written.
TEST(ScreenPictures, AFaultyManifestStopsTheGeneratorNamingTheEntry)
{
    // good comes first in every manifest, so an out/a/ok.png on disk would show that the generator
    // wrote something before it failed; the duplicate case reuses this file name.
    const QString good = QStringLiteral(
        R"({"file": "a/ok.png", "width": 20, "height": 10, "base": "transparent", "elements": []})");
    struct Case {
        const char* picture;
        const char* message;
    };
    const Case cases[] = {
        {R"({"file": "a/x.png", "width": 20, "height": 10, "base": "transparent",
             "elements": [{"kind": "circle", "x": 0, "y": 0, "w": 5, "h": 5}]})",
         "picture \"a/x.png\", element 0: unknown kind \"circle\""},
        {R"({"file": "a/x.png", "width": 20, "height": 10, "base": "transparent",
             "elements": [{"kind": "box", "x": 10, "y": 0, "w": 11, "h": 5}]})",
         "picture \"a/x.png\", element 0: 11x5 at (10, 0) lies outside the 20x10 picture"},
        {R"({"file": "a/x.png", "width": 20, "height": 10, "base": "transparent",
             "elements": [{"kind": "text", "x": 0, "y": -1, "w": 5, "h": 5, "colour": "#ffffff", "text": "A"}]})",
         "lies outside the 20x10 picture"},
        {R"({"file": "a/ok.png", "width": 20, "height": 10, "base": "transparent", "elements": []})",
         "picture \"a/ok.png\": duplicate file"},
        {R"({"file": "a/x.png", "width": 0, "height": 10, "base": "transparent", "elements": []})",
         "picture \"a/x.png\": size not positive"},
        {R"({"file": "a/x.png", "width": 20, "height": -4, "base": "transparent", "elements": []})",
         "picture \"a/x.png\": size not positive"},
        {R"({"file": "a/x.png", "width": 20, "height": 10, "base": "transparent",
             "elements": [{"kind": "face", "x": 0, "y": 0, "w": 5, "h": 5, "style": "nothing"}]})",
         "unknown style \"nothing\""},
        {R"({"file": "../x.png", "width": 20, "height": 10, "base": "transparent", "elements": []})",
         "file must be a relative .png path"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString manifest = dir.filePath(QStringLiteral("manifest.json"));
        QFile file(manifest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Defines a box style with a top colour, so that a box element refers to a style that
        // exists.
        file.write((QStringLiteral(R"({"styles": {"box": {"top": "#000000"}}, "pictures": [)") + good
                    + QStringLiteral(", ") + QString::fromUtf8(c.picture) + QStringLiteral("]}"))
                       .toUtf8());
        file.close();
        QString errors;
        // Exit status 1 is the failure the generator must give, with the message naming the entry
        // somewhere in its error output.
        EXPECT_EQ(runTool(vnq::test::builtFile(VNQ_MAKE_PARTS),
                          {manifest, QStringLiteral(VNQ_IPAG_FONT), dir.filePath(QStringLiteral("out"))}, &errors),
                  1)
            << c.message;
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.message))) << qPrintable(errors);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/a/ok.png")))) << c.message;
    }
}
