/*
 * Drives the firmware update page, page 5 of the clock, through its states with a fake cloud
 * worker whose answers the tests emit themselves: the version check, the download, the check of
 * the received image and the start of the installer. Each test starts from the ClockFixture clock
 * that the display server has already answered. openPage switches the edition and opens the page,
 * and startDownload carries it on to Downloading. The answer helpers emit the worker's finished
 * signals and read the lines the page drew at x 240. The runner records the shell commands, so the
 * stopping and restarting of services can be checked.
 */
#include "clockfixture.h"

#include "commandquote.h"
#include "form2firmupdate.h"
#include "iccardmodule.h"
#include "operationpages.h"

#include <QCryptographicHash>

namespace {

using vnq::test::FakeCloudLink;

// The worker's download lands in receiveFile. imageFile is where the page writes the checked image
// for the installer, so it must not exist after a rejected image.
const QString receiveFile = QStringLiteral("/VnQo/var/fwup/cloudrecv.tmp");
const QString imageFile = QStringLiteral("/VnQo/var/fwup/firm.bin");

class FirmwareUpdate : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        // Registers the operation pages so that movePage(5) can build Form2FirmUpdate. The fwup
        // directory is made before the clock starts, so the page can write the receive and image
        // files.
        OperationPages::install();
        ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/var/fwup")));
        startActiveClock();
        // A 3015-byte image (15 bytes of prefix plus 3000 'x'). Its MD5 in hex is the hash that
        // the version answer announces, and the page compares the received image against it.
        image = QByteArray("firmware image ") + QByteArray(3000, 'x');
        md5 = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());
    }

    void openPage(int edition)
    {
        // The fake worker holds its answers, so each answer arrives only when the test emits it.
        // edition_ is kept so the answer helpers can pick the matching signal overload.
        link = useCloudEdition(edition);
        updatesOf([this] { clock->movePage(5, nullptr); });
        // shownPage holds the page's timers, so the test's own onTimeout calls are the only ticks
        // the page gets.
        page = shownPage<Form2FirmUpdate>();
        ASSERT_FALSE(page.isNull());
        edition_ = edition;
    }

    // Line 1 to 3 of the last update fn drew.
    QStringList linesAfter(const std::function<void()>& fn)
    {
        // Only the last update is read, because fn may cause several and the last one is the
        // page's final drawing. For each text line placed at x 240, the text between <text> and
        // the next '<' is kept, so an update without such lines gives an empty list.
        const QStringList updates = updatesOf(fn);
        QStringList lines;
        for (const QString& line : vnq::test::transcriptOf(updates.value(updates.size() - 1)).split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("<x>240</x>")) && line.contains(QStringLiteral("<text>")))
                lines << line.section(QStringLiteral("<text>"), 1, 1).section(QLatin1Char('<'), 0, 0);
        }
        return lines;
    }

    QStringList answerVersion(const QString& code, const QString& version, int size = 0, const QString& hash = {})
    {
        return linesAfter([&] {
            // Edition 1 carries the result code as a string and the others carry it as an int, so
            // "-1002" becomes -1002. size and hash default to 0 and empty for answers that
            // announce no image.
            if (edition_ == 1)
                emit link->finishedFirmwareVersion(code, version, size, hash);
            else
                emit link->finishedFirmwareVersion(code.toInt(), version, size, hash);
        });
    }

    QStringList answerDownload(const QString& code)
    {
        // Ends the download with the same edition split as answerVersion.
        return linesAfter([&] {
            if (edition_ == 1)
                emit link->finishedGetFirmware(code);
            else
                emit link->finishedGetFirmware(code.toInt());
        });
    }

    // Up to the download: a newer version with the image's size and hash, "Update".
    void startDownload(int edition)
    {
        openPage(edition);
        touch(QStringLiteral("Check"));
        answerVersion(QStringLiteral("0"), QStringLiteral("Qo99-Z31"), image.size(), md5);
        // The announced version differs from the running one and carries the image's size and MD5,
        // so the page offers the update. The runner is then cleared, so a test sees only the
        // commands that Update causes.
        ASSERT_EQ(page->mode(), Form2FirmUpdate::UpdateAvailable);
        runner.clear();
        touch(QStringLiteral("Update"));
    }

    // What a good download leaves in the receive file: the SOAP answer with the image in it, or
    // the image itself from the JSON service.
    bool writeGoodDownload()
    {
        // Edition 1 stores a SOAP answer with the image Base64-encoded between firmware_data tags,
        // which the page must decode. Other editions store the image bytes as they are.
        return board.writeFile(receiveFile, edition_ == 1 ? "<result>0</result><firmware_data>" + image.toBase64()
                                                                + "</firmware_data>"
                                                          : image);
    }

    QStringList restarts() const
    {
        // Keeps the web server reboot and the watch programs, with the board root removed so the
        // paths compare as on a real board.
        QStringList found;
            for (const QString& command : runner.commands())
            if (command.contains(QStringLiteral("lighttpd_reboot")) || command.contains(QStringLiteral("_watch")))
                found << QString(command).remove(board.root());
        return found;
    }

    FakeCloudLink* link = nullptr;
    // The QPointer turns null once the page is deleted, which is how the tests tell whether Back
    // or the clock removed it.
    QPointer<Form2FirmUpdate> page;
    int edition_ = 1;
    QByteArray image;
    QString md5;
};

