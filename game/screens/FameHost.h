#pragma once

namespace Lark
{

class BulwarkProfile;
class TrophyMgr;

// What the trophy screen needs of the game application. The application
// sits above this folder, so the screen sees it through this interface;
// tests give a stand-in that records the calls.
class FameHost
{
public:
    virtual ~FameHost() = default;
    // Music track 1 to 4; restart plays the track from its start.
    virtual void PlayMusicTrack(int track, bool restart) = 0;
    virtual void QuitToMainMenu() = 0;
    // Null without a current player.
    virtual BulwarkProfile* GetCurrentProfile() = 0;
    virtual TrophyMgr* GetTrophyMgr() = 0;
    // Evaluates every trophy for the profile and grants silently (the
    // manager's check with mode -1).
    virtual void CheckTrophiesSilently(BulwarkProfile* profile) = 0;
    // Loads and binds the group "Fame"; false when it failed (the host has
    // then shown the resource error).
    virtual bool LoadFameResources() = 0;
};

}
