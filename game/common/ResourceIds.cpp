/*
 * Expands the resource id list twice. The first expansion makes one global per id, and the second
 * makes a table of each id's name, kind and global address, indexed by id. The extraction
 * functions bind a block of ids at a time by copying what a resource manager holds under each name
 * into the id's global. Other look-ups translate between names, ids and global addresses.
 * RebindResourceIds reloads the manager's groups and copies the new objects into the globals.
 */
#include "common/ResourceIds.h"

#include "app/LarkAppBase.h"
#include "graphics/SharedImageRef.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceManagerException.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

namespace Lark
{

// Each global starts as null or 0 until a group that contains its id is extracted.
#define GLIMMER_RESOURCE_IMAGE(name) Image* name = nullptr;
#define GLIMMER_RESOURCE_SOUND(name) int32_t name = 0;
#define GLIMMER_RESOURCE_FONT(name) Font* name = nullptr;
#include "common/ResourceIdList.inc"
#undef GLIMMER_RESOURCE_IMAGE
#undef GLIMMER_RESOURCE_SOUND
#undef GLIMMER_RESOURCE_FONT

namespace
{

enum class Kind
{
    Image,
    Sound,
    Font
};

// One id: its name, its kind and where its global lives.
struct IdEntry
{
    const char* mName;
    Kind mKind;
    void* mGlobal;
};

// Expanded in the same order as the globals, so the table's index is the id; a list longer than
// RESOURCE_ID_COUNT fails to compile.
const IdEntry kIds[RESOURCE_ID_COUNT] = {
#define GLIMMER_RESOURCE_IMAGE(name) {#name, Kind::Image, &name},
#define GLIMMER_RESOURCE_SOUND(name) {#name, Kind::Sound, &name},
#define GLIMMER_RESOURCE_FONT(name) {#name, Kind::Font, &name},
#include "common/ResourceIdList.inc"
#undef GLIMMER_RESOURCE_IMAGE
#undef GLIMMER_RESOURCE_SOUND
#undef GLIMMER_RESOURCE_FONT
};

bool InRange(int32_t id)
{
    // The unsigned cast turns a negative id into a huge value, so one compare rejects both
    // negatives and ids at or past the count.
    return uint32_t(id) < uint32_t(RESOURCE_ID_COUNT);
}

// Refilled by the first location look-up after an extraction; read on the
// main thread only. The stale flag is also raised by the loading thread's
// extractions.
std::map<const void*, ResourceId> gIdByLocation;
// Starts raised, so the first location look-up builds the map.
std::atomic<bool> gIdByLocationStale{true};

// Stores what the manager holds under the id's name into its global;
// throws ResourceManagerException when it holds nothing.
void BindOne(ResourceManager& manager, int32_t id)
{
    // No range check here; the ids come from ExtractRange's blocks of list constants.
    const IdEntry& entry = kIds[id];
    switch (entry.mKind)
    {
    case Kind::Image:
    {
        // The manager's entry keeps the image alive; this reference goes now.
        SharedImageRef ref = manager.GetImageThrow(entry.mName);
        *static_cast<Image**>(entry.mGlobal) = ref.GetImage();
        break;
    }
    case Kind::Sound:
        *static_cast<int32_t*>(entry.mGlobal) = manager.GetSoundThrow(entry.mName);
        break;
    case Kind::Font:
        *static_cast<Font**>(entry.mGlobal) = manager.GetFontThrow(entry.mName);
        break;
    }
}

// Binds ids first..last in byte order of their names.
bool ExtractRange(ResourceManager& manager, int32_t first, int32_t last)
{
    gIdByLocationStale = true;
    // first..last must be a contiguous block of the list; a range with last below first binds
    // nothing and succeeds.
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end(),
              [](int32_t a, int32_t b) { return std::string(kIds[a].mName) < std::string(kIds[b].mName); });
    try
    {
        for (int32_t id : ids)
            BindOne(manager, id);
    }
    catch (const ResourceManagerException&)
    {
        // The first missing resource stops the binding: ids sorted before it are bound, and those
        // after it keep their earlier values.
        return false;
    }
    return true;
}

template<class T>
T* GlobalOf(int32_t id, Kind kind)
{
    // A kind mismatch gives null, so a font's global is never handed out as an image's.
    if (!InRange(id) || kIds[id].mKind != kind)
        return nullptr;
    return static_cast<T*>(kIds[id].mGlobal);
}

}

