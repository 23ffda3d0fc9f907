/*
 * Holds one mission's levels and turns their par sum into gold, silver and ball targets, using the
 * fixed factors or the level list's formulas in p. ComputeTargets sets the targets.
 * ApplyBallBalance then reworks the balls from the values its first call keeps, and later calls
 * start from those same values. Sync writes the mission into a saved game only while
 * gSavedGameSync is set. The developer thumbnail path runs NeedsThumbnail, RenderLevelThumbnails,
 * CreateThumbnail (which stacks the level pictures into a cached PNG) and ClearLevelThumbnails,
 * all driven by gThumbnailMode.
 */
#include "levels/MissionInfo.h"
#include "levels/LevelInfo.h"
#include "play/Board.h"
#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/PNGCodec.h"
#include "math/MersenneTwister.h"
#include "parse/Expression.h"
#include "parse/ParserElement.h"
#include "common/GameHelpers.h"
#include "scenery/BackgroundMgr.h"
#include "streams/DataSync.h"
#include "text/LarkString.h"
#include "text/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Lark
{

std::function<void(Board*, MissionInfo*)> gMissionThumbnailRenderer;

bool gSavedGameSync = false;

namespace
{

// Holds a target in 1..1000: zero or negative becomes 1 and anything above 1000 becomes 1000.
int ClampTarget(int value)
{
    if (value <= 0)
        return 1;
    return value > 1000 ? 1000 : value;
}

// Single precision on purpose, as the targets were always computed.
int RoundedProduct(float factor, int parSum)
{
    // The volatile stores keep the product and the sum in float, so no wider intermediate changes
    // the rounding. For example, 0.7f with p = 10 gives 7.0, then 7.5, which truncates to 7.
    volatile float product = factor * static_cast<float>(parSum);
    volatile float rounded = product + 0.5f;
    return static_cast<int>(rounded);
}

// Evaluates formula in p; throws with label when it does not evaluate.
float EvaluateFormula(const std::string& formula, int parSum, const char* label)
{
    // The formula's only variable is p, the par sum. A formula such as "p*0.8" with p = 10 gives
    // 8.
    Expression expression{LarkString(formula)};
    expression.SetVariable("p", static_cast<float>(parSum));
    if (!expression.Evaluate())
        ThrowOakException("%s: %s (%s)", label, formula.c_str(), expression.GetError().c_str());
    return expression.GetResult();
}

// A float result as an int, toward zero; values beyond the int range (or
// not a number) are held at its ends instead of being undefined.
int TruncateResult(float value)
{
    // A NaN is the only value that is not equal to itself, so NaN yields 0.
    if (!(value == value))
        return 0;
    // This is the largest float below 2^31. From it upward the result is held at INT_MAX, and
    // below -2^31 it is held at INT_MIN.
    if (value >= 2147483520.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// One level of the saved form: a shared-object reference to a LevelInfo.
struct SavedLevel
{
    RefPtr<LevelInfo> mLevel;
    void Sync(DataSync& sync) { sync.SyncRefCount(mLevel); }
};

void SyncShortTarget(DataSync& sync, int& value)
{
    // The value travels as an unsigned 16-bit field, so what reads back always lies in 0..65535.
    uint16_t wire = static_cast<uint16_t>(value);
    sync.SyncShort(wire);
    value = wire;
}

}

MissionInfo::MissionInfo() = default;

MissionInfo::~MissionInfo() = default;

void MissionInfo::ReadAttributes(const ParserElement& element)
{
    element.GetAttributeOpt("id", mId);
    element.GetAttributeOpt("balls", mBallsExpression);
    element.GetAttributeOpt("background", mBackground);
    element.GetAttributeOpt("gold", mGoldExpression);
    element.GetAttributeOpt("silver", mSilverExpression);
    element.GetAttributeIntOpt("ace", mAce);
}

void MissionInfo::CopyExpressions(const MissionInfo& other)
{
    mBallsExpression = other.mBallsExpression;
    mGoldExpression = other.mGoldExpression;
    mSilverExpression = other.mSilverExpression;
}

void MissionInfo::AddLevel(LevelInfo* level)
{
    // The mission takes a shared reference to the level through its RefPtr.
    mLevels.emplace_back(level);
}

LevelInfo* MissionInfo::GetLevel(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return nullptr;
    return mLevels[index].Get();
}

int MissionInfo::FindLevel(const std::string& path) const
{
    // Only the file names are compared, so the same level under a different folder or with a
    // different case still matches.
    const std::string wanted = GetPathFileName(path, true);
    for (int i = 0; i < GetLevelCount(); ++i)
    {
        if (mLevels[i] && StrCompareNoCase(GetPathFileName(mLevels[i]->GetPath(), true).c_str(), wanted.c_str()) == 0)
            return i;
    }
    return -1;
}

bool MissionInfo::HasLevelFile() const
{
    for (const RefPtr<LevelInfo>& level : mLevels)
    {
        if (level && !level->GetPath().empty())
            return true;
    }
    return false;
}

int MissionInfo::GetParSum() const
{
    int sum = 0;
    for (const RefPtr<LevelInfo>& level : mLevels)
    {
        if (level)
            sum += level->GetPar();
    }
    return sum;
}

void MissionInfo::ComputeTargets()
{
    // The par sum is stored first, so GetStoredParSum and the saved game see the sum these targets
    // came from.
    ComputeParSum();
    const int p = mParSum;
    // These are the defaults: gold, silver and the third target at 0.7, 1.0 and 1.3 times p. With
    // p = 10 they are 7, 10 and 13, and the balls are 10.
    mTargets[0] = ClampTarget(RoundedProduct(0.7f, p));
    mTargets[1] = ClampTarget(RoundedProduct(1.0f, p));
    mTargets[2] = ClampTarget(RoundedProduct(1.3f, p));
    mBalls = p;
    // A formula replaces only its own default. Gold and silver are clamped to 1..1000, but the
    // balls are only truncated and never clamped.
    if (!mGoldExpression.empty())
        mTargets[0] = ClampTarget(TruncateResult(EvaluateFormula(mGoldExpression, p, "Mission Medal Expression")));
    if (!mSilverExpression.empty())
        mTargets[1] = ClampTarget(TruncateResult(EvaluateFormula(mSilverExpression, p, "Mission Medal Expression")));
    if (!mBallsExpression.empty())
        mBalls = TruncateResult(EvaluateFormula(mBallsExpression, p, "Mission Balls Expression"));
}

void MissionInfo::ApplyBallBalance()
{
    // The values kept on the first call stay fixed, so balancing twice gives the same balls.
    if (mBaseBalls == 0)
    {
        mBaseBalls = mBalls;
        std::copy(mTargets, mTargets + 3, mBaseTargets);
    }
    const int gold = mBaseTargets[0];
    const int silver = mBaseTargets[1];
    // With kept balls 20, gold 7 and silver 10, the three terms are 15, 13 and 13, so the balls
    // become 15.
    mBalls = std::max({(mBaseBalls + silver) / 2, silver + 3, 2 * silver - gold});
}

int MissionInfo::GetTarget(int kind) const
{
    // Only kinds 0 and 1 index the array. Any other kind, including the third target, maps to the
    // balls.
    if (kind == kGoldTarget || kind == kSilverTarget)
        return mTargets[kind];
    return mBalls;
}

int MissionInfo::GetBaseTarget(int kind) const
{
    if (kind == kGoldTarget || kind == kSilverTarget)
        return mBaseTargets[kind];
    return mBaseBalls;
}

void MissionInfo::SetTarget(int kind, int value)
{
    if (kind == kGoldTarget || kind == kSilverTarget)
        mTargets[kind] = value;
    else
        mBalls = value;
}

int MissionInfo::GetMedalForShots(int shots) const
{
    // Shots at or under gold give 0, up to silver give 1, and more give 2. With gold 7 and silver
    // 10, seven shots give 0 and eight give 1.
    if (shots <= mTargets[0])
        return 0;
    if (shots <= mTargets[1])
        return 1;
    return 2;
}

bool MissionInfo::IsBoss() const
{
    return StartsWithNoCase(mId, "boss", 4);
}

WrappedImageRef MissionInfo::LoadThumbnail() const
{
    WrappedImageRef holder;
    // With no application to load through, the holder stays empty.
    if (gLarkApp == nullptr)
        return holder;
    ImageLoadParams request(GetThumbnailArtPath(), true);
    AssignWrappedImage(holder, gLarkApp->GetImageFromFile(request, true, true), true);
    return holder;
}

std::string MissionInfo::GetThumbnailArtPath() const
{
    return ImagePath("thumbnails/mission/" + LevelInfo::SafeFileName(mId));
}

void MissionInfo::ShuffleLevels()
{
    // This is a Fisher-Yates pass: each slot k from 1 upward swaps with a random slot in 0..k.
    for (int k = 1; k < GetLevelCount(); ++k)
        std::swap(mLevels[k], mLevels[RandomIntBelow(static_cast<uint32_t>(k + 1))]);
}

void MissionInfo::Sync(DataSync& sync)
{
    // Without the flag, nothing is read or written, so the stream stays aligned with a caller that
    // skips missions.
    if (!gSavedGameSync)
        return;
    sync.SyncString(mId);
    sync.SyncString(mBackground);
    std::vector<SavedLevel> levels;
    // When writing, the levels are wrapped as shared-object references. When reading, the
    // mission's level list is rebuilt from whatever the stream held.
    if (sync.IsWriting())
    {
        for (const RefPtr<LevelInfo>& level : mLevels)
            levels.push_back(SavedLevel{level});
    }
    sync.SyncVector(levels);
    if (sync.IsReading())
    {
        mLevels.clear();
        for (SavedLevel& level : levels)
            mLevels.push_back(level.mLevel);
    }
    // The three targets, the balls and the par sum are each written as 16 bits.
    SyncShortTarget(sync, mTargets[0]);
    SyncShortTarget(sync, mTargets[1]);
    SyncShortTarget(sync, mTargets[2]);
    SyncShortTarget(sync, mBalls);
    SyncShortTarget(sync, mParSum);
    // Paths exist only in streams of kLevelPathsVersion and later. When writing, the current paths
    // are gathered; when reading, the gathered list is replaced by the stream's.
    if (sync.GetVersion() >= kLevelPathsVersion)
    {
        std::vector<std::string> paths;
        for (const RefPtr<LevelInfo>& level : mLevels)
            paths.push_back(level ? level->GetPath() : std::string());
        sync.SyncStringVector(paths);
        // The loop stops at the shorter of the two lists, and when reading it fills in only levels
        // that have no path yet.
        for (size_t i = 0; i < paths.size() && i < mLevels.size(); ++i)
        {
            if (sync.IsReading() && mLevels[i] && mLevels[i]->GetPath().empty())
            {
                // The boss flag is read before SetPath and set again after it, so the flag
                // restored with the level stands.
                bool boss = mLevels[i]->IsBoss();
                mLevels[i]->SetPath(paths[i]);
                mLevels[i]->SetBoss(boss);
            }
        }
    }
}

std::string MissionInfo::GetThumbnailCachePath() const
{
    return GetCacheDir() + "thumbnails/" + LevelInfo::SafeFileName(mId) + ".png";
}

bool MissionInfo::NeedsThumbnail()
{
    // In mode 5, the check is whether the background file is as new as its optimized copy or
    // newer. In mode 4, it is whether the stacked cache PNG is missing. In any other mode, it is
    // whether some level reports that it needs a picture.
    if (gThumbnailMode == 5)
    {
        const std::string file = "levels/backgrounds/" + mBackground;
        return GetFileModTime(file) >= GetFileModTime(GetBackgroundOptimizePath(file));
    }
    if (gThumbnailMode == 4)
        return !FileExists(GetThumbnailCachePath());
    for (const RefPtr<LevelInfo>& level : mLevels)
    {
        if (level && level->NeedsThumbnail(mId))
            return true;
    }
    return false;
}

void MissionInfo::RenderLevelThumbnails()
{
    if (gThumbnailMode == 0)
    {
        bool all = true;
        for (const RefPtr<LevelInfo>& level : mLevels)
        {
            if (!level)
                continue;
            level->SetRelaxVariant(false);
            // The load comes before the && so that every level tries its shipped picture, even
            // after one has failed.
            all = level->LoadThumbnail(mId) && all;
        }
        if (all)
            return;
    }
    // The board lives only for this call, and every level that is still missing a picture is
    // rendered on it.
    Board board(nullptr);
    if (gMissionThumbnailRenderer)
    {
        gMissionThumbnailRenderer(&board, this);
        return;
    }
    for (const RefPtr<LevelInfo>& level : mLevels)
    {
        if (level && level->GetThumbnailImage() == nullptr)
            RenderLevelThumbnailHeadless(&board, level.Get(), 0);
    }
}

void MissionInfo::ClearLevelThumbnails()
{
    for (const RefPtr<LevelInfo>& level : mLevels)
    {
        if (level)
            level->ClearThumbnail();
    }
}

std::unique_ptr<ImageLib::Image> MissionInfo::StackLevelThumbnails() const
{
    int width = 0;
    int height = 0;
    for (const RefPtr<LevelInfo>& level : mLevels)
    {
        MemoryImage* image = level ? level->GetThumbnailImage() : nullptr;
        // A missing level or picture ends the stacking at once, so the copy loop below can use
        // every level without checks.
        if (image == nullptr || image->GetBits() == nullptr)
            return nullptr;
        width = std::max(width, image->GetWidth());
        height += image->GetHeight();
    }
    // An empty mission leaves the width and height at 0 and gives null.
    if (width == 0 || height == 0 || !ImageLib::IsSaneImageSize(width, height))
        return nullptr;
    std::unique_ptr<ImageLib::Image> out(new ImageLib::Image(width, height, false));
    int row = 0;
    // The copy runs from the last level to the first, so the last level fills the top rows. Each
    // picture's rows are copied at their own width from the left edge, with 64-bit offsets.
    for (int i = GetLevelCount() - 1; i >= 0; --i)
    {
        MemoryImage* image = mLevels[i]->GetThumbnailImage();
        const uint32_t* bits = image->GetBits();
        for (int y = 0; y < image->GetHeight(); ++y, ++row)
            std::memcpy(out->mBits + int64_t(row) * width, bits + int64_t(y) * image->GetWidth(),
                        sizeof(uint32_t) * image->GetWidth());
    }
    return out;
}

bool MissionInfo::CreateThumbnail()
{
    std::unique_ptr<ImageLib::Image> out = StackLevelThumbnails();
    if (!out)
        return false;
    const std::string path = GetThumbnailCachePath();
    // The cache folder is created first, so the PNG write does not fail on a missing directory.
    MakeDirectoryTree(GetPathDir(path));
    return ImageLib::WritePNGImage(path, out.get());
}

}
