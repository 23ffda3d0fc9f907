// The mission pictures that ship with the data set, seen where the game
// shows them, in a real window (Xvfb) after the real start-up, with 3D on at
// 1024 x 768 and the full art, and in software at 800 x 600 with the
// 800 x 600 art:
// - the map's level list of the selected mission stands on the mission's
//   picture, the levels drawn live over it;
// - a mission game's two shots, one in each of its first two rounds, saved
//   and opened in the replay browser: each level's thumbnail stands on its
//   own part of the mission picture (the first level on the bottom row) and
//   looks like the level as it was played (the screen before the round's
//   first shot).
// Without the pictures the list and the thumbnails show the relax scenery.
// The screenshots go to GLIMMER_SCREENSHOT_DIR when it is set. Each walk
// starts the whole game: about a minute under the sanitizers (the mission's
// two shots fly in real time).
#include "MyApp.h"

#include "common/DisplayMode.h"
#include "dialogs/ReplayFileDialog.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/MissionLogic.h"
#include "play/ReplayDetails.h"
#include "play/ReplayMgr.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "shell/MapScreen.h"
#include "support/GameWindowTest.h"

#include "files/PathUtil.h"
#include "imagecodecs/ImageLoader.h"
#include "platform/PlatformSDL.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

constexpr int kGiveUpUpdates = 12000;
constexpr int kPause = 12;
constexpr int kStepLimit = 2500;
// A mission of stage 3: its scenery's rows (sky above, the town at the
// bottom) differ.
constexpr int kMission = 23;
// The map's list pictures and the replay thumbnails: 136 x 102.
constexpr int kPictureWidth = 136;
constexpr int kPictureHeight = 102;
// A pixel matches when no channel is further off than this (the pictures
// are stretched by different filters and the JPEG blurs edges).
constexpr int kNear = 40;

// Pixels of a picture, 0xAARRGGBB, row after row.
struct Pixels
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mBits;

    uint32_t At(int x, int y) const { return mBits[size_t(y) * size_t(mWidth) + size_t(x)]; }
};

Pixels Copy(MemoryImage* image)
{
    Pixels out;
    if (image == nullptr || image->GetBits() == nullptr)
        return out;
    out.mWidth = image->GetWidth();
    out.mHeight = image->GetHeight();
    out.mBits.assign(image->GetBits(), image->GetBits() + size_t(out.mWidth) * size_t(out.mHeight));
    return out;
}

// The share of the pixels of a w x h area of shown, at (x, y), that match
// the source rectangle of picture stretched over it (nearest pixel), at
// the best of small shifts (the two sides round the area's corner
// differently).
double MatchShare(const Pixels& shown, int x, int y, int w, int h, const Pixels& picture, int sx, int sy,
                  int sw, int sh)
{
    double best = 0.0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
        {
            int near = 0;
            int counted = 0;
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u)
                {
                    const int px = x + dx + u;
                    const int py = y + dy + v;
                    if (px < 0 || py < 0 || px >= shown.mWidth || py >= shown.mHeight)
                        continue;
                    const uint32_t expected = picture.At(sx + u * sw / w, sy + v * sh / h);
                    near += ColourDistance(shown.At(px, py), expected) <= kNear ? 1 : 0;
                    ++counted;
                }
            if (counted > 0)
                best = std::max(best, double(near) / double(counted));
        }
    return best;
}

class ThumbnailsApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mTransition != nullptr || mUpdates - mLastInput < kPause || mDone)
            return;
        Run();
    }

    int mUpdates = 0;
    bool mDone = false;
    std::string mFailure;
    Pixels mPicture; // the mission's picture, as the game loads it
    std::string mMissionId;