TEST_F(FirmwareUpdate, VersionCheckStates)
{
    const struct {
        int edition;
        const char* code;
        const char* version;
        Form2FirmUpdate::PageMode mode;
        QStringList lines;
    } cases[] = {
        {1, "0", "Qo99-Z31", Form2FirmUpdate::UpdateAvailable, {"更新必要", "最新ファームがあります", "Ver.Qo99-Z31"}},
        {1, "-9999", "", Form2FirmUpdate::CheckFailed, {"エラー", "ネットワーク異常です"}},
        {2, "-1002", "", Form2FirmUpdate::CheckFailed, {"エラー：-1002", "内部エラー"}},
        {2, "-21", "", Form2FirmUpdate::CheckFailed, {"エラー：-21", "トークンの有効期限", "が切れています"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        openPage(c.edition);
        link->clearCalls();
        // While checking, the page shows one blinking line and asks the worker once for the
        // version.
        const QStringList blinking = linesAfter([this] { touch(QStringLiteral("Check")); });
        EXPECT_EQ(blinking, QStringList{"通信中・"});
        EXPECT_EQ(link->operations(), QStringList{"getFirmwareVersion"});
        touch(QStringLiteral("Back"));
        EXPECT_FALSE(page.isNull()) << "Back is refused while checking";
        // These answers carry no size or hash. A failing code gives CheckFailed with the lines
        // each edition maps it to, and code 0 with another version gives UpdateAvailable.
        EXPECT_EQ(answerVersion(QString::fromLatin1(c.code), QString::fromLatin1(c.version)), c.lines);
        EXPECT_EQ(page->mode(), c.mode);
    }
    openPage(1);
    touch(QStringLiteral("Check"));
    // A version equal to the running application version needs no update, and after that answer
    // Back takes the page away.
    EXPECT_EQ(answerVersion(QStringLiteral("0"), ZSystem::applicationVersion()),
              (QStringList{"更新不要", ZSystem::applicationVersion()}));
    touch(QStringLiteral("Back"));
    EXPECT_TRUE(page.isNull());
}

TEST_F(FirmwareUpdate, UpdateStopsTheServicesAndShowsTheProgress)
{
    // drop_caches exists on the temporary board only once this directory is made, so the page's
    // write to it can be read back.
    ASSERT_TRUE(board.makeDir(QStringLiteral("/proc/sys/vm")));
    startDownload(1);
    // Update stops both watch programs and the web server and then syncs, in this order, before it
    // asks the worker for the file.
    EXPECT_EQ(runner.commands(), (QStringList{"killall vnq_system_watch", "killall vnq_netif_watch",
                                              vnq::shellQuoted(board.path("/etc/init.d/S50lighttpd")) + " stop",
                                              "sync"}));
    // The page cache is dropped by writing the kernel's switch in place, never through a link.
    EXPECT_EQ(board.readFile(QStringLiteral("/proc/sys/vm/drop_caches")), QByteArray("3\n"));
    EXPECT_EQ(link->operations().last(), QStringLiteral("getFirmwareFile"));
    touch(QStringLiteral("Back"));
    EXPECT_FALSE(page.isNull());
    const struct {
        int received;
        int total;
        const char* shown;
    } progress[] = {{500, 1000, "受信中(50%)"}, {700, 0, "受信中(50%)"}, {800, -1, "受信中(50%)"},
                    {15 * 1024 * 1024, 30 * 1024 * 1024, "受信中(50%)"}, {30 * 1024 * 1024, 30 * 1024 * 1024, "受信中(100%)"}};
    // The page shows the last downProgress when its timer runs. A total of 0 or below keeps the
    // last percentage, and 15 MiB of 30 MiB still gives 50%.
    for (const auto& p : progress) {
        emit link->downProgress(p.received, p.total);
        EXPECT_EQ(linesAfter([this] { page->onTimeout(); }).value(0), QString::fromUtf8(p.shown));
    }
}

TEST_F(FirmwareUpdate, AGoodDownloadIsInstalledOnce)
{
    for (const int edition : {1, 2}) {
        SCOPED_TRACE(edition);
        startDownload(edition);
        ASSERT_TRUE(writeGoodDownload());
        runner.clear();
        // Edition 1's answer must move the fake clock by exactly 2000 ms before the check ends.
        // Edition 2 is not held to a time.
        const QDateTime before = fakeClock.now();
        EXPECT_EQ(answerDownload(QStringLiteral("0")).value(0), QStringLiteral("チェック中(100%)"));
        EXPECT_EQ(board.readFile(imageFile), image);
        // The installer arun starts once, in the background with its output discarded. No service
        // is restarted, because the installer takes over.
        EXPECT_EQ(runner.commands().filter(QStringLiteral("arun")),
                  QStringList{vnq::shellQuoted(board.path("/VnQo/var/fwup/arun")) + " > /dev/null 2>&1 &"});
        EXPECT_TRUE(restarts().isEmpty());
        if (edition == 1) {
            EXPECT_EQ(before.msecsTo(fakeClock.now()), 2000);
        }
        touch(QStringLiteral("Back"));
        EXPECT_FALSE(page.isNull()) << "the page stays while the installer runs";
        // Deleting the page while the installer runs must not restart the services either.
        delete page;
        EXPECT_TRUE(restarts().isEmpty()) << "the installer took over";
    }
}

// What the operator sees from the end of a good download until the installer runs: the check
// starts at 0 and ends at 100 in both cloud editions, whether the download is decoded piece by
// piece (the SOAP answer) or is the image itself (the JSON service).
TEST_F(FirmwareUpdate, TheCheckEndsAtAHundredInBothEditions)
{
    for (const int edition : {1, 2}) {
        SCOPED_TRACE(edition);
        startDownload(edition);
        ASSERT_TRUE(writeGoodDownload());
        // Waits for earlier updates first, because updatesOf with 0 expected only settles after fn
        // and keeps whatever arrived since.
        ASSERT_TRUE(peer.settle());
        const QStringList updates = updatesOf(
            [&] {
                if (edition == 1)
                    emit link->finishedGetFirmware(QStringLiteral("0"));
                else
                    emit link->finishedGetFirmware(0);
            },
            0);
        // The whole run of drawings is compared with a stored transcript for each edition.
        expectTranscript(edition == 1 ? QStringLiteral("firmware_installed_cloud") : QStringLiteral("firmware_installed_merid"),
                         updates);
        EXPECT_EQ(page->mode(), Form2FirmUpdate::Converting);
        EXPECT_EQ(runner.commands().filter(QStringLiteral("arun")).size(), 1);
        delete page;
    }
}

// While the page works the clock does not come back, however long it takes and whatever is
// touched meanwhile: from "Check" to its answer, from "Update" to the end of the download, and
// for good once the installer runs (the board restarts when it is done).
TEST_F(FirmwareUpdate, TheClockStaysAwayWhileARequestOrTheInstallerRuns)
{
    const auto staysPastTheReturnTime = [this](int edition, Form2FirmUpdate::PageMode mode) {
        // Checking stops right after Check. Downloading stops after Update, and Converting after a
        // good download has been answered.
        if (mode == Form2FirmUpdate::Checking) {
            openPage(edition);
            touch(QStringLiteral("Check"));
        } else {
            startDownload(edition);
        }
        if (mode == Form2FirmUpdate::Converting) {
            ASSERT_TRUE(writeGoodDownload());
            answerDownload(QStringLiteral("0"));
        }
        ASSERT_EQ(page->mode(), mode);
        // Past the return time with nothing touched, and again after Back and a card touch: the
        // clock must not take the page back either time.
        tickAfter(pastReturnTimeMs);
        ASSERT_FALSE(page.isNull()) << "left alone";
        touch(QStringLiteral("Back"));
        emit ICCardModule::getInstance()->cardTouch(true, QStringLiteral("0123456789ABCDEF"), 0, 7,
                                                    QStringLiteral("鈴木"));
        tickAfter(pastReturnTimeMs);
        ASSERT_FALSE(page.isNull()) << "touched";
        EXPECT_EQ(probe->currentPage(), page.data());
        // The page is deleted by hand, so the next state starts again from the clock.
        delete page;
    };
    for (const int edition : {1, 2}) {
        for (const auto mode : {Form2FirmUpdate::Checking, Form2FirmUpdate::Downloading, Form2FirmUpdate::Converting}) {
            SCOPED_TRACE(testing::Message() << "edition " << edition << ", state " << mode);
            staysPastTheReturnTime(edition, mode);
        }
    }
}

// A request that ends without the installer leaves the page to the return to the clock again.
TEST_F(FirmwareUpdate, AfterAFailedStepTheClockComesBack)
{
    const struct {
        const char* name;
        int edition;
        std::function<void()> fail;
        Form2FirmUpdate::PageMode mode;
    } cases[] = {
        {"check failed", 1,
         [this] {
             openPage(1);
             touch(QStringLiteral("Check"));
             answerVersion(QStringLiteral("-9999"), QString());
         },
         Form2FirmUpdate::CheckFailed},
        {"download failed", 2, [this] { startDownload(2); answerDownload(QStringLiteral("-1003")); },
         Form2FirmUpdate::DownloadFailed},
        {"image rejected", 1,
         [this] {
             startDownload(1);
             // A well-formed SOAP answer whose image does not match the announced size and hash.
             ASSERT_TRUE(board.writeFile(receiveFile, "<result>0</result><firmware_data>"
                                                          + QByteArray("not the image").toBase64() + "</firmware_data>"));
             answerDownload(QStringLiteral("0"));
         },
         Form2FirmUpdate::ConvertFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail();
        // Each failed state lets the return time work again: after tickAfter the page is gone and
        // the clock shows no page.
        ASSERT_EQ(page->mode(), c.mode);
        tickAfter(pastReturnTimeMs);
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(probe->currentPage(), nullptr);
    }
}

TEST_F(FirmwareUpdate, FailuresRestartTheStoppedServices)
{
    // Expected in this order: the web server reboot with its argument, then the network and system
    // watch programs.
    const QStringList restartCommands{"/VnQo/bin/vnq_lighttpd_reboot 80", "/VnQo/bin/vnq_netif_watch_starter",
                                      "/VnQo/bin/vnq_system_watch"};
    // A failed download.
    startDownload(1);
    runner.clear();
    EXPECT_EQ(answerDownload(QStringLiteral("-21")), (QStringList{"エラー：-21", "トークンの有効期限", "が切れています"}));
    EXPECT_EQ(page->mode(), Form2FirmUpdate::DownloadFailed);
    EXPECT_EQ(restarts(), restartCommands);

    // A download whose image does not match the announced hash.
    startDownload(2);
    // The appended bytes change both the size and the hash. The image is therefore refused before
    // it is written to imageFile, and arun never starts.
    ASSERT_TRUE(board.writeFile(receiveFile, image + "tampered"));
    runner.clear();
    EXPECT_EQ(answerDownload(QStringLiteral("0")), (QStringList{"エラー：-1", "イメージが異常です"}));
    EXPECT_EQ(page->mode(), Form2FirmUpdate::ConvertFailed);
    EXPECT_FALSE(board.exists(imageFile));
    EXPECT_TRUE(runner.commands().filter(QStringLiteral("arun")).isEmpty());
    EXPECT_EQ(restarts(), restartCommands);

    // The page deleted while downloading.
    startDownload(1);
    runner.clear();
    // returnPage removes the page in the middle of the download. Only the two watch restarts are
    // checked here.
    clock->returnPage(page, false);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(restarts().filter(QStringLiteral("_watch")), restartCommands.mid(1));
}

TEST_F(FirmwareUpdate, WithoutAWorkerTheCheckFailsAtOnce)
{
    // No cloud edition is installed, so there is no worker, and Check fails at once with the
    // network error lines.
    updatesOf([this] { clock->movePage(5, nullptr); });
    page = shownPage<Form2FirmUpdate>();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(linesAfter([this] { touch(QStringLiteral("Check")); }), (QStringList{"エラー", "ネットワーク異常です"}));
    touch(QStringLiteral("Back"));
    EXPECT_TRUE(page.isNull());
}

}  // namespace
