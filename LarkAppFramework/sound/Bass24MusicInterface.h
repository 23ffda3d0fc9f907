#pragma once

#include "sound/DefMusicInterface.h"

namespace Lark
{

// The music interface over our audio layer: songs are streams of files in
// the pack file (read through it) or on the disk. It starts the shared
// audio device; when that did not start, songs fail to load.
class Bass24MusicInterface : public DefMusicInterface
{
public:
    Bass24MusicInterface();
    ~Bass24MusicInterface() override;

    DefMusicInfo* CreateMusicInfo(const std::string& fileName) override;
    void SetOutputPaused(bool paused) override;
    void UpdateOutput(bool on) override;
};

}
