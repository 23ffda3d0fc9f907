/*
 * Tests NetAddr: address text parsing with default ports, when a name goes to the resolver, and
 * background lookups. The empty and raw forms, the NetStatus text and errno mapping are covered
 * too, along with the choice of a local IPv4 address. CountingResolver replaces the name lookup
 * with a counting stub and clears the DNS cache on exit. InterfaceList builds linked ifaddrs
 * entries in memory, so ChooseInterfaceIP and LocalHostFrom can be driven with chosen interface
 * lists. Dotted prints the chosen address.
 */
#include "NetAddr.h"
#include "NetLibrary.h"
#include "NetStatus.h"

#include "NetTestHelpers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <cerrno>

#include <atomic>
#include <deque>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// Counts the lookups that reach the resolver; answers 10.1.2.3 for
// "known.test" and nothing else.
struct CountingResolver
{
    CountingResolver()
    {
        // The lambda captures this, so the resolver must be removed before the object dies, which
        // the destructor does.
        NetAddr::SetResolver([this](const std::string& name, uint32_t& ip) {
            // Atomic because background lookups may call the resolver from another thread.
            ++mLookups;
            mLastName = name;
            if (name != "known.test")
                return false;
            ip = inet_addr("10.1.2.3");
            return true;
        });
    }
    ~CountingResolver()
    {
        // Cached answers for "known.test" would otherwise satisfy later tests without reaching
        // their resolver.
        NetClearDNSCache();
        NetAddr::SetResolver(nullptr);
    }
    std::atomic<int> mLookups{0};
    std::string mLastName;
};

struct AddressCase
{
    const char* mText;
    // Port used when the text carries none; an explicit empty port after the colon gives 0
    // instead.
    int mDefaultPort;
    bool mResult;
    const char* mPrinted;
};
}

TEST(NetAddr, ParsesAddressTexts)
{
    CountingResolver resolver;
    const AddressCase cases[] = {
        {"10.0.0.1:35110", 0, true, "10.0.0.1:35110"},
        {"10.0.0.1", 35110, true, "10.0.0.1:35110"},
        {"10.0.0.1:", 35110, true, "10.0.0.1:0"},
        {" 10.0.0.1 :80", 0, true, "10.0.0.1:80"},
        {"10.0.0.1:65535", 0, true, "10.0.0.1:65535"},
        {"known.test:99", 0, true, "10.1.2.3:99"},
        // Ports must be decimal and fit 16 bits.
        {"10.0.0.1:70000", 1, false, "255.255.255.255:1"},
        {"10.0.0.1:abc", 1, false, "255.255.255.255:1"},
        {"10.0.0.1:-5", 1, false, "255.255.255.255:1"},
        {"10.0.0.1:123456789012", 1, false, "255.255.255.255:1"},
        {"unknown.test:80", 1, false, "255.255.255.255:1"},
        {"", 1, false, "255.255.255.255:1"},
    };
    for (const AddressCase& c : cases)
    {
        NetAddr address;
        address.SetPort(1);
        EXPECT_EQ(address.SetAddress(c.mText, c.mDefaultPort), c.mResult) << c.mText;
        EXPECT_EQ(address.GetAddressString(true), c.mPrinted) << c.mText;
    }
}

TEST(NetAddr, DottedQuadsNeedNoLookup)
{
    CountingResolver resolver;
    // The third argument asks for a background lookup, yet a dotted quad is filled in at once with
    // no lookup pending.
    NetAddr address = NetAddr::NetAddrFromString("10.0.0.1:35110", 0, true);
    EXPECT_FALSE(address.IsLookupPending());
    EXPECT_EQ(address.GetAddressString(false), "10.0.0.1");
    EXPECT_EQ(address.GetPort(), 35110);
    EXPECT_EQ(resolver.mLookups, 0);
}

TEST(NetAddr, AllOnesIsNotADottedQuad)
{
    // inet_addr answers 255.255.255.255 with its own error value, so the
    // text goes to a name lookup.
    CountingResolver resolver;
    NetAddr address;
    // Fails because the stub knows no such name; the point is that exactly one lookup happened.
    EXPECT_FALSE(address.SetAddress("255.255.255.255", 0));
    EXPECT_EQ(resolver.mLookups, 1);
    EXPECT_EQ(resolver.mLastName, "255.255.255.255");
}

