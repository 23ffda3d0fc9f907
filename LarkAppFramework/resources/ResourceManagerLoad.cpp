// Loading the manifest's records, group by group, and the getters.
#include "resources/ResourceManager.h"

#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/SysFont.h"
#include "imagecodecs/ImageLoadParams.h"
#include "platform/Platform.h"
#include "resources/ResourcePrefetch.h"
#include "sound/SoundManager.h"

#include "text/StringFormat.h"

#include <cassert>
#include <cstring>

namespace Lark
{

namespace
{
// A path starting with this prefix names another record of the same kind by id instead of a file,
// e.g. "!ref:CLICK" names the record whose id is CLICK.
const char kRefPrefix[] = "!ref:";

bool IsRefPath(const std::string& path)
{
    // Compares only the first five characters, so a path shorter than the prefix never matches.
    return path.compare(0, std::strlen(kRefPrefix), kRefPrefix) == 0;
}

std::string RefTarget(const std::string& path)
{
    // Both callers check IsRefPath first, so the prefix is present; "!ref:" alone gives an empty
    // id.
    return path.substr(std::strlen(kRefPrefix));
}

// Before Init has recorded the main thread, the caller counts as it.
bool OnMainThread(LarkAppBase& app)
{
    return app.mMainThreadId == 0 || app.mPlatform->GetCurrentThreadId() == app.mMainThreadId;
}
}

// Resets the walk that LoadNextResource continues. Any prefetch over the previous list stops
// first, because its slots point at that list's records. The stored error is cleared so that the
// first call does not stop at once.
void ResourceManager::StartLoadResources(const std::string& group)
{
    StopPrefetch();
    ClearResourceError();
    mCurResGroup = group;
    mCurResGroupList = &mResGroups[group];
    mCurResGroupItr = mCurResGroupList->begin();
}

// Call it after StartLoadResources, because the workers load ahead over the current list. Zero or
// negative workers, or no started group, leaves all loading on this thread.
void ResourceManager::PrefetchCurrentGroup(int workers)
{
    StopPrefetch();
    if (workers > 0 && mCurResGroupList != nullptr)
        mPrefetch.reset(new ResourcePrefetch(*this, *mCurResGroupList, workers));
}

void ResourceManager::StopPrefetch()
{
    mPrefetch.reset();
}

// Loads at most one record per call and returns true after it loads, so a caller can drive loading
// step by step. False means the group is done or an error is set (mHadError); in both cases the
// prefetch workers are stopped and joined.
bool ResourceManager::LoadNextResource()
{
    if (mHadError || mCurResGroupList == nullptr)
    {
        StopPrefetch();
        return false;
    }
    while (mCurResGroupItr != mCurResGroupList->end())
    {
        BaseRes* record = mCurResGroupItr->Get();
        // The iterator moves past the record before the record loads, so the next call never
        // retries a record that failed.
        ++mCurResGroupItr;
        // Program-provided records, and records that already hold their object, are skipped
        // without ending the call.
        if (record->mFromProgram)
            continue;
        switch (record->mType)
        {
        case RES_FONT:
        {
            FontRes* font = static_cast<FontRes*>(record);
            if (font->mFont == nullptr)
                return DoLoadFont(*font);
            break;
        }
        case RES_SOUND:
        {
            SoundRes* sound = static_cast<SoundRes*>(record);
            if (sound->mSoundId == kSoundNotLoaded)
                return DoLoadSound(*sound, -1);
            break;
        }
        // Every type other than font and sound is loaded as an image.
        default:
        {
            ImageRes* image = static_cast<ImageRes*>(record);
            if (image->mImage.GetSharedEntryImage() == nullptr)
                return DoLoadImage(*image);
            break;
        }
        }
    }
    StopPrefetch();
    return false;
}

// Does nothing here; each DoLoad method calls it after a record has loaded successfully.
void ResourceManager::ResourceLoadedHook(BaseRes&)
{
}

// Loads the whole group on this thread in one call, without prefetch. The first failure stops the
// loop, leaves the rest unloaded and keeps the group out of mLoadedGroups, so IsGroupLoaded stays
// false.
bool ResourceManager::LoadResources(const std::string& group)
{
    ClearResourceError();
    StartLoadResources(group);
    while (LoadNextResource())
    {
    }
    if (mHadError)
        return false;
    mLoadedGroups.insert(group);
    return true;
}

// Handles three cases. An empty record gets a one-pixel image, a record without an image loads one
// (from a prefetch worker or the application's shared table), and a record that already holds one
// only gets its settings again. A failure increments mLoadAttempts and sets the error; success
// resets it to zero.
bool ResourceManager::DoLoadImage(ImageRes& record)
{
    assert(mApp != nullptr && "ResourceManager: loading needs the application");
    bool hasPixels = false;
    if (record.mEmpty)
    {
        // The placeholder is made once; loading the group again keeps it.
        if (record.mImage.IsNull())
        {
            Image* image = mApp->CreateImage();
            if (MemoryImage* memoryImage = dynamic_cast<MemoryImage*>(image))
                memoryImage->Create(1, 1);
            record.mImage.AssignImage(image);
            record.mImage.mOwnsImage = true;
        }
        hasPixels = true;
    }
    else if (record.mImage.IsNull())
    {
        ImageLoadParams request = MakeImageRequest(record);
        SharedImageRef loaded;
        // A worker's result also brings back the request it loaded with, so its mError is read
        // below. Without a prefetched result the image loads here. TakeImage may rethrow an
        // exception that the worker caught.
        if (mPrefetch == nullptr || !mPrefetch->TakeImage(record, loaded, request))
            loaded = mApp->GetSharedImage(request, record.mVariant);
        if (loaded.IsNull())
        {
            ++record.mLoadAttempts;
            SetResourceError(FormatString("Failed to load image: %s", record.mPath.c_str()));
            return false;
        }
        // The codec says in the request why an alpha file it was given
        // could not be used (only the call that loaded the entry hears it).
        const std::string& reason = request.mError;
        if (!request.mAlphaName.empty() && !reason.empty())
        {
            ++record.mLoadAttempts;
            SetResourceError(
                FormatString("Failed to load image: %s\r\n\r\nReason: %s", record.mPath.c_str(), reason.c_str()));
            // The entry goes from the shared table again, so a later attempt
            // loads the file anew and meets the same failure rather than
            // taking the picture without its alpha. The release pass deletes
            // every unheld image and its texture, which only the main thread
            // may do: on the loading thread the entry is left to the main
            // loop's next pass.
            loaded.Release();
            if (OnMainThread(*mApp))
                mApp->ReleaseQueuedImages();
            return false;
        }
        // Only a memory image with pixel data counts as having pixels. For other images hasPixels
        // stays false, so ApplyImageSettings neither palettizes nor purges them now.
        MemoryImage* memoryImage = loaded.GetMemoryImage();
        hasPixels = memoryImage != nullptr && memoryImage->HasPixelData();
        if (hasPixels)
            memoryImage->UpdateAlphaFlags();
        record.mImage = loaded;
    }
    else
    {
        // A record that already holds an image is not read again; only the settings below are
        // applied.
        MemoryImage* memoryImage = record.mImage.GetMemoryImage();
        hasPixels = memoryImage != nullptr && memoryImage->HasPixelData();
    }
    // Settings are applied on every successful path, the one-pixel image included.
    ApplyImageSettings(record, record.mImage.GetImage(), hasPixels);
    record.mLoadAttempts = 0;
    ResourceLoadedHook(record);
    return true;
}

// Uses no manager state, so the prefetch workers build the same request from a record. An explicit
// alpha picture wins over an alpha grid, and only the grid passes the record's columns and rows.
ImageLoadParams ResourceManager::MakeImageRequest(const ImageRes& record)
{
    ImageLoadParams request(record.mPath, true);
    request.mAlphaColor = uint32_t(record.mAlphaColor);
    request.mFindSeparateAlpha = record.mAutoFindAlpha;
    request.mDeferPixels = record.mDelay;
    if (!record.mAlphaImage.empty())
    {
        request.mAlphaName = record.mAlphaImage;
    }
    else if (!record.mAlphaGridImage.empty())
    {
        request.mAlphaName = record.mAlphaGridImage;
        request.mGridColumns = record.mCols;
        request.mGridRows = record.mRows;
    }
    return request;
}

// Copies the record's settings onto a loaded image. Only memory images get purge, texture group,
// native blit, palette, texture flags and alpha threshold; any image gets animation info, rows and
// columns.
void ResourceManager::ApplyImageSettings(ImageRes& record, Image* image, bool hasPixels)
{
    MemoryImage* memoryImage = dynamic_cast<MemoryImage*>(image);
    bool purge = record.mPurgeBits;
    bool wantsNative = false;
    if (memoryImage != nullptr)
    {
        memoryImage->SetPurgeBits(purge);
        if (record.mTexGroup > 0)
            memoryImage->SetSharedTextureGroup(record.mTexGroup);
        // A record asking for a native surface gets it only when the image has no translucent
        // pixels, and then the bits are purged whatever mPurgeBits says. E.g. with mDDSurface set,
        // mPurgeBits clear and an opaque picture, purge becomes true, the threshold below is
        // skipped and, with pixels present, PurgeBits runs.
        if (record.mDDSurface)
        {
            memoryImage->UpdateAlphaFlags();
            if (!memoryImage->mHasTranslucentPixels)
            {
                wantsNative = true;
                memoryImage->SetNativeBltHint(true);
                purge = true;
                memoryImage->SetPurgeBits(true);
            }
        }
        if (record.mPalettize)
        {
            // Palettizing needs the pixels present and no native blit. Otherwise the image is
            // marked to palettize when its pixels are reloaded.
            if (hasPixels && !wantsNative)
                memoryImage->Palettize();
            else
                memoryImage->mPalettizeOnReload = true;
        }
        memoryImage->mTextureFlags = record.mFlags;
    }
    if (record.mAnimInfo.mAnimType != AnimationInfo::ANIM_NONE)
        image->mAnimInfo.reset(new AnimationInfo(record.mAnimInfo));
    image->mRows = record.mRows;
    image->mCols = record.mCols;
    if (memoryImage == nullptr)
        return;
    // The alpha threshold is set only on images that keep their bits; purging also needs the
    // pixels to be present.
    if (!purge)
        memoryImage->mAlphaThreshold = record.mMinAlpha16;
    else if (hasPixels)
        memoryImage->PurgeBits();
}

// A soundId of -1 lets the sound manager pick a free id by name. Any other id loads the file into
// that id, which is how ReloadRecords keeps a sound on its old id.
bool ResourceManager::DoLoadSound(SoundRes& record, int32_t soundId)
{
    // An empty record gets the kSoundEmpty marker without touching the sound manager.
    if (record.mEmpty)
    {
        record.mSoundId = kSoundEmpty;
        return true;
    }
    // The referenced record must already be loaded, so it has to come earlier in the load order;
    // otherwise the load fails.
    if (IsRefPath(record.mPath))
    {
        const std::string target = RefTarget(record.mPath);
        const SoundRes* referenced = static_cast<const SoundRes*>(FindRecord(mSoundMap, target));
        if (referenced == nullptr || referenced->mSoundId == kSoundNotLoaded)
        {
            ++record.mLoadAttempts;
            SetResourceError("Ref sound not found: " + target);
            return false;
        }
        // The id stays the referenced record's: unloading this one must
        // not release it.
        record.mSoundId = referenced->mSoundId;
        record.mSharesSoundId = true;
        record.mLoadAttempts = 0;
        ResourceLoadedHook(record);
        return true;
    }

    assert(mApp != nullptr && "ResourceManager: loading needs the application");
    SoundManager* sounds = mApp->mSoundManager;
    int32_t loadedId = -1;
    // Without a sound manager, loadedId stays -1 and the load fails with the generic message.
    if (sounds != nullptr)
    {
        sounds->BeginSoundLoad();
        if (soundId == -1)
            loadedId = sounds->LoadSoundByName(record.mPath);
        else if (sounds->LoadSound(soundId, record.mPath))
            loadedId = soundId;
        sounds->EndSoundLoad();
    }
    if (loadedId < 0)
    {
        ++record.mLoadAttempts;
        // The failure is put down to exhausted ids only when the manager reports no free id.
        if (sounds != nullptr && sounds->GetFreeSoundId() < 0)
            SetResourceError("Out of free sound ids");
        else
            SetResourceError(FormatString("Failed to load sound: %s", record.mPath.c_str()));
        return false;
    }
    // A negative volume keeps the manager's default, and a pan of 0 sets nothing. sounds is
    // non-null here, because loadedId is only set when it is.
    if (record.mVolume >= 0.0)
        sounds->SetBaseVolume(loadedId, record.mVolume);
    if (record.mPan != 0)
        sounds->SetBasePan(loadedId, record.mPan);
    record.mSoundId = loadedId;
    record.mSharesSoundId = false;
    record.mLoadAttempts = 0;
    ResourceLoadedHook(record);
    return true;
}

// A system font is built from the record's face, size, style, outline and shadow. Any other font
// goes through MakeImageFont and FinishImageFont, which set the error themselves when they fail.
bool ResourceManager::DoLoadFont(FontRes& record)
{
    Font* font = nullptr;
    if (record.mSysFont)
    {
        SysFont* sysFont = new SysFont(record.mPath, record.mPointSize, record.mBold, record.mItalic,
                                       record.mUnderline);
        sysFont->mOutline = record.mOutlineWidth;
        sysFont->mOutlineColor = Color::ColorFromInt(uint32_t(record.mOutlineColor));
        sysFont->mShadowOffsetX = record.mShadowX;
        sysFont->mShadowOffsetY = record.mShadowY;
        sysFont->mShadowColor = Color::ColorFromInt(uint32_t(record.mShadowColor));
        // Only a nonzero offset turns the shadow on; the shadow colour alone does not.
        sysFont->mShadowOn = record.mShadowX != 0 || record.mShadowY != 0;
        // A system face is drawn through FreeType where a face file is
        // installed; the plain font stands in (metrics only) otherwise.
        font = SysFont::MakeReplacementFont(sysFont);
        // Only one of the two is kept: the replacement when one is made, else the plain SysFont.
        if (font != nullptr)
            delete sysFont;
        else
            font = sysFont;
    }
    else
    {
        font = MakeImageFont(record);
        if (font == nullptr)
            return false;
        if (!FinishImageFont(record, font))
            return false;
    }
    // Applied to every kind of font, duplicates and replacements included.
    if (record.mTexGroup > 0)
        font->SetSharedTextureGroup(record.mTexGroup);
    record.mFont = font;
    record.mLoadAttempts = 0;
    ResourceLoadedHook(record);
    return true;
}

// Picks one source, in this order: a font over the record's own picture, a duplicate of a
// referenced font, a font a prefetch worker already built, or a bitmap font read from the
// descriptor at mPath through the font host.
Font* ResourceManager::MakeImageFont(FontRes& record)
{
    if (!record.mImagePath.empty())
    {
        assert(mApp != nullptr && "ResourceManager: loading needs the application");
        ImageLoadParams request(record.mImagePath, true);
        MemoryImage* image = mApp->GetImageFromFile(request, true, true);
        if (image == nullptr)
        {
            ++record.mLoadAttempts;
            SetResourceError(FormatString("Failed to load image: %s", record.mImagePath.c_str()));
            return nullptr;
        }
        // The record owns its picture, so any earlier one is freed before the new one is stored.
        delete record.mImage;
        record.mImage = image;
        return new ImageFont(image, record.mPath);
    }
    if (IsRefPath(record.mPath))
    {
        const std::string target = RefTarget(record.mPath);
        const FontRes* referenced = static_cast<const FontRes*>(FindRecord(mFontMap, target));
        // The referenced font must already be loaded; this record gets a separate copy of it.
        if (referenced != nullptr && referenced->mFont != nullptr)
            return referenced->mFont->Duplicate();
        ++record.mLoadAttempts;
        SetResourceError("Ref font not found: " + target);
        return nullptr;
    }
    if (mPrefetch != nullptr)
    {
        if (Font* font = mPrefetch->TakeFont(record))
            return font;
    }
    return new ImageFont(GetFontHost(), record.mPath, gResourceFontsUseCache);
}

// Returns true without changes for a font that is not an ImageFont. An ImageFont that failed to
// load is deleted along with the record's picture, and the failure is reported.
bool ResourceManager::FinishImageFont(FontRes& record, Font* font)
{
    ImageFont* imageFont = dynamic_cast<ImageFont*>(font);
    if (imageFont == nullptr)
        return true;
    if (!imageFont->IsLoaded())
    {
        delete imageFont;
        delete record.mImage;
        record.mImage = nullptr;
        ++record.mLoadAttempts;
        SetResourceError(FormatString("Failed to load font: %s", record.mPath.c_str()));
        return false;
    }
    const bool scaled = record.mScale != 1.0f;
    if (scaled)
        imageFont->SetScale(record.mScale);
    // The tags were split in a buffer of 1024 bytes: at most 1023 count.
    const std::string tags = record.mTags.substr(0, 1023);
    // Tags are split on commas, spaces, CR, LF and tabs, and empty pieces are skipped. E.g.
    // "bold,, big": positions 0 to 4 give "bold", the empty pieces at 5 and 6 are skipped, and 7
    // to the end gives "big".
    size_t pos = 0;
    while (pos < tags.size())
    {
        size_t end = tags.find_first_of(", \r\n\t", pos);
        if (end == std::string::npos)
            end = tags.size();
        if (end > pos)
            imageFont->AddTag(tags.substr(pos, end - pos));
        pos = end + 1;
    }
    // Prepare runs only when tags or scale have changed the font.
    if (!tags.empty() || scaled)
        imageFont->Prepare();
    if (record.mPurgeBits)
        imageFont->EnablePurgeBits();
    else
        imageFont->DisablePurgeBits();
    return true;
}

// Never loads. An unknown id or an unloaded record sets the error and throws it. A program record
// without its object gives an empty reference, but only when mAllowMissingProgramResources is set.
SharedImageRef ResourceManager::GetImageThrow(const std::string& id)
{
    ImageRes* record = static_cast<ImageRes*>(FindRecord(mImageMap, id));
    if (record != nullptr)
    {
        if (!record->mImage.IsNull())
            return record->mImage;
        if (record->mFromProgram && mAllowMissingProgramResources)
            return SharedImageRef();
    }
    SetResourceError(FormatString("Image resource not found: %s", id.c_str()));
    throw ResourceManagerException(mErrorMessage);
}

// Same rules as GetImageThrow, with kSoundNotLoaded as the empty value.
int32_t ResourceManager::GetSoundThrow(const std::string& id)
{
    SoundRes* record = static_cast<SoundRes*>(FindRecord(mSoundMap, id));
    if (record != nullptr)
    {
        if (record->mSoundId != kSoundNotLoaded)
            return record->mSoundId;
        if (record->mFromProgram && mAllowMissingProgramResources)
            return kSoundNotLoaded;
    }
    SetResourceError(FormatString("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(mErrorMessage);
}

// Same rules as GetImageThrow, with nullptr as the empty value.
Font* ResourceManager::GetFontThrow(const std::string& id)
{
    FontRes* record = static_cast<FontRes*>(FindRecord(mFontMap, id));
    if (record != nullptr)
    {
        if (record->mFont != nullptr)
            return record->mFont;
        if (record->mFromProgram && mAllowMissingProgramResources)
            return nullptr;
    }
    SetResourceError(FormatString("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(mErrorMessage);
}

int32_t ResourceManager::CountInMap(const ResMap& map, const std::string& group) const
{
    // An empty group counts the whole map, program records included; a named group leaves program
    // records out.
    if (group.empty())
        return int32_t(map.size());
    int32_t count = 0;
    for (const auto& entry : map)
    {
        const BaseRes& record = *entry.second;
        // Group names compare as the group look-up compares them, so that
        // the count of a group matches what loading it walks.
        if (!record.mFromProgram && StrCompareNoCase(record.mResGroup.c_str(), group.c_str()) == 0)
            ++count;
    }
    return count;
}

int32_t ResourceManager::GetNumResources(const std::string& group) const
{
    return CountInMap(mImageMap, group) + CountInMap(mSoundMap, group) + CountInMap(mFontMap, group);
}

int32_t ResourceManager::GetNumImages(const std::string& group) const
{
    return CountInMap(mImageMap, group);
}

int32_t ResourceManager::GetNumSounds(const std::string& group) const
{
    return CountInMap(mSoundMap, group);
}

int32_t ResourceManager::GetNumFonts(const std::string& group) const
{
    return CountInMap(mFontMap, group);
}

// Matches the exact name given to LoadResources. The name is set only when the whole group loaded,
// and DeleteResources erases it.
bool ResourceManager::IsGroupLoaded(const std::string& group) const
{
    return mLoadedGroups.count(group) != 0;
}

// An unknown group gives nullptr and nothing is added.
ResourceManager::ResList* ResourceManager::GetResGroupList(const std::string& group)
{
    auto found = mResGroups.find(group);
    return found != mResGroups.end() ? &found->second : nullptr;
}

// Never loads; an unknown id or an unloaded record gives an empty reference.
SharedImageRef ResourceManager::GetImage(const std::string& id)
{
    ImageRes* record = static_cast<ImageRes*>(FindRecord(mImageMap, id));
    return record != nullptr ? record->mImage : SharedImageRef();
}

// Loads on demand. A record that has no image and is not program-provided goes through
// DoLoadImage, which sets the error if it fails. A program record without an image returns its
// empty reference.
SharedImageRef ResourceManager::LoadImageRef(const std::string& id)
{
    ImageRes* record = static_cast<ImageRes*>(FindRecord(mImageMap, id));
    if (record == nullptr)
        return SharedImageRef();
    if (record->mImage.IsNull() && !record->mFromProgram && !DoLoadImage(*record))
        return SharedImageRef();
    return record->mImage;
}

Font* ResourceManager::LoadFont(const std::string& id)
{
    FontRes* record = static_cast<FontRes*>(FindRecord(mFontMap, id));
    if (record == nullptr)
        return nullptr;
    if (record->mFont == nullptr && !record->mFromProgram && !DoLoadFont(*record))
        return nullptr;
    return record->mFont;
}

// Like LoadImageRef. An empty record gives kSoundEmpty, and kSoundNotLoaded means an unknown id or
// a failed load.
int32_t ResourceManager::LoadSoundId(const std::string& id)
{
    SoundRes* record = static_cast<SoundRes*>(FindRecord(mSoundMap, id));
    if (record == nullptr)
        return kSoundNotLoaded;
    if (record->mSoundId == kSoundNotLoaded && !record->mFromProgram && !DoLoadSound(*record, -1))
        return kSoundNotLoaded;
    return record->mSoundId;
}

// Never loads; returns whatever the record holds.
Font* ResourceManager::GetFontNoLoad(const std::string& id)
{
    FontRes* record = static_cast<FontRes*>(FindRecord(mFontMap, id));
    return record != nullptr ? record->mFont : nullptr;
}

int32_t ResourceManager::GetSoundIdNoLoad(const std::string& id)
{
    SoundRes* record = static_cast<SoundRes*>(FindRecord(mSoundMap, id));
    return record != nullptr ? record->mSoundId : kSoundNotLoaded;
}

}
