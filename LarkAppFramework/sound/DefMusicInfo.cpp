/*
 * Defaults for a song with no back end: it never reports playing or paused, Play always fails, and
 * the other calls do nothing.
 */
#include "sound/DefMusicInfo.h"

namespace Lark
{

DefMusicInfo::~DefMusicInfo() = default;

void DefMusicInfo::UpdateBuffer(int32_t) {}
void DefMusicInfo::SetPositionFromEnd(int32_t) {}
bool DefMusicInfo::IsPaused() { return false; }
bool DefMusicInfo::IsPlaying() { return false; }
void DefMusicInfo::Pause() {}
bool DefMusicInfo::Play(int32_t, bool) { return false; }
void DefMusicInfo::ApplyVolume() {}
void DefMusicInfo::Resume() {}
void DefMusicInfo::SetAmplify(double) {}
void DefMusicInfo::Stop() {}

}
