/*
 * Parses, resolves and prints IPv4 endpoints, and finds the address by which other machines reach
 * this one. Text goes through SetAddress, which splits off the port, and then SetHost. SetHost
 * takes a dotted quad as it is. Otherwise it resolves a name here through ResolveHostName, or
 * hands it to the name-lookup thread, which IsLookupPending polls. Every blocking lookup in the
 * process runs under one mutex, which also guards the replaceable resolver hook. NetAddrLocalHost
 * prefers an up, non-loopback interface address over the host name.
 */
#include "NetAddr.h"

#include "NetDNS.h"
#include "NetLibrary.h"

#include "text/StringUtil.h"
#include "threads/Mutex.h"
#include "threads/MutexLock.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace Lark
{

namespace
{
// Serialises every blocking name lookup of the process (and guards the
// resolver hook). Never destroyed: the name-lookup thread may outlive
// static destruction order.
Mutex& HostLookupMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}

NetAddr::Resolver& ResolverHook()
{
    // Like the mutex, allocated once and never freed; while the function is empty, SystemResolve
    // answers instead.
    static NetAddr::Resolver* hook = new NetAddr::Resolver();
    return *hook;
}

// RFC 2606 reserves ".invalid": such names never resolve, so no lookup is
// made for them.
bool IsInvalidName(const std::string& name)
{
    // A trailing dot is dropped first, so "Host.Invalid." becomes "host.invalid" and matches,
    // while "myinvalid" does not match because the suffix needs its leading dot.
    std::string lower = StringToLower(name);
    if (!lower.empty() && lower.back() == '.')
        lower.pop_back();
    const std::string suffix = ".invalid";
    return lower == "invalid" ||
           (lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// Asks getaddrinfo for IPv4 only; the stream hint keeps one entry per address, the first AF_INET
// entry wins, and the list is always freed before returning.
bool SystemResolve(const std::string& name, uint32_t& ip)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0 || answer == nullptr)
        return false;
    bool found = false;
    for (addrinfo* a = answer; a != nullptr && !found; a = a->ai_next)
    {
        if (a->ai_family == AF_INET && a->ai_addr != nullptr)
        {
            ip = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            found = true;
        }
    }
    freeaddrinfo(answer);
    return found;
}

// A port text is decimal digits only and at most 65535; an empty text is 0.
bool ParsePort(const std::string& text, uint16_t& port)
{
    // More than five characters is rejected before any multiplying, so value cannot overflow;
    // "99999" passes this test and is caught by the 65535 check.
    if (text.size() > 5)
        return false;
    uint32_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint32_t(c - '0');
    }
    if (value > 65535)
        return false;
    port = uint16_t(value);
    return true;
}
}

void NetAddr::SetResolver(Resolver resolver)
{
    MutexLock lock(HostLookupMutex());
    ResolverHook() = std::move(resolver);
}

bool NetAddr::ResolveHostName(const std::string& name, uint32_t& ip)
{
    // Cleared first so every failure path leaves ip at kNoIP.
    ip = kNoIP;
    if (name.empty() || IsInvalidName(name))
        return false;
    MutexLock lock(HostLookupMutex());
    uint32_t answer = kNoIP;
    // The hook is read under the same lock SetResolver takes, so it cannot be swapped in the
    // middle of a lookup.
    bool found = ResolverHook() ? ResolverHook()(name, answer) : SystemResolve(name, answer);
    if (!found)
        return false;
    ip = answer;
    return ip != kNoIP;
}

NetAddr NetAddr::NetAddrFromString(const std::string& text, int defaultPort, bool async)
{
    NetAddr address;
    // Set before SetAddress so that SetHost sees it and defers the name lookup.
    address.mAsyncLookup = async;
    address.SetAddress(text, defaultPort);
    return address;
}

uint32_t NetAddr::ChooseInterfaceIP(const ::ifaddrs* interfaces)
{
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        // Entries without an address, not IPv4, down or flagged loopback are skipped; the 127
        // check below also covers loopback addresses on interfaces not flagged as such.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0 ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const uint32_t ip = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        if (!IsLoopbackIP(ip))
            return ip;
    }
    return kNoIP;
}

