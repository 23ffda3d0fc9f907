#pragma once

#include "graphics/AnimationInfo.h"
#include "graphics/SharedImageRef.h"
#include "resources/ResourceManagerException.h"

#include "parse/AttributeMap.h"
#include "files/FileUtil.h"
#include "text/LarkString.h"
#include "parse/OakParser.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Lark
{

class Font;
class FontHost;
class ImageLoadParams;
class ResourcePrefetch;
class Image;
class LarkAppBase;

// Default of the "pal" attribute of every image resource: palettize
// images when they load. Off unless the application turns it on; read at
// the start of every manifest parse.
extern bool gResourceDefaultPalettize;
// Lets bitmap fonts of the manifest read and write their cached binary
// form. Off unless the application turns it on.
extern bool gResourceFontsUseCache;

// The images, sounds and fonts of the resource manifest
// ("properties/resources.xml", root "ResourceManifest"), by id and by
// group.
//
// Parsing turns the manifest into records; a record outlives the object it
// loads, so a group can be loaded, unloaded and loaded again. Ids compare
// with case, group names without. Paths that begin with '!' are not files:
// "!program" (the program stores the object itself), "!empty" (an empty
// placeholder), "!ref:<id>" (another font or sound) and "!sys:<face>"
// (a system font).
//
// Errors: the parser's error flag and text are the manager's error state.
// Bad manifest data fails the parse with the message and " (file:line)";
// a failed load sets the error and stops the group's load; the getters
// throw ResourceManagerException.
//
// Threads: the manager takes no lock. One thread at a time loads groups:
// at start-up the loading thread, which owns the manager until the
// application sees the thread done (LarkAppBase::mLoadingThreadDone,
// release/acquire); the main thread touches no record meanwhile and reads
// only the atomic progress counters. Everything else runs on the main
// thread. Images are shared through the application's table, which locks
// on its own.
class ResourceManager : public OakParser
{
public:
    enum ResType
    {
        RES_IMAGE = 0,
        RES_SOUND = 1,
        RES_FONT = 2
    };

    // Sound ids of a record besides the sound manager's (0 and up).
    static constexpr int32_t kSoundNotLoaded = -1;
    static constexpr int32_t kSoundEmpty = -2; // "!empty", or a failed reload
    // The largest "scale" of a font: layer metrics (at most 100000) times it
    // stay far inside an int.
    static constexpr float kMaxFontScale = 100.0f;

    // Bits of an image's flags word, from the "flags" keywords.
    static constexpr uint32_t kImageFlagMinSubdivide = 0x1;
    static constexpr uint32_t kImageFlagA8R8G8B8 = 0x8;
    static constexpr uint32_t kImageFlagGenMipmap = 0x10;
    static constexpr uint32_t kImageFlagScreenAlign = 0x20000;

    // One manifest record. Held by RefPtr in the maps and lists, so it
    // lives while any of them holds it.
    class BaseRes : public RefCount
    {
    public:
        int32_t mType = RES_IMAGE;
        int32_t mTexGroup = 0;       // shared texture group of the loaded object when above 0
        std::string mId;             // the id prefix + "id"
        std::string mResGroup;       // the group that defined it
        std::string mPath;           // resolved, or a '!' path as written
        AttributeMap mXMLAttributes; // every attribute, when "saveattr" was on
        bool mFromProgram = false;   // "!program"
        bool mEmpty = false;         // "!empty"
        bool mReload = false;        // reloaded by ReloadResources without force
        bool mDelay = false;         // the image's pixels load on first use
        int32_t mLoadAttempts = 0;   // failed loads since the last success

        // The application whose sound manager holds a sound; not owned.
        LarkAppBase* mApp = nullptr;

        ~BaseRes() override = default;
        // Releases the loaded object; the record stays.
        virtual void DeleteResource() {}
        // Back to the kind's defaults, before a redefinition reads its
        // attributes.
        virtual void ResetToDefaults() {}
    };

    class ImageRes : public BaseRes
    {
    public:
        SharedImageRef mImage;       // a shared entry, or a direct image it owns
        std::string mAlphaImage;     // resolved
        std::string mAlphaGridImage; // resolved
        std::string mVariant;
        uint32_t mFlags = 0;
        bool mAutoFindAlpha = true;  // look for a separate alpha file
        bool mPalettize = false;
        bool mDDSurface = false;     // ask for a native display surface
        bool mPurgeBits = false;
        int32_t mRows = 1;
        int32_t mCols = 1;
        int32_t mMinAlpha16 = 0;
        int32_t mAlphaColor = 0xFFFFFF;
        AnimationInfo mAnimInfo;

        ImageRes() { mType = RES_IMAGE; }
        void DeleteResource() override;
        void ResetToDefaults() override;
    };

    class SoundRes : public BaseRes
    {
    public:
        int32_t mSoundId = kSoundNotLoaded;
        double mVolume = -1.0;       // below 0: the sound's base volume stays
        int32_t mPan = 0;            // 0: the sound's base pan stays
        // Loaded through "!ref:": the id belongs to the referenced record,
        // so unloading this one leaves it alone.
        bool mSharesSoundId = false;

        SoundRes() { mType = RES_SOUND; }
        ~SoundRes() override;
        void DeleteResource() override;
    };

    class FontRes : public BaseRes
    {
    public:
        Font* mFont = nullptr;       // owned
        Image* mImage = nullptr;     // owned; the image of a font built on "image"
        std::string mImagePath;      // as written
        std::string mTags;
        float mScale = 1.0f;
        bool mPurgeBits = false;
        bool mSysFont = false;       // mPath is then the face name
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        int32_t mShadowX = 0;
        int32_t mShadowY = 0;
        int32_t mShadowColor = 0;    // 0xAARRGGBB
        int32_t mOutlineColor = 0;   // 0xAARRGGBB
        int32_t mPointSize = 0;
        int32_t mOutlineWidth = 0;

        FontRes() { mType = RES_FONT; }
        ~FontRes() override;
        void DeleteResource() override;
    };

    using ResMap = std::map<std::string, RefPtr<BaseRes>>;
    using ResList = std::list<RefPtr<BaseRes>>;
    using ResGroupMap = std::map<std::string, ResList, NoCaseLess>;

    std::set<std::string, NoCaseLess> mLoadedGroups;
    AttributeMap mParamSubs;          // "SetParamSub": name to value
    std::string mPlatform = "pc";
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    std::string mResourceFile;        // the manifest last given to ParseResourcesFile
    LarkAppBase* mApp;                // not owned; may be null for parsing alone
    std::string mCurResGroup;
    std::string mDefaultPath;         // resource paths are resolved against it
    std::string mIdPrefix;
    bool mDefaultPalettize = false;
    bool mDefaultPurgeBits = false;
    bool mDefaultDelay = false;
    bool mDefaultReload = false;
    bool mSaveAttributes = false;
    int32_t mDefaultTex = 0;
    bool mAllowMissingProgramResources = false;
    bool mAllowRedefinition = false;
    int32_t mMaxLoadAttempts = 1;
    ResList mAllResources;            // every record in definition order
    ResGroupMap mResGroups;
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupItr;

    explicit ResourceManager(LarkAppBase* app);
    ~ResourceManager() override;

    // ---- Manifest ----
    void HandleDocument() override;
    // One attempt, no message box; true when the parse set no error.
    bool ParseResourcesFile(const std::string& fileName);
    // Reads the manifest again (the last one when fileName is empty) with
    // redefinition allowed, retrying through the parse-error box until it
    // parses or the player cancels.
    bool ReparseResourcesFile(const std::string& fileName);
    void SetParamSubValue(const std::string& name, const std::string& value);
    void RemoveParamSub(const std::string& name);
    void ClearParamSubs();
    // The error of the last parse, load or getter; cleared by
    // StartLoadResources, LoadResources and every parse.
    bool HadError() const { return mHadError; }
    LarkString GetErrorText() const { return mErrorMessage; }
    bool Parse(const std::string& path, bool showErrors) override;
    // The saved attributes of an image id; a shared empty map when the id
    // is not defined.
    const AttributeMap& GetImageAttributes(const std::string& id) const;

    virtual void ParseCommonResTag(RefPtr<BaseRes>& record, ResMap& map);
    virtual void ParseSoundResource();
    virtual void ParseImageResource();
    virtual void ParseFontResource();
    virtual void ParseSetDefaults();
    virtual void ParseSetParamSub();
    [[noreturn]] virtual void ThrowParseError(const std::string& message);
    virtual void ParseResources();

    // ---- Loading ----
    virtual bool DoLoadImage(ImageRes& record);
    virtual bool DoLoadFont(FontRes& record);
    // soundId -1: any free id of the sound manager.
    virtual bool DoLoadSound(SoundRes& record, int32_t soundId);
    // Loads the next record of the current group that needs loading; true
    // when one was loaded, false at the end of the group or on an error.
    virtual bool LoadNextResource();
    // Loads the current group's pictures and bitmap fonts ahead on this
    // many worker threads (none below 1), while LoadNextResource still takes
    // the records in order; the workers stop when the group ends, fails, or
    // StopPrefetch, StartLoadResources or LoadResources is called.
    void PrefetchCurrentGroup(int workers);
    void StopPrefetch();
    // The request that loads the record's picture.
    static ImageLoadParams MakeImageRequest(const ImageRes& record);
    // Called after every successful load.
    virtual void ResourceLoadedHook(BaseRes& record);
    // Clears the error and makes the group current (an undefined group is
    // created empty).
    virtual void StartLoadResources(const std::string& group);
    // The whole group; true, and the group counts as loaded, when no error
    // was set.
    virtual bool LoadResources(const std::string& group);
    // The loaded object; throws ResourceManagerException when it is not
    // loaded (never loads).
    virtual SharedImageRef GetImageThrow(const std::string& id);
    virtual int32_t GetSoundThrow(const std::string& id);
    virtual Font* GetFontThrow(const std::string& id);

    // Records of the group (named in any letter case, as the group look-up
    // takes it) that are not "!program"; an empty name counts every record.
    int32_t GetNumResources(const std::string& group) const;
    int32_t GetNumImages(const std::string& group) const;
    int32_t GetNumSounds(const std::string& group) const;
    int32_t GetNumFonts(const std::string& group) const;
    bool IsGroupLoaded(const std::string& group) const;
    ResList* GetResGroupList(const std::string& group);
    // The record's reference as it is (empty for an unknown id); never loads.
    SharedImageRef GetImage(const std::string& id);
    // Load when needed (not for "!program"); empty, null or -1 on failure.
    SharedImageRef LoadImageRef(const std::string& id);
    Font* LoadFont(const std::string& id);
    int32_t LoadSoundId(const std::string& id);
    Font* GetFontNoLoad(const std::string& id);
    int32_t GetSoundIdNoLoad(const std::string& id);
    void SetAllowMissingProgramResources(bool allow) { mAllowMissingProgramResources = allow; }

    // ---- Unloading, replacement, reloading ----
    // Unloads the group's records (every record for an empty name) and
    // forgets that the group was loaded. The records stay.
    virtual void DeleteResources(const std::string& group);
    void DeleteImage(const std::string& id);
    void DeleteFont(const std::string& id);
    void DeleteSound(const std::string& id);
    // The record holds the object from now on and owns it; false (and the
    // object not taken) for an id that is not defined.
    bool ReplaceImage(const std::string& id, Image* image);
    bool ReplaceFont(const std::string& id, Font* font);
    bool ReplaceSound(const std::string& id, int32_t soundId);
    void DeleteExtraImageBuffers(const std::string& group);
    void ReleaseGroupImageBuffers(const std::string& group);
    // Reads the manifest again and reloads the records marked "reload"
    // (every loaded record with force); "!program" records keep what the
    // program stored. Failed records get placeholders and are listed in the
    // error; the result is false when any failed.
    bool ReloadResources(bool force);
    // The developer's reload: reads the manifest again through the
    // parse-error box; false, with the error set, when that fails (nothing
    // is unloaded then). Otherwise reloads as ReloadResources does (every
    // loaded record with all) and answers true even when records failed:
    // their placeholders are in place and HadError and the error text say
    // which.
    virtual bool LoadGroupWithErrorBox(bool all);
    void DumpCurrentResGroup(std::string& out) const;

    // Sets the error; while a file is being parsed it goes through the
    // parser, so it carries the file and line.
    void SetResourceError(const std::string& message);
    void ClearResourceError();
    // The font host of bitmap fonts: gFontHost when the application
    // installed one, else the manager's own.
    FontHost* GetFontHost();

protected:
    BaseRes* FindRecord(const ResMap& map, const std::string& id) const;

private:
    int32_t CountInMap(const ResMap& map, const std::string& group) const;
    void ParseImageFlags(ImageRes& record);
    void ParseImageAnimation(ImageRes& record);
    void ParseSysFontAttributes(FontRes& record);
    void ApplyImageSettings(ImageRes& record, Image* image, bool hasPixels);
    Font* MakeImageFont(FontRes& record);
    bool FinishImageFont(FontRes& record, Font* font);
    void MakeImagePlaceholder(ImageRes& record);
    // Unloads and loads again the records marked "reload" (every loaded one
    // with force); false, with the failures in the error, when any failed.
    bool ReloadRecords(bool force);

    std::unique_ptr<FontHost> mOwnFontHost; // used while gFontHost is null
    std::unique_ptr<ResourcePrefetch> mPrefetch; // while a group loads ahead
    bool mHadError = false;
    LarkString mErrorMessage;
};

}
