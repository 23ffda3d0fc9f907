/*
 * Keeps songs in a vector indexed by song id, with null holes for ids that are not loaded, and
 * drives their volumes. Per-song fades step once per Update call, and a global fade moves
 * gMusicMasterVolume in a straight line over a given number of updates. Device work goes through
 * the DefMusicInfo virtuals of the objects a back end makes in CreateMusicInfo. gSongEnded is
 * atomic so that a back end may set it from another thread.
 */
#include "sound/DefMusicInterface.h"

#include "sound/DefMusicInfo.h"

namespace Lark
{

// Every song's ApplyVolume multiplies by this, so changing it needs a pass of ApplyVolume over all
// songs.
float gMusicMasterVolume = 1.0f;
std::atomic<bool> gSongEnded{false};

DefMusicInterface::DefMusicInterface()
{
    // A new interface starts at full master volume with no pending song end.
    gMusicMasterVolume = 1.0f;
    gSongEnded = false;
}

DefMusicInterface::~DefMusicInterface()
{
    for (DefMusicInfo* song : mSongs)
        delete song;
}

DefMusicInfo* DefMusicInterface::GetMusicInfo(int32_t songId)
{
    if (songId < 0 || size_t(songId) >= mSongs.size())
        return nullptr;
    return mSongs[size_t(songId)];
}

DefMusicInfo* DefMusicInterface::CreateMusicInfo(const std::string&) { return nullptr; }

void DefMusicInterface::ApplyVolume()
{
    for (DefMusicInfo* song : mSongs)
        if (song != nullptr)
            song->ApplyVolume();
}

bool DefMusicInterface::LoadMusic(int32_t songId, const std::string& fileName)
{
    // An id that is already loaded is refused; unload it first to replace it.
    if (songId < 0 || GetMusicInfo(songId) != nullptr)
        return false;
    DefMusicInfo* song = CreateMusicInfo(fileName);
    if (song == nullptr)
        return false;
    if (size_t(songId) >= mSongs.size())
        mSongs.resize(size_t(songId) + 1, nullptr);
    song->mFileName = fileName;
    mSongs[size_t(songId)] = song;
    return true;
}

void DefMusicInterface::PlayMusic(int32_t songId, int32_t startPos, bool noLoop)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
    {
        // Playing cancels any fade and starts at the song's cap.
        song->mVolume = song->mVolumeCap;
        song->mVolumeAdd = 0.0f;
        song->mStopOnFade = noLoop;
        song->Play(startPos, noLoop);
    }
}

void DefMusicInterface::StopMusic(int32_t songId)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
    {
        song->mVolume = 0.0f;
        song->Stop();
    }
}

void DefMusicInterface::StopAllMusic()
{
    for (int32_t id = 0; id < int32_t(mSongs.size()); ++id)
        StopMusic(id);
}

void DefMusicInterface::PauseMusic(int32_t songId)
{
    DefMusicInfo* song = GetMusicInfo(songId);
    if (song != nullptr && song->IsPlaying())
        song->Pause();
}

void DefMusicInterface::PauseAllMusic()
{
    for (int32_t id = 0; id < int32_t(mSongs.size()); ++id)
        PauseMusic(id);
}

void DefMusicInterface::ResumeMusic(int32_t songId)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
        song->Resume();
}

void DefMusicInterface::ResumeAllMusic()
{
    for (DefMusicInfo* song : mSongs)
        if (song != nullptr && song->IsPaused())
            song->Resume();
}

void DefMusicInterface::UpdateMusicBuffer(int32_t songId, int32_t amount)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
        song->UpdateBuffer(amount);
}

void DefMusicInterface::SetPositionFromEnd(int32_t songId, int32_t bytesBeforeEnd)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
        song->SetPositionFromEnd(bytesBeforeEnd);
}

void DefMusicInterface::SetMusicAmplify(int32_t songId, double amplify)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
        song->SetAmplify(amplify);
}

void DefMusicInterface::UnloadMusic(int32_t songId)
{
    DefMusicInfo* song = GetMusicInfo(songId);
    if (song == nullptr)
        return;
    StopMusic(songId);
    song->Stop();
    delete song;
    // The slot is emptied, not removed, so other ids keep their places.
    mSongs[size_t(songId)] = nullptr;
}

void DefMusicInterface::UnloadAllMusic()
{
    for (DefMusicInfo* song : mSongs)
    {
        if (song != nullptr)
        {
            song->Stop();
            delete song;
        }
    }
    mSongs.clear();
}

void DefMusicInterface::FadeIn(int32_t songId, int32_t offset, double step, bool noLoop)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
    {
        // mVolume is not reset, so the fade climbs from the current volume by step per Update
        // until it reaches the cap.
        song->mVolumeAdd = float(step);
        song->mStopOnFade = noLoop;
        song->Play(offset, noLoop);
    }
}

void DefMusicInterface::FadeOut(int32_t songId, bool stopWhenFaded, double step)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
    {
        // A silent song keeps its current step, so it is not given a fade-out.
        if (song->mVolume != 0.0f)
            song->mVolumeAdd = -float(step);
        song->mStopOnFade = stopWhenFaded;
    }
}

