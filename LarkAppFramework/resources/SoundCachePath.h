#pragma once

#include <string>

namespace Lark
{

// Where the decoded (WAVE) copy of a sound file is cached: the cache folder
// followed by the sound's path with ".wav" in place of its extension.
//
// The sound's path comes from data files, so it is never allowed to leave
// the cache folder: separators are taken as '/', a drive prefix ("C:")
// becomes the folder "_drive_C", a leading '/' the folder "_root_", ".."
// becomes "_up_", and "." and empty components are dropped, so the usual
// relative paths map one to one. cacheDir is used as it is (normally
// GetCacheDir(), which ends in '/'); a '/' is added when it lacks one.
std::string MakeSoundCachePath(const std::string& cacheDir, const std::string& soundPath);

}
