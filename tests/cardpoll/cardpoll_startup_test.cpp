// Start-up: the chip's status file, the start gate on /var/log/iccard_start, and the steps
// that end the program when the reader cannot be brought up.
#include "boardobstacle.h"
#include "cardpoll_harness.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using cardpolltest::kGiveUpMs;
using cardpolltest::CardpollBoard;
using cardpolltest::countOf;
using cardpolltest::waitUntil;
using vnq::sim::Bytes;
using vnq::sim::CardField;
using vnq::sim::Fault;

using StartUp = CardpollBoard;

TEST_F(StartUp, WritesTheStatusFileAndConfiguresTheRfRegisters)
{
    startCardpoll();
    ASSERT_TRUE(waitForFelicaPolls(1));
    EXPECT_EQ(root.readFile("/tmp/iccard.status"), QByteArray("61-0120\n"));
    const std::string out = output();
    EXPECT_NE(out.find("<< Polling Service for KT-R610 --- ver 1.0 "), std::string::npos) << out;
    EXPECT_NE(out.find("IC type:          61\nFirmware version: 0120\n"), std::string::npos) << out;

    // The analog registers read back are loaded as RF configuration item 0B.
    const std::vector<Bytes> commands = chipCommands.commands();
    const Bytes read = { 0xD4, 0x06, 0xA0, 0x1B, 0xA0, 0x1C, 0xA0, 0x1D, 0xA0,
                         0x1E, 0xA0, 0x1F, 0xA0, 0x20, 0xA0, 0x21, 0xA0, 0x22 };
    const Bytes config = { 0xD4, 0x32, 0x0B, 0x59, 0xF4, 0x3F, 0x11, 0x4D, 0x85, 0x61, 0x6F };
    const auto at = std::find(commands.begin(), commands.end(), read);
    ASSERT_NE(at, commands.end());
    ASSERT_NE(at + 1, commands.end());
    EXPECT_EQ(*(at + 1), config);
}

TEST_F(StartUp, PollingWaitsForTheStartMarker)
{
    startCardpoll({}, false, "50");
    ASSERT_TRUE(waitUntil([&] { return commandLog().find("logger KTR610 SyncFileCheck Start") != std::string::npos; }));
    EXPECT_EQ(felicaPolls() + typeAPolls(), 0);
    ASSERT_TRUE(root.writeFile("/var/log/iccard_start", ""));
    ASSERT_TRUE(waitForFelicaPolls(1));
    const std::string log = commandLog();
    EXPECT_NE(log.find("logger KTR610 SyncFile OK!!"), std::string::npos) << log;
    EXPECT_EQ(log.find("TimeOUT"), std::string::npos) << log;
}

TEST_F(StartUp, PollingStartsWhenTheMarkerNeverCame)
{
    startCardpoll({}, false, "1");
    ASSERT_TRUE(waitForFelicaPolls(1));
    const std::string log = commandLog();
    EXPECT_NE(log.find("logger KTR610 FlieCheck TimeOUT..."), std::string::npos) << log;
    EXPECT_EQ(log.find("SyncFile OK!!"), std::string::npos) << log;
}

// A FIFO, a link or a folder at the marker is no marker: the service neither waits on the FIFO
// nor takes the file a link leads to, says once why, and polls once the gate's time is up.
class StartGate : public CardpollBoard, public ::testing::WithParamInterface<vnq::test::Obstacle> {};

TEST_P(StartGate, AMarkerThatIsNoRegularFileIsNone)
{
    const QString marker = root.path("/var/log/iccard_start");
    vnq::test::PlacedObstacle placed(GetParam(), marker, "");
    ASSERT_TRUE(placed.placed());
    startCardpoll({}, false, "1");
    ASSERT_TRUE(waitForFelicaPolls(1)) << output();
    const std::string log = commandLog();
    EXPECT_NE(log.find("logger KTR610 FlieCheck TimeOUT..."), std::string::npos) << log;
    EXPECT_EQ(log.find("SyncFile OK!!"), std::string::npos) << log;
    EXPECT_FALSE(placed.readerCame()) << "the FIFO was opened: the gate waited on it";
    const std::string refusal = marker.toStdString() + " not read: " + vnq::test::obstacleReason(GetParam()) + "\n";
    EXPECT_EQ(countOf(output(), refusal), 1u) << output();
}

INSTANTIATE_TEST_SUITE_P(Obstacles, StartGate,
                         ::testing::Values(vnq::test::Obstacle::Fifo, vnq::test::Obstacle::Link,
                                           vnq::test::Obstacle::Folder),
                         [](const ::testing::TestParamInfo<vnq::test::Obstacle>& info) {
                             return std::string(vnq::test::obstacleName(info.param));
                         });

// The simulated reader's first answers come late, as a busy machine holds the reader's process
// up: each past the time-out of the service's exchanges (a second here), within the wait of its
// start-up (VNQ_CARDPOLL_START_WAIT_MS, as ./vq run sets it). The service comes up and polls.
TEST_F(StartUp, WaitsForAReaderWhoseFirstAnswersComeLate)
{
    sim.holdAnswers(3, std::chrono::milliseconds(2500));
    startCardpoll();
    ASSERT_TRUE(waitUntil([&] { return felicaPolls() > 0 || !cardpoll.running(); }));
    EXPECT_GT(felicaPolls(), 0) << output();
    EXPECT_EQ(root.readFile("/tmp/iccard.status"), QByteArray("61-0120\n"));
    EXPECT_EQ(output().find("failed:"), std::string::npos) << output();
}

