#pragma once

#include "imagecodecs/ImageLoadParams.h"
#include "resources/ResourceManager.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Lark
{

class Font;
class FontHost;

// Loads the pictures and bitmap fonts of one resource group on worker
// threads ahead of the thread that walks the group, so that decoding runs
// on several cores while the group is still taken record by record, in
// order, by its own thread (the "consumer"). Only the independent part is
// done ahead: the shared picture (through the application's shared-image
// table, which guards itself) and the font object. Everything that touches
// the manager (errors, settings, records, sound ids) stays with the
// consumer.
//
// Threads: the constructor, Take*, and the destructor run on the consumer.
// Each record is loaded once, by a worker or by the consumer: a record the
// workers have not reached when the consumer asks for it is left to the
// consumer. The destructor stops the workers after their current record,
// joins them, and drops what was loaded but not taken.
class ResourcePrefetch
{
public:
    ResourcePrefetch(ResourceManager& manager, ResourceManager::ResList& records, int workers);
    ~ResourcePrefetch();
    ResourcePrefetch(const ResourcePrefetch&) = delete;
    ResourcePrefetch& operator=(const ResourcePrefetch&) = delete;

    // True, with the shared picture and the request as the load left it,
    // when a worker loaded the record; false when the caller loads it.
    bool TakeImage(const ResourceManager::ImageRes& record, SharedImageRef& image, ImageLoadParams& request);
    // The font a worker made for the record (owned by the caller), or null
    // when the caller makes it.
    Font* TakeFont(const ResourceManager::FontRes& record);

    // How many workers suit this process: the processors it may run on
    // less one for the consumer and one for the main thread's drawing, at
    // most three (none on two processors, where a worker only competes with
    // them).
    static int SuitableWorkerCount();

private:
    enum State : int
    {
        kWaiting,  // nobody has it yet
        kLoading,  // a worker loads it
        kLoaded,   // a worker's result waits to be taken
        kConsumer, // the consumer loads it (or took the result)
    };
    struct Slot
    {
        ResourceManager::BaseRes* mRecord = nullptr;
        std::atomic<int> mState{kWaiting};
        SharedImageRef mImage;
        ImageLoadParams mRequest;
        Font* mFont = nullptr; // owned until taken
        std::exception_ptr mError; // what the load threw
    };

    void Work();
    void Load(Slot& slot);
    // The slot's result once it is loaded; null when the consumer loads it.
    Slot* Claim(const ResourceManager::BaseRes* record);

    LarkAppBase* mApp;
    FontHost* mFontHost; // null: fonts are not loaded ahead
    std::vector<Slot> mSlots;
    std::unordered_map<const ResourceManager::BaseRes*, size_t> mIndex;
    std::atomic<size_t> mNext{0};
    std::atomic<bool> mStop{false};
    std::mutex mLock; // with mLoaded: a slot became kLoaded
    std::condition_variable mLoaded;
    std::vector<std::thread> mWorkers;
};

}
