// Starts the player-file layer as the game does, on one folder whose files
// the input damages: the settings ("registry.bin"), the players list
// "users/users.dat", the players' files "users/user2.dat" (Bob) and
// "users/user5.dat" (Ann, the current player), the network players list
// "users/netusers.dat" and the challenge scores "users/ChallengeScores.dat".
// Each start reads them in the game's order, chooses every player offered
// in turn as the player list does, plays (one orb popped by the current
// player, or by a new one when none is offered) and quits as the game does;
// then a second start follows. The input: per file, in that order, one
// byte choosing what happens to it (Damage) and the bytes that damage
// takes; what is left feeds nothing.
//
// Checked, aborting on the first that fails:
// - no intact file changes, but for the settings and the played player's
//   file, which the play and the quit write;
// - every intact player file is offered, under the name that an intact
//   list, or (with the list not read) intact settings and scores, give;
// - a file reported kept aside is there as "<name>.bad" with its damaged
//   bytes, one reported left as it is is left so, and a damaged file that
//   changed without a word is one its reader takes as it is;
// - nothing is lost without a word: what the quit did not save was told,
//   and the second start offers the played player with the orb unless the
//   player was told that nothing of it is kept;
// - the second start tells of nothing but the files left as they are.
#include "FuzzInput.h"

#include "net/NetProfileMgr.h"
#include "progress/BulwarkProfile.h"
#include "progress/ChallengeScores.h"
#include "progress/MyProfileMgr.h"

#include "../../LarkAppFramework/tests/support/TraceApp.h"
#include "core/OakException.h"
#include "core/RefPtr.h"
#include "files/PathUtil.h"
#include "files/UserFileReport.h"
#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "registry/Registry.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

enum FileIndex
{
    kSettings,
    kList,
    kBob,
    kAnn,
    kNetList,
    kScores,
    kFileCount
};

const char* const kNames[kFileCount] = {"registry.bin", "users/users.dat", "users/user2.dat",
                                        "users/user5.dat", "users/netusers.dat", "users/ChallengeScores.dat"};
const int32_t kBobId = 2;
const int32_t kAnnId = 5;

// A player's file, by id.
std::string PlayerFile(int32_t id)
{
    return "users/user" + std::to_string(id) + ".dat";
}

enum Damage
{
    kIntact,
    kMissing,
    kEmpty,
    kFolder,     // a folder in its place: gives no bytes
    kCut,        // u16: the length kept
    kRandom,     // u8 length (up to 64), then that many bytes as the whole file
    kFlips,      // u8 count, then per flip u16 offset and u8 mask
    kWord,       // u32: the first word (a version or a count)
    kNewer,      // u8: the version word a small step up; bit 7 takes the second word
    kSplice,     // u16 offset, u8 length (up to 16), then the bytes written there
    kHugeCount,  // u8 offset: 0x7FFFFFFF written there
    kDamageCount
};

// The input's bytes in order; zeros once they run out.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    uint32_t Word16() { return Byte() | uint32_t(Byte()) << 8; }
    uint32_t Word32() { return Word16() | Word16() << 16; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// What lies at a path: a file's bytes, a folder, or nothing.
struct Entry
{
    enum Kind
    {
        kNothing,
        kFile,
        kDir
    } mKind = kNothing;
    std::string mBytes;

    bool operator==(const Entry& other) const { return mKind == other.mKind && mBytes == other.mBytes; }
    bool operator!=(const Entry& other) const { return !(*this == other); }
};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "playerstart: %s\n", what.c_str());
    std::abort();
}

std::string Root()
{
    return FuzzInput::Folder();
}

Entry EntryAt(const std::string& name)
{
    Entry entry;
    const std::string path = Root() + name;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::directory)
    {
        entry.mKind = Entry::kDir;
    }
    else if (status.type() == fs::file_type::regular)
    {
        entry.mKind = Entry::kFile;
        std::ifstream in(path, std::ios::binary);
        entry.mBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return entry;
}

