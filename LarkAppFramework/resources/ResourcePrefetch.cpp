/*
 * Loads a group's file-based images and bitmap fonts ahead on worker threads while the manager
 * walks the same group on its own thread. Each eligible record gets a fixed slot whose atomic
 * state goes from waiting to loading to loaded, or to taken by the consumer. Workers share out
 * slots in list order through the counter mNext. TakeImage and TakeFont either claim a waiting
 * slot, so the manager loads that record itself, or wait for the worker and take its result,
 * rethrowing any exception it caught. Destruction stops and joins the workers, so it must happen
 * before the record list changes.
 */
#include "resources/ResourcePrefetch.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/fonts/FontHost.h"
#include "graphics/fonts/ImageFont.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace Lark
{

namespace
{
// Upper limit on the count SuitableWorkerCount returns.
constexpr int kMaxWorkers = 3;

bool IsRefPath(const std::string& path)
{
    return path.compare(0, 5, "!ref:") == 0;
}

// The records a worker can load without the manager: pictures read from a
// file (one with an explicit alpha picture reports its alpha error only to
// the call that loads it, so it stays with the consumer) and bitmap fonts
// read from their descriptor.
bool LoadsAhead(const ResourceManager::BaseRes& record, bool fonts)
{
    if (record.mFromProgram || record.mEmpty)
        return false;
    if (record.mType == ResourceManager::RES_IMAGE)
    {
        const auto& image = static_cast<const ResourceManager::ImageRes&>(record);
        return image.mImage.IsNull() && image.mAlphaImage.empty() && image.mAlphaGridImage.empty() &&
               !image.mPath.empty() && image.mPath[0] != '!';
    }
    if (record.mType == ResourceManager::RES_FONT && fonts)
    {
        const auto& font = static_cast<const ResourceManager::FontRes&>(record);
        return font.mFont == nullptr && !font.mSysFont && font.mImagePath.empty() && !IsRefPath(font.mPath);
    }
    return false;
}
}

// Fonts are left out unless the font host can load on any thread. With no app, no workers or fewer
// than two eligible records, no slot or thread is made and every take returns nothing.
ResourcePrefetch::ResourcePrefetch(ResourceManager& manager, ResourceManager::ResList& records, int workers)
    : mApp(manager.mApp), mFontHost(manager.GetFontHost())
{
    if (mFontHost != nullptr && !mFontHost->LoadsOnAnyThread())
        mFontHost = nullptr;
    size_t count = 0;
    for (const RefPtr<ResourceManager::BaseRes>& record : records)
        count += LoadsAhead(*record, mFontHost != nullptr) ? 1 : 0;
    if (mApp == nullptr || workers < 1 || count < 2)
        return;
    // Slots are made before any worker starts and never move.
    mSlots = std::vector<Slot>(count);
    size_t i = 0;
    for (const RefPtr<ResourceManager::BaseRes>& record : records)
    {
        if (!LoadsAhead(*record, mFontHost != nullptr))
            continue;
        mSlots[i].mRecord = record.Get();
        mIndex.emplace(record.Get(), i);
        ++i;
    }
    for (int w = 0; w < workers; ++w)
        mWorkers.emplace_back([this] { Work(); });
}

// Each worker finishes the slot in hand, then sees mStop and exits. Fonts never taken are deleted
// here; fonts that were taken belong to the caller.
ResourcePrefetch::~ResourcePrefetch()
{
    mStop.store(true);
    for (std::thread& worker : mWorkers)
        worker.join();
    for (Slot& slot : mSlots)
        delete slot.mFont;
}

// CPUs allowed by affinity, minus two, clamped to 0..3. E.g. 4 CPUs give 2, 8 give 3, and 2 CPUs
// or a failed query give 0.
int ResourcePrefetch::SuitableWorkerCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::max(0, std::min(kMaxWorkers, cpus - 2));
}

void ResourcePrefetch::Work()
{
    while (!mStop.load())
    {
        const size_t i = mNext.fetch_add(1);
        if (i >= mSlots.size())
            return;
        Slot& slot = mSlots[i];
        int expected = kWaiting;
        if (!slot.mState.compare_exchange_strong(expected, kLoading))
            continue; // the consumer got there first
        try
        {
            Load(slot);
        }
        catch (...)
        {
            // Thrown where the consumer takes the record, as if it had
            // loaded it itself.
            slot.mError = std::current_exception();
        }
        {
            // The state changes under the lock, so a consumer between testing the wait predicate
            // and sleeping cannot miss the notify.
            std::lock_guard<std::mutex> hold(mLock);
            slot.mState.store(kLoaded);
        }
        mLoaded.notify_all();
    }
}

void ResourcePrefetch::Load(Slot& slot)
{
    ResourceManager::BaseRes& record = *slot.mRecord;
    if (record.mType == ResourceManager::RES_FONT)
    {
        // The consumer finishes the font (tags, scale) and reports a font
        // that did not load, as if it had made it itself.
        slot.mFont = new ImageFont(mFontHost, record.mPath, gResourceFontsUseCache);
        return;
    }
    auto& image = static_cast<ResourceManager::ImageRes&>(record);
    slot.mRequest = ResourceManager::MakeImageRequest(image);
    slot.mImage = mApp->GetSharedImage(slot.mRequest, image.mVariant);
}

ResourcePrefetch::Slot* ResourcePrefetch::Claim(const ResourceManager::BaseRes* record)
{
    auto found = mIndex.find(record);
    if (found == mIndex.end())
        return nullptr;
    Slot& slot = mSlots[found->second];
    int expected = kWaiting;
    // A slot still waiting is taken from the workers: the caller gets nullptr and loads the record
    // itself.
    if (slot.mState.compare_exchange_strong(expected, kConsumer))
        return nullptr;
    std::unique_lock<std::mutex> hold(mLock);
    mLoaded.wait(hold, [&slot] { return slot.mState.load() != kLoading; });
    // Any state but loaded means the slot was taken before, so a second take returns nothing.
    if (slot.mState.load() != kLoaded)
        return nullptr;
    if (slot.mError)
    {
        // Marked as taken so that the exception is rethrown only once.
        slot.mState.store(kConsumer);
        std::rethrow_exception(std::exchange(slot.mError, nullptr));
    }
    return &slot;
}

bool ResourcePrefetch::TakeImage(const ResourceManager::ImageRes& record, SharedImageRef& image,
                                 ImageLoadParams& request)
{
    Slot* slot = Claim(&record);
    if (slot == nullptr)
        return false;
    image = slot->mImage;
    request = slot->mRequest;
    // The slot drops its reference and is marked as taken, so a second TakeImage returns false.
    slot->mImage = SharedImageRef();
    slot->mState.store(kConsumer);
    return true;
}

Font* ResourcePrefetch::TakeFont(const ResourceManager::FontRes& record)
{
    Slot* slot = Claim(&record);
    if (slot == nullptr)
        return nullptr;
    Font* font = slot->mFont;
    slot->mFont = nullptr;
    slot->mState.store(kConsumer);
    return font;
}

}
