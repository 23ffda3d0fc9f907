#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

class Font;
class Image;
class ResourceManager;

// The game's fixed names for the images, sounds and fonts of the resource
// manifest ("properties/resources.xml"). Each id has a name, which is the
// name of its manifest entry, and one global of the same name that holds
// what the id is bound to: IMAGE_BALL is the image of IMAGE_BALL_ID, an
// Image* not owned (the manager's entry keeps it alive), SOUND_POP the sound
// manager's id of SOUND_POP_ID, FONT_HUGE a Font* owned by the manager.
// Globals start zero and are filled group by group by the extractors below,
// after the manager has loaded the group.
//
// Threads: the loading thread binds "Init" and "LoadingThread" while the
// main thread shows the loading screen (it reads no global of a group
// before the application flag of that group says it is bound); everything
// else, both look-ups included, runs on the main thread.
enum ResourceId : int32_t
{
#define GLIMMER_RESOURCE_IMAGE(name) name##_ID,
#define GLIMMER_RESOURCE_SOUND(name) name##_ID,
#define GLIMMER_RESOURCE_FONT(name) name##_ID,
#include "common/ResourceIdList.inc"
#undef GLIMMER_RESOURCE_IMAGE
#undef GLIMMER_RESOURCE_SOUND
#undef GLIMMER_RESOURCE_FONT
    // The number of ids, and what the look-ups answer when they find nothing.
    RESOURCE_ID_COUNT
};

static_assert(RESOURCE_ID_COUNT == 633, "the manifest holds 633 named resources");

#define GLIMMER_RESOURCE_IMAGE(name) extern Image* name;
#define GLIMMER_RESOURCE_SOUND(name) extern int32_t name;
#define GLIMMER_RESOURCE_FONT(name) extern Font* name;
#include "common/ResourceIdList.inc"
#undef GLIMMER_RESOURCE_IMAGE
#undef GLIMMER_RESOURCE_SOUND
#undef GLIMMER_RESOURCE_FONT

// ---- Binding by group ----
// Each extractor binds every id of its group: it fetches them in byte order
// of their names and stores each into its global. false at the first
// resource the manager cannot hand out (its error text then names it); the
// ids fetched before keep what they got, the ids after keep what they held.
bool ExtractLoadingScreenResources(ResourceManager& manager);
bool ExtractInitResources(ResourceManager& manager);
bool ExtractLoadingThreadResources(ResourceManager& manager);
bool ExtractPowerupWidgetResources(ResourceManager& manager);
bool ExtractStoryScreenResources(ResourceManager& manager);
bool ExtractMapScreenResources(ResourceManager& manager);
bool ExtractFameResources(ResourceManager& manager);
bool ExtractTrophyResources(ResourceManager& manager);
bool ExtractTouchResources(ResourceManager& manager);
// The extractor of the group of that exact name (case counts); false for a
// name that is no group, with nothing bound and no error text.
bool ExtractResourcesByName(ResourceManager& manager, const std::string& group);

// ---- Look-ups ----
// The id of a name (exact, case counts), or RESOURCE_ID_COUNT.
ResourceId GetIdByStringId(const std::string& name);
// The id's name; empty for anything outside 0..630.
const char* GetStringIdById(int32_t id);
// The ids whose global stands at that location, or RESOURCE_ID_COUNT.
ResourceId GetIdByResource(const void* location);
ResourceId GetIdByImage(Image* const* location);
ResourceId GetIdByFont(Font* const* location);
ResourceId GetIdBySound(const int32_t* location);

// ---- Accessors by id ----
// Plain reads of the global, whatever the id's kind. An id outside 0..630
// gives null or 0.
Image* GetImageById(int32_t id);
Font* GetFontById(int32_t id);
int32_t GetSoundById(int32_t id);
// The location of the id's global, so a caller may exchange what it holds;
// null for an id outside 0..630 or of another kind.
Image** GetImageRefById(int32_t id);
Font** GetFontRefById(int32_t id);
int32_t* GetSoundRefById(int32_t id);

// Loads the image of the id's entry when its data is not present and binds
// it: the global becomes the image, or null when the manifest has no such
// entry or the load fails. An id outside 0..630 binds nothing and gives null.
Image* LoadImageById(ResourceManager& manager, int32_t id);
// Hands image to the id's manifest entry, which owns it from then on, and
// binds it. true when the entry took it; false when the manifest has no
// such entry (the global is still bound, the caller keeps the image) or the
// id lies outside 0..630 (nothing changes).
bool ReplaceImageById(ResourceManager& manager, int32_t id, Image* image);

// The developer's reload of resources: reads the manifest again, reloads
// the entries marked "reload" (every entry with all) and binds their ids
// again. A manifest that cannot be read again is shown and changes no
// binding (false); entries that failed to reload are shown after binding
// their placeholders. Main thread.
bool RebindResourceIds(ResourceManager& manager, bool all);

}