TEST(NetAddr, InvalidNamesFailWithoutALookup)
{
    CountingResolver resolver;
    // Rejected by name alone, in any letter case, with or without a trailing dot.
    for (const char* name : {"nowhere.invalid", "A.B.INVALID", "invalid", "x.invalid."})
    {
        NetAddr address;
        EXPECT_FALSE(address.SetAddress(name, 80)) << name;
        EXPECT_EQ(address.GetIP(), NetAddr::kNoIP) << name;
    }
    EXPECT_EQ(resolver.mLookups, 0);
}

TEST(NetAddr, InvalidNamesFailInTheBackground)
{
    CountingResolver resolver;
    NetAddr address = NetAddr::NetAddrFromString("nowhere.invalid:80", 0, true);
    // The lookup is still reported as async, but it ends without calling the resolver and keeps
    // port 80.
    EXPECT_TRUE(address.IsAsyncLookup());
    EXPECT_TRUE(WaitUntil([&] { return !address.IsLookupPending(); }));
    EXPECT_EQ(address.GetIP(), NetAddr::kNoIP);
    EXPECT_EQ(address.GetPort(), 80);
    EXPECT_EQ(resolver.mLookups, 0);
}

TEST(NetAddr, BackgroundLookupFillsTheAddress)
{
    CountingResolver resolver;
    NetAddr address = NetAddr::NetAddrFromString("known.test:7", 0, true);
    // The lookup runs in the background; WaitUntil polls until it is no longer pending.
    EXPECT_TRUE(WaitUntil([&] { return !address.IsLookupPending(); }));
    EXPECT_EQ(address.GetAddressString(true), "10.1.2.3:7");
}

TEST(NetAddr, EmptyAndRawForms)
{
    EXPECT_EQ(NetAddr().GetAddressString(true), "255.255.255.255:0");
    EXPECT_EQ(NetAddr::Empty().GetAddressString(false), "255.255.255.255");
    NetAddr address;
    // SetIPAndPort takes the address in host order: 0x7F000001 prints as 127.0.0.1.
    address.SetIPAndPort(0x7F000001, 3478);
    EXPECT_EQ(address.GetAddressString(true), "127.0.0.1:3478");
    // SetRaw takes network order, which inet_addr returns, and port -1 leaves the earlier 3478 in
    // place.
    address.SetRaw(inet_addr("1.2.3.4"), -1);
    EXPECT_EQ(address.GetAddressString(true), "1.2.3.4:3478");
}

