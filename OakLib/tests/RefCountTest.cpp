/*
 * Tests the intrusive reference count. Objects derived from RefCount carry their own count, and
 * RefPtr adds and releases references as it is copied, moved and assigned. The object is deleted
 * when its last reference goes. RefCountWrap gives the same counting to Picture, which does not
 * derive from RefCount, and an owns flag decides whether the wrapped object is deleted with the
 * wrapper. Deletions are counted in a variable each test owns, so a missed or repeated delete
 * shows as a wrong count.
 */
#include "core/RefCount.h"
#include "core/RefCountWrap.h"
#include "core/RefPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Lark;

namespace
{

// Counts its deletions in a counter the test owns.
class Tracked : public RefCount
{
public:
    explicit Tracked(std::atomic<int>* deletions) : mDeletions(deletions) {}
    // The counter is atomic because the threaded test deletes objects from several threads at
    // once.
    ~Tracked() override { ++*mDeletions; }

private:
    std::atomic<int>* mDeletions;
};

// Stands in for an image held through a wrapper.
class Picture
{
public:
    explicit Picture(int* deletions) : mDeletions(deletions) {}
    ~Picture() { ++*mDeletions; }

private:
    int* mDeletions;
};

using PictureHolder = RefPtr<RefCountWrap<Picture>>;

}

TEST(RefPtr, CountsAndDeletesOnce)
{
    std::atomic<int> deletions{0};
    Tracked* object = new Tracked(&deletions);
    // A new object starts at 0, and only RefPtr or AddRefCount raise the count.
    EXPECT_EQ(object->GetRefCount(), 0);
    {
        RefPtr<Tracked> a(object);
        EXPECT_EQ(object->GetRefCount(), 1);
        RefPtr<Tracked> b = a;
        EXPECT_EQ(object->GetRefCount(), 2);
        // Assigning the object already held leaves the count at 2. Releasing it first could drop
        // the count to zero and delete the object.
        b = object; // the object it already holds
        EXPECT_EQ(object->GetRefCount(), 2);
        b = a;
        EXPECT_EQ(object->GetRefCount(), 2);
        // A move hands the reference over: the count is unchanged and b becomes empty.
        RefPtr<Tracked> c = std::move(b);
        EXPECT_EQ(object->GetRefCount(), 2);
        EXPECT_FALSE(b);
        c = nullptr;
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_EQ(deletions, 0);
    }
    // Leaving the scope drops a, the last reference, which deletes the object.
    EXPECT_EQ(deletions, 1);
}

TEST(RefPtr, AssigningAnotherObjectReleasesTheOld)
{
    std::atomic<int> deletions{0};
    RefPtr<Tracked> p(new Tracked(&deletions));
    Tracked* second = new Tracked(&deletions);
    // p held the only reference to the first object, so replacing it deletes that object at once.
    p = second;
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(p.Get(), second);
    EXPECT_EQ(second->GetRefCount(), 1);
    RefPtr<RefCount> base = p; // converts to a base pointer
    EXPECT_EQ(second->GetRefCount(), 2);
    p = nullptr;
    base = nullptr;
    EXPECT_EQ(deletions, 2);
}

TEST(RefCount, ReleaseRefCountBelowOneDeletes)
{
    std::atomic<int> deletions{0};
    Tracked* object = new Tracked(&deletions);
    AddRefCount(object);
    AddRefCount(object);
    ReleaseRefCount(object);
    EXPECT_EQ(deletions, 0);
    ReleaseRefCount(object);
    EXPECT_EQ(deletions, 1);
    // A null pointer is ignored.
    ReleaseRefCount(nullptr);
    // A copy starts with its own count of 0.
    Tracked original(&deletions);
    AddRefCount(&original);
    Tracked copy(original);
    EXPECT_EQ(copy.GetRefCount(), 0);

    int32_t count = 41;
    // Both return the new value.
    EXPECT_EQ(LockedIncrement(&count), 42);
    EXPECT_EQ(LockedDecrement(&count), 41);
}

TEST(RefPtr, ManyThreadsDeleteExactlyOnce)
{
    const int kObjects = 200;
    const int kThreads = 8;
    std::atomic<int> deletions{0};
    std::vector<RefPtr<Tracked>> shared;
    for (int i = 0; i < kObjects; ++i)
        shared.emplace_back(new Tracked(&deletions));

    // Every thread takes, copies and drops references to every object; the
    // last reference of each object goes in whichever thread ends last.
    std::vector<std::vector<RefPtr<Tracked>>> perThread(kThreads);
    // Each thread gets its own list holding a reference to every object. Clearing shared leaves
    // these lists holding all the references.
    for (auto& list : perThread)
        list = shared;
    shared.clear();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Spinning until go is set makes all threads start their reference traffic together.
            while (!go)
                std::this_thread::yield();
            std::vector<RefPtr<Tracked>>& mine = perThread[t];
            for (int round = 0; round < 20; ++round)
            {
                // Each round copies the list, then reassigns every copy to the object round places
                // further on, wrapping with % kObjects. Each assignment therefore releases one
                // object and takes a reference to another.
                std::vector<RefPtr<Tracked>> copies(mine.begin(), mine.end());
                for (RefPtr<Tracked>& p : copies)
                    p = mine[(&p - copies.data() + round) % kObjects];
            }
            mine.clear();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(deletions, kObjects);
}

TEST(RefCountWrap, AssignWrappedImage)
{
    int deletions = 0;
    Picture* owned = new Picture(&deletions);
    PictureHolder holder;
    // Wraps a new image with owns set to true.
    AssignWrappedImage(holder, owned, true);
    ASSERT_TRUE(holder);
    RefCountWrap<Picture>* wrap = holder.Get();
    EXPECT_EQ(wrap->Get(), owned);

    // The same image again: the same wrapper, the earlier owns flag.
    AssignWrappedImage(holder, owned, false);
    EXPECT_EQ(holder.Get(), wrap);
    EXPECT_TRUE(holder->mOwns);

    PictureHolder second;
    AssignImageRef(second, holder);
    EXPECT_EQ(wrap->GetRefCount(), 2);
    // The holder is emptied, but second still holds the wrapper, so nothing is deleted.
    ReleaseImageRef(holder);
    EXPECT_FALSE(holder);
    EXPECT_EQ(deletions, 0);

    // A null image releases the wrapper, and with it the owned image.
    AssignWrappedImage(second, static_cast<Picture*>(nullptr), true);
    EXPECT_FALSE(second);
    EXPECT_EQ(deletions, 1);
}

TEST(RefCountWrap, NotOwningNeverDeletes)
{
    int deletions = 0;
    Picture kept(&deletions);
    int ownedDeletions = 0;
    PictureHolder holder;
    AssignWrappedImage(holder, &kept, false);
    // Replacing the wrapper of the stack Picture leaves that Picture alive, because its wrapper
    // does not own it.
    AssignWrappedImage(holder, new Picture(&ownedDeletions), true); // replaces
    EXPECT_EQ(deletions, 0);
    ReleaseImageRef(holder);
    EXPECT_EQ(ownedDeletions, 1);
    ReleaseImageRef(holder); // already empty
    EXPECT_EQ(deletions, 0);
}
