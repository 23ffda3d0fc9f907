// The shell walked in a real window (Xvfb) by SDL events on the build's
// data set: the main menu slides in after loading and ignores presses
// meanwhile, a first run asks for a player name, and for that new player,
// once the opening story and the first lesson are behind her, Adventure
// opens the map on stage 0 with only its first city open; the city's
// mission is selected with its live preview, Play starts mission 0 on the
// board, and the quit confirmation of the menu, clicked like every dialog
// button here, ends the program with status 0.
#include "MyApp.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "dialogs/IconButton.h"
#include "dialogs/StageMapButton.h"
#include "graphics/Font.h"
#include "graphics/fonts/FontData.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/TextDrawnObserver.h"
#include "graphics/Image.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "net/NetMgr.h"
#include "net/NetProfile.h"
#include "net/NetProfileMgr.h"
#include "play/GameLogic.h"
#include "play/RelaxLogic.h"
#include "NetLibrary.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/MissionLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "shell/MainMenu.h"
#include "shell/MapScreen.h"
#include "support/GameResourceManifest.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

// A run that loses its way quits after this many updates.
constexpr int kGiveUpUpdates = 20000;
constexpr int kPause = 15;

class WalkApp : public MyApp
{
public:
    enum Step
    {
        kWaitMenu,
        kEarlyPress,
        kName,
        kAdventure,
        kMap,
        kPlay,
        kBoard,
        kQuit,
        kConfirm,
        kDone
    };

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mUpdates - mLastInput < kPause || mTransition != nullptr)
            return;
        switch (mStep)
        {
        case kWaitMenu: WaitMenu(); break;
        case kEarlyPress: break;
        case kName: Name(); break;
        case kAdventure: Adventure(); break;
        case kMap: Map(); break;
        case kPlay: break;
        case kBoard: OnBoard(); break;
        case kQuit: Quit(); break;
        case kConfirm: Confirm(); break;
        case kDone: break;
        }
    }

    int mUpdates = 0;
    int mLastInput = -1000;
    Step mStep = kWaitMenu;
    bool mSawSlideIn = false;
    bool mEarlyPressIgnored = false;
    bool mAskedName = false;
    bool mMapOnStageZero = false;
    bool mOnlyFirstCityOpen = false;
    int mFirstCityStatus = 99;
    bool mMissionShown = false;
    bool mPreviewShown = false;
    bool mMissionZeroStarted = false;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    MainMenu* Menu() { return static_cast<MainMenu*>(mMainMenu); }
    MapScreen* Map_() { return static_cast<MapScreen*>(mMapScreen); }

    void Click(int x, int y)
    {
        GameTest::ClickAt(Window(), x, y);
        mLastInput = mUpdates;
    }

    void ClickWidget(const Widget* w) { Click(w->mX + w->mWidth / 2, w->mY + w->mHeight / 2); }

    // A button inside a dialog: its place in the window.
    void ClickDialogButton(Widget* button)
    {
        const Point at = button->GetAbsPos();
        Click(at.mX + button->mWidth / 2, at.mY + button->mHeight / 2);
    }

    void WaitMenu()
    {
        if (Menu() == nullptr)
            return;
        mSawSlideIn = Menu()->GetSlideCounter() > 0;
        // A press while the buttons slide in does nothing (no player yet
        // either: the press is doubly out of turn).
        ClickWidget(Menu()->GetButton(0));
        mLastInput = mUpdates - kPause + 2;
        mStep = kEarlyPress;
        mEarlyStart = mUpdates;
    }

public:
    void CheckEarlyPress()
    {
        if (mStep == kEarlyPress && mUpdates - mEarlyStart >= 3)
        {
            mEarlyPressIgnored = mTransition == nullptr && mMainMenu != nullptr;
            mStep = kName;
        }
    }

private:
    void Name()
    {
        Dialog* dialog = GetDialog(1);
        if (dialog == nullptr)
            return;
        mAskedName = true;
        GameTest::TypeLine("Walker");
        mLastInput = mUpdates;
        mStep = kAdventure;
    }

    void Adventure()
    {
        BulwarkProfile* player = GetCurrentProfile();
        if (player == nullptr || GetDialogCount() != 0 || Menu() == nullptr || Menu()->GetSlideCounter() != 0)
            return;
        // The opening story and the first lesson are behind this player: the
        // story's rank-up was taken (which leaves the current level not set)
        // and the lesson's flag is set. Adventure then opens the map.
        player->TakePendingRankUp();
        player->SetFlag(0, true);
        ClickWidget(Menu()->GetButton(0));
        mStep = kMap;
    }

    void Map()
    {
        MapScreen* map = Map_();
        if (map == nullptr || map->GetSlideCounter() != 0 || map->GetStage() < 0)
            return;
        mMapOnStageZero = map->GetStage() == 0;
        mOnlyFirstCityOpen = map->GetCityButton(0)->mVisible && !map->GetCityButton(1)->mVisible;
        mFirstCityStatus = map->GetCityButton(0)->mStatus;
        // Press the city: it stays selected with its mission and preview.
        ClickWidget(map->GetCityButton(0));
        mStep = kPlay;
        mPlayAt = mUpdates + kPause;
    }

