/*
 * Builds, stores and reads the header record that begins saved-game and replay files.
 * GatherReplayFacts collects facts about a running game, and per-mode fillers kept in a static map
 * extend them. FillFromFacts then turns those facts into ReplayDetails fields. Sync writes or
 * reads the fields through a DataSync whose version decides which fields exist. ReadHeader parses
 * only this first record of a file, after which MakeDisplayName and BuildThumbnails use
 * gReplayLevelList to name the game and to render level previews over a mission picture.
 */
#include "play/ReplayDetails.h"
#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "play/Board.h"
#include "common/GameHelpers.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "play/GameLogic.h"
#include "play/Replay.h"
#include "play/ReplayMgr.h"
#include "play/SaveGameFiles.h"
#include "streams/Buffer.h"
#include "streams/DataReader.h"
#include "streams/DataSync.h"
#include "text/StringFormat.h"

#include <algorithm>
#include <map>

namespace Lark
{

// While null, MakeDisplayName returns empty and mode 1 headers get no mission picture behind their
// thumbnails.
LevelParser* gReplayLevelList = nullptr;

namespace
{

// The indexes are 16-bit unsigned in the stream: -1 is written as 65535.
constexpr int kNoIndex16 = 65535;

}

ReplayDetails::ReplayDetails()
{
    Reset();
}

ReplayDetails::~ReplayDetails() = default;

// A failed read also ends in Reset, so a damaged file looks like an empty header with -1 indexes
// and results.
void ReplayDetails::Reset()
{
    mMissionIndex = -1;
    mMedalRank = -1;
    mShots = -1;
    mLevelOver = false;
    mChallengeNumber = -1;
    mChallengeTotal = -1;
    mFileTime = 0;
    mHasResult = false;
    mMode = 0;
    mWholeGame = false;
    mLevelNames.clear();
    mReplayCount = 0;
    mPerfect = false;
    mPlayerName = LarkString();
    mSecondPlayerName = LarkString();
    mPowerups = -1;
    mSecondPowerups = -1;
    mCurrentReplay = -1;
    mCurrentName = -1;
    mDisplayName = LarkString();
    mScore = -1;
    mThumbnails.clear();
}

void SyncStringVector(std::vector<std::string>& list, DataSync& sync)
{
    // Writing uses DataSync's own vector form; reading is done by hand so the count can be checked
    // before anything is allocated.
    if (sync.IsWriting())
    {
        sync.SyncStringVector(list);
        return;
    }
    list.clear();
    uint32_t count = 0;
    sync.SyncLong(count);
    // A count above 50 must be followed by the "TCEV" tag; when SyncTag fails the list is refused.
    if (count > 50 && !sync.SyncTag("TCEV"))
        ThrowOakException("DataSync: Invalid stl vector");
    // Checked before anything is allocated: each text takes two bytes at
    // least, and a header never lists more names than the cap.
    int64_t left = sync.GetReader()->GetBytesLeft();
    // Example: a count of 300 with 500 bytes left would need at least 600 and is refused; a count
    // above kMaxLevelNames is refused whatever remains.
    if (count > ReplayDetails::kMaxLevelNames || static_cast<int64_t>(count) * 2 > left)
        ThrowOakException("Replay header: %u level names cannot follow in %lld bytes", count,
                          static_cast<long long>(left));
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        list.emplace_back();
        sync.SyncString(list.back());
    }
}

// A position at or past the end leaves the list as it is.
void TruncateStringVector(std::vector<std::string>& list, size_t position)
{
    if (position < list.size())
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(position), list.end());
}

