// GameLogic: first-time power-up hints, the quit question, trophies, the
// second action, result banners and pictures of the game.
#include "play/GameLogic.h"
#include "MyApp.h"
#include "common/AutoResImageSwap.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "graphics/Color.h"
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "play/PlayerProfileLink.h"
#include "scenery/BackgroundMgr.h"
#include "widgets/Dialog.h"

namespace Lark
{

namespace
{

constexpr int kQuitConfirmDialogId = 5;
constexpr int kHintDialogId = 42;
// Stored in mPowerupUses[0] when a power-up hint is chosen. While that slot is nonzero,
// CheckPowerupHint shows no further hints.
constexpr int kButton1Blocked = 100;

// The power-ups that put an action on the second button.
constexpr PowerupBits kButtonPowerups[] = {kPowerupExplosiveBall, kPowerupLaserBall, kPowerupTractorBeam,
                                           kPowerupGrowPaddle};

// Empty ball slots are skipped. The first non-null ball is enough to return true.
bool AnyBallInFlight(LevelInstance* level)
{
    for (RefPtr<PhysObj>& ball : level->GetBalls())
        if (ball)
            return true;
    return false;
}

}

void GameLogic::CheckPowerupHints()
{
    // Hints are checked in priority order: guide, laser, explosive, grow, tractor. The first one
    // that shows ends the call, so each call shows at most one hint.
    if (!mLevel || (sHooks.mLevelSuppressesHints && sHooks.mLevelSuppressesHints(mLevel.Get())))
        return;
    PlayerProfileLink* profile = GetActiveProfile();
    PowerupBits active = GetActivePowerups();
    // The guide hint needs exactly two shots taken, not "at least", and a profile that has reached
    // at least one level.
    if ((active & kPowerupGuide) != 0 && GetShotsTaken() == 2 && profile->GetLevelsReached() >= 1 &&
        ShowHintOnce(20, 1043))
        return;
    if (CheckPowerupHint(kPowerupLaserBall, 21, 1044))
        return;
    if (CheckPowerupHint(kPowerupExplosiveBall, 24, 1047))
        return;
    if (CheckPowerupHint(kPowerupGrowPaddle, 22, 1045))
        return;
    CheckPowerupHint(kPowerupTractorBeam, 23, 1046);
}

bool GameLogic::CheckPowerupHint(PowerupBits bit, int flag, int textId)
{
    PlayerProfileLink* profile = GetActiveProfile();
    // A hint whose profile flag is already set is never chosen again.
    if (profile->TestFlag(flag))
        return false;
    PowerupBits active = GetActivePowerups();
    // The hint needs the power-up active, ranked first among the active ones by the profile
    // (precedence 1), and the use slot still empty.
    if ((active & bit) == 0 || profile->GetPowerupPrecedence(bit, active) != 1 || mPowerupUses[0] != 0)
        return false;
    // A power-up's first play in its own mission gets the hint after 2 shots; otherwise it waits
    // for 5. For example, 3 shots taken gives a hint only in that first play.
    int needed = IsFirstMissionPlay(bit) ? 2 : 5;
    if (GetShotsTaken() < needed)
        return false;
    // The slot is marked before showing. So it counts as used even when ShowHint returns without a
    // dialog because a hook is missing.
    mPowerupUses[0] = kButton1Blocked;
    return ShowHintOnce(flag, textId);
}

bool GameLogic::IsFirstMissionPlay(PowerupBits bit)
{
    // True only in mission mode, with both hooks set, a non-empty mission id for the power-up, no
    // record of that mission in the profile, and that mission being the current one.
    if (mMode != kModeMission || !sHooks.mPowerupMissionId)
        return false;
    std::string missionId = sHooks.mPowerupMissionId(bit);
    const MissionInfo* current = GetCurrentMission();
    (void)current;
    PlayerProfileLink* profile = GetActiveProfile();
    return !missionId.empty() && !profile->HasMissionRecord(missionId) &&
           sHooks.mIsCurrentMission && sHooks.mIsCurrentMission(this, missionId);
}

bool GameLogic::ShowHintOnce(int flag, int textId)
{
    // A flag of -1 means the hint can never be shown. This method itself does not set the flag.
    if (flag == -1 || GetActiveProfile()->TestFlag(flag))
        return false;
    ShowHint(textId, flag);
    return true;
}

void GameLogic::ShowHint(int textId, int flag)
{
    if (!sHooks.mMakeHintDialog || GetAppBase() == nullptr)
        return;
    // The hook has the dialog filled (PrepareHintDialog) before it lays it out.
    Dialog* dialog = sHooks.mMakeHintDialog(this, textId, flag, flag >= 21 && flag <= 24);
    if (dialog == nullptr)
        return;
    // A show hook, when set, replaces the app's AddDialog. In both cases the dialog is also added
    // as a widget of this logic.
    if (sHooks.mShowHintDialog)
        sHooks.mShowHintDialog(dialog);
    else
        GetAppBase()->AddDialog(kHintDialogId, dialog);
    AddWidget(dialog);
}

void GameLogic::StartShotAfterHint()
{
    // Does nothing after the level has ended.
    if (mLevel && !mLevelEnded)
        mLevel->StartShot();
}

void GameLogic::ShowQuitConfirm(int value, int textId, int buttonTextId)
{
    if (!sHooks.mMakeQuitConfirm || GetAppBase() == nullptr)
        return;
    Dialog* dialog = sHooks.mMakeQuitConfirm(this, textId, buttonTextId);
    if (dialog == nullptr)
        return;
    // The value is kept for when the answer arrives, since this logic listens to the dialog. Other
    // open dialogs are hidden, not removed.
    mQuitConfirmValue = value;
    for (Dialog* other : GetAppBase()->mDialogList)
        other->SetVisible(false);
    dialog->mDialogListener = this;
    GetAppBase()->AddDialog(kQuitConfirmDialogId, dialog);
}

void GameLogic::CheckTrophies()
{
    if (sHooks.mCheckTrophies)
        sHooks.mCheckTrophies(this, mMode, mDebugTrophyCheck);
    // A requested debug check is passed to the hook once and then cleared, so it covers a single
    // call.
    mDebugTrophyCheck = false;
}

bool GameLogic::HasNewTrophies()
{
    return sHooks.mHasNewTrophies && sHooks.mHasNewTrophies();
}

bool GameLogic::SecondActionAvailable()
{
    // The second action needs a shot in play outside replay playback. At least two of the four
    // button power-ups must be active, and a ball must be in flight or held by the paddle. For
    // example, laser and grow with a ball in flight gives true; laser alone gives false.
    if (!mLevel || IsReplayPlayback() || mLevel->GetPlayState() != LevelInstance::kShotInPlay)
        return false;
    PowerupBits active = mLevel->GetActivePowerups();
    int count = 0;
    for (PowerupBits bit : kButtonPowerups)
        if ((active & bit) != 0)
            ++count;
    if (count < 2)
        return false;
    Paddle* paddle = mLevel->GetPaddle();
    return AnyBallInFlight(mLevel.Get()) || (paddle != nullptr && paddle->HoldsBalls());
}

bool GameLogic::IsHintDialogPausing() const
{
    // Counts as pausing when the level suppresses hints and at least one shot has been taken, or
    // when the top hint text is 1052.
    if (sHooks.mLevelSuppressesHints && mLevel && sHooks.mLevelSuppressesHints(mLevel.Get()) &&
        mLevel->GetShotsTaken() >= 1)
        return true;
    return sHooks.mTopHintText && sHooks.mTopHintText() == 1052;
}

Image* GameLogic::GetResultTextImage(bool second)
{
    // Text 16 is for the first banner, text 17 for the second. Unless the localisation marks the
    // text as "local", the fixed images are used. Otherwise each banner is rendered once through
    // the hook and cached per slot. A null render leaves the slot empty, so the next call tries
    // again.
    const int text = second ? 17 : 16;
    if (GetLocAttrInt(text, "local", 0) != 1)
        return second ? IMAGE_PERFECT_LEVEL : IMAGE_PERFECT_ROUND;
    MemoryImage*& cached = mResultTextImages[second ? 1 : 0];
    if (cached == nullptr && sHooks.mRenderResultBanner)
        cached = sHooks.mRenderResultBanner(second);
    return cached;
}

MemoryImage* GameLogic::MakeThumbnailImage()
{
    if (!mLevel)
        return nullptr;
    MemoryImage* image = new MemoryImage();
    // Drawn at quarter scale, so the 200x150 image covers the first 800x600 units of the scene.
    image->Create(200, 150);
    {
        Graphics g(image);
        g.PushScale(0.25f, 0.25f, 0.0f, 0.0f);
        Paddle* paddle = mLevel->GetPaddle();
        bool visible = paddle != nullptr && paddle->IsVisible();
        // The paddle is hidden only for the picture, and its earlier visibility is restored
        // afterwards. The caller owns the returned image.
        if (paddle != nullptr)
            paddle->SetVisible(false);
        mBackground->Draw(&g);
        mLevel->Draw(&g);
        if (paddle != nullptr)
            paddle->SetVisible(visible);
        g.PopTransform();
    }
    if (GetAppBase() != nullptr)
        GetAppBase()->ClearUpdateBacklog(false);
    return image;
}

namespace
{

// The replay thumbnails' ground: the part of the mission picture behind the
// level, its top-left at (0, 0), scaled so that its width fills the 1024
// units of the screen, here straight into the preview's pixels (width
// wide). False when none is set.
bool DrawThumbnailBackground(Graphics& g, int width)
{
    const Rect& part = gThumbnailBackgroundRect;
    if (gThumbnailBackground == nullptr || part.mWidth <= 0 || part.mHeight <= 0)
        return false;
    if (part.mWidth == width)
    {
        g.DrawImageSrc(gThumbnailBackground, 0, 0, part);
        return true;
    }
    // Computed in 64 bits so the product cannot overflow. For example, a part of 1024x600 at width
    // 256 gives a height of 150.
    const int height = static_cast<int>(static_cast<int64_t>(part.mHeight) * width / part.mWidth);
    g.DrawImageStretch(gThumbnailBackground, Rect(0, 0, width, height), part);
    return true;
}

}

void GameLogic::RenderLevelPreview(LevelInfo* info, int width, LevelInstance* level)
{
    // Only levels that still lack a thumbnail are drawn.
    if (info == nullptr || info->GetThumbnail() != nullptr)
        return;
    // The image set follows the width as passed, 0 included.
    AutoResImageSwap swap(true, width);
    // With no width given, the preview is 256 wide and 256*768/1024 = 192 high.
    if (width <= 0)
        width = 256;
    const int height = width * 768 / 1024;
    // mLevel is switched to the drawn level and restored at the end. A passed-in level is drawn as
    // it is; otherwise the level is loaded from its file.
    RefPtr<LevelInstance> previous = mLevel;
    RefPtr<LevelInstance> drawn = level;
    if (!drawn)
    {
        drawn = new LevelInstance(this);
        if (!drawn->Load(info->GetFilePath()))
            drawn = nullptr;
    }
    MemoryImage* image = new MemoryImage();
    image->Create(width, height);
    if (drawn)
    {
        mLevel = drawn;
        Graphics g(image);
        // The replay thumbnails' ground is drawn before the preview's scale.
        const bool ground = gThumbnailMode != 3 && DrawThumbnailBackground(g, width);
        g.PushScale(static_cast<float>(width) / 1024.0f, static_cast<float>(height) / 768.0f, 0.0f, 0.0f);
        // Mode 3 fills a flat colour instead of any background, and mode 4 skips the overlays.
        if (gThumbnailMode == 3)
        {
            g.SetColor(Color::ColorFromIntAlpha(0x86C4FF, 255));
            g.FillRect(0, 0, 1024, 768);
        }
        else if (!ground)
        {
            mBackground->DrawThumbnail(&g);
        }
        if (gThumbnailMode != 4)
            drawn->DrawOverlays(&g);
        g.PopTransform();
    }
    // The image is stored even when the load failed. A blank thumbnail then stops later calls from
    // trying the level again.
    info->SetThumbnail(image);
    mLevel = previous;
}

}