public:
    void CheckMapAndPlay()
    {
        MapScreen* map = Map_();
        if (mStep != kPlay || map == nullptr || mUpdates < mPlayAt || mTransition != nullptr)
            return;
        // Hints (a new power-up's announcement) are closed with their first
        // button; they are not what this walk is about.
        if (Dialog* hint = GetDialog(MapScreen::kHintDialogId))
        {
            if (mUpdates - mLastInput >= kPause * 3 && hint->mYesButton != nullptr)
            {
                ClickDialogButton(hint->mYesButton);
                mPlayAt = mUpdates + kPause;
            }
            return;
        }
        mMissionShown = map->GetCity() == 0 && map->GetMission() != nullptr &&
                        map->GetMission() == mLevelParser->GetMission(0);
        mPreviewShown = map->HasLivePreview();
        // The mission's levels stand in the list, scrolled to its last line
        // (the first level); resting the pointer on a line enlarges it.
        Listbox* list = map->GetLevelList();
        if (!mListChecked)
        {
            mListChecked = true;
            const int levels = map->GetMission() != nullptr ? map->GetMission()->GetLevelCount() : -1;
            mListLines = list->mVisible ? list->mList->GetLineCount() : -1;
            mListLevels = levels;
            mListLastLineShown = list->mList->mScrollPosition + list->mList->mPageSize >= levels - 0.01;
            const Point at = list->mList->GetAbsPos();
            GameTest::MovePointerTo(Window(), at.mX + list->mList->mWidth / 2,
                                    at.mY + list->mList->mHeight - 30);
            mLastInput = mUpdates;
            return;
        }
        if (map->GetHoveredLine() < 0 && mUpdates - mLastInput < 200)
            return;
        // The enlarged line grows for a few updates once the mouse rests.
        if (map->GetHoveredLine() >= 0 && mHoverSeen++ < 40)
            return;
        mLineHovered = map->GetHoveredLine() >= 0;
        Keep("Map_stage0_preview.png");
        ClickWidget(map->GetPlayButton());
        mStep = kBoard;
    }

    bool mListChecked = false;
    int mListLines = -2;
    int mListLevels = -3;
    bool mListLastLineShown = false;
    bool mLineHovered = false;
    int mHoverSeen = 0;

    void Keep(const char* name)
    {
        DrawFrame(true);
        WaitForXServer(Window());
        KeepScreenshot(GrabShownWindow(Window(), 0, 0, 1024, 768), 1024, 768, name);
    }

private:
    void OnBoard()
    {
        // A reminder that a power-up may still be chosen: a press on Play
        // outside it closes it and plays on.
        if (Dialog* hint = GetDialog(MapScreen::kHintDialogId))
        {
            MapScreen* map = Map_();
            if (map != nullptr && mUpdates - mLastInput >= kPause * 3)
            {
                if (map->GetHintText() == 730 || map->GetHintText() == 731)
                    ClickWidget(map->GetPlayButton());
                else if (hint->mYesButton != nullptr)
                    ClickDialogButton(hint->mYesButton);
            }
            return;
        }
        Board* board = static_cast<Board*>(mBoard);
        if (board == nullptr)
            return;
        auto* logic = dynamic_cast<MissionLogic*>(board->GetLogic());
        mMissionZeroStarted = logic != nullptr && logic->GetMission() == mLevelParser->GetMission(0);
        mStep = kQuit;
    }

    void Quit()
    {
        if (mBoard != nullptr && mMainMenu == nullptr)
        {
            KillAllDialogs();
            QuitToMainMenu();
            mLastInput = mUpdates;
            return;
        }
        if (Menu() == nullptr || Menu()->GetSlideCounter() != 0)
            return;
        KillAllDialogs();
        ClickWidget(Menu()->GetButton(7));
        mStep = kConfirm;
    }

    void Confirm()
    {
        Dialog* dialog = GetDialog(MainMenu::kQuitDialogId);
        if (dialog == nullptr || dialog->mYesButton == nullptr)
            return;
        // The confirmation slides in from the top first.
        if (mConfirmSeen == 0)
            mConfirmSeen = mUpdates;
        if (mUpdates - mConfirmSeen < 60)
            return;
        // Its first button, clicked where the window shows it (a dialog's
        // buttons are placed within the dialog).
        ClickDialogButton(dialog->mYesButton);
        mStep = kDone;
    }

    int mEarlyStart = 0;
    int mConfirmSeen = 0;
    int mPlayAt = 0;
};

