#pragma once
#include "common/WrappedImage.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ImageLib
{
class Image;
}

namespace Lark
{

class DataSync;
class LevelInfo;
class ParserElement;

// Set by the board only while it reads or writes the game-mode part of a
// saved game; missions write themselves into that part only.
extern bool gSavedGameSync;

class Board;
class MissionInfo;
// The mission mode's preparation of a mission's level pictures on a board;
// installed by the mission mode, empty before.
extern std::function<void(Board*, MissionInfo*)> gMissionThumbnailRenderer;

// One mission: an id, a background file, its levels in order and the
// targets a round of it is rated against, in shots: gold, silver and the
// ball allowance. Gold, silver and balls come from the levels' par sum p,
// or from formulas in p ("gold", "silver", "balls" of the level list).
class MissionInfo : public RefCount
{
public:
    enum
    {
        kGoldTarget = 0,
        kSilverTarget = 1,
        kBallsTarget = 2
    };
    // Saved games from this stream version on also name the mission's
    // levels by path, so that a restored mission knows its level files.
    static constexpr int kLevelPathsVersion = 114;

    MissionInfo();
    ~MissionInfo() override;

    // "id", "balls", "background", "gold", "silver" as texts and "ace" as
    // an int; absent attributes keep their values.
    void ReadAttributes(const ParserElement& element);
    // The three formulas of another mission (the level list's default).
    void CopyExpressions(const MissionInfo& other);

    void AddLevel(LevelInfo* level);
    LevelInfo* GetLevel(int index) const;
    int GetLevelCount() const { return static_cast<int>(mLevels.size()); }
    // The first level whose file name (no folder, no extension) equals
    // that of path without regard to case; -1 when none.
    int FindLevel(const std::string& path) const;
    // True when a level of the mission names a file to play.
    bool HasLevelFile() const;

    void ComputeParSum() { mParSum = GetParSum(); }
    int GetParSum() const;
    int GetStoredParSum() const { return mParSum; }
    // Targets and balls from the par sum and the formulas; a formula that
    // does not evaluate throws an OakException naming it.
    void ComputeTargets();
    // Balls = max((balls + silver) / 2, silver + 3, 2 silver - gold) over
    // the values kept by the first call; repeated calls agree.
    void ApplyBallBalance();

    // Gold for 0, silver for 1, balls for any other kind.
    int GetTarget(int kind) const;
    int GetBaseTarget(int kind) const;
    void SetTarget(int kind, int value);
    int GetThirdTarget() const { return mTargets[2]; }
    int GetBalls() const { return mBalls; }
    void SetBalls(int balls) { mBalls = balls; }
    // 0 gold, 1 silver, 2 neither.
    int GetMedalForShots(int shots) const;
    bool IsBoss() const;

    const std::string& GetId() const { return mId; }
    void SetId(const std::string& id) { mId = id; }
    const std::string& GetBackground() const { return mBackground; }
    void SetBackground(const std::string& background) { mBackground = background; }
    int GetAce() const { return mAce; }
    const std::string& GetGoldExpression() const { return mGoldExpression; }
    const std::string& GetSilverExpression() const { return mSilverExpression; }
    const std::string& GetBallsExpression() const { return mBallsExpression; }

    // The shipped picture of the mission ("thumbnails/mission/" + id in the
    // image folder); an empty holder when there is none.
    WrappedImageRef LoadThumbnail() const;
    // Its path below the data folder, without an extension (the image
    // loader chooses it).
    std::string GetThumbnailArtPath() const;
    // Swaps level k with a random earlier-or-same level, k = 1 .. count - 1.
    void ShuffleLevels();

    // The mission's part of a saved game; nothing at all unless
    // gSavedGameSync is set.
    void Sync(DataSync& sync);

    // Developer thumbnails (by gThumbnailMode).
    bool NeedsThumbnail();
    // Gives every level its picture: in thumbnail mode 0 the shipped ones
    // of the mission are tried first; the rest are rendered on a board of
    // their own (the mission mode's preparation when one is installed in
    // gMissionThumbnailRenderer, else each level's own preview).
    void RenderLevelThumbnails();
    void ClearLevelThumbnails();
    // Stacks the level thumbnails (the last level on top) into one PNG in
    // the cache folder; false when a level has none or the write failed.
    bool CreateThumbnail();
    // The stacked picture itself: as wide as the widest level thumbnail,
    // each left-aligned; null when a level has none.
    std::unique_ptr<ImageLib::Image> StackLevelThumbnails() const;
    std::string GetThumbnailCachePath() const;

private:
    int mAce = 0;
    std::string mId;
    std::string mBackground;
    std::vector<RefPtr<LevelInfo>> mLevels;
    int mTargets[3] = {0, 0, 0};     // gold, silver, 1.3 x par sum
    int mBaseTargets[3] = {0, 0, 0};
    std::string mGoldExpression;
    std::string mSilverExpression;
    int mBalls = 0;
    int mBaseBalls = 0;              // 0: nothing kept yet
    std::string mBallsExpression;
    int mParSum = 0;
};

}
