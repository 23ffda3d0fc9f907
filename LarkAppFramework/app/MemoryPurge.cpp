/*
 * Gathers purge offers from the application's images and sounds and purges them oldest first. Each
 * step takes the application's critical section, and RunMemoryPurge holds it through both
 * collecting and purging, so the nested calls take it again. Without an application, collecting
 * and memory accounting do nothing, while purging still runs on the entries it is given.
 */
#include "app/MemoryPurge.h"

#include "app/LarkAppBase.h"
#include "graphics/MemoryImage.h"
#include "sound/SoundManager.h"

#include "threads/MutexLock.h"
#include "core/PurgeEntry.h"

namespace Lark
{

uint32_t RunMemoryPurge(uint32_t bytesWanted)
{
    if (gLarkApp == nullptr)
        return 0;
    MutexLock lock(gLarkApp->mCritSect);
    std::vector<PurgeEntry> entries;
    CollectImagePurgeEntries(entries);
    // Sounds offer the update number of their last use, the same unit as
    // the images' stamps, so both lists sort together.
    if (gLarkApp->mSoundManager != nullptr)
        gLarkApp->mSoundManager->CollectPurgeableSounds(entries);
    return PurgeSortedEntries(bytesWanted, entries);
}

uint32_t PurgeSortedEntries(uint32_t bytesWanted, std::vector<PurgeEntry>& entries)
{
    // Without an application there is no lock to take, so the entries are purged without one.
    if (gLarkApp == nullptr)
        return PurgeEntriesInOrder(bytesWanted, entries);
    MutexLock lock(gLarkApp->mCritSect);
    return PurgeEntriesInOrder(bytesWanted, entries);
}

void CollectImagePurgeEntries(std::vector<PurgeEntry>& entries)
{
    if (gLarkApp == nullptr)
        return;
    MutexLock lock(gLarkApp->mCritSect);
    for (MemoryImage* image : gLarkApp->mImageSet)
        image->AddPurgeEntry(entries);
}

void AddMemoryUsage(int32_t bytes)
{
    if (gLarkApp != nullptr)
        gLarkApp->AddMemoryUsage(bytes);
}

}