class WalkCheckApp : public WalkApp
{
public:
    void UpdateFrames() override
    {
        WalkApp::UpdateFrames();
        CheckEarlyPress();
        CheckMapAndPlay();
    }
};

// A player put on the map at a level once the main menu has stood for a
// moment: the dialogs gone, every hint seen, no rank-up waiting, the level
// reached and current. Null until then.
class MapStartApp : public MyApp
{
protected:
    // True once the map stands asked for, on a stage, for a player at the
    // level (false in the update that asks for it).
    bool MapOpenedFor(const char* name, int level)
    {
        if (mMapOpened)
            return true;
        if (PlayerAtLevel(name, level) != nullptr)
        {
            ShowMapScreen(true, true);
            mMapOpened = true;
        }
        return false;
    }
    bool mMapOpened = false;

    BulwarkProfile* PlayerAtLevel(const char* name, int level)
    {
        if (mMainMenu == nullptr || ++mMenuUpdates < 20)
            return nullptr;
        return GameTest::PlayerAtLevel(*this, name, level);
    }

private:
    int mMenuUpdates = 0;
};

// A player who has just won the last mission of stage 0 comes back to the
// map: the level-up plays (stamp, tallies), the panel shrinks, and the map
// moves on to stage 1 with its first city selected.
class LevelUpApp : public MapStartApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mTransition != nullptr)
            return;
        if (!mStarted)
        {
            Start_();
            return;
        }
        MapScreen* map = static_cast<MapScreen*>(mMapScreen);
        if (map == nullptr || mDone)
            return;
        const int c = map->GetLevelUpCounter();
        mMaxCounter = std::max(mMaxCounter, c);
        if (mSkipAt > 0 && c == mSkipAt)
            GameTest::ClickAt(Window(), 400, 300);
        if (c == 45 || c == 150)
            Keep(c == 45 ? "Map_levelup_stamp.png" : "Map_levelup_shrink.png");
        if (mMaxCounter > 0 && c == 0 && map->GetSlideCounter() == 0 && map->GetSwitchCounter() == 0)
        {
            mStageAfter = map->GetStage();
            mCityAfter = map->GetCity();
            mDone = true;
            PushQuit();
        }
    }

    int mUpdates = 0;
    bool mStarted = false;
    bool mDone = false;
    int mMaxCounter = 0;
    int mStageAfter = -1;
    int mCityAfter = -1;
    int mSkipAt = 0; // a click at this counter skips the rest

private:
    void Start_()
    {
        // Mission 10 was just won: 11 levels reached, the map to animate it.
        BulwarkProfile* player = PlayerAtLevel("Lev", 11);
        if (player == nullptr)
            return;
        player->mMapReturn = true;
        ShowMapScreen(false, true);
        mStarted = true;
    }

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    void Keep(const char* name)
    {
        DrawFrame(true);
        WaitForXServer(Window());
        KeepScreenshot(GrabShownWindow(Window(), 0, 0, 1024, 768), 1024, 768, name);
    }
};

// A player further on, whose power-up row still has a free choice: Play
// shows the reminder, and a second press on Play, outside the reminder,
// closes it and plays the mission.
class ReminderApp : public MapStartApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mTransition != nullptr || mUpdates - mLastInput < kPause)
            return;
        if (!mStarted)
        {
            Start_();
            return;
        }
        if (mBoard != nullptr)
        {
            auto* logic = dynamic_cast<MissionLogic*>(static_cast<Board*>(mBoard)->GetLogic());
            mMissionStarted = logic != nullptr && logic->GetMission() == mLevelParser->GetMission(kLevel);
            PushQuit();
            return;
        }
        MapScreen* map = static_cast<MapScreen*>(mMapScreen);
        if (map == nullptr || map->GetSlideCounter() != 0 || map->GetStage() < 0 || map->GetCity() < 0)
            return;
        if (map->GetHintText() == 730 || map->GetHintText() == 731)
            mReminderShown = true;
        else if (mReminderShown)
            return;
        Click(map->GetPlayButton());
    }

    static constexpr int kLevel = 5;
    int mUpdates = 0;
    int mLastInput = 0;
    bool mStarted = false;
    bool mReminderShown = false;
    bool mMissionStarted = false;

