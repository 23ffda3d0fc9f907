#pragma once

#include "sound/MusicInterface.h"

#include <atomic>
#include <vector>

namespace Lark
{

class DefMusicInfo;

// The music master volume (0..1) that the back end multiplies every song's
// volume by; 1.0 once a DefMusicInterface is made. Main thread.
extern float gMusicMasterVolume;
// Set, on the audio thread, when any song reaches its end; read and cleared
// by CheckSongEnded on the main thread.
extern std::atomic<bool> gSongEnded;

// The songs by id, with per-song fades towards a cap or silence, a global
// fade of the master volume over a number of updates, and pausing. The
// device work is done by a back end, whose CreateMusicInfo makes the songs.
// Main thread only.
class DefMusicInterface : public MusicInterface
{
public:
    DefMusicInterface();
    ~DefMusicInterface() override;

    bool TakeOverMusic(MusicInterface* other) override;
    bool LoadMusic(int32_t songId, const std::string& fileName) override;
    void PlayMusic(int32_t songId, int32_t startPos, bool noLoop) override;
    void StopMusic(int32_t songId) override;
    void PauseMusic(int32_t songId) override;
    void ResumeMusic(int32_t songId) override;
    void StopAllMusic() override;
    void UpdateMusicBuffer(int32_t songId, int32_t amount) override;
    void SetPositionFromEnd(int32_t songId, int32_t bytesBeforeEnd) override;
    void UnloadMusic(int32_t songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int32_t songId, int32_t offset, double step, bool noLoop) override;
    void FadeOut(int32_t songId, bool stopWhenFaded, double step) override;
    void FadeOutAll(bool stopWhenFaded, double step) override;
    void SetSongVolume(int32_t songId, double volume) override;
    void SetSongMaxVolume(int32_t songId, double volume) override;
    bool IsFadingOut(int32_t songId) override;
    bool IsPlaying(int32_t songId) override;
    bool IsActive(int32_t songId) override;
    bool CheckSongEnded() override;
    bool IsSongLoaded(int32_t songId) override;
    void SetGlobalFade(double target, int32_t updates) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int32_t songId, double amplify) override;
    void SetOutputPaused(bool paused) override;
    void Update() override;

    // The back end's: a new song of the file, or null.
    virtual DefMusicInfo* CreateMusicInfo(const std::string& fileName);
    // Re-applies every song's volume.
    virtual void ApplyVolume();
    virtual void SuspendAll(bool pause);

    // The song of the id, or null.
    DefMusicInfo* GetMusicInfo(int32_t songId);

    bool mPauseSongsWithOutput = false;
    int32_t mFadeStep = 0;
    float mFadeTarget = 0.0f;
    float mFadeStart = 0.0f;
    int32_t mFadeUpdates = 0;            // 0: no global fade
    std::vector<DefMusicInfo*> mSongs;   // owned; index = song id
    float mVolumeScale = 1.0f;

private:
    void UpdateSongFade(DefMusicInfo& song);
};

}
