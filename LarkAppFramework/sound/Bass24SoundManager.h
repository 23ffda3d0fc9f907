#pragma once

#include "sound/DefSoundManager.h"

namespace Lark
{

// The sound manager over our audio layer: it starts the shared audio
// device and, when that runs, makes its tables and is initialized; a
// manager whose device did not start stays uninitialized (the application
// then uses the null manager).
class Bass24SoundManager : public DefSoundManager
{
public:
    Bass24SoundManager();
    ~Bass24SoundManager() override;

    void SetOutputPaused(bool paused) override;
    SoundInstance* CreateInstanceForSound(DefSoundInfo* entry) override;
    DefSoundInfo* CreateSoundInfo() override;
    SoundInstance* CreateStreamingSound(int32_t frequency, int32_t channels, int32_t flags) override;
};

}
