/*
 * Checks that each card answer of ICCardModule reaches the recording runner as one backgrounded
 * aplay command for a file under the card level's sound directory. The voice-mode setting picks
 * the clock-in and clock-out files. Each case loads fresh sound levels and a temporary board, and
 * writes the setting into the shipped databases unless its mode is -1. It then sets both levels
 * before playing.
 */
#include "dbsetting.h"
#include "iccardmodule.h"
#include "recordingrunner.h"
#include "shippeddatabases.h"
#include "soundlevels.h"
#include "soundmodule.h"
#include "tempboardroot.h"

#include <gtest/gtest.h>

namespace {

// The file each card answer plays, by the voice setting "音声モード" (-1: not readable).
struct VoiceCase {
    int voiceMode;
    const char* shukkin;
    const char* taikin;
};

void PrintTo(const VoiceCase& c, std::ostream* os)
{
    *os << "voice mode " << c.voiceMode;
}

class CardSounds : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(CardSounds, VoiceModeChoosesTheClockInAndClockOutFiles)
{
    const VoiceCase& c = GetParam();
    vnq::test::FreshSoundLevels levels;
    vnq::test::TempBoardRoot board;
    vnq::test::RecordingRunner runner;
    // Mode -1 installs no databases, so the setting cannot be read and the answers play
    // BUTTON.wav, as with mode 0.
    if (c.voiceMode >= 0) {
        ASSERT_TRUE(vnq::test::installShippedDatabases(board));
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("音声モード"), c.voiceMode));
    }
    SoundModule::cardVolume = 2;
    SoundModule::touchVolume = 1;

    ICCardModule::playShukkinSound();
    ICCardModule::playTaikinSound();
    ICCardModule::playOKSound();
    ICCardModule::playNGSound();

    const auto aplay = [&](const char* file) {
        return QStringLiteral("nice -n -20 aplay %1/VnQo/app/Sound/2/%2 > /dev/null 2>&1 &")
            .arg(board.root(), QLatin1String(file));
    };
    // All four answers take card level 2 as their directory, not touch level 1, so even the OK and
    // NG files play from Sound/2.
    EXPECT_EQ(runner.commands(),
              (QStringList{aplay(c.shukkin), aplay(c.taikin), aplay("BUTTON.wav"), aplay("ERROR.wav")}));

    // Card answers are silent at card level 0, whatever the touch level.
    runner.clear();
    SoundModule::cardVolume = 0;
    ICCardModule::playShukkinSound();
    ICCardModule::playNGSound();
    EXPECT_TRUE(runner.calls().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(VoiceModes, CardSounds,
                         ::testing::Values(VoiceCase{1, "IN.wav", "OUT.wav"},
                                           VoiceCase{0, "BUTTON.wav", "BUTTON.wav"},
                                           VoiceCase{-1, "BUTTON.wav", "BUTTON.wav"}));

}  // namespace
