#include "NetDNS.h"

#include "NetAddr.h"
#include "NetLibrary.h"

#include "NetTestHelpers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// A resolver that holds every lookup until the test opens its gate, so a
// test decides exactly when a lookup is "inside the system". Names ending
// in ".good" resolve to 10.0.0.<length of the name>.
class GatedResolver
{
public:
    GatedResolver()
    {
        NetAddr::SetResolver([this](const std::string& name, uint32_t& ip) { return Resolve(name, ip); });
    }
    ~GatedResolver()
    {
        Open();
        NetAddr::SetResolver(nullptr);
    }

    void Open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    int Started() const { return mStarted; }
    std::vector<std::string> Names()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mNames;
    }

private:
    bool Resolve(const std::string& name, uint32_t& ip)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mNames.push_back(name);
        ++mStarted;
        mChanged.wait(lock, [this] { return mOpen; });
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".good") != 0)
            return false;
        ip = htonl(0x0A000000u | uint32_t(name.size()));
        return true;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
    std::atomic<int> mStarted{0};
    std::vector<std::string> mNames;
};

// Each test starts and ends without the process's name-lookup thread.
class NetDNSTest : public testing::Test
{
protected:
    void SetUp() override { NetShutdown(); }
    void TearDown() override { NetShutdown(); }
};

// An address waiting for the process's name-lookup thread; its first poll
// has queued the lookup.
NetAddr Named(const std::string& name)
{
    NetAddr address;
    address.SetAsyncLookup(true);
    address.SetAddress(name + ":5", 0);
    return address;
}

bool Answered(NetDNS& dns, NetAddr& address)
{
    return dns.Lookup(address);
}
}

TEST_F(NetDNSTest, NamesDifferingInCaseShareOneLookup)
{
    GatedResolver resolver;
    NetDNS& dns = *GetNetDNS();
    NetAddr lower = Named("host.good");
    NetAddr upper = Named("HOST.Good");
    EXPECT_FALSE(dns.Lookup(lower));
    EXPECT_FALSE(dns.Lookup(upper));
    ASSERT_TRUE(WaitUntil([&] { return resolver.Started() == 1; }));
    resolver.Open();
    ASSERT_TRUE(WaitUntil([&] { return Answered(dns, upper); }));
    EXPECT_TRUE(dns.Lookup(lower));
    EXPECT_EQ(lower.GetAddressString(true), "10.0.0.9:5");
    EXPECT_EQ(upper.GetAddressString(true), "10.0.0.9:5");
    EXPECT_EQ(resolver.Names().size(), 1u);
}

TEST_F(NetDNSTest, FailuresAreCachedUntilCleared)
{
    GatedResolver resolver;
    resolver.Open();
    NetDNS& dns = *GetNetDNS();
    NetAddr first = Named("nothing.bad");
    ASSERT_TRUE(WaitUntil([&] { return Answered(dns, first); }));
    EXPECT_EQ(first.GetIP(), NetAddr::kNoIP);
    NetAddr again = Named("NOTHING.bad");
    EXPECT_TRUE(dns.Lookup(again));
    EXPECT_EQ(again.GetIP(), NetAddr::kNoIP);
    EXPECT_EQ(resolver.Started(), 1);

    dns.ClearCache();
    NetAddr afterClear = Named("nothing.bad");
    ASSERT_TRUE(WaitUntil([&] { return Answered(dns, afterClear); }));
    EXPECT_EQ(resolver.Started(), 2);
}

TEST_F(NetDNSTest, ClearingDropsQueuedLookupsButNotTheOneInFlight)
{
    GatedResolver resolver;
    NetDNS& dns = *GetNetDNS();
    NetAddr inFlight = Named("first.good");
    NetAddr queued = Named("second.good");
    EXPECT_FALSE(dns.Lookup(inFlight));
    ASSERT_TRUE(WaitUntil([&] { return resolver.Started() == 1; }));
    EXPECT_FALSE(dns.Lookup(queued));
    dns.ClearCache();
    resolver.Open();
    // The dropped lookup starts again on its next poll; the one that was in
    // flight finished on the worker's own entry and was not cached.
    ASSERT_TRUE(WaitUntil([&] { return Answered(dns, queued); }));
    EXPECT_EQ(queued.GetAddressString(false), "10.0.0.11");
    EXPECT_EQ(resolver.Names(), (std::vector<std::string>{"first.good", "second.good"}));
    ASSERT_TRUE(WaitUntil([&] { return Answered(dns, inFlight); }));
    EXPECT_EQ(inFlight.GetAddressString(false), "10.0.0.10");
    EXPECT_EQ(resolver.Started(), 3);
}

TEST_F(NetDNSTest, DeletionReturnsWhenIdle)
{
    GatedResolver resolver;
    resolver.Open();
    NetAddr address = Named("idle.good");
    ASSERT_TRUE(WaitUntil([&] { return Answered(*GetNetDNS(), address); }));
    // The worker now sleeps on its event without a time limit; deletion
    // must wake it rather than hang.
    NetShutdown();
    SUCCEED();
}

TEST_F(NetDNSTest, DeletionWaitsForALookupInProgress)
{
    GatedResolver resolver;
    NetAddr address = Named("slow.good");
    ASSERT_TRUE(WaitUntil([&] { return resolver.Started() == 1; }));
    std::atomic<bool> deleted{false};
    std::thread deleter([&] {
        NetShutdown();
        deleted = true;
    });
    // The deleter is blocked on the lookup until the gate opens.
    EXPECT_FALSE(deleted);
    resolver.Open();
    deleter.join();
    EXPECT_TRUE(deleted);
}