private:
    void Start_()
    {
        if (PlayerAtLevel("Rem", kLevel) == nullptr)
            return;
        ShowMapScreen(true, true);
        mStarted = true;
    }

    void Click(Widget* w)
    {
        GameTest::ClickAt(static_cast<PlatformSDL*>(mPlatform)->GetWindow(), w->mX + w->mWidth / 2,
                          w->mY + w->mHeight / 2);
        mLastInput = mUpdates;
    }
};

// The menu's developer keys, typed as a player types them: '!' loads every
// level file of the data set on boards of its own that go again, '1' is
// player 1 of a network test (the address typed and OK pressed for it),
// Ctrl+L opens relax mode at once without the power-up choice, and 'd'
// opens relax mode as a replay viewer.
class MenuKeysApp : public MyApp
{
public:
    enum Step
    {
        kStart,
        kBatch,
        kNetTest,
        kLoadFile,
        kBackToMenu,
        kReplay,
        kDone
    };

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mTransition != nullptr || mUpdates - mLastInput < kPause || mStep == kDone)
            return;
        switch (mStep)
        {
        case kStart: Start_(); break;
        case kBatch: CheckBatch(); break;
        case kNetTest: CheckNetTest(); break;
        case kLoadFile: CheckLoadFile(); break;
        case kBackToMenu: BackToMenu(); break;
        case kReplay: CheckReplay(); break;
        case kDone: break;
        }
    }

    int mUpdates = 0;
    int mLastInput = 0;
    Step mStep = kStart;
    // '!'
    std::string mLastBatchLevel;
    std::string mExpectedLastLevel;
    bool mBatchLeftNothing = false;
    // '1'
    int mDebugPlayer = 0;
    bool mConnecting = false;
    std::string mTypedAddress;
    // Ctrl+L
    bool mRelaxAtOnce = false;
    bool mChoiceSkipped = false;
    bool mChoiceOfferedOtherwise = false;
    bool mFlagsRestored = false;
    // 'd'
    bool mReplayViewer = false;

private:
    MainMenu* Menu() { return static_cast<MainMenu*>(mMainMenu); }
    bool MenuReady() { return Menu() != nullptr && Menu()->GetSlideCounter() == 0; }
    void Input() { mLastInput = mUpdates; }
    void Type(const char* text)
    {
        PushText(text);
        Input();
    }

    void Start_()
    {
        if (!MenuReady() || ++mMenuUpdates < 20)
            return;
        if (GetCurrentProfile() == nullptr)
            if (Profile* made = mProfileMgr->AddProfile(LarkString("Keys"), false))
                mProfileMgr->SetCurrentProfile(made);
        BulwarkProfile* player = GetCurrentProfile();
        if (player == nullptr)
            return;
        KillAllDialogs();
        player->SetAllHintFlags();
        player->SetFlag(9, true);
        player->SetFlag(10, true);
        player->SetRankUpPending(false);
        player->SetLevelsReached(40);
        player->SetCurrentLevel(40);
        mDebugKeys = true;
        // The pass goes through the level files in name order.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("levels"))
            if (entry.is_regular_file() && IsBatchLevelFile(entry.path().filename().string()))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        if (!names.empty())
            mExpectedLastLevel = "levels/" + names.back();
        gLastRelaxLevel.clear();
        Type("!");
        mStep = kBatch;
    }

    void CheckBatch()
    {
        mLastBatchLevel = gLastRelaxLevel;
        mBatchLeftNothing = mMainMenu != nullptr && mBoard == nullptr && GetDialogCount() == 0 &&
                            gAppBoard == nullptr && !mSkipPowerupChoice;
        gNetDebugPlayer = 0;
        Type("1");
        mStep = kNetTest;
    }

    void CheckNetTest()
    {
        mDebugPlayer = gNetDebugPlayer;
        mConnecting = GetDialog(NetMgr::kDialogAddress) == nullptr &&
                      GetDialog(NetMgr::kDialogConnecting) != nullptr;
        if (NetProfile* used = mNetMgr->GetNetProfiles()->GetCurrentNetProfile())
            mTypedAddress = used->mName.ToStdString();
        mNetMgr->Disconnect(true);
        KillAllDialogs();
        mWidgetManager->SetFocus(mMainMenu);
        PushKey(true, SDLK_LCTRL, KMOD_LCTRL);
        PushKey(true, SDLK_l, KMOD_LCTRL);
        PushKey(false, SDLK_l, KMOD_LCTRL);
        PushKey(false, SDLK_LCTRL, 0);
        Input();
        mStep = kLoadFile;
    }

    void CheckLoadFile()
    {
        Board* board = static_cast<Board*>(mBoard);
        GameLogic* logic = board != nullptr ? board->GetLogic() : nullptr;
        mRelaxAtOnce = logic != nullptr && logic->GetMode() == GameLogic::kModeRelax && mMainMenu == nullptr;
        mChoiceSkipped = GetDialog(34) == nullptr;
        mFlagsRestored = !mSkipPowerupChoice && !mNoTransitionOnce;
        // The same player in the same game would have had the choice.
        mChoiceOfferedOtherwise = logic != nullptr && GameLogic::sHooks.mPowerupChoiceAvailable &&
                                  GameLogic::sHooks.mPowerupChoiceAvailable(logic);
        ShowMainMenu();
        mStep = kBackToMenu;
        Input();
    }

    void BackToMenu()
    {
        if (!MenuReady())
            return;
        KillAllDialogs();
        mWidgetManager->SetFocus(mMainMenu);
        Type("d");
        mStep = kReplay;
    }

    void CheckReplay()
    {
        Board* board = static_cast<Board*>(mBoard);
        mReplayViewer = board != nullptr && board->IsFromFile() && GetDialog(35) != nullptr;
        mStep = kDone;
        PushQuit();
    }

    int mMenuUpdates = 0;
};