protected:
    virtual void Run() = 0;

    // The player at the mission, with every hint seen.
    BulwarkProfile* PlayerAtMission()
    {
        if (mMainMenu == nullptr || ++mMenuUpdates < 20)
            return nullptr;
        BulwarkProfile* player = GameTest::PlayerAtLevel(*this, "Ann", kMission);
        if (player == nullptr)
            return nullptr;
        MissionInfo* mission = mLevelParser->GetMission(kMission);
        if (mission != nullptr)
        {
            mMissionId = mission->GetId();
            WrappedImageRef picture = mission->LoadThumbnail();
            mPicture = Copy(picture ? picture->Get() : nullptr);
        }
        return player;
    }

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    // The window as the X server shows it, kept as a screenshot.
    Pixels Look(const std::string& name)
    {
        Pixels shown;
        SDL_GetWindowSize(Window(), &shown.mWidth, &shown.mHeight);
        DrawFrame(true);
        WaitForXServer(Window());
        shown.mBits = GrabShownWindow(Window(), 0, 0, shown.mWidth, shown.mHeight);
        KeepScreenshot(shown.mBits, shown.mWidth, shown.mHeight, name.c_str());
        return shown;
    }

    void Finish(const std::string& failure = std::string())
    {
        mFailure = failure;
        mDone = true;
        PushQuit();
    }

    int mLastInput = -1000;

private:
    int mMenuUpdates = 0;
};

// The map opened on the mission: its level list, then the enlarged
// preview of the middle level under the pointer.
class MapListApp : public ThumbnailsApp
{
public:
    explicit MapListApp(const std::string& shotName) : mShotName(shotName) {}

    // The list's pictures in logical units: the first line's picture at
    // (mListX, mListY), the levels' pictures stacked below it.
    int mListX = 0;
    int mListY = 0;
    int mLevels = 0;
    Pixels mScreen; // the window showing the list

private:
    void Run() override
    {
        if (!mStarted)
        {
            if (PlayerAtMission() == nullptr)
                return;
            ShowMapScreen(true, true);
            mStarted = true;
            return;
        }
        MapScreen* map = static_cast<MapScreen*>(mMapScreen);
        if (map == nullptr || map->GetSlideCounter() != 0 || map->GetSwitchCounter() != 0 ||
            map->GetCity() < 0 || map->GetMission() == nullptr || !map->GetLevelList()->mVisible)
            return;
        if (++mSettled < 30)
            return;
        ListWidget* list = map->GetLevelList()->mList;
        const Point at = list->GetAbsPos();
        mLevels = map->GetMission()->GetLevelCount();
        mListX = at.mX + (list->mWidth - kPictureWidth) / 2;
        mListY = at.mY + list->mTextInsets.mTop;
        if (!mListLooked)
        {
            mScreen = Look(mShotName + "_list.png");
            mListLooked = true;
            // The pointer comes to rest on the middle level's line.
            int x = mListX + kPictureWidth / 2;
            int y = mListY + kPictureHeight + kPictureHeight / 2;
            mWidgetManager->LogicalToMouse(x, y);
            GameTest::MovePointerTo(Window(), x, y);
            mLastInput = mUpdates;
            return;
        }
        if (map->GetHoveredLine() != 1 || ++mHovered < 60)
            return;
        Look(mShotName + "_preview.png");
        Finish();
    }

    std::string mShotName;
    bool mStarted = false;
    bool mListLooked = false;
    int mSettled = 0;
    int mHovered = 0;
};

// A mission game: a shot in round 1, the developer key n to round 2, a shot
// there, the game saved, the menu, and the replay browser on the file.
class MissionReplayApp : public ThumbnailsApp
{
public:
    enum Step
    {
        kStart,
        kAim,
        kFlight,
        kNextRound,
        kSave,
        kMenu,
        kBrowser
    };

    explicit MissionReplayApp(const std::string& display) : mShotPrefix("ShippedThumbnailsWalk_" + display + "_") {}

    std::vector<std::string> mLevelNames;
    std::vector<Pixels> mThumbnails;
    // The window before each round's first shot.
    std::vector<Pixels> mInPlay;
    int mShots = 0;

private:
    Board* TheBoard() { return static_cast<Board*>(mBoard); }
    MissionLogic* Logic()
    {
        return TheBoard() != nullptr ? dynamic_cast<MissionLogic*>(TheBoard()->GetLogic()) : nullptr;
    }
    ReplayFileDialog* Browser()
    {
        return dynamic_cast<ReplayFileDialog*>(GetDialog(ReplayFileDialog::kDialogId));
    }

    void Click(int x, int y)
    {
        mWidgetManager->LogicalToMouse(x, y);
        GameTest::ClickAt(Window(), x, y);
        mLastInput = mUpdates;
    }

