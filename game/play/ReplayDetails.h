#pragma once
#include "common/WrappedImage.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "graphics/Rect.h"
#include "play/SaveGameFiles.h"
#include "text/LarkString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Lark
{

class Board;
class DataSync;
class GameLogic;
class Image;
class LevelParser;
class ReplayMgr;

// What a replay header records of a running game. The common part is read
// from the game mode; the mission and duel modes add theirs through a filler
// registered for their mode numbers (SetReplayFactsFiller).
struct ReplayGameFacts
{
    int mMode = 0;
    bool mFinished = false;       // the mode's level-ended flag
    bool mLevelOver = false;      // GameLogic::IsLevelOver
    bool mHasDetails = false;     // the mode holds a header (loaded or made)
    // A mission game (modes 1, 5, 6).
    bool mMission = false;
    int mMissionShots = -1;
    bool mMissionPerfect = false;
    int mMissionMedalRank = -1;
    int mMissionIndex = -1;
    int mMissionScore = -1;       // total including the current level
    int mMissionRound = 0;        // the current round (level) of the mission
    int mChallengeNumber = -1;
    int mChallengeTotal = -1;
    // A duel (mode 3).
    bool mDuel = false;
    LarkString mDuelNames[2];
    int mDuelPowerups[2] = {-1, -1};
    // Every other mode.
    LarkString mPlayerName;
    int mPowerups = -1;
    bool mHasLevel = false;
    int mLevelShots = -1;
    int mLevelScore = -1;
    int mLevelRefunds = 0;
    int mMedalRank = 2;           // GameLogic::GetMedalRank
    bool mBossLevel = false;
};

// Adds a mode's own facts (mission, challenge, duel, the player's name);
// an empty filler removes it.
using ReplayFactsFiller = std::function<void(GameLogic& game, ReplayGameFacts& facts)>;
void SetReplayFactsFiller(int mode, ReplayFactsFiller filler);
// The facts of a running game.
ReplayGameFacts GatherReplayFacts(GameLogic& game);

// The header of a saved-game or replay file: who played which mode, the
// levels of its replays, the result and the score, with a version of its
// own. It is the first record of every such file, so a file browser can
// read it alone.
class ReplayDetails : public RefCount
{
public:
    // Written version and the oldest one read.
    static constexpr int kVersion = 17;
    static constexpr int kOldestVersion = 10;
    // Most level names a header may hold when read.
    static constexpr uint32_t kMaxLevelNames = 10000;

    ReplayDetails();
    ~ReplayDetails() override;

    void Reset();
    // Fills the fields from the board's running game.
    void Fill(Board* board, bool currentOnly, bool headerOnly);
    // The same from a game mode (null: a reset header).
    void FillFromGame(GameLogic* game, bool fromFile, bool currentOnly, bool headerOnly);
    void FillHeaderOnly(Board* board) { Fill(board, false, true); }
    // Fill from gathered facts; mgr may be null (no replays), held is the
    // header the game mode holds (may be null), fromFile is whether the
    // game was loaded from a file.
    void FillFromFacts(const ReplayGameFacts& facts, const ReplayMgr* mgr, const ReplayDetails* held,
                       bool fromFile, bool currentOnly, bool headerOnly);
    // The first record of a saved game: filled first when writing.
    void SyncWithBoard(Board* board, DataSync& sync, bool currentOnly);
    // The stream form; throws OakException ("Invalid Replay Version %d").
    // From the version field on, the stream's version is the header's.
    void Sync(DataSync& sync);
    // Reads only the header of a file; false (and a reset header) when the
    // file cannot be read or its header is damaged.
    bool LoadHeader(const std::string& path);
    // The same, telling the two apart.
    SaveFileRead ReadHeader(const std::string& path);
    // The name a file browser shows: a rank title for relax and duel games
    // whose first level is in the level list, else empty.
    LarkString MakeDisplayName() const;
    // Preview pictures of the levels, built once.
    void BuildThumbnails();
    void CopyResults(const ReplayDetails* held);
    void TakeLoadedNames(const ReplayDetails* held, int round);

    // Fields, in the order of the record.
    int mMissionIndex;
    int mMedalRank;
    int mShots;
    bool mLevelOver;
    int mChallengeNumber;
    int mChallengeTotal;
    int64_t mFileTime;
    bool mHasResult;
    int mMode;
    bool mWholeGame;
    std::vector<std::string> mLevelNames;
    int mReplayCount;
    bool mPerfect;
    LarkString mPlayerName;
    LarkString mSecondPlayerName;
    int mPowerups;
    int mSecondPowerups;
    int mCurrentReplay;
    int mCurrentName;
    LarkString mDisplayName;
    int mScore;
    std::vector<WrappedImageRef> mThumbnails;

private:
    void SyncIndexes(DataSync& sync);
    void SyncResults(DataSync& sync);
};

// The level list that display names look levels up in; the game shell
// sets it once it has read "levels.xml" (null: no display names).
extern LevelParser* gReplayLevelList;

// A header read from a file, or null; result (when given) says why not.
RefPtr<ReplayDetails> LoadReplayDetails(const std::string& path, SaveFileRead* result = nullptr);
// The level name of a replay's level path: its file part without the
// extension.
std::string ReplayLevelName(const std::string& levelPath);
// The part of a mission picture of width x height (its levels stacked
// from the last, top, to the first, bottom; frames of width x 600 / 800)
// behind the thumbnail of the level at index (-1: not in the mission).
Rect ThumbnailSourceRect(int width, int height, int lastRow, int index);

// The id of the mission of challenge n: "challenge%02d" with n limited to
// 1..20.
std::string ChallengeMissionId(int challengeNumber);

// The stream form of a list of texts (int32 count, "TCEV" above 50, each as
// a 16-bit length and its bytes), and removing its entries from a position.
void SyncStringVector(std::vector<std::string>& list, DataSync& sync);
void TruncateStringVector(std::vector<std::string>& list, size_t position);

}
