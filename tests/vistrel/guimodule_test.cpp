#include "guimodule.h"

#include "atari.h"
#include "drawsummary.h"
#include "fontoptions.h"
#include "fonttext.h"
#include "framebufferroot.h"
#include "guievents.h"
#include "keptfontoptions.h"
#include "messagecapture.h"
#include "ovg_init.h"
#include "packagedfont.h"
#include "recordingdrawport.h"
#include "srvsocketserver.h"
#include "touchqueue.h"
#include "vx_fbdev.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <sys/stat.h>

using namespace vistrel;
using vnq::test::FramebufferBoardRoot;
using vnq::test::MessageCapture;
using vnq::test::summarizeDrawing;

namespace {

// An update as the terminal's screen client writes it: "New", a picture with a touchable
// background, a label and a sublabel with Japanese text, a second touchable item, "Flash".
const QString kUpdate = QStringLiteral(
    "<items><action>New</action>"
    "<item><id>_BG_1</id><backbround><pos><x>10</x><y>20</y></pos><size><h>50</h><w>100</w></size>"
    "<filename>..%2FParts%2F%E6%99%82%E8%A8%88.png</filename></backbround>"
    "<label><pos><x>30</x><y>40</y></pos><px>20</px><margin>1</margin><color><r>255</r><g>0</g><b>0</b><a>255</a>"
    "</color><text>%E5%87%BA%E5%8B%A4</text></label>"
    "<sublabel><pos><x>30</x><y>70</y></pos><px>10</px><color><r>0</r><g>0</g><b>0</b><a>255</a></color>"
    "<text>AB</text></sublabel></item>"
    "<item><id>Back</id><backbround><pos><x>400</x><y>220</y></pos><size><h>40</h><w>70</w></size>"
    "</backbround></item>"
    "<action>Flash</action></items>");

const char kReady[] = "<gui><status>ready</status></gui>";

QString items(const QString& body)
{
    return QStringLiteral("<items>") + body + QStringLiteral("</items>");
}

QString item(const QString& id, int x, int y, int w, int h)
{
    return QStringLiteral("<item><id>%1</id><backbround><pos><x>%2</x><y>%3</y></pos><size><h>%5</h><w>%4</w>"
                          "</size></backbround></item>")
        .arg(id)
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h);
}

QStringList names(int table)
{
    QStringList list;
    for (int i = 0; i < atariCount(table); ++i)
        list << QString::fromUtf8(atariEntries(table)[i].name);
    return list;
}