TEST(NetStatus, Names)
{
    // Own status codes print their name with a colon; mapped errno values print a WSA-style name;
    // anything else, such as ENOENT, 100007 or -1, prints as its number.
    const std::pair<int, const char*> cases[] = {
        {0, "NetStatus_Success:"},
        {100000, "NetStatus_None:"},
        {100001, "NetStatus_Pending:"},
        {100002, "NetStatus_TimedOut:"},
        {100003, "NetStatus_Failed:"},
        {100004, "NetStatus_TryNextServer:"},
        {100005, "NetStatus_InvalidAddress:"},
        {100006, "NetStatus_PartialSendTo:"},
        {ECONNRESET, "NetStatus_WSAECONNRESET"},
        {EINTR, "NetStatus_WSAEINTR"},
        {ECONNREFUSED, "NetStatus_WSAECONNREFUSED"},
        {EWOULDBLOCK, "NetStatus_WSAEWOULDBLOCK"},
        {EOPNOTSUPP, "NetStatus_WSAEOPNOTSUPP"},
        {ENOENT, "2"},
        {100007, "100007"},
        {-1, "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetNetStatusString(c.first), c.second) << c.first;
}

TEST(NetStatus, WouldBlockErrorsAreTimeOuts)
{
    EXPECT_EQ(NetStatusFromErrno(EAGAIN), NetStatus_TimedOut);
    EXPECT_EQ(NetStatusFromErrno(EINPROGRESS), NetStatus_TimedOut);
    // Errors other than would-block pass through as their own value.
    EXPECT_EQ(NetStatusFromErrno(ECONNRESET), ECONNRESET);
}

namespace
{

// A list of interfaces as getifaddrs makes it, built from (name, flags,
// address) rows; an empty address is an entry without one (or IPv6).
class InterfaceList
{
public:
    struct Row
    {
        const char* name;
        unsigned flags;
        // Empty string for an entry without an address, "v6" for an IPv6 one, else a dotted quad.
        const char* ip; // "" no address, "v6" an IPv6 one
    };
    explicit InterfaceList(const std::vector<Row>& rows)
    {
        for (const Row& row : rows)
        {
            // Every row gets a v4 and a v6 slot, used or not; deque growth at the end keeps
            // earlier elements where they are, so the pointers stored in entries stay valid.
            sockaddr_in& v4 = mV4.emplace_back();
            sockaddr_in6& v6 = mV6.emplace_back();
            ifaddrs& entry = mEntries.emplace_back();
            // Zeroing leaves ifa_addr and ifa_next null unless set below.
            entry = {};
            // The name points at the row's literal; nothing writes through it.
            entry.ifa_name = const_cast<char*>(row.name);
            entry.ifa_flags = row.flags;
            if (std::string(row.ip) == "v6")
            {
                v6 = {};
                v6.sin6_family = AF_INET6;
                entry.ifa_addr = reinterpret_cast<sockaddr*>(&v6);
            }
            else if (*row.ip != '\0')
            {
                v4 = {};
                v4.sin_family = AF_INET;
                v4.sin_addr.s_addr = inet_addr(row.ip);
                entry.ifa_addr = reinterpret_cast<sockaddr*>(&v4);
            }
        }
        // i + 1 < size keeps an empty list from wrapping around; the last entry's ifa_next stays
        // null.
        for (size_t i = 0; i + 1 < mEntries.size(); ++i)
            mEntries[i].ifa_next = &mEntries[i + 1];
    }
    // An empty list yields null, the same as getifaddrs returning no entries.
    const ifaddrs* Head() const { return mEntries.empty() ? nullptr : &mEntries.front(); }

private:
    // Deques: the entries point at each other and at the addresses.
    std::deque<sockaddr_in> mV4;
    std::deque<sockaddr_in6> mV6;
    std::deque<ifaddrs> mEntries;
};

std::string Dotted(uint32_t ip)
{
    // kNoIP is printed as "none" so the cases can name the no-address outcome.
    if (ip == NetAddr::kNoIP)
        return "none";
    in_addr address{};
    // s_addr is in network order, matching what ChooseInterfaceIP returns and inet_addr produced.
    address.s_addr = ip;
    // inet_ntoa returns a shared buffer; it is copied into the string at once.
    return inet_ntoa(address);
}
}

// The local address a friend on the same network is given: never a
// loopback address while the machine has another.
TEST(NetAddr, TheLocalAddressIsTheFirstUpInterfaceThatIsNotLoopback)
{
    // An interface counts as up here only with UP and RUNNING; the rows with IFF_BROADCAST alone
    // stand for interfaces that are down.
    const unsigned up = IFF_UP | IFF_RUNNING;
    const unsigned lo = IFF_UP | IFF_RUNNING | IFF_LOOPBACK;
    const struct
    {
        const char* what;
        std::vector<InterfaceList::Row> rows;
        const char* chosen;
    } cases[] = {
        {"loopback listed first", {{"lo", lo, "127.0.0.1"}, {"eth0", up, "192.168.1.20"}}, "192.168.1.20"},
        {"the first of two networks", {{"eth0", up, "10.0.0.5"}, {"wlan0", up, "192.168.1.20"}}, "10.0.0.5"},
        {"an interface that is down is skipped",
         {{"lo", lo, "127.0.0.1"}, {"eth0", IFF_BROADCAST, "10.0.0.5"}, {"wlan0", up, "192.168.1.20"}},
         "192.168.1.20"},
        {"IPv6 and address-less entries are skipped",
         {{"lo", lo, "127.0.0.1"}, {"eth0", up, "v6"}, {"eth0", up, ""}, {"eth1", up, "172.16.0.9"}}, "172.16.0.9"},
        {"a 127 address without the loopback flag is still loopback",
         {{"dummy0", up, "127.0.1.1"}, {"eth0", up, "192.168.1.20"}}, "192.168.1.20"},
        {"a machine on no network has none, not its loopback",
         {{"lo", lo, "127.0.0.1"}, {"eth0", IFF_BROADCAST, "10.0.0.5"}}, "none"},
        {"nothing up", {{"eth0", IFF_BROADCAST, "10.0.0.5"}, {"eth1", up, "v6"}}, "none"},
        {"no interfaces", {}, "none"},
    };
    for (const auto& c : cases)
    {
        InterfaceList list(c.rows);
        EXPECT_EQ(Dotted(NetAddr::ChooseInterfaceIP(list.Head())), c.chosen) << c.what;
    }
}

// On a machine with no IPv4 network the host name answers a loopback
// address (Debian's /etc/hosts): that is no address another machine can
// reach, so there is none.
TEST(NetAddr, LocalHostFromInterfacesOrTheHostNameNeverLoopback)
{
    const unsigned up = IFF_UP | IFF_RUNNING;
    const unsigned lo = IFF_UP | IFF_RUNNING | IFF_LOOPBACK;
    std::string answer;
    // Only "box" resolves, to whatever the current case put in answer; an empty answer means no
    // resolution.
    NetAddr::SetResolver([&answer](const std::string& name, uint32_t& ip) {
        if (name != "box" || answer.empty())
            return false;
        ip = inet_addr(answer.c_str());
        return true;
    });
    const struct
    {
        const char* what;
        std::vector<InterfaceList::Row> rows;
        const char* hostName; // null: gethostname failed
        const char* resolvesTo; // "" does not resolve
        const char* local;
    } cases[] = {
        {"an interface", {{"lo", lo, "127.0.0.1"}, {"eth0", up, "192.168.1.20"}}, "box", "127.0.1.1", "192.168.1.20"},
        {"only loopback, the name answers 127.0.1.1", {{"lo", lo, "127.0.0.1"}}, "box", "127.0.1.1", "none"},
        {"only loopback, the name answers 127.0.0.1", {{"lo", lo, "127.0.0.1"}}, "box", "127.0.0.1", "none"},
        {"only loopback, the name does not resolve", {{"lo", lo, "127.0.0.1"}}, "box", "", "none"},
        {"no interface list, the name answers a network address", {}, "box", "10.1.2.3", "10.1.2.3"},
        {"no name, no network", {{"lo", lo, "127.0.0.1"}}, nullptr, "", "none"},
    };
    for (const auto& c : cases)
    {
        answer = c.resolvesTo;
        InterfaceList list(c.rows);
        // Interfaces are tried first; the host name lookup is the fallback, and a loopback answer
        // from either counts as no address.
        const NetAddr local = NetAddr::LocalHostFrom(list.Head(), c.hostName);
        EXPECT_EQ(Dotted(local.GetIP()), c.local) << c.what;
        EXPECT_EQ(local.GetPort(), 0) << c.what;
        // The host name is kept even when no address is found; a failed gethostname gives an empty
        // name.
        EXPECT_EQ(local.GetHostName(), c.hostName != nullptr ? c.hostName : "") << c.what;
    }
    // Restores the default resolver for later tests.
    NetAddr::SetResolver(nullptr);
}

TEST(NetAddr, LocalHostIsThisMachinesInterfaceAddress)
{
    ifaddrs* interfaces = nullptr;
    ASSERT_EQ(getifaddrs(&interfaces), 0);
    // The expected value is taken from the same interface list the machine reports, and freed
    // before NetAddrLocalHost reads its own.
    const uint32_t expected = NetAddr::ChooseInterfaceIP(interfaces);
    freeifaddrs(interfaces);
    const NetAddr local = NetAddr::NetAddrLocalHost();
    // Skipped rather than failed on a machine with no IPv4 network, where no address is the right
    // answer.
    if (expected == NetAddr::kNoIP)
        GTEST_SKIP() << "this machine has no IPv4 interface";
    EXPECT_EQ(local.GetIP(), expected);
    EXPECT_EQ(local.GetPort(), 0);
}
