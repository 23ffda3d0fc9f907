#include "core/PurgeEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
// An object that frees a fixed number of bytes and notes its purge.
struct Purgeable
{
    int32_t mBytes;
    std::vector<int>* mLog;
    int mName;
};

int32_t PurgeIt(void* object)
{
    Purgeable* p = static_cast<Purgeable*>(object);
    p->mLog->push_back(p->mName);
    return p->mBytes;
}
}

TEST(PurgeEntry, PurgesByAscendingPriorityUntilEnoughIsFreed)
{
    struct Case
    {
        uint32_t mWanted;
        std::vector<int> mPurged; // priorities, in purge order
        uint32_t mFreed;
    };
    const Case cases[] = {
        {25, {3, 5}, 50},     // the entry that reaches the wish is the last
        {20, {3}, 20},        // exactly reached by the first
        {21, {3, 5}, 50},
        {1000, {3, 5, 7}, 60}, // not enough anywhere: all of them
        {0, {}, 0},           // a wish of 0 purges nothing
    };
    for (const Case& c : cases)
    {
        std::vector<int> log;
        Purgeable seven{10, &log, 7};
        Purgeable three{20, &log, 3};
        Purgeable five{30, &log, 5};
        std::vector<PurgeEntry> entries = {PurgeEntry(7, &seven, PurgeIt), PurgeEntry(3, &three, PurgeIt),
                                           PurgeEntry(5, &five, PurgeIt)};
        EXPECT_EQ(PurgeEntriesInOrder(c.mWanted, entries), c.mFreed) << "wanted " << c.mWanted;
        EXPECT_EQ(log, c.mPurged) << "wanted " << c.mWanted;
        // Sorted whether or not anything was purged.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].mPriority, 3);
        EXPECT_EQ(entries[1].mPriority, 5);
        EXPECT_EQ(entries[2].mPriority, 7);
    }
}

TEST(PurgeEntry, NegativeAnswersFreeNothing)
{
    std::vector<int> log;
    Purgeable broken{-5, &log, 1};
    Purgeable real{8, &log, 2};
    std::vector<PurgeEntry> entries = {PurgeEntry(2, &real, PurgeIt), PurgeEntry(1, &broken, PurgeIt)};
    EXPECT_EQ(PurgeEntriesInOrder(8, entries), 8u);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    std::vector<PurgeEntry> none;
    EXPECT_EQ(PurgeEntriesInOrder(100, none), 0u);
}