bool NetAddr::IsLoopbackIP(uint32_t ip)
{
    return (ntohl(ip) >> 24) == 127;
}

NetAddr NetAddr::LocalHostFrom(const ::ifaddrs* interfaces, const char* hostName)
{
    // The host name usually resolves to a loopback address (Debian's
    // /etc/hosts), which no other machine can reach: the interfaces say
    // where this machine really is, and the name is asked only without one.
    const uint32_t ip = ChooseInterfaceIP(interfaces);
    if (hostName == nullptr && ip == kNoIP)
        return Empty();
    NetAddr address;
    if (hostName != nullptr)
        address.mHostName = hostName;
    if (ip != kNoIP)
    {
        address.mIP = ip;
        return address;
    }
    uint32_t resolved = kNoIP;
    // A loopback answer is discarded, leaving the name with no IP.
    if (ResolveHostName(address.mHostName, resolved) && !IsLoopbackIP(resolved))
        address.mIP = resolved;
    return address;
}

NetAddr NetAddr::NetAddrLocalHost()
{
    char name[1024];
    // gethostname need not terminate a truncated name, so the last byte is forced to zero.
    const bool named = gethostname(name, sizeof(name) - 1) == 0;
    name[sizeof(name) - 1] = '\0';
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        interfaces = nullptr;
    NetAddr address = LocalHostFrom(interfaces, named ? name : nullptr);
    if (interfaces != nullptr)
        freeifaddrs(interfaces);
    return address;
}

const NetAddr& NetAddr::Empty()
{
    static const NetAddr* empty = new NetAddr();
    return *empty;
}

bool NetAddr::SetAddress(const std::string& text, int defaultPort)
{
    size_t colon = text.find(':');
    uint16_t port = uint16_t(defaultPort);
    // On a bad port the trimmed name is kept, the IP cleared and asynchronous lookup turned off,
    // while the port stays as it was.
    if (colon != std::string::npos && !ParsePort(TrimString(text.substr(colon + 1)), port))
    {
        mHostName = TrimString(text.substr(0, colon));
        mIP = kNoIP;
        mAsyncLookup = false;
        return false;
    }
    // A failed host returns before SetPort, so the old port survives here too.
    if (!SetHost(colon == std::string::npos ? text : text.substr(0, colon)))
        return false;
    SetPort(port);
    return true;
}

bool NetAddr::SetHost(const std::string& text)
{
    mHostName = TrimString(text);
    // inet_addr answers network order, and INADDR_NONE (equal to kNoIP) for text that is not a
    // dotted quad, so names fall through to the lookups below.
    mIP = inet_addr(mHostName.c_str());
    if (mIP != kNoIP)
    {
        mAsyncLookup = false;
        return true;
    }
    if (mAsyncLookup)
    {
        // Its result is ignored: the call hands the name to the name-lookup thread and may already
        // clear the asynchronous flag.
        IsLookupPending();
        return true;
    }
    return ResolveHostName(mHostName, mIP);
}

bool NetAddr::IsLookupPending()
{
    if (!mAsyncLookup)
        return false;
    // A false answer from the name-lookup service means the lookup is still running; a true one
    // ends the wait and clears the flag.
    if (!GetNetDNS()->Lookup(*this))
        return true;
    mAsyncLookup = false;
    return false;
}

std::string NetAddr::GetAddressString(bool withPort) const
{
    // The bytes are printed in memory order, which for a network-order address is a.b.c.d.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&mIP);
    char text[32];
    if (withPort)
        std::snprintf(text, sizeof(text), "%d.%d.%d.%d:%d", b[0], b[1], b[2], b[3], int(GetPort()));
    else
        std::snprintf(text, sizeof(text), "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

uint16_t NetAddr::GetPort() const
{
    return ntohs(mPort);
}

void NetAddr::SetPort(uint16_t port)
{
    mPort = htons(port);
}

void NetAddr::SetIPAndPort(uint32_t ip, uint16_t port)
{
    mIP = htonl(ip);
    mPort = htons(port);
}

void NetAddr::SetRaw(uint32_t ip, int32_t port)
{
    mIP = ip;
    // Stored as given, without byte-order conversion, unlike SetPort and SetIPAndPort.
    if (port >= 0)
        mPort = uint16_t(port);
}

}
