// Unloading groups, putting the program's own objects into records, and
// reading the manifest again while the program runs. Main thread only,
// while no group is being loaded by the loading thread.
#include "resources/ResourceManager.h"

#include "app/LarkAppBase.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/SysFont.h"

#include "text/StringFormat.h"

#include <iterator>
#include <vector>

namespace Lark
{

// An empty name unloads every record, and an unknown group does nothing. Afterwards IsGroupLoaded
// reports the group as not loaded.
void ResourceManager::DeleteResources(const std::string& group)
{
    ResList* list = &mAllResources;
    if (!group.empty())
    {
        list = GetResGroupList(group);
        if (list == nullptr)
            return;
    }
    for (RefPtr<BaseRes>& record : *list)
        record->DeleteResource();
    mLoadedGroups.erase(group);
}

void ResourceManager::DeleteImage(const std::string& id)
{
    // Same as replacing with nullptr: the record ends with no image and owns nothing.
    ReplaceImage(id, nullptr);
}

void ResourceManager::DeleteFont(const std::string& id)
{
    if (BaseRes* record = FindRecord(mFontMap, id))
        record->DeleteResource();
}

void ResourceManager::DeleteSound(const std::string& id)
{
    if (BaseRes* record = FindRecord(mSoundMap, id))
        record->DeleteResource();
}

// Unloads the record's current object first; the record then owns a non-null image. Returns false
// for an unknown id.
bool ResourceManager::ReplaceImage(const std::string& id, Image* image)
{
    ImageRes* record = static_cast<ImageRes*>(FindRecord(mImageMap, id));
    if (record == nullptr)
        return false;
    record->DeleteResource();
    record->mImage.AssignImage(image);
    record->mImage.mOwnsImage = image != nullptr;
    return true;
}

// Returns false for an unknown id; otherwise the old font is unloaded before the new pointer is
// stored.
bool ResourceManager::ReplaceFont(const std::string& id, Font* font)
{
    FontRes* record = static_cast<FontRes*>(FindRecord(mFontMap, id));
    if (record == nullptr)
        return false;
    record->DeleteResource();
    record->mFont = font;
    return true;
}

bool ResourceManager::ReplaceSound(const std::string& id, int32_t soundId)
{
    SoundRes* record = static_cast<SoundRes*>(FindRecord(mSoundMap, id));
    if (record == nullptr)
        return false;
    record->DeleteResource();
    record->mSoundId = soundId;
    return true;
}

// Filters all records by a case-insensitive group comparison, as CountInMap does, instead of
// walking the group's list. An empty name covers every image.
void ResourceManager::DeleteExtraImageBuffers(const std::string& group)
{
    for (RefPtr<BaseRes>& record : mAllResources)
    {
        if (record->mType != RES_IMAGE || (!group.empty() && StrCompareNoCase(record->mResGroup.c_str(), group.c_str()) != 0))
            continue;
        if (MemoryImage* image = static_cast<ImageRes&>(*record).mImage.GetMemoryImage())
            image->DeleteExtraBuffers();
    }
}

// Walks the group's own list, or every record for an empty name; an unknown group does nothing.
void ResourceManager::ReleaseGroupImageBuffers(const std::string& group)
{
    ResList* list = group.empty() ? &mAllResources : GetResGroupList(group);
    if (list == nullptr)
        return;
    for (RefPtr<BaseRes>& record : *list)
    {
        if (record->mType != RES_IMAGE)
            continue;
        if (Image* image = static_cast<ImageRes&>(*record).mImage.GetImage())
            image->ReleaseBuffers();
    }
}

// Replaces an image that failed to reload. E.g. a sheet of 4 columns and 2 rows gets a 4 by 2
// image with its rows and columns set; a single image gets 10 by 10.
void ResourceManager::MakeImagePlaceholder(ImageRes& record)
{
    Image* image = mApp->CreateImage();
    const bool sheet = record.mRows > 1 || record.mCols > 1;
    // One pixel per cell keeps a sprite sheet's cell arithmetic working.
    const int width = sheet ? record.mCols : 10;
    const int height = sheet ? record.mRows : 10;
    if (MemoryImage* memoryImage = dynamic_cast<MemoryImage*>(image))
        memoryImage->Create(width, height);
    if (sheet)
    {
        image->mRows = record.mRows;
        image->mCols = record.mCols;
    }
    record.mImage.AssignImage(image);
    record.mImage.mOwnsImage = true;
}

// force reloads every loaded record, not only those marked mReload; the result of the reparse is
// not checked.
bool ResourceManager::ReloadResources(bool force)
{
    // Nothing is unloaded before the manifest parsed again.
    ReparseResourcesFile(std::string());
    return ReloadRecords(force);
}

// Stops before unloading anything if the manifest fails to parse. After that it returns true
// whatever reloading reports, and any failures stay in the error text.
bool ResourceManager::LoadGroupWithErrorBox(bool all)
{
    if (!ReparseResourcesFile(std::string()))
        return false;
    ReloadRecords(all);
    return true;
}

// Only records that currently hold an object are reloaded. Sounds reload at once, while images and
// fonts are all unloaded first and reloaded after the queued release. Each failure adds its id and
// CRLF to the report and gets a replacement (kSoundEmpty, a placeholder image or a 10-point Arial
// SysFont), so the getters still return something.
bool ResourceManager::ReloadRecords(bool force)
{
    std::string failures;
    std::vector<ImageRes*> images;
    std::vector<FontRes*> fonts;
    for (RefPtr<BaseRes>& entry : mAllResources)
    {
        BaseRes& record = *entry;
        if (!record.mReload && !force)
            continue;
        // The program stored these objects itself and no file can make them
        // again: unloading them would lose the program's image, font or
        // sound id and report a failure for it.
        if (record.mFromProgram)
            continue;
        if (record.mType == RES_IMAGE)
        {
            ImageRes& image = static_cast<ImageRes&>(record);
            if (image.mImage.IsNull())
                continue;
            image.DeleteResource();
            images.push_back(&image);
        }
        else if (record.mType == RES_SOUND)
        {
            SoundRes& sound = static_cast<SoundRes&>(record);
            if (sound.mSoundId == kSoundNotLoaded)
                continue;
            // A shared id belongs to the referenced record and is not reused; the ref path is
            // resolved again. A sound's own id is passed on so that it loads back into the same
            // id.
            const int32_t oldId = sound.mSharesSoundId ? -1 : sound.mSoundId;
            sound.DeleteResource();
            if (!DoLoadSound(sound, oldId >= 0 ? oldId : -1))
            {
                sound.mSoundId = kSoundEmpty;
                failures += sound.mId + "\r\n";
            }
        }
        else
        {
            FontRes& font = static_cast<FontRes&>(record);
            if (font.mFont == nullptr)
                continue;
            font.DeleteResource();
            fonts.push_back(&font);
        }
    }

    // The images nobody holds any more leave the shared table, so the
    // queued ones are read from their files again.
    mApp->ReleaseQueuedImages();
    for (ImageRes* image : images)
    {
        if (DoLoadImage(*image))
            continue;
        failures += image->mId + "\r\n";
        MakeImagePlaceholder(*image);
    }
    for (FontRes* font : fonts)
    {
        if (DoLoadFont(*font))
            continue;
        failures += font->mId + "\r\n";
        font->mFont = new SysFont("Arial", 10, false, false, false);
    }

    if (failures.empty())
    {
        ClearResourceError();
        return true;
    }
    SetResourceError("Failed to load resources:\r\n\r\n" + failures);
    return false;
}

// The marker follows the record just before mCurResGroupItr, which is the last one
// LoadNextResource took. Before the first call, no marker is printed.
void ResourceManager::DumpCurrentResGroup(std::string& out) const
{
    const int32_t count = mCurResGroupList != nullptr ? int32_t(mCurResGroupList->size()) : 0;
    out = FormatString("About to dump %d elements from current res group name %s\r\n", count,
                       mCurResGroup.c_str());
    if (mCurResGroupList != nullptr)
    {
        for (auto it = mCurResGroupList->begin(); it != mCurResGroupList->end(); ++it)
        {
            const BaseRes& record = **it;
            out += FormatString("%s: %s\r\n", record.mId.c_str(), record.mPath.c_str());
            if (record.mFromProgram)
                out += "     res is from program\r\n";
            else if (record.mType == RES_IMAGE)
                out += "     res is an image\r\n";
            else if (record.mType == RES_SOUND)
                out += "     res is a sound\r\n";
            else
                out += "     res is a font\r\n";
            if (std::next(it) == mCurResGroupItr)
                out += "iterator has reached mCurResGroupItr\r\n";
        }
    }
    out += "Done dumping resources\r\n";
}

}
