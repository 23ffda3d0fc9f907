// The hints the mission mode opens before a shot for new players, and the
// mouse and paddle-hit counts two of them read.
#include "play/MissionLogic.h"

#include "Vec2.h"
#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "play/InterfaceMgr.h"
#include "play/PlayerProfileLink.h"
#include "play/TutorialDialog.h"
#include "progress/BulwarkProfile.h"

#include <cstdlib>

namespace Lark
{

namespace
{

// The hint on the first shot of the adventure's first missions, by the
// player's mission index.
struct LevelStartHint
{
    // The player's mission index this entry applies to, compared with mProfileLevel in
    // CheckLevelStartHint.
    int mProfileLevel;
    // Hint flag handed to OpenHint together with mText.
    int mFlag;
    int mText;
};
// Each mission index appears at most once, so CheckLevelStartHint acts on the first match and no
// other entry can follow; indices 6 to 9, 11 to 15 and above 16 get no start hint from this table.
constexpr LevelStartHint kLevelStartHints[] = {
    {0, 13, 1035}, {1, 14, 1036}, {2, 36, 1037}, {3, 15, 1038}, {4, 16, 1039},
    {5, 17, 1040}, {10, 7, 1027}, {16, 12, 1028},
};
// At this index the hint is held back while the level's spawn sequence runs.
constexpr int kSpawnIntroHintLevel = 16;
// Text of the index-1 hint; PrepareHintDialog fills that dialog's medal targets from the current
// mission.
constexpr int kMedalTargetsText = 1036;
constexpr int kLastBallFlag = 32;
constexpr int kLastBallText = 1052;
constexpr int kDontShowAgainText = 733;
// Control scheme under which mouse moves are counted and the aim hint can open.
constexpr int kVerticalAimScheme = 2;

}

bool MissionLogic::HintDialogOpen() const
{
    LarkAppBase* app = GetAppBase();
    return app != nullptr && app->GetDialog(kHintDialog) != nullptr;
}

// Returns true only when ShowHintOnce accepts the hint and a hint dialog is open afterwards, so a
// hint refused by ShowHintOnce, or one whose dialog did not appear, counts as no hint and lets the
// caller try the next one.
bool MissionLogic::OpenHint(int flag, int textId)
{
    // Without a player nothing would remember the hint: it would come back
    // before every shot.
    if (GetBulwarkProfile() == nullptr)
        return false;
    return ShowHintOnce(flag, textId) && HintDialogOpen();
}

void MissionLogic::PrepareHintDialog(Dialog* dialog)
{
    // Any other dialog, or a tutorial dialog with another text, passes through unchanged.
    TutorialDialog* hint = dynamic_cast<TutorialDialog*>(dialog);
    if (hint != nullptr && hint->mTextId == kMedalTargetsText)
        hint->SetMedalTargets(mMission.Get());
}

bool MissionLogic::CheckLevelStartHint()
{
    if (mMode != kModeMission)
        return false;
    // Tried first; it needs index 41 or more, while the table stops at 16, so the two never
    // compete.
    if (CheckMovingObjectsHint())
        return true;
    for (const LevelStartHint& hint : kLevelStartHints)
    {
        if (hint.mProfileLevel != mProfileLevel)
            continue;
        // The early false also stops the search, which is harmless because index 16 has only this
        // one entry.
        if (hint.mProfileLevel == kSpawnIntroHintLevel && mLevel && mLevel->IsSpawnSequenceRunning())
            return false;
        return OpenHint(hint.mFlag, hint.mText);
    }
    return false;
}

bool MissionLogic::CheckMovingObjectsHint()
{
    // Rounds count from 0, so this hint can open from the third round on, and only with a level
    // loaded.
    if (mMode != kModeMission || mProfileLevel < 41 || !mLevel || mCurrentRound < 2)
        return false;
    const LevelInfo* info = mLevel->GetLevelInfo();
    // A boss counts whether the level info marks it or the level has a boss orb present.
    const bool boss = (info != nullptr && info->IsBoss()) || mLevel->IsBossOrbPresent();
    if (boss || !mLevel->HasMovingObjects())
        return false;
    return OpenHint(35, 1050);
}

bool MissionLogic::CheckControlHints()
{
    if (mMode != kModeMission || mShotsTaken < 2)
        return false;
    // Aim hint: needs at least 50 counted moves and fewer than 75% of them mostly vertical; 50
    // moves with 30 vertical gives 0.6 and opens it. If OpenHint fails, the hit hint below is
    // still tried.
    if (mMouseMoves >= 50 && GetControlScheme() == kVerticalAimScheme && !IsTouchInterface() &&
        static_cast<double>(mVerticalMoves) / static_cast<double>(mMouseMoves) < 0.75 && OpenHint(18, 1041))
        return true;
    BulwarkProfile* profile = GetBulwarkProfile();
    const int reached = profile != nullptr ? profile->GetLevelsReached() : 0;
    // Hit hint: at least 3 shots, 5 hard hits and no more than 10 levels reached (0 without a
    // profile), with over a third of counted hits hard; 5 of 12 gives 0.42. The mHitEvents test
    // keeps the division off zero.
    if (mShotsTaken >= 3 && mHardHits >= 5 && reached <= 10 && mHitEvents > 0 &&
        static_cast<double>(mHardHits) / static_cast<double>(mHitEvents) > 0.33)
        return OpenHint(19, 1042);
    return false;
}

bool MissionLogic::CheckLastBallHint()
{
    BulwarkProfile* profile = GetBulwarkProfile();
    // The counter is raised before the dialog shows, so once it reaches 1 this hint stays closed
    // even if the dialog never closes.
    if (profile == nullptr || profile->TestFlag(kLastBallFlag) || mMode != kModeMission || profile->mHintCounter >= 1)
        return false;
    LarkAppBase* app = GetAppBase();
    if (app == nullptr)
        return false;
    ++profile->mHintCounter;
    TutorialDialog* hint = new TutorialDialog(kLastBallText, 0, -1);
    hint->mHintFlag = kLastBallFlag;
    hint->AddCheckbox(kDontShowAgainText);
    if (InterfaceMgr* display = GetInterface())
    {
        Vec2 point = display->GetNextBallPoint();
        // The arrow points 20 pixels below the next ball's point; without an interface the dialog
        // opens with no arrow.
        hint->PointArrowAt(static_cast<int>(point.x), static_cast<int>(point.y) + 20);
    }
    hint->Show();
    AddWidget(hint);
    return true;
}

void MissionLogic::MouseDelta(int dx, int dy)
{
    GameLogic::MouseDelta(dx, dy);
    // The base class gets every delta; counting happens only while mCountNovice is set, outside
    // replays and under the vertical scheme.
    if (!mCountNovice || IsReplayPlayback() || GetControlScheme() != kVerticalAimScheme)
        return;
    ++mMouseMoves;
    // Ties count as vertical: (3, 3) and (0, 0) both raise mVerticalMoves.
    if (std::abs(dy) >= std::abs(dx))
        ++mVerticalMoves;
}

void MissionLogic::NoteHitEvent(bool hard)
{
    if (IsReplayPlayback())
        return;
    const int now = GetUpdateCount();
    // A hit arriving fewer than kHitSpacing updates after the last counted one is dropped, so a
    // burst of contacts counts as one event.
    if (now - mLastHitUpdate < kHitSpacing)
        return;
    mLastHitUpdate = now;
    ++mHitEvents;
    if (hard)
        ++mHardHits;
}

void MissionLogic::SetNoviceCounts(int moves, int vertical, int hits, int hard)
{
    // Taken as given with no range checks, which is why CheckControlHints guards its divisions.
    mMouseMoves = moves;
    mVerticalMoves = vertical;
    mHitEvents = hits;
    mHardHits = hard;
}

}
