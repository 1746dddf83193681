#pragma once

#include "soundmodule.h"

namespace vnq::test {

// The touch and card sound levels belong to the process: a test that sets them, or loads
// them from the settings, would pass them on to the next. While this object lives, and after,
// both stand where a new process has them: 0, nothing sounds until the settings are loaded.
class FreshSoundLevels {
public:
    FreshSoundLevels() { reset(); }
    ~FreshSoundLevels() { reset(); }
    FreshSoundLevels(const FreshSoundLevels&) = delete;
    FreshSoundLevels& operator=(const FreshSoundLevels&) = delete;

private:
    static void reset()
    {
        SoundModule::touchVolume = 0;
        SoundModule::cardVolume = 0;
    }
};

}  // namespace vnq::test