// The display server makes its module once and keeps it until the process ends, listening on
// the socket of the board it started on. The tests share that module, so they share one board
// root as well: made by the first run of the suite, it lives as long as the module does, and
// each run of the suite makes it the board root while it runs. The module is made by the
// first test that runs (with its start screen's drawing and hit table recorded then).
class ProtocolServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hadRoot = qEnvironmentVariableIsSet("VNQ_ROOT");
        previousRoot = qgetenv("VNQ_ROOT");
        if (sharedRoot) {
            qputenv("VNQ_ROOT", sharedRoot->root().toLocal8Bit());
            return;
        }
        sharedRoot = std::make_unique<FramebufferBoardRoot>();
        ASSERT_TRUE(sharedRoot->makeDir("/tmp"));
        ASSERT_TRUE(sharedRoot->writeFile("/start.xml", "<items><action>Clear</action><item><id>S</id><backbround>"
                                                        "<size><w>5</w><h>5</h></size></backbround></item>"
                                                        "<action>Flash</action></items>\n"));
    }
    // The other suites find the board root as it was before this one.
    static void TearDownTestSuite()
    {
        if (hadRoot)
            qputenv("VNQ_ROOT", previousRoot);
        else
            qunsetenv("VNQ_ROOT");
    }

    void SetUp() override
    {
        // The server runs with the font options of a command line that names only the font.
        argvFontPath = packagedFont();
        ASSERT_FALSE(argvFontPath.empty()) << VNQ_NO_FONT_MESSAGE;
        argvFontSpace = 0;
        argvFontStroke = 1.0f;
        ASSERT_TRUE(root.isValid());
        previousDirectory = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root.root()));
        setDrawPort(&port);
        testing::internal::CaptureStdout();
        ASSERT_EQ(init_ovg(), 0);
        testing::internal::GetCapturedStdout();
        if (!module) {
            module = GuiModule::getInstance(QStringLiteral("/tmp/vistrel.uds"));
            startDrawing = summarizeDrawing(port.calls());
            startHits = names(0);
        }
        // The module loaded the font when it was made; other tests load and drop it as they
        // need, so each test loads it afresh (and drops it when it ends).
        font_fin();
        ASSERT_EQ(font_init(), 0);
        // Whatever an earlier test left half gathered goes with an empty message.
        module->messageReceived(QStringLiteral("<items></items>"));
        ASSERT_EQ(module->gatherer().size(), 0);
        port.clearCalls();
    }
    void TearDown() override
    {
        // The module's server lets a client go once it sees the connection close: the next
        // test's showing actions must find no client to answer.
        if (client.state() != QLocalSocket::UnconnectedState) {
            client.disconnectFromServer();
            vnq::test::waitUntil([] { return !GuiModule::serverSocket->currentConnection(); }, 10000);
            EXPECT_EQ(GuiModule::serverSocket->currentConnection(), nullptr);
        }
        // The other suites load the font they draw with themselves.
        font_fin();
        vx_fb_close(ovg_priv.fd);
        setDrawPort(nullptr);
        QDir::setCurrent(previousDirectory);
    }

    QStringList run(const QStringList& fragments)
    {
        port.clearCalls();
        for (const QString& fragment : fragments)
            module->messageReceived(fragment);
        return summarizeDrawing(port.calls());
    }

    bool connectClient()
    {
        client.connectToServer(root.path("/tmp/vistrel.uds"));
        if (!client.waitForConnected(10000))
            return false;
        return vnq::test::waitUntil([] { return GuiModule::serverSocket->currentConnection() != nullptr; }, 10000);
    }

    // The module writes its replies whole before it returns: all of them are in the socket.
    QByteArray replies()
    {
        int unread = 0;
        while (::ioctl(int(client.socketDescriptor()), FIONREAD, &unread) == 0 && unread > 0)
            client.waitForReadyRead(10000);
        return client.readAll();
    }

    static std::unique_ptr<FramebufferBoardRoot> sharedRoot;
    static bool hadRoot;
    static QByteArray previousRoot;
    static GuiModule* module;
    static QStringList startDrawing;
    static QStringList startHits;
    FramebufferBoardRoot& root = *sharedRoot;
    KeptFontOptions keptOptions;
    QString previousDirectory;
    RecordingDrawPort port;
    QLocalSocket client;
};

std::unique_ptr<FramebufferBoardRoot> ProtocolServer::sharedRoot;
bool ProtocolServer::hadRoot = false;
QByteArray ProtocolServer::previousRoot;
GuiModule* ProtocolServer::module = nullptr;
QStringList ProtocolServer::startDrawing;
QStringList ProtocolServer::startHits;