void PutEntry(const std::string& name, const Entry& entry)
{
    const std::string path = Root() + name;
    fs::create_directories(fs::path(path).parent_path());
    if (entry.mKind == Entry::kDir)
        fs::create_directories(path + "/inside");
    else if (entry.mKind == Entry::kFile)
        std::ofstream(path, std::ios::binary) << entry.mBytes;
}

void ClearRoot()
{
    for (const auto& item : fs::directory_iterator(Root()))
        fs::remove_all(item.path());
}

void PutWord(std::string& bytes, size_t at, uint32_t word)
{
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = char(word >> (8 * i));
}

uint32_t WordAt(const std::string& bytes, size_t at)
{
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        word |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return word;
}

Entry Damaged(const Entry& pristine, Damage damage, Reader& in)
{
    Entry out = pristine;
    std::string& bytes = out.mBytes;
    switch (damage)
    {
    case kIntact:
    case kDamageCount:
        break;
    case kMissing:
        out = Entry();
        break;
    case kEmpty:
        bytes.clear();
        break;
    case kFolder:
        out.mKind = Entry::kDir;
        bytes.clear();
        break;
    case kCut:
        bytes.resize(std::min<size_t>(bytes.size(), in.Word16()));
        break;
    case kRandom:
    {
        bytes.clear();
        const int length = in.Byte() % 65;
        for (int i = 0; i < length; ++i)
            bytes.push_back(char(in.Byte()));
        break;
    }
    case kFlips:
    {
        const int count = in.Byte() % 8 + 1;
        for (int i = 0; i < count && !bytes.empty(); ++i)
        {
            const size_t at = in.Word16() % bytes.size();
            bytes[at] = char(bytes[at] ^ (in.Byte() | 1));
        }
        break;
    }
    case kWord:
        PutWord(bytes, 0, in.Word32());
        break;
    case kNewer:
    {
        const uint8_t choice = in.Byte();
        const size_t at = (choice & 0x80) != 0 ? 4 : 0;
        PutWord(bytes, at, WordAt(bytes, at) + 1 + choice % kNewerVersionSteps);
        break;
    }
    case kSplice:
    {
        const size_t at = bytes.empty() ? 0 : in.Word16() % bytes.size();
        const int length = in.Byte() % 16 + 1;
        for (int i = 0; i < length; ++i)
        {
            const char c = char(in.Byte());
            if (at + size_t(i) < bytes.size())
                bytes[at + size_t(i)] = c;
        }
        break;
    }
    case kHugeCount:
        if (!bytes.empty())
            PutWord(bytes, in.Byte() % bytes.size(), 0x7FFFFFFF);
        break;
    }
    return out;
}

// The list reader as the profile manager reads it, for telling whether a
// list that changed without a word reads as it is.
class ListReader : public MyProfileMgr
{
public:
    ListReader() : MyProfileMgr(nullptr) {}
    using ProfileMgr::SyncList;
};

class NetListReader : public NetProfileMgr
{
public:
    NetListReader() : NetProfileMgr(nullptr) {}
    using ProfileMgr::SyncList;
};

template<class Reader>
bool SyncReads(const std::string& bytes)
{
    RefPtr<Reader> reader = new Reader();
    DataSync sync;
    sync.SetReaderMemory(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), false);
    try
    {
        reader->SyncList(sync);
    }
    catch (const OakException&)
    {
        return false;
    }
    return true;
}

bool ReaderTakes(int file, const std::string& bytes)
{
    Buffer buffer;
    buffer.SetDataBytes(bytes.data(), bytes.size());
    switch (file)
    {
    case kBob:
    case kAnn:
    {
        RefPtr<BulwarkProfile> probe = new BulwarkProfile();
        std::string why;
        return probe->ReadFrom(buffer, why) == Profile::FileContents::kRead;
    }
    case kList:
        return SyncReads<ListReader>(bytes);
    case kNetList:
        return SyncReads<NetListReader>(bytes);
    case kScores:
    {
        RefPtr<HighScoreList> list = new HighScoreList();
        return list->ReadFrom(buffer);
    }
    default:
        return true; // the settings' own load says, in a report
    }
}

