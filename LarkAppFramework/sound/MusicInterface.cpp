/*
 * Gives every MusicInterface method a default body: each action does nothing and each query
 * returns false, so an object of the base class accepts every call and plays nothing.
 * TakeOverMusic and LoadMusic return false, telling the caller that nothing was taken over or
 * loaded. IsActive is the one body that calls another, answering with IsPlaying, so a subclass
 * that overrides only IsPlaying gets a matching IsActive.
 */
#include "sound/MusicInterface.h"

namespace Lark
{

MusicInterface::~MusicInterface() = default;

bool MusicInterface::TakeOverMusic(MusicInterface*) { return false; }
bool MusicInterface::LoadMusic(int32_t, const std::string&) { return false; }
void MusicInterface::PlayMusic(int32_t, int32_t, bool) {}
void MusicInterface::StopMusic(int32_t) {}
void MusicInterface::PauseMusic(int32_t) {}
void MusicInterface::ResumeMusic(int32_t) {}
void MusicInterface::StopAllMusic() {}
void MusicInterface::UpdateMusicBuffer(int32_t, int32_t) {}
void MusicInterface::SetPositionFromEnd(int32_t, int32_t) {}
void MusicInterface::UnloadMusic(int32_t) {}
void MusicInterface::UnloadAllMusic() {}
void MusicInterface::PauseAllMusic() {}
void MusicInterface::ResumeAllMusic() {}
void MusicInterface::FadeIn(int32_t, int32_t, double, bool) {}
void MusicInterface::FadeOut(int32_t, bool, double) {}
void MusicInterface::FadeOutAll(bool, double) {}
void MusicInterface::SetSongVolume(int32_t, double) {}
void MusicInterface::SetSongMaxVolume(int32_t, double) {}
bool MusicInterface::IsFadingOut(int32_t) { return false; }
bool MusicInterface::IsPlaying(int32_t) { return false; }
bool MusicInterface::IsActive(int32_t songId) { return IsPlaying(songId); }
bool MusicInterface::CheckSongEnded() { return false; }
bool MusicInterface::IsSongLoaded(int32_t) { return false; }
void MusicInterface::SetGlobalFade(double, int32_t) {}
void MusicInterface::SetVolume(double) {}
void MusicInterface::SetMusicAmplify(int32_t, double) {}
// DefMusicInterface declares no override of UpdateOutput or ReservedQuery, so for it these stay
// empty and false.
void MusicInterface::UpdateOutput(bool) {}
bool MusicInterface::ReservedQuery() { return false; }
void MusicInterface::SetOutputPaused(bool) {}
void MusicInterface::Update() {}

}
