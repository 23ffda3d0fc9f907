#pragma once
// STAND-INS until the network parts land (the network manager, voice
// chat). They carry the real names and only what the application calls at
// start-up, in switches and at shutdown, each answering as "nobody
// connected". The merge of the real classes deletes this file; nothing else
// includes it except the application's own files.
#include "core/RefPtr.h"
#include "text/LarkString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class NetMgr
{
public:
    bool IsConnected() const { return false; }
    bool HasReceivedHello() const { return false; }
    void Update() {}
    void Disconnect(bool removeChat) { (void)removeChat; }
    void SaveNetProfiles() {}
    void ReapplyConnectionSettings() {}
    void SendPlayerActivity(int status) { (void)status; }
    void StartNetDuel() {}
    bool HandleKey(int key, int character, bool down) { (void)key, (void)character, (void)down; return false; }
    // The power-up row's messages 10 (the local selection) and 11 (the
    // local player's ready state and status), sent only while connected.
    void SendPowerupSelection(int32_t mask) { (void)mask; }
    void SendPlayerStatus(bool ready, int status, bool force) { (void)ready, (void)status, (void)force; }
    // The players' ready states as the selection dialog reads them: the
    // local player's index, 0 while a player is ready (else its status),
    // both ready, and whether the local player may choose the level.
    int GetLocalIndex() const { return 0; }
    int GetPlayerActivity(int index) const { return (void)index, 1; }
    bool AreBothPlayersReady() const { return false; }
    bool LocalPlayerMayChoose() const { return true; }
};

// The voice-chat volume setting "VoiceChatVolume".
struct NetVOIP
{
    static void ReadVolumeSetting() {}
    static void WriteVolumeSetting() {}
};

}