// A player who has reached every level enters a stage: the story, world-map
// and shuffle buttons beside the title show their pictures, and the mouse
// resting on the story button brings its tip, its title on one line.
class MapButtonsApp : public MapStartApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mTransition != nullptr)
            return;
        if (!MapOpenedFor("Tips", 137))
            return;
        MapScreen* map = static_cast<MapScreen*>(mMapScreen);
        if (map == nullptr || map->GetStage() < 0 || map->GetSlideCounter() != 0 || map->GetSwitchCounter() != 0)
            return;
        for (Widget* child : map->mChildren)
            if (auto* b = dynamic_cast<IconButton*>(child))
                if (b->mVisible && (b->mId == 1003 || b->mId == 1006 || b->mId == 1007))
                    mButtons[b->mId] = b;
        IconButton* story = mButtons.count(1007) != 0 ? mButtons[1007] : nullptr;
        if (story == nullptr || mButtons.size() < 3)
            return;
        if (!mPointed)
        {
            GameTest::MovePointerTo(Window(), story->mX + story->mWidth / 2, story->mY + story->mHeight / 2);
            mPointed = true;
            return;
        }
        ToolTipHelper* tip = story->GetToolTip();
        if (tip == nullptr || tip->GetAlpha() < 255)
            return;
        DrawFrame(true);
        WaitForXServer(Window());
        mPixels = GrabShownWindow(Window(), 0, 0, 1024, 768);
        KeepScreenshot(mPixels, 1024, 768, "Map_buttons_tip.png");
        for (const auto& entry : mButtons)
            mButtonRects[entry.first] = Rect(entry.second->mX, entry.second->mY, entry.second->mWidth,
                                             entry.second->mHeight);
        mTipWidth = tip->mWidth;
        mTipHeight = tip->mHeight;
        mTitleWidth = ToolTipHelper::GetTitleFont()->StringWidth(GetLocString(723));
        mDone = true;
        PushQuit();
    }

    // The distinct colours of a rectangle of the picture taken.
    int Colours(const Rect& r) const
    {
        std::vector<uint32_t> seen;
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
            {
                const uint32_t p = mPixels[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF;
                if (std::find(seen.begin(), seen.end(), p) == seen.end())
                    seen.push_back(p);
            }
        return int(seen.size());
    }

    int mUpdates = 0;
    bool mPointed = false;
    bool mDone = false;
    std::map<int, IconButton*> mButtons;
    std::map<int, Rect> mButtonRects;
    std::vector<uint32_t> mPixels;
    int mTipWidth = 0, mTipHeight = 0, mTitleWidth = 0;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
};

// The height a font of the data set has when drawn at a point size.
int HeightAtPoints(Font* font, int points)
{
    auto* own = dynamic_cast<ImageFont*>(font);
    if (own == nullptr || own->mFontData == nullptr || own->mFontData->mDefaultPointSize <= 0)
        return -1;
    return int(std::lround(double(font->GetHeight()) * points / own->mFontData->mDefaultPointSize));
}