TEST_F(ProtocolServer, UpdateIsDrawnOnceWhateverTheSplit)
{
    MessageCapture log;
    const QStringList whole = run({kUpdate});
    // The picture is missing (logged on standard output), the texts are decoded: 出勤 is two glyphs.
    EXPECT_EQ(whole, (QStringList{"text 2 glyphs at 10,60", "text 2 glyphs at 30,80", "swap"}));
    EXPECT_EQ(names(0), (QStringList{"Back", "_BG_1", "@@@_BG_@@@"}));
    EXPECT_EQ(atariEntries(0)[1].x, 10);
    EXPECT_EQ(atariEntries(0)[1].w, 100);
    EXPECT_EQ(atariEntries(0)[1].h, 50);
    EXPECT_EQ(atariEntries(0)[1].hold, 3000);
    for (int split = 1; split < kUpdate.size(); ++split) {
        ASSERT_EQ(run({kUpdate.left(split), kUpdate.mid(split)}), whole) << split;
        ASSERT_EQ(module->gatherer().size(), 0) << split;
    }
    EXPECT_EQ(names(0), (QStringList{"Back", "_BG_1", "@@@_BG_@@@"}));
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST_F(ProtocolServer, GatheringTakesOutEachMessageOnce)
{
    const QString first = items(QStringLiteral("<action>Clear</action><action>Flash</action>"));
    const QString second = items(QStringLiteral("<action>Copy</action><action>Flash</action>"));
    const struct {
        const char* what;
        QStringList fragments;
        QStringList drawn;
        int logged;
    } cases[] = {
        {"restart", {"<items><action>Clear</action>", second}, {"copy", "swap"}, 1},
        {"two in one read", {first + second}, {"clear", "swap", "copy", "swap"}, 0},
        {"tail and head", {first.left(20), first.mid(20) + second.left(9), second.mid(9)},
         {"clear", "swap", "copy", "swap"}, 0},
        {"stray fragment", {first, "<action>Flash</action></items>"}, {"clear", "swap"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageCapture log;
        EXPECT_EQ(run(c.fragments), c.drawn);
        EXPECT_EQ(log.messages().size(), c.logged);
        EXPECT_EQ(module->gatherer().size(), 0);
    }
}

TEST_F(ProtocolServer, HitTablesKeepTouchableItemsOnceAndInstallOnShowing)
{
    const QString twentyBytes = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    run({items("<action>New</action>" + item("S", 0, 0, 5, 5) + "<action>Flash</action>")});
    const QStringList installed = names(0);
    ASSERT_EQ(installed, (QStringList{"S", "@@@_BG_@@@"}));
    run({items("<action>New</action>" + item("A", 0, 0, 10, 10) + item("Zero", 0, 0, 0, 10) + item("A", 5, 5, 9, 9) +
               "<item><backbround><pos><x>1</x><y>1</y></pos><size><h>3</h><w>3</w></size></backbround></item>" +
               item(twentyBytes, 1, 2, 3, 4) + item("Neg", -1, 0, 5, 5))});
    EXPECT_EQ(names(1), (QStringList{twentyBytes, "A", "@@@_BG_@@@"}));
    EXPECT_EQ(names(0), installed);  // still the screen shown before
    for (const char* action : {"SlideRight", "Past", "Copy", "Clear", "Reinit", "flash"}) {
        run({items(QStringLiteral("<action>%1</action>").arg(QLatin1String(action)))});
        EXPECT_EQ(names(0), installed) << action;
    }
    for (const char* action : {"Flash", "FadeIn", "FadeOut"}) {
        run({items("<action>New</action>" + item(QLatin1String(action), 1, 1, 1, 1) +
                   QStringLiteral("<action>%1</action>").arg(QLatin1String(action)))});
        EXPECT_EQ(names(0), (QStringList{QLatin1String(action), "@@@_BG_@@@"}));
    }
    // Without "New" the pending table keeps growing; past 160 entries items get none (one log line).
    QString many = "<action>New</action>";
    for (int i = 0; i < 161; ++i)
        many += item(QStringLiteral("k%1").arg(i), i, 0, 1, 1);
    MessageCapture log;
    run({items(many + "<action>Flash</action>")});
    EXPECT_EQ(atariCount(0), 160);
    EXPECT_EQ(log.messages().size(), 1);
    EXPECT_EQ(QString::fromUtf8(atariEntries(0)[0].name), "k158");
}

// The table published for ./vq press is written when it changes, not each time a screen
// installs the same table again.
TEST_F(ProtocolServer, HitTableFileIsWrittenOnlyWhenTheTableChanges)
{
    ASSERT_TRUE(root.makeDir("/var/tmp"));
    const QString screenA = items("<action>New</action>" + item("A", 0, 0, 10, 10) + "<action>Flash</action>");
    run({screenA});
    EXPECT_EQ(root.readFile("/var/tmp/vistrel-hits.txt"), "A 0 0 10 10\n@@@_BG_@@@ 0 0 480 272\n");

    ASSERT_TRUE(root.writeFile("/var/tmp/vistrel-hits.txt", "left alone\n"));
    run({screenA});
    run({screenA});
    EXPECT_EQ(root.readFile("/var/tmp/vistrel-hits.txt"), "left alone\n");

    run({items("<action>New</action>" + item("B", 1, 2, 3, 4) + "<action>Flash</action>")});
    EXPECT_EQ(root.readFile("/var/tmp/vistrel-hits.txt"), "B 1 2 3 4\n@@@_BG_@@@ 0 0 480 272\n");
}

// A table that cannot be written (the folder not writable, or a FIFO at the file's name) is
// logged once, with the file and the reason, and the server goes on; a FIFO is never waited on.
TEST_F(ProtocolServer, AnUnwritableHitTableIsLoggedOnceWithItsReason)
{
    const struct {
        const char* what;
        std::function<bool()> prepare;
        const char* reason;
    } cases[] = {
        {"a FIFO at the table's name",
         [&] {
             return root.makeDir("/var/tmp")
                    && mkfifo(QFile::encodeName(root.path("/var/tmp/vistrel-hits.txt")).constData(), 0644) == 0;
         },
         "a FIFO stands there"},
        {"no folder to write in", [&] { return root.writeFile("/var/tmp", "a file\n"); }, "Not a directory"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root.path("/var")).removeRecursively();
        ASSERT_TRUE(c.prepare());
        MessageCapture log;
        run({items("<action>New</action>" + item(QStringLiteral("A%1").arg(n), 0, 0, 10, 10) + "<action>Flash</action>")});
        run({items("<action>New</action>" + item(QStringLiteral("B%1").arg(n), 1, 2, 3, 4) + "<action>Flash</action>")});
        ++n;
        const QStringList said = log.matching(QStringLiteral(" not written: "));
        ASSERT_EQ(said.size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(said.first().contains(root.path("/var/tmp/vistrel-hits.txt") + QStringLiteral("\" not written: ")
                                          + QLatin1String(c.reason)))
            << said.first().toStdString();
        EXPECT_TRUE(names(0).contains(QStringLiteral("B%1").arg(n - 1))) << "the server did not go on";
    }
    QDir(root.path("/var")).removeRecursively();
}

TEST_F(ProtocolServer, ValuesCarryOverAndBadNumbersCountZero)
{
    // px "abc" is 0: the glyph is drawn at no size, its top and baseline both at y 6; the next
    // item reuses the position with its own px.
    run({items("<item><id>T</id><label><pos><x>5</x><y>6</y></pos><px>abc</px><text>A</text></label></item>"
               "<item><label><px> 20 </px><text>B</text></label></item>")});
    EXPECT_EQ(summarizeDrawing(port.calls()), (QStringList{"text 1 glyphs at 5,6", "text 1 glyphs at 5,26"}));
}

TEST_F(ProtocolServer, ReadyRepliesOncePerShowingAction)
{
    // The first screen came from "./start.xml" when the module was made; its ready found no client.
    EXPECT_EQ(startDrawing, (QStringList{"clear", "swap"}));
    EXPECT_EQ(startHits, QStringList{"S"});
    EXPECT_EQ(GuiModule::getInstance(QStringLiteral("/tmp/vistrel.uds")), module);
    EXPECT_EQ(GuiModule::sendReady(), -1);  // no client
    ASSERT_TRUE(connectClient());
    run({items("<action>Flash</action><action>Reinit</action><action>FadeIn</action><action>Clear</action>"),
         items("<action>FadeOut</action>")});
    EXPECT_EQ(replies(), QByteArray(kReady).repeated(3));
    EXPECT_EQ(QByteArray(kReady).size(), 33);
    gui_prop_s entry{};
    std::strcpy(entry.name, "ABCDEFGHIJKLMNOPQRST");
    testing::internal::CaptureStdout();
    gui_prop_func(&entry, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "gui_prop_func::ABCDEFGHIJKLMNOPQRST : ev=0\n");
    EXPECT_EQ(replies(), QByteArray("<gui><id>ABCDEFGHIJKLMNOPQRST</id><event>0</event></gui>"));
}

// On the simulated board the server publishes how many of its client's updates it has done, for
// ./vq card: each update taken from the socket counts once it is drawn and shown, whatever the
// reads it came in, and a part of one does not; what the server reads itself (./start.xml, here
// an update handed over directly) counts for nothing.
TEST_F(ProtocolServer, TheClientsUpdatesArePublishedAsTheyAreDone)
{
    ASSERT_TRUE(root.makeDir("/var/tmp"));
    const QString file = QStringLiteral("/var/tmp/vistrel-shown.txt");
    QFile::remove(root.path(file));
    ASSERT_TRUE(connectClient());
    const auto shown = [&] { return root.readFile(file); };
    const auto send = [&](const QString& text) {
        client.write(text.toUtf8());
        client.flush();
    };
    const QString flash = items(QStringLiteral("<action>Flash</action>"));
    send(flash);
    ASSERT_TRUE(vnq::test::waitUntil([&] { return !shown().isEmpty(); }, 10000));
    const qulonglong first = shown().trimmed().toULongLong();
    EXPECT_EQ(shown(), QByteArray::number(first) + '\n');

    run({kUpdate});
    EXPECT_EQ(shown(), QByteArray::number(first) + '\n');

    send(flash + items(QStringLiteral("<action>Clear</action>")) + flash.left(10));
    EXPECT_TRUE(vnq::test::waitUntil([&] { return shown() == QByteArray::number(first + 2) + '\n'; }, 10000)) << shown().constData();
    send(flash.mid(10));
    EXPECT_TRUE(vnq::test::waitUntil([&] { return shown() == QByteArray::number(first + 3) + '\n'; }, 10000)) << shown().constData();
}

// The keys of the keypads and of the keyboard are touched through the event system as on the
// board: the terminal hears which key it was, the log only that one was touched.
TEST_F(ProtocolServer, TouchedKeysReachTheLogWithoutWhatTheyType)
{
    const struct {
        const char* id;
        const char* logged;
    } keys[] = {
        {"3Sel3x4_8", "3Sel3x4_*"}, {"3_BG_Sel4_2", "3_BG_Sel4_*"}, {"3Full_a", "3Full_*"},
        {"3Full_SLAS", "3Full_*"},  {"3Back", "3Back"},
    };
    QString screen = QStringLiteral("<action>New</action>");
    for (int i = 0; i < 5; ++i)
        screen += item(QString::fromLatin1(keys[i].id), 10 + 60 * i, 100, 50, 50);
    ASSERT_TRUE(connectClient());
    run({items(screen + QStringLiteral("<action>Flash</action>"))});
    ASSERT_EQ(replies(), QByteArray(kReady));

    ts_queue_s* queue = build_ts_q(kTouchQueueSlots);
    setTouchQueue(queue);
    setGuiMsClock([] { return 1000u; });
    MessageCapture log;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(keys[i].id);
        testing::internal::CaptureStdout();
        for (const bool down : {true, false}) {
            ts_sample sample{};
            sample.x = 35 + 60 * i;
            sample.y = 125;
            sample.pressure = down ? 200 : 0;
            sample.tv.tv_sec = 1700000000;
            put_ts_q(queue, &sample);
            guiEventSys();
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string logged = keys[i].logged;
        EXPECT_EQ(printed, "gui_prop_func::" + logged + " : ev=0\ngui_prop_func::" + logged + " : ev=1\n");
        EXPECT_EQ(replies(), QByteArray("<gui><id>") + keys[i].id + "</id><event>0</event></gui>");
    }
    setTouchQueue(nullptr);
    setGuiMsClock(nullptr);
    free_ts_q(queue);
    for (const char* typed : {"Sel3x4_8", "Sel4_2", "Full_a", "Full_S"})
        EXPECT_TRUE(log.matching(QString::fromLatin1(typed)).isEmpty()) << typed;
}

TEST_F(ProtocolServer, FuzzedUpdatesInRandomFragmentsNeverOutgrowTheBuffer)
{
    std::mt19937 random(2024);
    const QByteArray base = kUpdate.toUtf8();
    const QByteArray pieces[] = {"<items>", "</items>", "<item>", "</item>", "%", "%E6%", "%ZZ", "\xff\xfe",
                                 "<px>99999999999999999999</px>", "<a><b><c><d>", "<action>Flash</action>"};
    MessageCapture log;
    for (int round = 0; round < 2000; ++round) {
        QByteArray message = base;
        for (int edits = random() % 6; edits > 0; --edits) {
            const int at = static_cast<int>(random() % (message.size() + 1));
            switch (random() % 4) {
            case 0:
                if (at < message.size())
                    message[at] = static_cast<char>(random());
                break;
            case 1:
                message.remove(at, static_cast<int>(random() % 40));
                break;
            case 2:
                message.insert(at, message.mid(at, static_cast<int>(random() % 200)));
                break;
            default:
                message.insert(at, pieces[random() % (sizeof pieces / sizeof pieces[0])]);
                break;
            }
        }
        if (round % 200 == 0)
            message = QByteArray("<items>") + QByteArray(300000, 'x');
        for (int at = 0; at < message.size();) {
            const int length = 1 + static_cast<int>(random() % 300);
            module->messageReceived(QString::fromUtf8(message.mid(at, length)));
            ASSERT_LE(module->gatherer().size(), MessageGatherer::Cap);
            at += length;
        }
        port.clearCalls();
    }
    EXPECT_LE(atariCount(1), kAtariSlots);
}

}  // namespace
