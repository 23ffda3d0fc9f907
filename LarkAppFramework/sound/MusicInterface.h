#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

// The music tracks (songs) by small integer id. The bodies here form the
// null interface, which the application uses when sound or music is off:
// nothing loads, nothing plays, every call is safe. Volumes are 0..1; fade
// steps are volume changes per update.
class MusicInterface
{
public:
    MusicInterface() = default;
    virtual ~MusicInterface();
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    // Loads every song of other into the same ids here.
    virtual bool TakeOverMusic(MusicInterface* other);
    virtual bool LoadMusic(int32_t songId, const std::string& fileName);
    // startPos in bytes; below 0 continues where the song stands.
    virtual void PlayMusic(int32_t songId, int32_t startPos, bool noLoop);
    virtual void StopMusic(int32_t songId);
    virtual void PauseMusic(int32_t songId);
    virtual void ResumeMusic(int32_t songId);
    virtual void StopAllMusic();
    virtual void UpdateMusicBuffer(int32_t songId, int32_t amount);
    virtual void SetPositionFromEnd(int32_t songId, int32_t bytesBeforeEnd);
    virtual void UnloadMusic(int32_t songId);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    virtual void FadeIn(int32_t songId, int32_t offset, double step, bool noLoop);
    virtual void FadeOut(int32_t songId, bool stopWhenFaded, double step);
    virtual void FadeOutAll(bool stopWhenFaded, double step);
    virtual void SetSongVolume(int32_t songId, double volume);
    virtual void SetSongMaxVolume(int32_t songId, double volume);
    virtual bool IsFadingOut(int32_t songId);
    virtual bool IsPlaying(int32_t songId);
    virtual bool IsActive(int32_t songId);
    virtual bool CheckSongEnded();
    virtual bool IsSongLoaded(int32_t songId);
    // Fades the master music volume to target over that many updates.
    virtual void SetGlobalFade(double target, int32_t updates);
    // Master volume.
    virtual void SetVolume(double volume);
    virtual void SetMusicAmplify(int32_t songId, double amplify);
    virtual void UpdateOutput(bool flag);
    virtual bool ReservedQuery();
    virtual void SetOutputPaused(bool paused);
    // Once per logical update.
    virtual void Update();
};

}
