#pragma once
// STAND-INS until the player-progress and network parts land (profiles,
// trophies, score lists, the network manager). They carry the real names and
// only what the application calls at start-up, in switches and at shutdown,
// each answering as "nothing stored, nobody connected". The merge of the
// real classes deletes this file and its .cpp; nothing else includes it
// except the application's own files.
#include "core/RefPtr.h"
#include "text/LarkString.h"

#include <string>
#include <vector>

namespace Lark
{

class Profile : public RefCount
{
public:
    // The folder of the profile files, under the user data folder.
    static void SetProfileFolder(const std::string& folder);
    static const std::string& GetProfileFolder();
    static void SetMaxNameLength(int length);
    static int GetMaxNameLength();

    void SaveIfDirty() { mDirty = false; }

    int mId = 0;
    LarkString mName;
    bool mDirty = false;
    bool mGuest = false;
};

class BulwarkProfile : public Profile
{
public:
    int GetLevelsReached() const { return mLevelsReached; }
    int GetCurrentLevel() const { return mCurrentLevel; }
    bool TestFlag(int flag) const { (void)flag; return false; }
    // The pending rank-up, cleared; -1 when none.
    int TakePendingRankUp() { return -1; }
    void ClearSessionRecords() {}
    void ResetDuelCounters() {}
    void RecordChallengeResult(int score, int challenge, bool mark) { (void)score, (void)challenge, (void)mark; }

    int mLevelsReached = 0;
    int mCurrentLevel = 0;
    int mDuelPartnerId = -1;
};

class MyProfileMgr
{
public:
    bool LoadProfiles(const LarkString& defaultName) { (void)defaultName; return true; }
    bool SaveProfiles() { return true; }
    BulwarkProfile* GetCurrentProfile() { return mCurrent.Get(); }
    BulwarkProfile* FindProfileById(int id, bool load);

    std::vector<RefPtr<BulwarkProfile>> mProfiles;
    RefPtr<BulwarkProfile> mCurrent;
    // The select-player dialog shows only while it is the top dialog.
    bool mTopDialogOnly = false;
};

// The challenge list: in memory only, best score first.
class HighScoreList : public RefCount
{
public:
    struct Entry
    {
        LarkString mName;
        int mProfileId = -1;
        int mScore = 0;
        int mLevel = 0;
        bool mMarked = false;
    };
    // False when there is no file (always, here).
    bool Load() { return false; }
    bool Save() { mDirty = false; return true; }
    // Whether the entry made the list.
    bool Insert(const Profile& profile, int score, int level);
    void RemoveMarked();
    void RefreshNames(MyProfileMgr& profiles) { (void)profiles; }

    std::string mFileName;
    std::vector<Entry> mEntries;
    int mLimit = 10;
    bool mKeepNames = false;
    bool mDirty = false;
};

class TrophyMgr
{
public:
    // False with GetErrorText when the definitions cannot be read.
    bool Init() { return true; }
    LarkString GetErrorText() const { return LarkString(); }
};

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
};

// The voice-chat volume setting "VoiceChatVolume".
struct NetVOIP
{
    static void ReadVolumeSetting() {}
    static void WriteVolumeSetting() {}
};

}
