#include "core/LruByteCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Lark;

// Past either bound the least recently used entries go: finding an entry
// keeps it; an entry alone over the byte bound is not kept.
TEST(LruByteCache, DropsTheLeastRecentlyUsedPastEitherBound)
{
    LruByteCache<int, std::string> cache(100, 3);
    EXPECT_TRUE(cache.Insert(1, "one", 40));
    EXPECT_TRUE(cache.Insert(2, "two", 40));
    ASSERT_NE(cache.Find(1), nullptr); // 2 is now the least recent
    EXPECT_TRUE(cache.Insert(3, "three", 30));
    EXPECT_EQ(cache.Find(2), nullptr) << "over 100 bytes: the least recent went";
    EXPECT_EQ(*cache.Find(1), "one");
    EXPECT_EQ(cache.GetBytes(), 70u);

    EXPECT_TRUE(cache.Insert(4, "four", 0));
    EXPECT_TRUE(cache.Insert(5, "five", 0));
    EXPECT_EQ(cache.GetEntryCount(), 3u) << "three entries at most";
    EXPECT_EQ(cache.Find(3), nullptr);

    EXPECT_FALSE(cache.Insert(6, "six", 101));
    EXPECT_EQ(cache.Find(6), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 3u) << "a refused value drops nothing";

    EXPECT_TRUE(cache.Insert(1, "uno", 10));
    EXPECT_EQ(*cache.Find(1), "uno");
    EXPECT_EQ(cache.GetBytes(), 10u) << "a replaced value's bytes no longer count";
}

// A value dropped is destroyed then, not when the cache goes; or handed to
// the caller's list, when one is given.
TEST(LruByteCache, DroppedValuesAreReleasedOrHandedOver)
{
    auto shared = std::make_shared<int>(7);
    LruByteCache<int, std::shared_ptr<int>> cache(10, 10);
    cache.Insert(1, shared, 6);
    EXPECT_EQ(shared.use_count(), 2);
    cache.Insert(2, nullptr, 6);
    EXPECT_EQ(shared.use_count(), 1);

    cache.Insert(1, shared, 4);
    LruByteCache<int, std::shared_ptr<int>>::Dropped dropped;
    cache.Insert(3, nullptr, 6, &dropped);
    EXPECT_EQ(dropped.size(), 1u) << "over 10 bytes: the entry of 2 went";
    EXPECT_EQ(shared.use_count(), 2);
    cache.EraseRange(0, 2, &dropped);
    EXPECT_EQ(shared.use_count(), 2) << "held by the list";
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[1], shared);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_EQ(cache.GetBytes(), 6u);
}