std::string ReplayLevelName(const std::string& levelPath)
{
    // Both slash kinds split the path, and only the last dot is cut: "levels/a.b.bin" gives "a.b",
    // and a name without a dot stays whole.
    size_t slash = levelPath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? levelPath : levelPath.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string ChallengeMissionId(int challengeNumber)
{
    // Example: 7 gives "challenge07", while 0 and 25 are clamped to "challenge01" and
    // "challenge20".
    return FormatString("challenge%02d", std::clamp(challengeNumber, 1, 20));
}

void ReplayDetails::SyncIndexes(DataSync& sync)
{
    // Written as 16-bit unsigned; -1 goes out as 65535 and comes back as -1.
    // A read index outside the counts is taken as none.
    int replay = mCurrentReplay < 0 ? kNoIndex16 : mCurrentReplay;
    int name = mCurrentName < 0 ? kNoIndex16 : mCurrentName;
    uint16_t replay16 = static_cast<uint16_t>(replay);
    uint16_t name16 = static_cast<uint16_t>(name);
    sync.SyncShort(replay16);
    sync.SyncShort(name16);
    if (!sync.IsReading())
        return;
    // Sync reads the count and the level names before this point, so they bound the indexes; e.g.
    // 65535 against a count of 4 becomes -1.
    mCurrentReplay = replay16 < mReplayCount ? replay16 : -1;
    mCurrentName = name16 < mLevelNames.size() ? name16 : -1;
}

void ReplayDetails::SyncResults(DataSync& sync)
{
    // The order is the stream layout and must match on both sides: four flags, a byte alignment,
    // then medal rank, shots, score and powerups.
    sync.SyncBool(mPerfect);
    sync.SyncBool(mHasResult);
    sync.SyncBool(mWholeGame);
    sync.SyncBool(mLevelOver);
    sync.AlignToByte();
    sync.SyncByte(mMedalRank);
    // Shots travel as int16, so -1 survives the round trip while values past 32767 are cut on
    // writing.
    int16_t shots = static_cast<int16_t>(mShots);
    sync.SyncShort(shots);
    mShots = shots;
    // Score is written as uint32 and cast back to int, which keeps -1 as -1 after reading.
    uint32_t score = static_cast<uint32_t>(mScore);
    sync.SyncLong(score);
    mScore = static_cast<int>(score);
    sync.SyncLong(mPowerups);
    // The second player's powerups exist only in mode 3 records, and the challenge fields only in
    // mode 5 records. Sync has already set mMode when reading.
    if (mMode == 3)
        sync.SyncLong(mSecondPowerups);
    if (mMode == 5)
    {
        sync.SyncLong(mChallengeNumber);
        sync.SyncLong(mChallengeTotal);
    }
}

void ReplayDetails::Sync(DataSync& sync)
{
    // Reading accepts versions kOldestVersion to kVersion and throws otherwise; writing stamps
    // kVersion.
    if (!sync.SyncVersion(kVersion, kOldestVersion, kVersion))
        ThrowOakException("Invalid Replay Version %d", sync.GetVersion());
    int version = sync.GetVersion();
    // Version 10 headers hold nothing past the version, so reading one leaves every field as it
    // was.
    if (version < 11)
        return;
    uint8_t mode = static_cast<uint8_t>(mMode);
    sync.SyncByte(mode);
    mMode = mode;
    // The count is 16-bit, so it is clamped to 0..65535 on writing. It is stored before the level
    // names and indexes that depend on it.
    uint16_t count = static_cast<uint16_t>(std::clamp(mReplayCount, 0, 65535));
    sync.SyncShort(count);
    mReplayCount = count;
    sync.SyncLarkString(mPlayerName);
    SyncStringVector(mLevelNames, sync);
    if (mMode == 1)
        sync.SyncLong(mMissionIndex);
    if (mMode == 3)
        sync.SyncLarkString(mSecondPlayerName);
    // Indexes exist from version 12 and only when there are replays; a zero count skips them on
    // both sides.
    if (version >= 12 && mReplayCount > 0)
        SyncIndexes(sync);
    // Results exist from version 15.
    if (version >= 15)
        SyncResults(sync);
}

// Copies only the result fields; names, powerups and level lists stay as filled from the game.
void ReplayDetails::CopyResults(const ReplayDetails* held)
{
    if (held == nullptr)
        return;
    mMedalRank = held->mMedalRank;
    mShots = held->mShots;
    mLevelOver = held->mLevelOver;
    mChallengeNumber = held->mChallengeNumber;
    mChallengeTotal = held->mChallengeTotal;
    mPerfect = held->mPerfect;
    mScore = held->mScore;
}

// The player name always comes from the held header. When only one level is listed, its name is
// taken from the held list at round; e.g. round 2 with four held names takes the third.
void ReplayDetails::TakeLoadedNames(const ReplayDetails* held, int round)
{
    if (held == nullptr)
        return;
    mPlayerName = held->mPlayerName;
    if (mLevelNames.size() == 1 && round >= 0 && static_cast<size_t>(round) < held->mLevelNames.size())
        mLevelNames[0] = held->mLevelNames[static_cast<size_t>(round)];
}

void ReplayDetails::FillFromFacts(const ReplayGameFacts& facts, const ReplayMgr* mgr, const ReplayDetails* held,
                                  bool fromFile, bool currentOnly, bool headerOnly)
{
    Reset();
    mMode = facts.mMode;
    // A current-only header never carries a result; otherwise a finished game, or a mode that
    // holds a header, has one.
    mHasResult = !currentOnly && (facts.mFinished || facts.mHasDetails);
    mLevelOver = facts.mLevelOver;
    mWholeGame = !currentOnly;
    if (facts.mMission)
    {
        mShots = facts.mMissionShots;
        if (mHasResult)
        {
            mPerfect = facts.mMissionPerfect;
            mMedalRank = facts.mMissionMedalRank;
        }
        // A challenge (mode 5) keeps its number and total; other missions keep their index and
        // score.
        if (facts.mMode == 5)
        {
            mChallengeNumber = facts.mChallengeNumber;
            mChallengeTotal = facts.mChallengeTotal;
        }
        else
        {
            mMissionIndex = facts.mMissionIndex;
            mScore = facts.mMissionScore;
        }
    }
    if (facts.mMode == 3 && facts.mDuel)
    {
        mPlayerName = facts.mDuelNames[0];
        mSecondPlayerName = facts.mDuelNames[1];
        mPowerups = facts.mDuelPowerups[0];
        mSecondPowerups = facts.mDuelPowerups[1];
    }
    else
    {
        mPlayerName = facts.mPlayerName;
        mPowerups = facts.mPowerups;
        if (!facts.mMission && facts.mHasLevel)
        {
            mShots = facts.mLevelShots;
            mScore = facts.mLevelScore;
            if (mHasResult)
            {
                // Example: one shot and no refunds counts as perfect (1 < 2), but one shot and one
                // refund does not.
                mPerfect = facts.mLevelShots + facts.mLevelRefunds < 2;
                mMedalRank = facts.mMedalRank;
            }
        }
    }
    // On a boss level neither player's powerups are recorded.
    if (facts.mBossLevel)
    {
        mPowerups = -1;
        mSecondPowerups = -1;
    }
    // Header-only fills stop here, with no held results, replay count or level names.
    if (headerOnly)
        return;
    if (mHasResult)
        CopyResults(held);
    if (currentOnly)
    {
        // Lists one replay and at most one level name, taken from the replay now playing.
        mReplayCount = 1;
        if (mgr != nullptr && mgr->GetCurrentReplay() != nullptr)
            mLevelNames.push_back(ReplayLevelName(mgr->GetCurrentReplay()->GetLevelPath()));
    }
    else if (mgr != nullptr)
    {
        mReplayCount = mgr->GetCount();
        mCurrentReplay = mgr->GetCurrentIndex();
        for (int i = 0; i < mgr->GetCount(); ++i)
        {
            std::string name = ReplayLevelName(mgr->GetReplay(i)->GetLevelPath());
            // Consecutive replays of one level share a name; e.g. replays on levels a, a, b give
            // names a, b, and current replay 1 maps to name 0.
            if (mLevelNames.empty() || mLevelNames.back() != name)
                mLevelNames.push_back(name);
            if (i == mCurrentReplay)
                mCurrentName = static_cast<int>(mLevelNames.size()) - 1;
        }
    }
    // Mission games pick the held name of their current round; others use round 0.
    if (fromFile)
        TakeLoadedNames(held, facts.mMission ? facts.mMissionRound : 0);
}

namespace
{

// A function-local static, so the map exists whenever the first registration or lookup happens.
std::map<int, ReplayFactsFiller>& Fillers()
{
    static std::map<int, ReplayFactsFiller> fillers;
    return fillers;
}

}

void SetReplayFactsFiller(int mode, ReplayFactsFiller filler)
{
    // Each mode has one filler: a new one replaces the old, and an empty one removes it.
    if (filler)
        Fillers()[mode] = std::move(filler);
    else
        Fillers().erase(mode);
}

ReplayGameFacts GatherReplayFacts(GameLogic& game)
{
    ReplayGameFacts facts;
    facts.mMode = game.GetMode();
    facts.mFinished = game.IsFinished();
    facts.mLevelOver = game.IsLevelOver();
    facts.mHasDetails = game.GetReplayMgr()->HasDetails();
    facts.mMedalRank = game.GetMedalRank();
    facts.mPowerups = static_cast<int>(game.GetActivePowerups());
    if (LevelInstance* level = game.GetLevel())
    {
        facts.mHasLevel = true;
        facts.mLevelShots = level->GetShotsTaken();
        facts.mLevelScore = level->GetScore();
        facts.mLevelRefunds = level->GetRefunds();
        if (LevelInfo* info = level->GetLevelInfo())
            facts.mBossLevel = info->IsBoss();
    }
    // The common facts are gathered first, so a mode's filler can read or overwrite them; modes
    // without a filler keep only the common part.
    auto filler = Fillers().find(facts.mMode);
    if (filler != Fillers().end())
        filler->second(game, facts);
    return facts;
}

void ReplayDetails::FillFromGame(GameLogic* game, bool fromFile, bool currentOnly, bool headerOnly)
{
    if (game == nullptr)
    {
        Reset();
        return;
    }
    ReplayGameFacts facts = GatherReplayFacts(*game);
    // A manager of another type counts as none, which means no replay list and no held header.
    ReplayMgr* mgr = dynamic_cast<ReplayMgr*>(game->GetReplayMgr());
    FillFromFacts(facts, mgr, mgr != nullptr ? mgr->GetDetails() : nullptr, fromFile, currentOnly, headerOnly);
}

void ReplayDetails::Fill(Board* board, bool currentOnly, bool headerOnly)
{
    if (board == nullptr)
    {
        Reset();
        return;
    }
    FillFromGame(board->GetLogic(), board->IsFromFile(), currentOnly, headerOnly);
}

void ReplayDetails::SyncWithBoard(Board* board, DataSync& sync, bool currentOnly)
{
    // Filling happens only on writing; reading takes every field from the stream alone.
    if (sync.IsWriting())
        Fill(board, currentOnly, false);
    Sync(sync);
}

bool ReplayDetails::LoadHeader(const std::string& path)
{
    return ReadHeader(path) == SaveFileRead::kRead;
}

SaveFileRead ReplayDetails::ReadHeader(const std::string& path)
{
    Reset();
    Buffer buffer;
    // An unreadable file returns before mFileTime is set, leaving the Reset header.
    if (!ReadSaveFile(gLarkApp, path, buffer, true))
        return SaveFileRead::kCannotRead;
    mFileTime = GetFileModTime(path);
    try
    {
        DataSync sync;
        sync.SetReaderBuffer(buffer);
        Sync(sync);
    }
    catch (const OakException&)
    {
        // A damaged header resets every field, file time included, so a partial read never shows.
        Reset();
        return SaveFileRead::kDamaged;
    }
    mDisplayName = MakeDisplayName();
    return SaveFileRead::kRead;
}

LarkString ReplayDetails::MakeDisplayName() const
{
    // Only modes 2 and 3 with a first level and a level list get a name; the lookup adds ".bin" to
    // the level name.
    if ((mMode != 2 && mMode != 3) || mLevelNames.empty() || gReplayLevelList == nullptr)
        return LarkString();
    bool found = false;
    int number = gReplayLevelList->GetLevelNumber(mLevelNames.front() + ".bin", &found);
    return found ? GetRankTitle(number) : LarkString();
}

Rect ThumbnailSourceRect(int width, int height, int lastRow, int index)
{
    // Example: width 800 gives frames 600 high. With lastRow 2, index 0 takes row 2 (y 1200) and
    // index 5 is capped to row 0, while -1 takes row 2. The intersection clips the frame to the
    // picture.
    int frame = width * 600 / 800;
    int row = index < 0 ? lastRow : lastRow - std::min(lastRow, index);
    return Rect::Intersection(Rect(0, row * frame, width, frame), Rect(0, 0, width, height));
}

namespace
{

// Sets the thumbnail background override for the life of the scope and
// puts the previous one back.
class ThumbnailBackgroundScope
{
public:
    // Saves the current globals before replacing them, so scopes restore in reverse order of
    // creation.
    ThumbnailBackgroundScope(Image* image, const Rect& rect)
        : mImage(gThumbnailBackground), mRect(gThumbnailBackgroundRect)
    {
        gThumbnailBackground = image;
        gThumbnailBackgroundRect = rect;
    }
    ~ThumbnailBackgroundScope()
    {
        gThumbnailBackground = mImage;
        gThumbnailBackgroundRect = mRect;
    }
    // Not copyable, so the saved values are put back exactly once.
    ThumbnailBackgroundScope(const ThumbnailBackgroundScope&) = delete;
    ThumbnailBackgroundScope& operator=(const ThumbnailBackgroundScope&) = delete;

private:
    Image* mImage;
    Rect mRect;
};

// The mission whose picture lies behind the thumbnails: a challenge's
// made from the level names, an adventure mission's from the level list.
RefPtr<MissionInfo> ThumbnailMission(const ReplayDetails& details)
{
    if (details.mMode == 5)
    {
        RefPtr<MissionInfo> mission(new MissionInfo());
        mission->SetId(ChallengeMissionId(details.mChallengeNumber));
        for (const std::string& name : details.mLevelNames)
        {
            RefPtr<LevelInfo> level(new LevelInfo());
            level->SetPath(name + ".bin");
            mission->AddLevel(level.Get());
        }
        return mission;
    }
    if (details.mMode == 1 && gReplayLevelList != nullptr)
        return gReplayLevelList->GetMission(details.mMissionIndex);
    return nullptr;
}

}

void ReplayDetails::BuildThumbnails()
{
    // A non-empty list returns at once; if no level rendered, the list stays empty and the next
    // call tries again.
    if (!mThumbnails.empty())
        return;
    RefPtr<MissionInfo> mission = ThumbnailMission(*this);
    WrappedImageRef picture = mission ? mission->LoadThumbnail() : WrappedImageRef();
    MemoryImage* image = picture ? picture->Get() : nullptr;
    // Challenges use three rows (last row 2); other missions use one row per level, and without a
    // mission the last row is 0.
    int lastRow = mMode == 5 ? 2 : std::max(mission ? mission->GetLevelCount() : 1, 1) - 1;
    for (const std::string& name : mLevelNames)
    {
        Rect rect;
        if (image != nullptr)
            rect = ThumbnailSourceRect(image->mWidth, image->mHeight, lastRow, mission->FindLevel(name));
        // The scope lasts one loop pass, so each level renders over its own part of the picture
        // and the earlier override returns afterwards.
        ThumbnailBackgroundScope background(image, rect);
        RefPtr<LevelInfo> level(new LevelInfo());
        level->SetPath(name + ".bin");
        level->ClearThumbnail();
        level->RenderThumbnail(136);
        // Levels without a thumbnail are skipped, so mThumbnails can be shorter than mLevelNames
        // and positions need not match.
        if (level->GetThumbnail() != nullptr)
            mThumbnails.push_back(level->GetThumbnail());
    }
}

RefPtr<ReplayDetails> LoadReplayDetails(const std::string& path, SaveFileRead* result)
{
    RefPtr<ReplayDetails> details(new ReplayDetails());
    const SaveFileRead read = details->ReadHeader(path);
    if (result != nullptr)
        *result = read;
    // On failure the new header is released and null is returned; result still gets the reason.
    if (read != SaveFileRead::kRead)
        return nullptr;
    return details;
}

}