// One start of the layer, as the game runs it, and its outcome.
struct Start
{
    std::vector<UserFileReport> mReports;
    std::map<int32_t, std::string> mOffered; // id to name
    int32_t mPlayed = -1;                    // the played player's id
    uint32_t mOrbs = 0;                      // its orb pops after the play
    uint32_t mOrbsFound = 0;                 // the played player of the previous start, as found
    bool mPreviousFound = false;
    bool mPlayersSaved = true;
    bool mSettingsSaved = true;

    bool Told(int file) const
    {
        const std::string path = Root() + kNames[file];
        return std::any_of(mReports.begin(), mReports.end(),
                           [&](const UserFileReport& r) { return r.mPath == path; });
    }
};

struct App
{
    TraceApp mApp;
    std::vector<UserFileReport>* mReports = nullptr;

    App()
    {
        mApp.mRegistryKey = "Morvi\\Glimmerfall";
        SetPlayerFileReportHook([this](const UserFileReport& r) { Record(r); });
        SetRegistryReportHook([this](const UserFileReport& r) { Record(r); });
    }
    void Record(const UserFileReport& report)
    {
        if (mReports != nullptr)
            mReports->push_back(report);
    }

    // previous: the id of the player played at the start before, -1 none.
    Start Run(int32_t previous, bool play = true)
    {
        Start start;
        mReports = &start.mReports;
        RegistryRelease();
        RegistryLoad(Root() + kNames[kSettings]);
        SetProfileFolder("users/");
        RefPtr<MyProfileMgr> players = new MyProfileMgr(&mApp);
        players->LoadProfiles(LarkString());
        for (size_t i = 0; i < players->GetProfileCount(); ++i)
            start.mOffered[players->GetProfile(i)->mId] = players->GetProfile(i)->mName.ToUTF8();
        RefPtr<HighScoreList> scores = ChallengeScores::Load();
        RefPtr<NetProfileMgr> net = new NetProfileMgr(&mApp);
        net->LoadProfiles(LarkString());
        if (previous >= 0)
        {
            if (BulwarkProfile* found = players->FindProfileById(previous, true))
            {
                start.mPreviousFound = true;
                start.mOrbsFound = found->GetOrbPops();
            }
        }
        // Every player chosen in turn from the player list, then the one
        // the start picked again; a new one when there is none.
        BulwarkProfile* picked = players->GetCurrentProfile();
        const int32_t pickedId = picked != nullptr ? picked->mId : -1;
        for (const auto& offered : start.mOffered)
            players->SetCurrentProfile(players->FindProfileById(offered.first, true));
        if (pickedId >= 0)
            players->SetCurrentProfile(players->FindProfileById(pickedId, true));
        else if (play)
        {
            Profile* added = players->AddProfile("Player", false);
            players->SetCurrentProfile(added);
        }
        BulwarkProfile* player = players->GetCurrentProfile();
        if (player == nullptr && play)
            Fail("no player to play");
        if (play)
        {
            player->AddOrbPop();
            start.mPlayed = player->mId;
            start.mOrbs = player->GetOrbPops();
        }
        // The quit.
        start.mPlayersSaved = players->SaveProfiles();
        scores->SaveIfDirty();
        net->SaveProfiles();
        start.mSettingsSaved = RegistrySave();
        RegistryRelease();
        mReports = nullptr;
        return start;
    }
};

App& GetApp()
{
    static App* app = new App();
    return *app;
}

