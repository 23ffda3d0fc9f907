/*
 * Holds the table of achievement id names, one per trophy index, and manages a trophy's cached
 * picture. GetImage builds the picture through BuildImage when there is none or its pixels were
 * purged. BuildImage runs the manager's ComposeTrophy twice: first into a bounds-measuring
 * context, then into a memory image of the measured size. ReportAchievement sends an earned
 * trophy's id name to the leaderboard service.
 */
#include "progress/TrophyInfo.h"

#include "common/LeaderboardMgr.h"
#include "graphics/CalcBoundsImageEx.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "progress/TrophyMgr.h"

#include <algorithm>

namespace Lark
{

namespace
{

// A name's position in this table is the trophy's mIndex. The entries therefore follow the order
// in which the manager defines its trophies.
const char* const kIdNames[TrophyInfo::kTrophyCount] = {
    "OrbPopper", "OrbBuster", "OrbBlaster", "OrbEnforcer", "OrbSlayer", "OrbConqueror", "OrbVanquisher",
    "OrbEradicator", "BallMaker", "BallProducer", "BallGenerator", "BallAccumulator", "BallRainmaker", "Ballarina",
    "BonusBallGoodJob", "BonusBallPresident", "PerfectLevelAward", "5PerfectLevels", "10PerfectLevels",
    "25PerfectLevels", "50PerfectLevels", "100PerfectLevels", "JRPerfectionistAward", "SRPerfectionistAward",
    "PerfectCityAward", "TriCitiesAward", "SuperCitySaver", "CitySlicker", "PerfectCityDecathlete",
    "HardcoreBulwark", "TypeAPersonality", "ZenMaster", "Stage1Silver", "Stage2Silver", "Stage3Silver",
    "Stage4Silver", "Stage1Gold", "Stage2Gold", "Stage3Gold", "Stage4Gold", "Stage5Silver", "Stage6Silver",
    "Stage7Silver", "Stage8Silver", "Stage5Gold", "Stage6Gold", "Stage7Gold", "Stage8Gold", "Stage9Silver",
    "Stage10Silver", "Stage11Silver", "Stage12Silver", "Stage9Gold", "Stage10Gold", "Stage11Gold", "Stage12Gold",
    "Stage13Silver", "4SilverStages", "8SilverStages", "SilverMedalist", "Stage13Gold", "4GoldStages",
    "8GoldStages", "GoldMedalist", "OrbScorer", "PointMillionaire", "ScoringBoss", "PointMogul", "PointTycoon",
    "GreatScore", "1Percenter", "KingoftheWorld", "BallSaver", "BallKeeper", "BallProtector", "BallGuardian",
    "BallHero", "BallDefender", "BallSavior", "BallChampion", "100SilverLevels", "200SilverLevels",
    "300SilverLevels", "SilverLeveler", "100GoldLevels", "200GoldLevels", "300GoldLevels", "GoldLeveler",
    "5000000LevelPoints", "10000000LevelPoints", "15000000LevelPoints", "20000000LevelPoints", "750LevelBalls",
    "500LevelBalls", "250LevelBalls", "100LevelBalls", "ForceForGood", "VictoryInSight", "StickToIt",
    "KatamariFan", "MasterJuggler", "EnergyWeaponExpert", "TimeLord", "ReachForTheStars", "BallBeamer",
    "DemolitionsExpert", "BoosterShot", "GlimmerfallExpert", "GlimmerfallStar", "ChallengeSurvivor",
    "ChallengeClimber", "ChallengeConqueror", "ChallengeAccepted", "ChallengeInitiate", "ChallengeAdept",
    "ChallengeStar", "ChallengeMaster", "ChallengeWizard", "ChallengeNinja", "ChallengeDestroyer",
    "GlimmerfallChampion"};

}

TrophyInfo::TrophyInfo() = default;
TrophyInfo::~TrophyInfo() = default;

MemoryImage* TrophyInfo::GetImage(TrophyMgr& manager)
{
    // A picture whose pixels were purged is rebuilt in full; reset deletes the old image.
    if (!mPicture || !mPicture->HasPixelData())
        mPicture.reset(BuildImage(manager));
    return mPicture.get();
}

MemoryImage* TrophyInfo::BuildImage(TrophyMgr& manager)
{
    // Cleared so that the measure pass, which records the parts' height, starts from zero.
    mPictureHeight = 0;
    Rect bounds;
    {
        // The measuring context lives only inside this block, so it is gone before the real image
        // is drawn.
        CalcBoundsImageEx measure(nullptr, false);
        manager.ComposeTrophy(measure.GetContext(), *this);
        bounds = measure.GetBoundsRect();
    }
    auto* image = new MemoryImage();
    // An empty composition still yields a 1 x 1 image.
    image->Create(std::max(1, bounds.mWidth), std::max(1, bounds.mHeight));
    Graphics g(image);
    // Shifts the drawing so that the measured top-left corner lands at the origin. For example,
    // bounds starting at (-4, 10) draw everything 4 right and 10 up.
    g.Translate(-bounds.mX, -bounds.mY);
    manager.ComposeTrophy(&g, *this);
    // Allows the pixels to be purged later; GetImage then notices HasPixelData is false and
    // rebuilds.
    image->SetPurgeBits(true);
    return image;
}

void TrophyInfo::DropImage()
{
    mPicture.reset();
}

const char* TrophyInfo::GetIdName(int index)
{
    if (index < 0 || index >= kTrophyCount)
        return "";
    return kIdNames[index];
}

void TrophyInfo::ReportAchievement(LeaderboardMgr* service, bool flag) const
{
    // Does nothing for a null service or an unearned trophy; the flag is passed through unchanged.
    if (service != nullptr && mEarned)
        service->UnlockAchievement(GetIdName(mIndex), flag);
}

}
