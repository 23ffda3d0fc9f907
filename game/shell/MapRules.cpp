/*
 * Pure rules of the adventure map: city status and open counts, stage-switch targets and
 * directions, and the level-up timeline with its sounds, stamp and panel scale. They also choose
 * which hint shows and how presses beside an open hint are answered. The screen calls them and
 * keeps all state itself.
 */
#include "shell/MapRules.h"

#include "common/ResourceIds.h"
#include "shell/MapCoords.h"

#include "math/Interpolation.h"

#include <algorithm>

namespace Lark
{

int GetMapStagePictureHeight(int stage, int artHeight)
{
    return artHeight + (stage == 10 ? 5 : 0);
}

int GetMapCityStatus(int city, int doneCount, bool mastered, int medalState)
{
    // With 3 cities done, cities 0 to 2 show medals, city 3 is open and cities 4 on are locked.
    if (city < doneCount)
    {
        if (mastered)
            return -3;
        return medalState >= 0 && medalState <= 2 ? medalState : 2;
    }
    return city == doneCount ? -1 : -2;
}

int GetMapOpenCityCount(int levelCount, int doneCount)
{
    // A done count below -1 opens nothing, and -1 itself also gives min(count, 0) = 0 cities.
    if (doneCount < -1)
        return 0;
    return std::min(levelCount, doneCount + 1);
}

int GetMapSwitchTarget(int stage, bool next, int rank, bool& wrapped)
{
    // Stage 12 is the last, so a rank past it still limits switching to stage 12.
    const int highest = std::min(rank, 12);
    int target = next ? stage + 1 : stage - 1;
    wrapped = false;
    if (target < 0)
    {
        target = highest;
        wrapped = true;
    }
    else if (target > highest)
    {
        target = 0;
        wrapped = true;
    }
    return target;
}

int GetMapSwitchDirection(int oldStage, int newStage, bool next, bool wrapped)
{
    if (wrapped)
        return next ? 0 : 180;
    // A forward slide uses the old stage's transition angle. A backward slide reverses the
    // transition into the old stage: going back from 3 to 2 gives -110 + 180 = 70.
    return next ? GetMapSwitchAngle(oldStage) : GetMapSwitchAngle(newStage) + 180;
}

MapLevelUpStep GetMapLevelUpStep(int counter, int target)
{
    MapLevelUpStep step;
    if (counter == 30)
        step.mSound = SOUND_STAMP_ID;
    else if (counter == 65 || counter == 75 || counter == 85 || counter == 95)
        step.mSound = SOUND_TALLY_ID;
    else if (counter == 140)
    {
        // The last level has no next city, so its sequence skips ahead to the fade at 180.
        if (target < 137)
            step.mSound = SOUND_WHOOSH1_ID;
        else
            step.mJumpTo180 = true;
    }
    else if (counter == 180 && target < 137)
    {
        step.mSound = SOUND_WHOOSH2_ID;
        step.mMoveOn = true;
    }
    else if (counter == 200)
        step.mEnd = true;
    return step;
}

int SelectMapHint(int levelsReached, bool bossSelected, const std::function<bool(int)>& flag,
                  bool powerupAnnouncementDue)
{
    const int b = levelsReached;
    if (b == 1 && !flag(4))
        return 725;
    if (b == 2 && !flag(40))
        return 727;
    if (b == 11 && !flag(8))
        return 729;
    if (bossSelected && !flag(11))
        return 728;
    if (powerupAnnouncementDue)
        return kMapHintPowerups;
    if (b >= 15 && !flag(38))
        return 1056;
    return 0;
}

float GetMapPanelScale(int counter, bool moveAfterLevelUp, int target)
{
    if (counter <= 0 || !moveAfterLevelUp || target >= 137)
        return 1.0f;
    return InterpolateFloat3(counter - 140, 1.0f, 0.0f, 0.0f, 1.0f, 20, 40, 60);
}

bool GetMapStamp(int counter, int target, float& scale, int& alpha)
{
    scale = 1.0f;
    alpha = 255;
    // For a target below 137, the stamp disappears at 180, when the map moves on.
    if (counter < 30 || (counter >= 180 && target != 137))
        return false;
    scale = InterpolateFloat(counter - 30, 3.0f, 1.0f, 20);
    // Only the last level fades; at counter 190 the factor is interpolated at step 10 of 20.
    if (target == 137 && counter > 179)
        alpha = static_cast<int>(255.0f * InterpolateFloat(200 - counter, 0.0f, 1.0f, 20));
    return true;
}

MapHintPress GetMapHintPress(bool inPowerups, bool onEnabledPlay, bool onEnabledMenu, bool listHint,
                             bool cityAsked)
{
    if (inPowerups)
        return listHint ? MapHintPress::kKeep : MapHintPress::kPassToPowerups;
    if (onEnabledPlay)
        return MapHintPress::kCloseForPlay;
    if (onEnabledMenu)
        return MapHintPress::kCloseForMenu;
    if (cityAsked)
        return MapHintPress::kCloseForCity;
    return MapHintPress::kKeep;
}

void GetMapHintMouseLocks(bool hintOpen, bool listHint, bool& listTakesMouse, bool& powerupsTakeMouse)
{
    // With no hint open, both take the mouse. The list hint gives the mouse to the list only, and
    // any other hint to the power-up row only.
    listTakesMouse = !hintOpen || listHint;
    powerupsTakeMouse = !hintOpen || !listHint;
}

}
