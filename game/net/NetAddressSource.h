#pragma once
#include "NetAddr.h"
#include "NetStatus.h"

#include <string>

namespace Lark
{

class NetConnectionRUDP;

// What the address dialog shows of this machine: the connection's local
// address and its STUN query. The real one reads the session's reliable-UDP
// connection; tests give their own answers.
class NetAddressSource
{
public:
    virtual ~NetAddressSource() = default;
    virtual bool HasConnection() = 0;
    // The local host's address with the bound port (no IP when unknown).
    virtual NetAddr GetLocalAddr() = 0;
    virtual int GetLocalPort() = 0;
    virtual bool IsStunRunning() = 0;
    // The last finished query's public address (no IP when none).
    virtual NetAddr GetStunAddr() = 0;
    // How the last query ended (NetStatus.h); NetStatus_None while none
    // has ended.
    virtual int GetStunStatus() { return NetStatus_None; }
    virtual void StartStun(const std::string& server, bool force) = 0;
};

// The session's connection, looked up anew each call (it may go away).
class NetConnectionAddressSource : public NetAddressSource
{
public:
    using Getter = NetConnectionRUDP* (*)(void* user);
    NetConnectionAddressSource(Getter getter, void* user) : mGetter(getter), mUser(user) {}

    bool HasConnection() override;
    NetAddr GetLocalAddr() override;
    int GetLocalPort() override;
    bool IsStunRunning() override;
    NetAddr GetStunAddr() override;
    int GetStunStatus() override;
    void StartStun(const std::string& server, bool force) override;

private:
    Getter mGetter;
    void* mUser;
};

}