struct FailureCase {
    const char* name;
    bool badPort;
    Bytes command;   // answered with `answer` instead of the chip's answer, the nth time it comes
    Bytes answer;
    const char* line;
    const char* logger;
    // The last line of the service's output, on its standard error: which step failed and why
    // (<port> stands for the port it was given).
    const char* why;
    int nth = 1;
    Fault fault = Fault::None;           // the reader's from the start
    const char* startWaitMs = nullptr;   // VNQ_CARDPOLL_START_WAIT_MS, the harness's where none
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartUpFailures : public CardpollBoard, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartUpFailures, EndTheProgramWithTheirLineAndLoggerText)
{
    const FailureCase& c = GetParam();
    const Bytes command = c.command, answer = c.answer;
    auto seen = std::make_shared<int>(0);  // the hook runs on the reader's thread
    setHook([command, answer, nth = c.nth, seen](const Bytes& cmd, CardField*) -> std::optional<Bytes> {
        if (cmd == command && ++*seen == nth)
            return answer;
        return std::nullopt;
    });
    if (c.fault != Fault::None)
        sim.setFault(c.fault);
    if (c.startWaitMs != nullptr)
        extraEnv.push_back(std::string("VNQ_CARDPOLL_START_WAIT_MS=") + c.startWaitMs);
    const std::string port = root.path("/dev/none").toStdString();
    startCardpoll(c.badPort ? std::vector<std::string>{ "-p", port } : std::vector<std::string>{});
    int status = -1;
    ASSERT_TRUE(cardpoll.waitExit(cardpolltest::kGiveUpMs, &status));
    EXPECT_EQ(status, 255);
    const std::string out = output();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_NE(commandLog().find(std::string("logger ") + c.logger), std::string::npos) << commandLog();
    EXPECT_EQ(felicaPolls(), 0);
    std::string why = c.why;
    if (why.find("<port>") != std::string::npos)
        why.replace(why.find("<port>"), 6, port);
    EXPECT_TRUE(out.size() >= why.size() && out.compare(out.size() - why.size(), why.size(), why) == 0)
        << "ends with: " << why << "output:\n" << out;
}

const Bytes kRegisterRead = { 0xD4, 0x06, 0xA0, 0x1B, 0xA0, 0x1C, 0xA0, 0x1D, 0xA0,
                              0x1E, 0xA0, 0x1F, 0xA0, 0x20, 0xA0, 0x21, 0xA0, 0x22 };
const Bytes kReset = { 0xD4, 0x18, 0x01 };

INSTANTIATE_TEST_SUITE_P(
    Steps, StartUpFailures,
    ::testing::Values(
        FailureCase{ "open", true, {}, {}, "Cannot open the device(", "KTR610 オープン失敗",
                     "cardpoll: opening the reader's line <port> failed: No such file or directory\n" },
        FailureCase{ "version", false, { 0xD4, 0x02 }, { 0xD5, 0x03, 0x61 },
                     "Failure in ktr610_get_firmware_version():15\n", "KTR610 バージョン取得失敗",
                     "cardpoll: reading the reader's firmware version failed: the answer to the firmware version command "
                     "(D4 02) is not one it takes; it was answered D5 03 61\n" },
        // Fewer register values than the RF configuration takes.
        FailureCase{ "registers", false, kRegisterRead, { 0xD5, 0x07, 0x59, 0xF4 }, "Failed read register (Error=15)\n",
                     "KTR610 RF設定取得失敗",
                     "cardpoll: reading the RF registers failed: the answer to the register read (D4 06 A0 1B A0 1C A0 1D "
                     "A0 1E A0 1F ...) is not one it takes; it was answered D5 07 59 F4\n" },
        // A step within the chip's initialisation is named by its command.
        FailureCase{ "initialisation", false, { 0xD4, 0x32, 0x05, 0x00, 0x00, 0x00 }, { 0x7F },
                     "Cannot initialize the device(", "KTR610 初期化失敗",
                     "cardpoll: initialising the reader failed: the answer to the RF configuration (D4 32 05 00 00 00) is "
                     "not one it takes; it was answered 7F\n" },
        // The reset after the initialisation's own.
        FailureCase{ "reset", false, kReset, { 0xD5, 0x18 }, "Failure in ktr610_reset():15\n", "KTR610 リセット失敗",
                     "cardpoll: resetting the reader failed: the answer to the reset (D4 18 01) is not one it takes; it "
                     "was answered D5 18\n",
                     2 },
        // A reader that answers nothing is waited for as long as the start-up waits, and no longer.
        FailureCase{ "silence", false, {}, {}, "Cannot initialize the device(", "KTR610 初期化失敗",
                     "cardpoll: initialising the reader failed: no answer to the reset (D4 18 01) within 2000 ms; nothing "
                     "came back\n",
                     1, Fault::Silence, "2000" },
        FailureCase{ "hang-up", false, {}, {}, "Cannot initialize the device(", "KTR610 初期化失敗",
                     "cardpoll: initialising the reader failed: the line hung up (the reader has closed it) at the reset "
                     "(D4 18 01)\n",
                     1, Fault::Close }),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        std::string name = info.param.name;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

}  // namespace