    bool Aiming()
    {
        MissionLogic* logic = Logic();
        return logic != nullptr && logic->GetLevel() != nullptr &&
               logic->GetLevel()->GetPlayState() == LevelInstance::kWaitingForShot;
    }

    void Next(Step step)
    {
        mStep = step;
        mStepStart = mUpdates;
        std::fprintf(stderr, "walk: step %d at update %d\n", int(step), mUpdates);
    }

    void Run() override
    {
        // A step that waits too long ends the walk (the test then fails).
        if (mStep != kStart && mUpdates - mStepStart > kStepLimit)
            return Finish("step " + std::to_string(int(mStep)) + " waited too long; dialogs " +
                          std::to_string(GetDialogCount()) + ", board " + (mBoard != nullptr ? "on" : "off"));
        switch (mStep)
        {
        case kStart:
            if (PlayerAtMission() == nullptr)
                return;
            StartMission(kMission);
            Next(kAim);
            break;
        case kAim:
            GameTest::CloseAllDialogs(*this);
            if (Logic() == nullptr || Logic()->GetLevel() == nullptr)
                return;
            if (Logic()->GetReplayMgr()->GetReplayCount() > mShots ||
                Logic()->GetLevel()->GetPlayState() == LevelInstance::kShotInPlay)
            {
                Next(kFlight);
                return;
            }
            if (!Aiming())
                return;
            // The level as the player sees it, once its round has come in.
            if (mInPlay.size() == size_t(mShots))
            {
                if (Logic()->HasTransition())
                    return;
                mInPlay.push_back(Look(mShotPrefix + "round" + std::to_string(mShots + 1) + ".png"));
                mLastInput = mUpdates;
                return;
            }
            // The board takes a press once the pointer has settled on it.
            Click(512, 150);
            break;
        case kFlight:
            GameTest::CloseAllDialogs(*this);
            if (!Aiming() || Logic()->GetReplayMgr()->GetReplayCount() <= mShots)
                return;
            ++mShots;
            if (mShots == 1)
            {
                // The developer key n: the next round.
                mDebugKeys = true;
                PushKey(true, SDLK_n, 0);
                PushText("n");
                PushKey(false, SDLK_n, 0);
                mLastInput = mUpdates;
                Next(kNextRound);
            }
            else
            {
                Next(kSave);
            }
            break;
        case kNextRound:
            mDebugKeys = false;
            if (Logic()->GetCurrentRound() != 1)
                return Finish("the developer key n did not move to the second round");
            Next(kAim);
            break;
        case kSave:
            if (!TheBoard()->SaveGame("mission game", false) ||
                !fs::exists(GetAppDataDir() + "replays/mission game.replay"))
                return Finish("the game was not saved");
            QuitToMainMenu();
            Next(kMenu);
            break;
        case kMenu:
            if (mMainMenu == nullptr || mBoard != nullptr || GetDialogCount() != 0)
                return;
            // The browser reopens on the file saved last (as when it saved).
            ReplayFileDialog::sRememberedFolder.clear();
            ReplayFileDialog::sRememberedName = "mission game";
            ShowReplayFileDialog(false);
            Next(kBrowser);
            break;
        case kBrowser:
        {
            ReplayFileDialog* browser = Browser();
            if (browser == nullptr || browser->GetSelectedName() != "mission game" ||
                browser->GetDetails() == nullptr)
                return;
            // The browser has faded in.
            if (++mBrowserUpdates < 80)
                return;
            const ReplayDetails& details = *browser->GetDetails();
            mLevelNames = details.mLevelNames;
            for (const WrappedImageRef& thumbnail : details.mThumbnails)
                mThumbnails.push_back(Copy(thumbnail ? thumbnail->Get() : nullptr));
            Look(mShotPrefix + "replay_browser.png");
            Finish();
            break;
        }
        }
    }

    std::string mShotPrefix;
    Step mStep = kStart;
    int mStepStart = 0;
    int mBrowserUpdates = 0;
};

class ShippedThumbnailsWalk : public GameTest::GameWindowTest, public testing::WithParamInterface<bool>
{
protected:
    void TearDown() override
    {
        gDisplayMode = 1;
        SetImageFolderPrefix("");
        GameTest::GameWindowTest::TearDown();
    }
};