bool ExtractLoadingScreenResources(ResourceManager& manager)
{
    // Each group is every id from its first constant to its last, so an id joins a group by
    // standing between them in the list.
    return ExtractRange(manager, IMAGE_LOADING_MORVI_MORVI_ID, SOUND_MORVI_WHOOSH_ID);
}

bool ExtractInitResources(ResourceManager& manager)
{
    return ExtractRange(manager, FONT_HUGE_ID, IMAGE_MM_BACKGROUND_LEFT_ID);
}

bool ExtractLoadingThreadResources(ResourceManager& manager)
{
    return ExtractRange(manager, FONT_ACME_TINY_ID, IMAGE_THUMBNAIL_SMALL_RELAX_BG_ID);
}

// The second block is tried only when the first binds, by && short-circuit.
bool ExtractPowerupWidgetResources(ResourceManager& manager)
{
    // The group's later pictures stand after every other id.
    return ExtractRange(manager, IMAGE_PW_BUTTON_BOMBBALL_ID, IMAGE_PW_BUTTON_SHUFFLE_ID) &&
           ExtractRange(manager, IMAGE_PW_BUTTON_DOOVER_ID, IMAGE_PW_BUTTON_BONUSBALL_ID);
}

bool ExtractStoryScreenResources(ResourceManager& manager)
{
    return ExtractRange(manager, IMAGE_STORY_BACKGROUND_ID, IMAGE_STORY_SPEECHPOINT_LONG_ID);
}

bool ExtractMapScreenResources(ResourceManager& manager)
{
    return ExtractRange(manager, IMAGE_MAP_WORLD_BACKGROUND_ID, IMAGE_MAP_STAGE_STAGE13_INFECTED_ID);
}

bool ExtractFameResources(ResourceManager& manager)
{
    return ExtractRange(manager, IMAGE_FAME_BACKGROUND_ID, IMAGE_FAME_TROPHY7_CUTOUT_ID);
}

bool ExtractTrophyResources(ResourceManager& manager)
{
    return ExtractRange(manager, IMAGE_TROPHY_BIGTROPHY_ID, IMAGE_TROPHY_WINEGLASS_HANDLES__DRUMFLAIR_TYPE2_RIGHT_ID);
}

bool ExtractTouchResources(ResourceManager& manager)
{
    return ExtractRange(manager, FONT_TOUCH_LABEL_BIG_ID, IMAGE_TOUCH_WHEEL_TOP_ID);
}

bool ExtractResourcesByName(ResourceManager& manager, const std::string& group)
{
    static const struct
    {
        const char* mGroup;
        bool (*mExtract)(ResourceManager&);
    } kGroups[] = {
        {"Fame", ExtractFameResources},
        {"Init", ExtractInitResources},
        {"LoadingScreen", ExtractLoadingScreenResources},
        {"LoadingThread", ExtractLoadingThreadResources},
        {"MapScreen", ExtractMapScreenResources},
        {"PowerupWidget", ExtractPowerupWidgetResources},
        {"StoryScreen", ExtractStoryScreenResources},
        {"Touch", ExtractTouchResources},
        {"Trophy", ExtractTrophyResources},
    };
    for (const auto& entry : kGroups)
    {
        // Names match exactly, case included; an unknown group returns false, like a failed
        // extraction.
        if (group == entry.mGroup)
            return entry.mExtract(manager);
    }
    return false;
}

ResourceId GetIdByStringId(const std::string& name)
{
    // Filled once, on first use, and never changed afterwards.
    static const std::map<std::string, ResourceId> idByName = []
    {
        std::map<std::string, ResourceId> map;
        for (int32_t id = 0; id < RESOURCE_ID_COUNT; ++id)
            map.emplace(kIds[id].mName, ResourceId(id));
        return map;
    }();
    auto it = idByName.find(name);
    // RESOURCE_ID_COUNT marks a miss here and in the other look-ups.
    return it != idByName.end() ? it->second : RESOURCE_ID_COUNT;
}

const char* GetStringIdById(int32_t id)
{
    // An out-of-range id gives an empty name, not null.
    return InRange(id) ? kIds[id].mName : "";
}

