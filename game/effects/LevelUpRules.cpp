/*
 * Timing and geometry of the award are kept as pure functions so they can be checked without
 * drawing. Compute turns rank, mode and the trophy and hint flags into the step ages that Update
 * compares its age against. The remaining functions map rank and flags to the medal's flight
 * progress, sparkle counts, end point and path, the title size, and the layer mask.
 */
#include "effects/LevelUpRules.h"

#include "math/Interpolation.h"
#include "math/PointPath.h"
#include "math/Spline2.h"

#include <cmath>

namespace Lark
{

namespace
{

// The end point's height in the path files; loaded points move down by the
// difference to the real end point.
constexpr float kPathFileEndY = 345.0f;
// Tried largest first; the first size that fits wins.
constexpr float kTitleSizes[] = {40, 36, 32};

}

LevelUpTimeline LevelUpTimeline::Compute(int rank, bool missionGame, bool trophyDue, bool hintDue)
{
    LevelUpTimeline t;
    // b is the flight length by rank and c the title's start; the later steps are offsets from b +
    // c. Example: gold in a mission with trophies and a hint gives splat 160, buttons 220, records
    // and trophy 210, and hint 240, which pushes the buttons back to 250.
    const int b = rank == 0 ? 70 : rank == 1 ? 60 : 20;
    const int c = missionGame ? 80 : 60;
    t.mTitleStart = c;
    t.mTargetsStart = missionGame ? 90 : 70;
    t.mMedalStart = missionGame ? 110 : 90;
    t.mFlightLength = b;
    t.mSplatStart = b + c + 10;
    t.mMedalTextStart = b + c + 20;
    t.mChallengeScoreStart = b + c + 30;
    t.mButtonsStart = b + c + (trophyDue ? 70 : 40);
    t.mRecordsStart = b + c + 60;
    t.mTrophyAge = trophyDue ? b + c + 60 : 0;
    // The hint comes 20 updates after the buttons would have started; the
    // buttons wait 30 more for it.
    t.mHintAge = hintDue ? t.mButtonsStart + 20 : 0;
    if (hintDue)
        t.mButtonsStart += 30;
    return t;
}

bool IsTrophyDialogDue(bool newTrophies, bool duel, bool netDuel)
{
    // A duel on one machine never gets the dialog; a network duel does.
    return newTrophies && (!duel || netDuel);
}

float MedalFlightProgress(int age, const LevelUpTimeline& timeline, int rank)
{
    if (age < timeline.mMedalStart)
        return -1.0f;
    const float t = InterpolateFloat(age - timeline.mMedalStart, 0.0f, 1.0f, timeline.mFlightLength);
    // Gold and silver ease out: halfway through the flight, 1 - 0.5^1.7 ≈ 0.69. Lower ranks move
    // linearly.
    const float e = rank <= 1 ? 1.7f : 1.0f;
    return 1.0f - std::pow(1.0f - t, e);
}

MedalSparkleStyle GetMedalSparkleStyle(int rank, bool accelerated)
{
    MedalSparkleStyle style;
    if (rank == 0)
        style = {15, 3.0f};
    else if (rank == 1)
        style = {5, 3.0f};
    else
        return style;
    // Without acceleration, gold and silver both drop to 3 sparkles at speed 1.
    if (!accelerated)
        style = {3, 1.0f};
    return style;
}

int MedalSparklesAt(int count, int sinceStart)
{
    if (count <= 9)
        return InterpolateInt(sinceStart, 10, count, 5);
    // Counts above 9 are constant from the first update.
    return count;
}

void GetMedalEndPoint(bool duel, float& x, float& y)
{
    x = 512.0f;
    // The end point is 345 + 20 = 365, or 390 + 20 = 410 in a duel.
    y = (duel ? 390.0f : 345.0f) + 20.0f;
}

const char* MedalPathFileName(int rank)
{
    return rank == 0 ? "path_gold.dat" : rank == 1 ? "path_silver.dat" : "path_bronze.dat";
}

std::unique_ptr<Path2> LoadMedalPath(int rank, bool duel, const std::function<std::string(const std::string&)>& resolve)
{
    float endX = 0.0f, endY = 0.0f;
    GetMedalEndPoint(duel, endX, endY);
    const std::string name = std::string("images/levelup/") + MedalPathFileName(rank);
    auto points = std::make_unique<PointPath>();
    // The reader checks each count against the bytes left before it reads.
    if (points->LoadFromFile(resolve ? resolve(name) : name) && points->GetPointCount() > 0)
    {
        // The shift is endY - 345: 20 normally, 65 in a duel.
        points->Offset(0.0f, endY - kPathFileEndY);
        return points;
    }
    // Fallback path: a two-point spline from a rank-dependent start at height 145 to the end
    // point.
    auto spline = std::make_unique<Spline2>();
    const float startX = rank == 0 ? 435.0f : rank == 1 ? 512.0f : 580.0f;
    spline->AddPoint(startX, 145.0f);
    spline->AddPoint(endX, endY);
    spline->Solve();
    return spline;
}

TitleFit FitLevelUpTitle(const std::function<TitleFitProbe(int size)>& probe)
{
    TitleFit fit;
    for (float size : kTitleSizes)
    {
        const int s = static_cast<int>(size);
        const TitleFitProbe p = probe(s);
        // Each side keeps a margin of 10. For example, a width of 600 needs the left box to end by
        // 202 and the right box to start at 822 or later.
        const int left = (1024 - p.mTitleWidth) / 2 - 10;
        const int right = (1024 + p.mTitleWidth) / 2 + 10;
        if (left >= p.mLeftBoxRight && p.mRightBoxLeft >= right)
        {
            fit.mSize = s;
            return fit;
        }
    }
    // If no size fits, 32 is used and marked shrunk.
    fit.mSize = 32;
    fit.mShrunk = true;
    return fit;
}

int GetLevelUpLayers(const LevelUpLayerQuery& q)
{
    // Title and medal label are always drawn. A measuring pass leaves out dim, splat, statistics
    // and network status, so the bounds exclude them.
    int layers = kLayerTitle | kLayerMedalLabel;
    if (!q.mMeasuring)
        layers |= kLayerSplat;
    if (!q.mMeasuring && !q.mMissionGame)
        layers |= kLayerDim;
    if (!q.mDuel)
        layers |= kLayerTargets;
    if (q.mHasCurrentRecord)
        layers |= kLayerRecords;
    if (!q.mMeasuring && q.mStatisticsShown)
        layers |= kLayerStatistics;
    if (q.mDuel)
        layers |= kLayerDuelTally;
    if (q.mDuel && q.mNetDuel && !q.mMeasuring && q.mNetConnected)
        layers |= kLayerNetStatus;
    return layers;
}

}
