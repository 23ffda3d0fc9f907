#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct ifaddrs;

namespace Lark
{

// An IPv4 address with port and the host name it came from. Copied by
// value; used by one thread at a time.
//
// ip and port are kept in network byte order; ip 0xFFFFFFFF (-1) means no
// address: unset, not yet resolved or not resolvable.
class NetAddr
{
public:
    static constexpr uint32_t kNoIP = 0xFFFFFFFFu;

    // Replaces the system's name lookup (for tests): answers the first IPv4
    // address in network order, or false. Called under the host-lookup
    // mutex, from the main thread or the name-lookup thread. Empty restores
    // the system's lookup. Names under ".invalid" never reach it.
    using Resolver = std::function<bool(const std::string& name, uint32_t& ip)>;
    static void SetResolver(Resolver resolver);

    // Blocking lookup under the process-wide host-lookup mutex: the first
    // IPv4 address of name in network order. Names under ".invalid" fail at
    // once without asking anyone.
    static bool ResolveHostName(const std::string& name, uint32_t& ip);

    // The empty address: ip -1, no name, port 0, not asynchronous.
    NetAddr() = default;
    virtual ~NetAddr() = default;
    NetAddr(const NetAddr&) = default;
    NetAddr& operator=(const NetAddr&) = default;

    // "host", "host:port" or "host:" (port 0); defaultPort when there is no
    // colon. With async the name goes to the name-lookup thread.
    static NetAddr NetAddrFromString(const std::string& text, int defaultPort, bool async);
    // This machine's address as another machine on its network reaches it,
    // port 0 (LocalHostFrom with the system's interfaces and host name).
    static NetAddr NetAddrLocalHost();
    // The same from a list of interfaces (getifaddrs; may be null) and the
    // host name (null when unknown): the address ChooseInterfaceIP takes,
    // else the host name resolved at once; no IP when neither gives one
    // that is not loopback (a machine on no network), the empty address
    // without a name either.
    static NetAddr LocalHostFrom(const ::ifaddrs* interfaces, const char* hostName);
    // Of a list of interfaces, the IPv4 address (network order) of the
    // first one that is up and not loopback; kNoIP when there is none.
    static uint32_t ChooseInterfaceIP(const ::ifaddrs* interfaces);
    // 127.x.x.x (network order): this machine only.
    static bool IsLoopbackIP(uint32_t ip);
    // The process-wide empty address.
    static const NetAddr& Empty();

    // False when the host does not resolve or the port is not a decimal
    // number of at most 65535 (ip is then -1 and the port left as it was).
    bool SetAddress(const std::string& text, int defaultPort);
    // A dotted quad at once; a name through the name-lookup thread when the
    // asynchronous flag is set (true, ip still -1), else resolved here.
    bool SetHost(const std::string& text);
    // Polls the name-lookup thread; false once the answer is in ip (-1 when
    // the name does not resolve). Always false without the asynchronous flag.
    bool IsLookupPending();

    // "a.b.c.d:port" or "a.b.c.d"; no address prints as 255.255.255.255.
    std::string GetAddressString(bool withPort) const;

    uint32_t GetIP() const { return mIP; }                 // network order
    uint16_t GetRawPort() const { return mPort; }          // network order
    const std::string& GetHostName() const { return mHostName; }
    bool IsAsyncLookup() const { return mAsyncLookup; }
    bool HasIP() const { return mIP != kNoIP; }

    uint16_t GetPort() const;                              // host order
    void SetPort(uint16_t port);                           // host order
    void SetIPAndPort(uint32_t ip, uint16_t port);         // both host order
    // Network order; a negative port keeps the current one.
    void SetRaw(uint32_t ip, int32_t port);
    void SetAsyncLookup(bool async) { mAsyncLookup = async; }

    // Same ip and port (names are not compared).
    bool SameEndpoint(const NetAddr& other) const { return mIP == other.mIP && mPort == other.mPort; }

private:
    uint32_t mIP = kNoIP;
    std::string mHostName;
    uint16_t mPort = 0;
    bool mAsyncLookup = false;
};

}
