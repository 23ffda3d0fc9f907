#pragma once
#include "Vec2.h"
#include "core/RefCount.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <map>
#include <string>

namespace Lark
{

class Font;
class Image;
class LarkString;
class MemoryImage;
class ObjLayerGroup;
class PhysObj;
class SharedImageRef;

// Game-wide helpers used by the game's effects and screens.

// ---- Switches and small queries.
// The debug build switch: on in this build; developer tools still need the
// application's developer setting as well. Deliberately fixed.
extern bool gDebugBuild;
// The debug build switch and the application's developer setting are both
// on: developer keys and tools answer only then.
bool IsDebugMode();
// Platform switches, false on this platform: no alternative text layout
// (tool tips are 500 wide), no touch layouts.
inline bool UseAltTextLayout() { return false; }
inline bool IsTouchInterface() { return false; }
inline bool ReturnFalse() { return false; }
inline float ReturnOneFloat() { return 1.0f; }
// The dialog skin keeps its normal button font.
inline bool UseAltButtonFont() { return false; }
// Accelerated drawing defers rendering a background's cached picture.
inline bool PrerenderBackgroundIn3D() { return false; }
// The mission mode parses its background files with the error boxes off.
inline bool QuietBackgroundParse() { return true; }
// Control schemes 0, 1, 2 and 10 play by keyboard and game pad.
bool IsGamePadScheme(int scheme);
// The size of the real window (the full-screen size in full-screen mode);
// 0 without an application.
int GetScreenWidth();
int GetScreenHeight();
// Dialogs that pause the game by their id alone: 8, 10, 13, 16, 21, 25,
// 26, 27, 30, 31, 32 and 37. The game mode adds its own cases.
bool IsPausingDialogId(int dialogId);

// The path of a file of the game's image folder: the art folder of the
// current resolution ("" or "res_800/", as the image loader holds it), then
// "images/", then name.
std::string ImagePath(const std::string& name);
// A file name read from data that may name a picture: not empty, not
// absolute and without "..", so it stays inside the folder it is read from.
bool IsPlainDataName(const std::string& name);
// The shared picture of path, kept in cache under key for the life of the
// cache's owner so that a screen loads each picture once; null without an
// application or when the picture does not load (nothing is cached then).
Image* LoadCachedImage(std::map<std::string, SharedImageRef>& cache, const std::string& key,
                       const std::string& path);

// Physics objects live in 800 x 600; the game lays out in 1024 x 768.
float Scale800To1024X(float value);
float Scale800To1024Y(float value);
float Scale1024To800X(float value);
float Scale1024To800Y(float value);
Vec2 Scale800To1024Point(const Vec2& p);
Vec2 Scale1024To800Point(const Vec2& p);

// ---- Progress, rank titles and counting.
// a + b held at the int range: scores and score parts come from saved games,
// replays and player files, which may carry any value.
inline int AddScores(int a, int b)
{
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(sum);
}
// The most levels a profile can reach.
constexpr int kMaxLevelCount = 137;
inline int GetMaxLevelCount() { return kMaxLevelCount; }
// Missions in a rank (stage): 11, 5 in the last rank 12, 0 below rank 0.
int GetLevelsInRank(int rank);
// String-table numbers of the two halves of a rank group's title: 752 and
// 753 + 2 x group; a group outside the table (2 x group above 273 taken
// unsigned, so any negative group too) gets the fallback 736 and 737.
int GetRankTitleFirstId(int group);
int GetRankTitleSecondId(int group);
// The texts of those numbers.
LarkString GetRankTitleFirst(int group);
LarkString GetRankTitleSecond(int group);
// Text 735 with the two titles of group level / 3 and the sub-rank
// level mod 3 + 1.
LarkString GetRankTitle(int level);
// Text 734 with the group's two titles.
LarkString GetRankTitleText(int group);
// Set bits of a positive number; 0 for 0 and negative numbers.
int CountBits(int n);

// ---- Paths of the game's folders. Relative to the resource base path,
// which stays empty in this game (deliberately fixed: the paths are
// relative to the resource folder the platform chose).
extern std::string gResourceBasePath;
std::string GetBackgroundPath(const std::string& name);
// (The ".opt" cache path of a background file is GetBackgroundOptimizePath
// beside the background manager.)
std::string LevelPath(const std::string& name);
std::string GetFontsPath(const std::string& name);

// ---- String-table attributes by entry number (empty text or the default
// when absent).
std::string GetLocalizedText(int id, const char* attribute);
int GetLocalizedInt(int id, const char* attribute, int defaultValue);

// ---- Objects and geometry.
// Drops one reference of the object held (deleting it at zero) and clears
// the holder's pointer; nothing for null.
template <class T>
void ReleaseRefCountPtr(T*& object)
{
    ReleaseRefCount(object);
    object = nullptr;
}
// The layer group of the game object hung on a physics object; null when
// there is none (never made here).
ObjLayerGroup* GetPhysObjLayerGroup(const PhysObj* object);
// True when a point moving from point along velocity meets the circle now
// or later; false for a zero velocity.
bool CircleHitAhead(const Vec2& centre, float radius, const Vec2& point, const Vec2& velocity);

// Drawn by level previews in place of the level's background while the
// image is set and the rectangle (the part of it behind the level) has a
// width and a height; the replay thumbnails set both for the duration of
// their renders. Not owned; process-wide, main thread.
extern Image* gThumbnailBackground;
extern Rect gThumbnailBackgroundRect;

// min + (max - min) x r / 2^31 with r a draw of the particle library's
// generator (seeded by the program, never C rand()): effects never move the
// simulation's generators, and the simulation never draws from this one.
float RandomFloat(float min, float max);

// The application has dialogs and the last one added has this id.
bool IsTopDialog(int dialogId);

// A copy of font scaled to the point size (0: its own size), kept in a
// cache by (font, size); the cache owns the copies. Null without a font.
Font* GetScaledFont(Font* font, int size);
// Deletes every cached scaled font (fonts rebuilt, shutdown).
void ClearGameGlobalMaps();

// The text drawn in the colour (0xRRGGBB) into an image of its bounds with
// a one-pixel margin; owned by the caller. Null without a font.
MemoryImage* MakeTextImage(const LarkString& text, Font* font, uint32_t color);
// For a window other than 1024 x 768: a stretched copy of image (which is
// deleted) with image's size as its logical size. Else image itself.
MemoryImage* RescaleImageToScreen(MemoryImage* image);

}