// The folder a clean start and quit leave as they found it: Bob and Ann
// with progress and their scores, two network players, Ann current.
const std::vector<Entry>& Pristine()
{
    static std::vector<Entry> files;
    if (!files.empty())
        return files;
    App& app = GetApp();
    ClearRoot();
    RegistryRelease();
    RegistryLoad(Root() + kNames[kSettings]);
    SetProfileFolder("users/");
    {
        RefPtr<MyProfileMgr> players = new MyProfileMgr(&app.mApp);
        players->mLastId = kBobId - 1;
        auto* bob = static_cast<BulwarkProfile*>(players->AddProfile("Bob", true));
        players->mLastId = kAnnId - 1;
        auto* ann = static_cast<BulwarkProfile*>(players->AddProfile("Ann", true));
        bob->SetCurrentLevel(12);
        ann->SetCurrentLevel(30);
        RefPtr<HighScoreList> scores = ChallengeScores::Load();
        ChallengeScores::Record(*scores, ann, 900000, 9, false);
        ChallengeScores::Record(*scores, bob, 800000, 8, false);
        bob->Save();
        players->SetCurrentProfile(ann);
        players->SaveProfiles();
        RefPtr<NetProfileMgr> net = new NetProfileMgr(&app.mApp);
        net->LoadProfiles(LarkString());
        net->AddAddressProfile("10.0.0.2");
        net->AddAddressProfile("host.example:4000");
        net->SaveProfiles();
        RegistrySave();
        RegistryRelease();
    }
    // A start and quit without play settle what a start writes: from then
    // on the folder is one that a start leaves as it found it.
    app.Run(-1, false);
    for (const char* name : kNames)
        files.push_back(EntryAt(name));
    app.Run(-1, false);
    for (int i = 0; i < kFileCount; ++i)
        if (EntryAt(kNames[i]) != files[size_t(i)])
            Fail(std::string("a start without play changes ") + kNames[i]);
    for (const Entry& entry : files)
        if (entry.mKind != Entry::kFile)
            Fail("the pristine folder lacks a file");
    return files;
}

std::string Aside(int file)
{
    return std::string(kNames[file]) + ".bad";
}

bool Left(UserFileReport::Problem problem)
{
    return problem == UserFileReport::kUnreadable || problem == UserFileReport::kNewer ||
           problem == UserFileReport::kDamagedLeft;
}

bool KeptAside(UserFileReport::Problem problem)
{
    return problem == UserFileReport::kDamaged || problem == UserFileReport::kListRebuilt ||
           problem == UserFileReport::kRepaired;
}

int FileOf(const std::string& path)
{
    for (int i = 0; i < kFileCount; ++i)
        if (path == Root() + kNames[i])
            return i;
    return -1;
}

