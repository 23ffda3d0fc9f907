#pragma once

namespace Lark
{

class NetDNS;

// Start-up and shut-down of the network library. Called on the main thread;
// NetStartup is also called by HTTP transfer workers and is safe there.

// Sets the started flag; idempotent.
bool NetStartup();
// Deletes the name-lookup thread (stopping it) and clears the started flag.
bool NetShutdown();
bool NetIsStarted();
// The process's one name-lookup thread, created on first call.
NetDNS* GetNetDNS();
// Empties the name-lookup cache and queue when the thread exists.
void NetClearDNSCache();

// Which of several copies of the game on one machine this one plays as in a
// developer's network test (1 to 3); 1 at start. Main thread only.
// Deliberately unread: the duel's connection does not depend on it.
extern int gNetDebugPlayer;

}