// The map's titles and its progress box as a player sees them: a boss
// mission chosen on its stage shows the boss notice under the stage title;
// the world button (a real click) shows the world title and the "Your
// Progress" box. Each text's font is recorded as the frame draws it.
class MapFontsApp : public MapStartApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mTransition != nullptr || mUpdates - mLastInput < kPause)
            return;
        if (!MapOpenedFor("Fonts", 137))
            return;
        MapScreen* map = static_cast<MapScreen*>(mMapScreen);
        if (map == nullptr || map->GetSlideCounter() != 0 || map->GetSwitchCounter() != 0)
            return;
        if (mBossLevel < 0)
        {
            for (int level = 0; level < 137 && mBossLevel < 0; ++level)
                if (MissionInfo* mission = mLevelParser->GetMission(level))
                    if (mission->IsBoss())
                        mBossLevel = level;
            if (mBossLevel < 0)
            {
                PushQuit();
                return;
            }
            map->SelectLevel(mBossLevel);
            mLastInput = mUpdates;
            return;
        }
        if (mStageFonts.empty())
        {
            if (map->GetStage() != mBossLevel / 11 || map->GetCity() != mBossLevel % 11)
                return;
            mStageFonts = RecordFrame("Map_boss_notice.png");
            for (Widget* child : map->mChildren)
                if (auto* world = dynamic_cast<IconButton*>(child))
                    if (world->mVisible && world->mId == MapScreen::kWorldButtonId)
                    {
                        GameTest::ClickAt(Window(), world->mX + world->mWidth / 2, world->mY + world->mHeight / 2);
                        mLastInput = mUpdates;
                    }
            return;
        }
        // The world view, once its panes have slid into place.
        if (map->GetStage() >= 0 || map->GetStatisticsPanes()[0].mX != 409 || map->GetStatisticsPanes()[2].mY != 610)
            return;
        mWorldFonts = RecordFrame("Map_world_progress.png");
        PushQuit();
    }

    // The height of the font each run of text was drawn in, by its text.
    using Fonts = std::map<std::string, int>;
    Fonts mStageFonts, mWorldFonts;
    int mBossLevel = -1;
    // The heights the data set's fonts have at the map's point sizes.
    int mHugeAt32 = -1, mHugeAt36 = -1, mLargeAt14 = -1;
    std::string mBossNotice, mStageTitle, mWorldTitle, mProgress;

private:
    static Fonts* sFonts;
    static void Record(Graphics& g, const LarkString& text, int, int)
    {
        if (sFonts != nullptr)
            (*sFonts)[text.ToUTF8()] = g.GetFont() != nullptr ? g.GetFont()->GetHeight() : -1;
    }
    Fonts RecordFrame(const char* screenshot)
    {
        mBossNotice = GetLocString(707).ToUTF8();
        mStageTitle = GetLocStringFormatted(738, LarkString(std::to_string(mBossLevel / 11 + 1))).ToUTF8();
        mWorldTitle = GetLocString(706).ToUTF8();
        mProgress = GetLocString(708).ToUTF8();
        mHugeAt32 = HeightAtPoints(FONT_HUGE_OUTLINE, 32);
        mHugeAt36 = HeightAtPoints(FONT_HUGE_OUTLINE, 36);
        mLargeAt14 = HeightAtPoints(FONT_ACME_LARGE, 14);
        Fonts fonts;
        sFonts = &fonts;
        gTextDrawnObserver = Record;
        DrawFrame(true);
        gTextDrawnObserver = nullptr;
        sFonts = nullptr;
        WaitForXServer(Window());
        KeepScreenshot(GrabShownWindow(Window(), 0, 0, 1024, 768), 1024, 768, screenshot);
        return fonts;
    }
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    int mUpdates = 0;
    int mLastInput = 0;
};

MapFontsApp::Fonts* MapFontsApp::sFonts = nullptr;

