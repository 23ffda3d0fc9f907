#pragma once
#include <functional>
#include <memory>
#include <string>

namespace Lark
{

class Path2;

// The timing and the geometry of the level-up award, apart from drawing so
// that they can be checked without a window. Ages are updates of the award
// (10 ms each); positions are in the 1024 x 768 design space.

// The start ages of the award's steps. A zero trophy or hint age means the
// step does not come.
struct LevelUpTimeline
{
    int mTitleStart = 0;
    int mTargetsStart = 0; // also the duel tally
    int mMedalStart = 0;
    int mFlightLength = 0;
    int mSplatStart = 0;
    int mMedalTextStart = 0;
    int mChallengeScoreStart = 0;
    int mButtonsStart = 0;
    int mRecordsStart = 0; // the statistics start with the records
    int mTrophyAge = 0;
    int mHintAge = 0;

    // rank: 0 gold, 1 silver, 2 and above lower. missionGame: the game is a
    // mission of any kind (mission, challenge, one run). trophyDue: new
    // trophies and not a local duel. hintDue: the second mission's first
    // award for this player.
    static LevelUpTimeline Compute(int rank, bool missionGame, bool trophyDue, bool hintDue);
};

// The trophy dialog follows new trophies, but never a duel played on one
// machine (two players, one profile's trophies).
bool IsTrophyDialogDue(bool newTrophies, bool duel, bool netDuel);

// The medal's progress along its flight at an age: -1 before the medal
// start, then an ease-out (exponent 1.7 for gold and silver, linear for the
// rest) from 0 to 1 over the flight.
float MedalFlightProgress(int age, const LevelUpTimeline& timeline, int rank);

// The medal's sparkle style: per update count, speed and whether it has
// colours at all. Without accelerated drawing fewer and slower.
struct MedalSparkleStyle
{
    int mCount = 0;
    float mSpeed = 0.0f;
};
MedalSparkleStyle GetMedalSparkleStyle(int rank, bool accelerated);
// Sparkles shed in the update sinceStart after the medal start: a count of
// 9 or less starts as a burst of 10 that falls to it over 5 updates.
int MedalSparklesAt(int count, int sinceStart);

// The medal's end point: (512, 365), in a duel (512, 410).
void GetMedalEndPoint(bool duel, float& x, float& y);

// The medal's flight path: the file "images/levelup/path_gold.dat",
// "path_silver.dat" or "path_bronze.dat" by rank, moved down by the end
// point's offset (20, 65 in a duel); a file that is missing, damaged or
// cut short gives the spline from (435, 512 or 580, 145) to the end point.
// resolve maps the data file name to the path read (the art folder); empty:
// the name as it stands.
std::unique_ptr<Path2> LoadMedalPath(int rank, bool duel,
                                     const std::function<std::string(const std::string&)>& resolve = nullptr);
const char* MedalPathFileName(int rank);

// Fitting the title between the two statistics boxes. For a size, the
// title's width and the two boxes' inner edges (the left box's right edge,
// the right box's left edge).
struct TitleFitProbe
{
    int mTitleWidth = 0;
    int mLeftBoxRight = 0;
    int mRightBoxLeft = 1024;
};
struct TitleFit
{
    int mSize = 40;
    bool mShrunk = false; // none fitted: 32 with the boxes 60 lower
};
// Tries 40, 36 and 32 in turn.
TitleFit FitLevelUpTitle(const std::function<TitleFitProbe(int size)>& probe);

// The layers of the award that a game shows, for one draw.
enum LevelUpLayer
{
    kLayerDim = 1 << 0,
    kLayerSplat = 1 << 1,
    kLayerTitle = 1 << 2,
    kLayerTargets = 1 << 3,
    kLayerMedalLabel = 1 << 4,
    kLayerRecords = 1 << 5,
    kLayerStatistics = 1 << 6,
    kLayerDuelTally = 1 << 7,
    kLayerNetStatus = 1 << 8
};
struct LevelUpLayerQuery
{
    bool mMissionGame = false;
    bool mDuel = false;
    bool mNetDuel = false;
    bool mNetConnected = false;
    bool mHasCurrentRecord = false;
    bool mStatisticsShown = false;
    bool mMeasuring = false;
};
int GetLevelUpLayers(const LevelUpLayerQuery& query);

}