void DefMusicInterface::FadeOutAll(bool stopWhenFaded, double step)
{
    for (DefMusicInfo* song : mSongs)
    {
        if (song != nullptr)
        {
            // Unlike FadeOut, this applies to silent songs too; on the next Update they clamp at 0
            // and stop when stopWhenFaded is set.
            song->mVolumeAdd = -float(step);
            song->mStopOnFade = stopWhenFaded;
        }
    }
}

void DefMusicInterface::SetSongVolume(int32_t songId, double volume)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
    {
        song->mVolume = float(volume);
        song->ApplyVolume();
    }
}

void DefMusicInterface::SetSongMaxVolume(int32_t songId, double volume)
{
    if (DefMusicInfo* song = GetMusicInfo(songId))
    {
        song->mVolumeCap = float(volume);
        // Lowering the cap also lowers a louder current volume to it.
        if (song->mVolume > song->mVolumeCap)
            song->mVolume = song->mVolumeCap;
        song->ApplyVolume();
    }
}

bool DefMusicInterface::IsFadingOut(int32_t songId)
{
    DefMusicInfo* song = GetMusicInfo(songId);
    return song != nullptr && song->mVolumeAdd < 0.0f;
}

bool DefMusicInterface::IsPlaying(int32_t songId)
{
    DefMusicInfo* song = GetMusicInfo(songId);
    return song != nullptr && song->IsPlaying();
}

bool DefMusicInterface::IsActive(int32_t songId)
{
    DefMusicInfo* song = GetMusicInfo(songId);
    return song != nullptr && (song->IsPlaying() || song->IsPaused());
}

bool DefMusicInterface::CheckSongEnded()
{
    // Reading clears the flag, so each end is seen once; several ends between two checks read as
    // one.
    return gSongEnded.exchange(false);
}

bool DefMusicInterface::IsSongLoaded(int32_t songId)
{
    return GetMusicInfo(songId) != nullptr;
}

void DefMusicInterface::SetGlobalFade(double target, int32_t updates)
{
    // The fade starts from the master volume in force now and restarts its step count.
    mFadeStart = gMusicMasterVolume;
    mFadeTarget = float(target);
    mFadeUpdates = updates;
    mFadeStep = 0;
}

void DefMusicInterface::SetVolume(double volume)
{
    // With mVolumeScale 0.5, a volume of 0.8 sets the master volume to 0.4.
    gMusicMasterVolume = float(mVolumeScale * volume);
    ApplyVolume();
}

bool DefMusicInterface::TakeOverMusic(MusicInterface* other)
{
    DefMusicInterface* from = dynamic_cast<DefMusicInterface*>(other);
    if (from == nullptr)
        return false;
    // Songs are reloaded from their file names under the same ids; their play state is not carried
    // over, and ids already loaded here are skipped by LoadMusic.
    for (int32_t id = 0; id < int32_t(from->mSongs.size()); ++id)
        if (DefMusicInfo* song = from->GetMusicInfo(id))
            LoadMusic(id, song->mFileName);
    return true;
}

void DefMusicInterface::SuspendAll(bool pause)
{
    for (DefMusicInfo* song : mSongs)
    {
        if (song == nullptr)
            continue;
        // Only songs playing now are marked, so resuming does not start songs the caller had
        // paused.
        if (pause && song->IsPlaying())
        {
            song->Pause();
            song->mSuspended = true;
        }
        else if (!pause && song->mSuspended)
        {
            song->Resume();
            song->mSuspended = false;
        }
    }
}

void DefMusicInterface::SetOutputPaused(bool paused)
{
    // Without mPauseSongsWithOutput the songs are left as they are.
    if (mPauseSongsWithOutput)
        SuspendAll(paused);
}

void DefMusicInterface::UpdateSongFade(DefMusicInfo& song)
{
    // Volume 0.9 with step 0.25 and cap 1 gives 1.15, which clamps to 1 and ends the fade. Volume
    // 0.1 with step -0.25 clamps to 0 and stops the song when mStopOnFade is set.
    song.mVolume += song.mVolumeAdd;
    if (song.mVolume > song.mVolumeCap)
    {
        song.mVolume = song.mVolumeCap;
        song.mVolumeAdd = 0.0f;
    }
    else if (song.mVolume < 0.0f)
    {
        song.mVolume = 0.0f;
        song.mVolumeAdd = 0.0f;
        if (song.mStopOnFade)
            song.Stop();
    }
    song.ApplyVolume();
}

void DefMusicInterface::Update()
{
    for (DefMusicInfo* song : mSongs)
        if (song != nullptr && song->mVolumeAdd != 0.0f)
            UpdateSongFade(*song);
    if (mFadeUpdates > 0)
    {
        ++mFadeStep;
        // From 1 to 0 over 4 updates, steps 1 to 3 give 0.75, 0.5 and 0.25; step 4 sets 0 exactly
        // and ends the fade.
        if (mFadeStep < mFadeUpdates)
        {
            gMusicMasterVolume =
                (float(mFadeUpdates - mFadeStep) * mFadeStart + float(mFadeStep) * mFadeTarget) / float(mFadeUpdates);
        }
        else
        {
            gMusicMasterVolume = mFadeTarget;
            mFadeStep = 0;
            mFadeUpdates = 0;
        }
        ApplyVolume();
    }
}

}