// A mission the player has won: its best result stands in the box below the
// medals. The score line must stand on the panel's light ground, above its
// dark rim: the rim's inner edge is read from the picture (from the panel's
// bottom left corner up, the rows of the rim's colour).
class BestResultApp : public MapStartApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mTransition != nullptr || mDone)
            return;
        if (!mMapOpened)
        {
            BulwarkProfile* player = PlayerAtLevel("Best", 5);
            if (player == nullptr)
                return;
            player->SetMissionRecord(mLevelParser->GetMission(3), mLevelParser->GetMission(3)->GetTarget(0),
                                     123456);
            player->SetCurrentLevel(3);
            ShowMapScreen(true, true);
            mMapOpened = true;
            return;
        }
        MapScreen* map = static_cast<MapScreen*>(mMapScreen);
        if (map == nullptr || map->GetStage() < 0 || map->GetCity() != 3 || map->GetSlideCounter() != 0 ||
            ++mSettled < 10)
            return;
        mScore = GetLocStringFormatted(715, LarkString("123,456")).ToUTF8();
        sScore = &mScore;
        sBaseline = -1;
        gTextDrawnObserver = Record;
        DrawFrame(true);
        gTextDrawnObserver = nullptr;
        mBaseline = sBaseline;
        mScoreX = sX;
        WaitForXServer(Window());
        mPixels = GrabShownWindow(Window(), 0, 0, 1024, 768);
        KeepScreenshot(mPixels, 1024, 768, "Map_best_result.png");
        if (FONT_ACME_NORMAL != nullptr)
            mDescent = FONT_ACME_NORMAL->GetHeight() - FONT_ACME_NORMAL->GetAscent();
        if (Image* panel = IMAGE_MAP_LEVELINFO_BACKGROUND)
            mPanel = Rect(993 - panel->GetWidth(), 97, panel->GetWidth(), panel->GetHeight());
        mDone = true;
        PushQuit();
    }

    // The first row above the panel's bottom edge whose colour is not the
    // rim's, an eighth of the way in from its left: inside the side rim and
    // left of the centred score.
    int RimTop() const
    {
        auto at = [this](int x, int y) { return mPixels[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF; };
        const int x = mPanel.mX + mPanel.mWidth / 8;
        const int bottom = mPanel.mY + mPanel.mHeight - 2;
        const uint32_t rim = at(x, bottom);
        int y = bottom;
        while (y > mPanel.mY && at(x, y) == rim)
            --y;
        return y + 1;
    }

    int mUpdates = 0;
    int mSettled = 0;
    bool mDone = false;
    std::string mScore;
    int mBaseline = -1;
    int mScoreX = -1;
    int mDescent = -1;
    Rect mPanel;
    std::vector<uint32_t> mPixels;

private:
    static std::string* sScore;
    static int sBaseline;
    static int sX;
    static void Record(Graphics&, const LarkString& text, int x, int y)
    {
        if (sScore != nullptr && text.ToUTF8() == *sScore)
        {
            sBaseline = y;
            sX = x;
        }
    }
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
};

std::string* BestResultApp::sScore = nullptr;
int BestResultApp::sBaseline = -1;
int BestResultApp::sX = -1;

// The real game in a window on the data set.
class MenuMapWalk : public GameTest::GameWindowTest
{
};

}

TEST_F(MenuMapWalk, FromTheMenuThroughTheMapToMissionZeroAndOut)
{
    WalkCheckApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "stuck at step " << app.mStep;
    EXPECT_TRUE(app.mSawSlideIn);
    EXPECT_TRUE(app.mEarlyPressIgnored);
    EXPECT_TRUE(app.mAskedName);
    EXPECT_TRUE(app.mMapOnStageZero);
    EXPECT_TRUE(app.mOnlyFirstCityOpen);
    EXPECT_EQ(app.mFirstCityStatus, -1);
    EXPECT_TRUE(app.mMissionShown);
    EXPECT_TRUE(app.mPreviewShown);
    EXPECT_EQ(app.mListLines, app.mListLevels);
    EXPECT_TRUE(app.mListLastLineShown);
    EXPECT_TRUE(app.mLineHovered);
    EXPECT_TRUE(app.mMissionZeroStarted);
    EXPECT_EQ(app.mStep, WalkApp::kDone);
}

TEST_F(MenuMapWalk, AfterTheLastMissionOfAStageTheLevelUpPlaysAndTheMapMovesOn)
{
    LevelUpApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_TRUE(app.mDone);
    EXPECT_GE(app.mMaxCounter, 180);
    EXPECT_EQ(app.mStageAfter, 1);
    EXPECT_EQ(app.mCityAfter, 0);
}

TEST_F(MenuMapWalk, AClickSkipsTheLevelUpToTheNewLevel)
{
    LevelUpApp app;
    app.mSkipAt = 100;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_TRUE(app.mDone);
    EXPECT_GE(app.mMaxCounter, 100);
    EXPECT_LT(app.mMaxCounter, 110);
    EXPECT_EQ(app.mStageAfter, 1);
    EXPECT_EQ(app.mCityAfter, 0);
}