ResourceId GetIdByResource(const void* location)
{
    // exchange clears the flag and reports whether it was set, so only one rebuild follows each
    // run of extractions.
    if (gIdByLocationStale.exchange(false))
    {
        gIdByLocation.clear();
        for (int32_t id = 0; id < RESOURCE_ID_COUNT; ++id)
            gIdByLocation.emplace(kIds[id].mGlobal, ResourceId(id));
    }
    auto it = gIdByLocation.find(location);
    return it != gIdByLocation.end() ? it->second : RESOURCE_ID_COUNT;
}

ResourceId GetIdByImage(Image* const* location)
{
    // Only the globals' own addresses match: for any image id n, GetIdByImage(GetImageRefById(n))
    // gives n, while the address of a copied pointer gives RESOURCE_ID_COUNT.
    return GetIdByResource(location);
}

ResourceId GetIdByFont(Font* const* location)
{
    return GetIdByResource(location);
}

ResourceId GetIdBySound(const int32_t* location)
{
    return GetIdByResource(location);
}

Image* GetImageById(int32_t id)
{
    Image** global = GetImageRefById(id);
    // Null for an unknown id or one of another kind; GetSoundById gives 0 in that case.
    return global != nullptr ? *global : nullptr;
}

Font* GetFontById(int32_t id)
{
    Font** global = GetFontRefById(id);
    return global != nullptr ? *global : nullptr;
}

int32_t GetSoundById(int32_t id)
{
    int32_t* global = GetSoundRefById(id);
    return global != nullptr ? *global : 0;
}

Image** GetImageRefById(int32_t id)
{
    return GlobalOf<Image*>(id, Kind::Image);
}

Font** GetFontRefById(int32_t id)
{
    return GlobalOf<Font*>(id, Kind::Font);
}

int32_t* GetSoundRefById(int32_t id)
{
    return GlobalOf<int32_t>(id, Kind::Sound);
}

Image* LoadImageById(ResourceManager& manager, int32_t id)
{
    // An id out of range or of another kind leaves the manager untouched.
    Image** global = GetImageRefById(id);
    if (global == nullptr)
        return nullptr;
    // The manager's entry keeps the image; the reference goes at once.
    SharedImageRef ref = manager.LoadImageRef(kIds[id].mName);
    *global = ref.GetImage();
    return *global;
}

bool ReplaceImageById(ResourceManager& manager, int32_t id, Image* image)
{
    Image** global = GetImageRefById(id);
    if (global == nullptr)
        return false;
    // The global takes the new image whether or not the manager accepted it; the result reports
    // only the manager's answer.
    const bool taken = manager.ReplaceImage(kIds[id].mName, image);
    *global = image;
    return taken;
}

bool RebindResourceIds(ResourceManager& manager, bool all)
{
    // all goes to the group load and also decides below which records rebind.
    if (!manager.LoadGroupWithErrorBox(all))
    {
        // The old bindings stay: they still point at the manager's objects,
        // which a failed manifest read left in place.
        if (manager.mApp != nullptr)
            manager.mApp->ShowResourceError(manager.GetErrorText(), false);
        return false;
    }
    for (const RefPtr<ResourceManager::BaseRes>& entry : manager.mAllResources)
    {
        const ResourceManager::BaseRes& record = *entry;
        // Without all, only the records flagged for reload are rebound.
        if (!record.mReload && !all)
            continue;
        const ResourceId id = GetIdByStringId(record.mId);
        // Records that the id list does not name are skipped.
        if (id == RESOURCE_ID_COUNT)
            continue;
        // Any type other than image or sound is taken as a font, and a record whose id is of
        // another kind finds a null global and is skipped.
        if (record.mType == ResourceManager::RES_IMAGE)
        {
            if (Image** global = GetImageRefById(id))
                *global = static_cast<const ResourceManager::ImageRes&>(record).mImage.GetImage();
        }
        else if (record.mType == ResourceManager::RES_SOUND)
        {
            if (int32_t* global = GetSoundRefById(id))
                *global = static_cast<const ResourceManager::SoundRes&>(record).mSoundId;
        }
        else if (Font** global = GetFontRefById(id))
        {
            *global = static_cast<const ResourceManager::FontRes&>(record).mFont;
        }
    }
    // Errors recorded while loading are reported only after the rebinding, so the objects that did
    // load are bound but the call still returns false.
    if (manager.HadError())
    {
        if (manager.mApp != nullptr)
            manager.mApp->ShowResourceError(manager.GetErrorText(), false);
        return false;
    }
    return true;
}

}
