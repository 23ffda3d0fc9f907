/*
 * Runs the trophy screen. The constructor loads resources and rechecks trophies, and may force the
 * champion page once. Build then adds the back button, and LoadPage fills the eight slots for the
 * static current page, creating the trophy and page buttons on first use. ShowPage wraps the index
 * and reloads the slots without recreating buttons. Hovering puts a trophy's text in the info box;
 * leaving starts a countdown that Update uses to bring back the status text. A page whose slot 1
 * is empty switches to champion mode: button 0 covers the centre area, the champion music plays
 * and fireworks launch.
 */
#include "screens/FameScreen.h"

#include "app/MemoryPurge.h"
#include "common/GameHelpers.h"
#include "common/LeaderboardMgr.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/SoundMgr.h"
#include "common/ToolTipHelper.h"
#include "debug/Trace.h"
#include "files/PathUtil.h"
#include "math/MersenneTwister.h"
#include "progress/BulwarkProfile.h"
#include "progress/TrophyInfo.h"
#include "progress/TrophyMgr.h"
#include "scenery/Firework.h"
#include "screens/FameExport.h"
#include "screens/FameHost.h"
#include "ParticleRandom.h"
#include "ParticleSystem.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"

#include <cstdio>

namespace Lark
{

// Shared by every screen instance, so reopening the screen returns to the last page shown.
int FameScreen::sCurrentPage = 0;
// One bit per slot. Bits 0 to 7 are read by drawing and by ShowTrophyInfo.
int FameScreen::sDevMask = 0;

namespace
{

constexpr int kChampionTrack = 4;
constexpr int kMenuTrack = 1;
constexpr double kOverFade = 0.2; // the hover look's fade per update

// Without a dialog skin, a plain DialogButton is made and given the localized label directly.
DialogButton* MakeSkinButton(int id, ButtonListener* listener, int labelId)
{
    if (gDialogSkin)
        return gDialogSkin->CreateButton(id, listener, GetLocString(labelId), nullptr);
    auto* button = new DialogButton(nullptr, id, listener);
    button->mLabel = GetLocString(labelId);
    return button;
}

// Falls back to 40 when the button has no positive height yet.
int ButtonHeight(const Widget* button)
{
    return button->mHeight > 0 ? button->mHeight : 40;
}

}

FameScreen::FameScreen(FameHost* host) : mHost(host)
{
    mManager = mHost->GetTrophyMgr();
    mProfile = mHost->GetCurrentProfile();
    // Returning here leaves the particles, sounds and all widgets unset. DrawInfoBox and the
    // firework code check for these null members.
    if (!mHost->LoadFameResources())
        return; // the host has shown the error and is ending the program
    mParticles = new ParticleSystem();
    mSounds = std::make_unique<SoundMgr>();
    // Every new screen starts with no slots forced to show as earned.
    sDevMask = 0;
    if (mManager != nullptr)
    {
        // Runs before the champion test and before any page is loaded.
        mHost->CheckTrophiesSilently(mProfile);
        // Done once per profile: the flag is set, so later visits keep the stored page. For
        // example, with 16 pages the screen opens on page 15.
        if (mManager->mChampionPageVisible && mProfile != nullptr && !mProfile->TestFlag(kChampionFlag))
        {
            sCurrentPage = GetPageCount() - 1;
            mProfile->SetFlag(kChampionFlag, true);
        }
    }
    // The stored page may be out of range, for example 15 when the champion page is hidden and
    // there are 15 pages, which wraps to 0.
    sCurrentPage = WrapPage(sCurrentPage, GetPageCount());
    Build();
}

FameScreen::~FameScreen()
{
    RemoveAllWidgets(true, false);
}

int FameScreen::GetPageCount() const
{
    if (mManager == nullptr)
        return 1;
    // One less than the manager's page count, plus one when the champion page is visible, and
    // never below 1. A manager count of 16 gives 15, or 16 with the champion page.
    return std::max(1, mManager->GetPageCount() - 1 + (mManager->mChampionPageVisible ? 1 : 0));
}

// Page -1 with count 16: -1 % 16 is -1, plus 16 gives 15. Page 16 gives 0. A count below 1 always
// gives 0.
int FameScreen::WrapPage(int page, int count)
{
    if (count < 1)
        return 0;
    page %= count;
    return page < 0 ? page + count : page;
}

// Four columns by two rows. Slot 5 is row 1, column 1, giving (284, 395).
Rect FameScreen::SlotRect(int slot)
{
    const int row = slot / 4;
    const int col = slot % 4;
    return Rect(50 + 234 * col, 115 + 280 * row, 220, 268);
}

// If the description is "Win a game." and the achieved text is " fast", the result is "Win a game
// fast.". An empty achieved text returns the description unchanged.
LarkString FameScreen::InfoText(const TrophyInfo& trophy, bool shownEarned)
{
    if (!shownEarned)
        return trophy.mProgressText;
    LarkString text = trophy.mDescription;
    if (trophy.mAchievedText.IsEmpty())
        return text;
    const int length = text.Length();
    // Only one final full stop is moved behind the achieved text.
    const bool fullStop = length > 0 && text.CharAt(length - 1) == '.';
    LarkString result;
    for (int i = 0; i < (fullStop ? length - 1 : length); ++i)
        result.AppendChar(text.CharAt(i));
    result += trophy.mAchievedText;
    if (fullStop)
        result.AppendChar('.');
    return result;
}

void FameScreen::Build()
{
    RemoveAllWidgets(true, false);
    // Cleared so that no entry refers to a widget removed above.
    for (ButtonWidget*& button : mTrophyButtons)
        button = nullptr;
    mBackButton = MakeSkinButton(kBackId, this, 8);
    mBackButton->Resize(32, 685, 150, ButtonHeight(mBackButton));
    AddWidget(mBackButton);
    // The new button 0 sits in its own slot, so LoadPage switches to champion mode only if the
    // page needs it.
    mChampionMode = false;
    LoadPage(true);
}

void FameScreen::CreateButtons()
{
    for (int slot = 0; slot < kSlots; ++slot)
    {
        auto* button = new ButtonWidget(kFirstTrophyButton + slot, this);
        button->ResizeRect(SlotRect(slot));
        button->mHideButton = true;
        button->mFadeInSpeed = kOverFade;
        button->mFadeOutSpeed = kOverFade;
        mTrophyButtons[slot] = button;
        AddWidget(button);
    }
    // Slots 1 to 6 run from (284, 115) to the far corner of slot 6 at (738, 663), so the centre
    // area is 454 by 548.
    mFirstSlotRect = SlotRect(0);
    const Rect first = SlotRect(1);
    const Rect last = SlotRect(6);
    mCentreArea = Rect(first.mX, first.mY, last.mX + last.mWidth - first.mX, last.mY + last.mHeight - first.mY);

    mPrevButton = MakeSkinButton(kPrevId, this, 414);
    // The page buttons sit on the back button's row: previous at x 855, and next right after it at
    // 925, both 70 wide.
    mPrevButton->Resize(855, mBackButton->mY, 70, ButtonHeight(mPrevButton));
    AddWidget(mPrevButton);
    mNextButton = MakeSkinButton(kNextId, this, 413);
    mNextButton->Resize(mPrevButton->mX + mPrevButton->mWidth, mPrevButton->mY, mPrevButton->mWidth,
                        mPrevButton->mHeight);
    AddWidget(mNextButton);
}

void FameScreen::LoadPage(bool createButtons)
{
    for (int slot = 0; slot < kSlots; ++slot)
    {
        // The trophy index is page times eight plus slot; page 2, slot 3 is trophy 19.
        const int t = sCurrentPage * kSlots + slot;
        TrophyInfo* trophy = mManager != nullptr ? mManager->GetTrophy(t, false) : nullptr;
        // Images are requested ahead of drawing only for trophies the profile holds.
        if (trophy != nullptr && mProfile != nullptr && mProfile->HasTrophy(t))
            trophy->GetImage(*mManager);
        mSlots[slot] = trophy;
    }
    char earned[16];
    char total[16];
    std::snprintf(earned, sizeof earned, "%d", mManager != nullptr ? mManager->CountEarned() : 0);
    std::snprintf(total, sizeof total, "%d", mManager != nullptr ? mManager->mCountableTrophies : 0);
    // The earned and countable totals make the status text. It is both the default and the current
    // info text until a trophy is hovered.
    mStatusText = GetLocStringFormatted(411, LarkString(earned), LarkString(total));
    mDefaultInfo = mStatusText;
    mInfoText = mStatusText;
    if (createButtons)
        CreateButtons();

    ButtonWidget* first = mTrophyButtons[0];
    // A page whose slot 1 is empty is treated as the champion page.
    const bool champion = !mSlots[1];
    const bool centred = first != nullptr && first->GetRect() == mCentreArea;
    // Returns when button 0's place already matches the mode. Music therefore changes only when
    // the mode flips, and never when button 0 does not exist.
    if (first == nullptr || champion == centred)
        return;
    first->ResizeRect(champion ? mCentreArea : mFirstSlotRect);
    mChampionMode = champion;
    // Reorders button 0 against button 7, the last one added, because in champion mode it covers
    // slots 1 to 6.
    PutInFront(first, mTrophyButtons[7]);
    if (champion)
    {
        // The champion track restarts only the first time this screen enters champion mode; later
        // returns continue it.
        mHost->PlayMusicTrack(kChampionTrack, !mMusicStarted);
        mMusicStarted = true;
    }
    else
        mHost->PlayMusicTrack(kMenuTrack, false);
}

void FameScreen::ShowPage(int page)
{
    // On touch interfaces, each page change resets the info text to the status text.
    if (IsTouchInterface())
        mInfoText = mDefaultInfo;
    sCurrentPage = WrapPage(page, GetPageCount());
    LoadPage(false);
    MarkDirty();
}

void FameScreen::ShowTrophyInfo(int slot)
{
    if (slot < 0 || slot >= kSlots || !mSlots[slot])
        return;
    const TrophyInfo& trophy = *mSlots[slot];
    // A trophy counts as earned for its text when it is earned, when its slot's developer bit is
    // set, or when the alternate text layout is used.
    const bool shownEarned = trophy.mEarned || (sDevMask & (1 << slot)) != 0 || UseAltTextLayout();
    const LarkString text = InfoText(trophy, shownEarned);
    // An empty text leaves the current info text in place.
    if (text.IsEmpty())
        return;
    mInfoText = text;
    // Cancels a pending restore from an earlier mouse leave.
    mInfoCountdown = 0;
    MarkDirty();
}

void FameScreen::ButtonDepress(int id)
{
    if (id == kBackId)
        mHost->QuitToMainMenu();
    else if (id == kNextId)
        ShowPage(sCurrentPage + 1);
    else if (id == kPrevId)
        ShowPage(sCurrentPage - 1);
}

void FameScreen::ButtonMouseEnter(int id)
{
    if (id >= kFirstTrophyButton && id < kFirstTrophyButton + kSlots)
        ShowTrophyInfo(id - kFirstTrophyButton);
}

void FameScreen::ButtonMouseLeave(int id)
{
    if (id >= kFirstTrophyButton && id < kFirstTrophyButton + kSlots)
    {
        // After kInfoDelay updates, Update brings back the default text.
        mInfoCountdown = kInfoDelay;
        MarkDirty();
    }
}

void FameScreen::Update()
{
    Widget::Update();
    if (++mUpdateCount == 1)
        TraceLine("Trophy screen shown");
    // After properties are reloaded, the images are released, the trophies rechecked and the whole
    // screen rebuilt, which also resets champion mode and the buttons.
    if (gPropertiesReloaded && mManager != nullptr)
    {
        mManager->ReleaseImages();
        mHost->CheckTrophiesSilently(mProfile);
        Build();
    }
    // Counts down only while positive. Reaching zero restores the status text once.
    if (mInfoCountdown > 0 && --mInfoCountdown == 0)
    {
        mInfoText = mDefaultInfo;
        MarkDirty();
    }
    if (mChampionMode)
    {
        UpdateChampion();
        // Redraws on every champion update because the star rings and particles move.
        MarkDirty();
    }
}

void FameScreen::UpdateChampion()
{
    if (mParticles)
        mParticles->Update();
    // The countdown starts at 0, so the first firework launches on the first champion update. The
    // next waits 50 plus a draw below 100 updates.
    if (mFireworkCountdown-- <= 1)
    {
        mFireworkCountdown = 50 + static_cast<int>(GetParticleRandom().NextIntBelow(100));
        LaunchFirework();
    }
}

void FameScreen::LaunchFirework()
{
    if (!mParticles)
        return;
    MersenneTwister& random = GetParticleRandom();
    const Rect& c = mCentreArea;
    // Starts at the bottom edge, 100 px left or right of centre, and aims within 20 px of the
    // sides and 20 to 99 px below the top. With the 454-wide area, starts are 411 or 611 and
    // targets lie between 304 and 717.
    const int startX = c.mX + c.mWidth / 2 + (random.NextIntBelow(2) == 0 ? 100 : -100);
    // Clamped to at least 1 so the random bound is never zero.
    const int spanX = c.mWidth - 40 < 1 ? 1 : c.mWidth - 40;
    const int targetX = c.mX + 20 + static_cast<int>(random.NextIntBelow(static_cast<uint32_t>(spanX)));
    const int targetY = c.mY + 20 + static_cast<int>(random.NextIntBelow(80));
    mParticles->AddParticle(new Firework(startX, c.mY + c.mHeight, targetX, targetY, mSounds.get(), -1));
}

void FameScreen::KeyChar(uint16_t character)
{
    // Debug builds only. '0' sets or clears all mask bits and '1' to '9' flip one bit. Control
    // codes 16, 20 and 23 run the memory purge and the exports. Any other key returns without a
    // redraw.
    if (!IsDebugMode())
        return;
    if (character == '0')
        sDevMask = sDevMask == 0 ? 0xFFFFFF : 0;
    else if (character >= '1' && character <= '9')
        sDevMask ^= 1 << (character - '1');
    else if (character == 1)
    {
        // The leaderboard's developer hook: nothing in this build.
    }
    else if (character == 16)
        RunMemoryPurge(0x40000000);
    else if (character == 20)
        ExportPictures();
    else if (character == 23)
        ExportTexts();
    else
        return;
    MarkDirty();
}

void FameScreen::ExportPictures()
{
    if (mManager == nullptr)
        return;
    // Pictures go to a "_trophies/" folder next to the app data path.
    const std::string folder = GetAppDataDir() + "_trophies/";
    const int written = ExportTrophyPictures(*mManager, folder);
    TracePrintf("Trophy export: %d pictures written to %s\n", written, folder.c_str());
}

void FameScreen::ExportTexts()
{
    // Texts go straight into the app data folder. Only success is traced here; failures are traced
    // by the export itself.
    if (mManager != nullptr && ExportTrophyTexts(*mManager, GetAppDataDir()))
        TracePrintf("Trophy export: texts written to %s\n", GetAppDataDir().c_str());
}

}
