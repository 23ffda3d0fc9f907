#pragma once

#include "sound/DefMusicInfo.h"

#include "AudioLib.h"

namespace Lark
{

// A song as an audio-layer stream, open from its load until it is deleted.
// Its volume is mVolume x the music master volume.
class Bass24MusicInfo : public DefMusicInfo
{
public:
    explicit Bass24MusicInfo(AudioLib::Handle stream);
    ~Bass24MusicInfo() override;

    void UpdateBuffer(int32_t amount) override;
    void SetPositionFromEnd(int32_t bytes) override;
    bool IsPaused() override;
    bool IsPlaying() override;
    void Pause() override;
    bool Play(int32_t offset, bool noLoop) override;
    void ApplyVolume() override;
    void Resume() override;
    void SetAmplify(double amplify) override;
    void Stop() override;

    AudioLib::Handle mStream;
};

}