void CheckFirstStart(const std::vector<Entry>& pristine, const std::vector<Entry>& damaged, const Start& start)
{
    std::vector<bool> intact(kFileCount);
    for (int i = 0; i < kFileCount; ++i)
        intact[size_t(i)] = damaged[size_t(i)] == pristine[size_t(i)];
    const std::string played = PlayerFile(start.mPlayed);

    for (int i = 0; i < kFileCount; ++i)
    {
        const Entry now = EntryAt(kNames[i]);
        const bool written = i == kSettings || kNames[i] == played;
        if (intact[size_t(i)] && !written && now != pristine[size_t(i)])
            Fail(std::string("intact ") + kNames[i] + " changed");
        if (intact[size_t(i)] || now == damaged[size_t(i)] || damaged[size_t(i)].mKind == Entry::kNothing)
            continue;
        // A damaged file changed: kept aside with a word, or read as it is.
        bool keptAside = false;
        for (const UserFileReport& report : start.mReports)
            keptAside = keptAside || (FileOf(report.mPath) == i && KeptAside(report.mProblem));
        if (keptAside)
            continue;
        if (damaged[size_t(i)].mKind != Entry::kFile || !ReaderTakes(i, damaged[size_t(i)].mBytes))
            Fail(std::string("damaged ") + kNames[i] + " changed, not kept aside");
    }
    for (const UserFileReport& report : start.mReports)
    {
        const int file = FileOf(report.mPath);
        if (file < 0)
            continue;
        if (KeptAside(report.mProblem) && EntryAt(Aside(file)) != damaged[size_t(file)])
            Fail(std::string(kNames[file]) + " told kept aside, but not found so");
        if (Left(report.mProblem) && EntryAt(kNames[file]) != damaged[size_t(file)])
            Fail(std::string(kNames[file]) + " told left as it is, but changed");
    }

    // Every intact player file offered, under the name its sources give.
    bool listRead = !start.Told(kList);
    bool listKept = false;
    for (const UserFileReport& report : start.mReports)
    {
        if (FileOf(report.mPath) != kList)
            continue;
        listRead = listRead || report.mProblem == UserFileReport::kRepaired ||
                   report.mProblem == UserFileReport::kPlayersAdded;
        listKept = listKept || report.mProblem == UserFileReport::kNewer;
    }
    const std::pair<int, int32_t> players[] = {{kBob, kBobId}, {kAnn, kAnnId}};
    for (const auto& [file, id] : players)
    {
        if (!intact[size_t(file)])
            continue;
        auto offered = start.mOffered.find(id);
        if (offered == start.mOffered.end())
            Fail(std::string("intact ") + kNames[file] + " not offered");
        const std::string name = id == kBobId ? "Bob" : "Ann";
        // The settings name Ann; the scores both, after a list kept whole.
        const bool named =
            intact[kList] || (!listRead && intact[kSettings] && (id == kAnnId || (intact[kScores] && !listKept)));
        if (named && offered->second != name)
            Fail(std::string(kNames[file]) + " offered as " + offered->second + ", not " + name);
    }

    // What the quit could not save was told.
    bool playerNotKept = false;
    for (const UserFileReport& report : start.mReports)
        playerNotKept = playerNotKept ||
                        (report.mThen == UserFileReport::kPlayerNotKept && report.mPath == Root() + played);
    if (!start.mPlayersSaved && !start.Told(kList) && !playerNotKept)
        Fail("players not saved without a word");
    if (!start.mSettingsSaved && !start.Told(kSettings))
        Fail("settings not saved without a word");
}

void CheckSecondStart(const Start& first, const Start& second)
{
    bool playerNotKept = false;
    for (const UserFileReport& report : first.mReports)
        playerNotKept = playerNotKept || (report.mThen == UserFileReport::kPlayerNotKept &&
                                          report.mPath == Root() + PlayerFile(first.mPlayed));
    if (!playerNotKept && (!second.mPreviousFound || second.mOrbsFound != first.mOrbs))
        Fail("the played player's progress is lost without a word");
    for (const UserFileReport& report : second.mReports)
    {
        const bool toldBefore = std::any_of(first.mReports.begin(), first.mReports.end(), [&](const UserFileReport& r) {
            return r.mPath == report.mPath && r.mProblem == report.mProblem && Left(r.mProblem);
        });
        if (!toldBefore)
            Fail("the second start tells something new: " + report.mText);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::vector<Entry>& pristine = Pristine();
    Reader in(data, size);
    std::vector<Entry> damaged;
    for (int i = 0; i < kFileCount; ++i)
    {
        const Damage damage = Damage(in.Byte() % kDamageCount);
        damaged.push_back(Damaged(pristine[size_t(i)], damage, in));
    }
    ClearRoot();
    for (int i = 0; i < kFileCount; ++i)
        PutEntry(kNames[i], damaged[size_t(i)]);
    App& app = GetApp();
    const Start first = app.Run(-1);
    CheckFirstStart(pristine, damaged, first);
    const Start second = app.Run(first.mPlayed);
    CheckSecondStart(first, second);
    return 0;
}