// The picture the game loaded: one 350 x 262 row for each of the mission's
// three levels.
void ExpectMissionPicture(const Pixels& picture)
{
    EXPECT_EQ(picture.mWidth, 350) << "the data set's mission picture";
    EXPECT_EQ(picture.mHeight, 3 * 262);
}

}

TEST_P(ShippedThumbnailsWalk, TheMapsLevelListStandsOnTheMissionPicture)
{
    const bool is3D = GetParam();
    GameTest::WriteIs3DSetting(mHome->Path(), is3D);
    const std::string name = std::string("ShippedThumbnailsWalk_map_") + (is3D ? "gl" : "software");
    MapListApp app(name);
    app.Init();
    app.Start();
    app.Shutdown();
    ASSERT_TRUE(app.mDone) << "the map's list was never shown";
    ASSERT_EQ(app.mFailure, "");
    ExpectMissionPicture(app.mPicture);
    ASSERT_FALSE(app.mPicture.mBits.empty());
    ASSERT_EQ(app.mLevels, 3);

    // The strip, last level on top, stretched over the list's three lines.
    const double scale = double(app.mScreen.mWidth) / 1024.0;
    const int x = int(app.mListX * scale + 0.5);
    const int y = int(app.mListY * scale + 0.5);
    const int w = int(kPictureWidth * scale);
    const int h = int(3 * kPictureHeight * scale);
    const double share = MatchShare(app.mScreen, x, y, w, h, app.mPicture, 0, 0, 350, 3 * 262);
    EXPECT_GT(share, 0.8) << "the list shows the mission's picture under its levels";
}

TEST_P(ShippedThumbnailsWalk, ASavedMissionsThumbnailsStandOnTheirPartsOfTheMissionPicture)
{
    GameTest::WriteIs3DSetting(mHome->Path(), GetParam());
    MissionReplayApp app(GetParam() ? "gl" : "software");
    app.Init();
    app.Start();
    app.Shutdown();
    ASSERT_TRUE(app.mDone) << "the walk stopped after " << app.mShots << " shots";
    ASSERT_EQ(app.mFailure, "");
    ExpectMissionPicture(app.mPicture);
    ASSERT_FALSE(app.mPicture.mBits.empty());
    // The first round's level and the second's, each with its thumbnail.
    ASSERT_EQ(app.mLevelNames.size(), 2u);
    ASSERT_EQ(app.mThumbnails.size(), 2u);
    EXPECT_EQ(app.mLevelNames[0], app.mMissionId + "a");
    EXPECT_EQ(app.mLevelNames[1], app.mMissionId + "b");
    ASSERT_EQ(app.mInPlay.size(), 2u);
    // Level i stands on row 2 - i (the last level's on top); each matches
    // its own row far better than the other's, and looks like the level in
    // play: the sky, the scenery and the objects where the game draws them
    // (the paddle and the display's bars are not in a thumbnail).
    for (int i = 0; i < 2; ++i)
    {
        const Pixels& thumbnail = app.mThumbnails[size_t(i)];
        ASSERT_EQ(thumbnail.mWidth, kPictureWidth);
        ASSERT_EQ(thumbnail.mHeight, kPictureHeight);
        const double own = MatchShare(thumbnail, 0, 0, kPictureWidth, kPictureHeight - 1, app.mPicture, 0,
                                      (2 - i) * 262, 350, 262);
        const double other = MatchShare(thumbnail, 0, 0, kPictureWidth, kPictureHeight - 1, app.mPicture, 0,
                                        (1 + i) * 262, 350, 262);
        EXPECT_GT(own, 0.8) << "level " << i << " on its part of the mission picture";
        EXPECT_LT(other, own - 0.3) << "level " << i;
        const Pixels& screen = app.mInPlay[size_t(i)];
        const double look = MatchShare(thumbnail, 0, 0, kPictureWidth, kPictureHeight - 1, screen, 0, 0,
                                       screen.mWidth, screen.mHeight);
        EXPECT_GT(look, 0.8) << "level " << i << " looks like the level in play";
    }
}

INSTANTIATE_TEST_SUITE_P(Display, ShippedThumbnailsWalk, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "OpenGL" : "Software"; });