TEST_F(MenuMapWalk, PlayPressedOutsideThePowerupReminderPlaysOn)
{
    ReminderApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_TRUE(app.mReminderShown);
    EXPECT_TRUE(app.mMissionStarted);
}

TEST_F(MenuMapWalk, TheMenusDeveloperKeys)
{
    MenuKeysApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_EQ(app.mStep, MenuKeysApp::kDone);
    ASSERT_FALSE(app.mExpectedLastLevel.empty()) << "the data set has level files";
    EXPECT_EQ(app.mLastBatchLevel, app.mExpectedLastLevel) << "the pass went through every level file";
    EXPECT_TRUE(app.mBatchLeftNothing) << "no board, dialog or flag left behind";
    EXPECT_EQ(app.mDebugPlayer, 1);
    EXPECT_TRUE(app.mConnecting) << "player 1's address typed and OK pressed";
    const std::string port = ":35111";
    EXPECT_TRUE(app.mTypedAddress.size() > port.size() &&
                app.mTypedAddress.compare(app.mTypedAddress.size() - port.size(), port.size(), port) == 0)
        << app.mTypedAddress;
    EXPECT_TRUE(app.mRelaxAtOnce);
    EXPECT_TRUE(app.mChoiceOfferedOtherwise);
    EXPECT_TRUE(app.mChoiceSkipped);
    EXPECT_TRUE(app.mFlagsRestored);
    EXPECT_TRUE(app.mReplayViewer);
}

// Takes about a minute under AddressSanitizer: the whole game loads its data
// set and draws the map in a real window through software OpenGL, and the
// tip fades in only after the mouse has rested on its button.
TEST_F(MenuMapWalk, TheStageButtonsShowPicturesAndTheirTipsReadOnOneLine)
{
    MapButtonsApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    ASSERT_TRUE(app.mDone) << "the stage view with its three buttons and a tip never came";
    for (const auto& entry : app.mButtonRects)
    {
        SCOPED_TRACE(entry.first);
        // A blank box has its face, rim and shading: a few colours. A
        // picture on it has many.
        EXPECT_GT(app.Colours(entry.second), 40);
        for (const auto& other : app.mButtonRects)
            if (other.first != entry.first)
            {
                const Rect& a = entry.second;
                const Rect& b = other.second;
                const bool apart = a.mX + a.mWidth <= b.mX + 7 || b.mX + b.mWidth <= a.mX + 7;
                EXPECT_TRUE(apart) << "neighbours overlap by no more than the 7 pixels they are laid out to";
            }
    }
    // Picture, gaps and title side by side; one line of title.
    EXPECT_GE(app.mTipWidth, app.mTitleWidth + 16);
    EXPECT_LE(app.mTipWidth, 500);
    EXPECT_LT(app.mTipHeight, 100);
}

// About a minute under AddressSanitizer: the game loads its data set and
// draws the map twice in a real window.
TEST_F(MenuMapWalk, TheMapsTitlesAndProgressBoxStandAtTheirPointSizes)
{
    MapFontsApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    ASSERT_GE(app.mBossLevel, 0) << "the data set has a boss mission";
    struct Case
    {
        const MapFontsApp::Fonts& drawn;
        std::string text;
        int height; // of the font at the point size the map wants
    };
    const Case cases[] = {
        {app.mStageFonts, app.mBossNotice, app.mHugeAt32},
        {app.mStageFonts, app.mStageTitle, app.mHugeAt36},
        {app.mWorldFonts, app.mWorldTitle, app.mHugeAt32},
        {app.mWorldFonts, app.mProgress, app.mLargeAt14},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ASSERT_GT(c.height, 0) << "the font's own point size is known";
        auto found = c.drawn.find(c.text);
        ASSERT_NE(found, c.drawn.end()) << "drawn on one line";
        EXPECT_NEAR(found->second, c.height, 1);
    }
}

TEST_F(MenuMapWalk, TheBestResultsScoreStandsOnThePanelsLightGround)
{
    BestResultApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    ASSERT_TRUE(app.mDone) << "the map with the mission's best result never stood";
    ASSERT_GE(app.mBaseline, 0) << app.mScore << " drawn";
    ASSERT_GT(app.mPanel.mHeight, 0);
    const int rimTop = app.RimTop();
    EXPECT_GT(rimTop, app.mPanel.mY + app.mPanel.mHeight / 2) << "the rim found along the panel's bottom";
    EXPECT_LE(app.mBaseline + app.mDescent, rimTop) << "the score's lowest pixels above the dark rim";
}
