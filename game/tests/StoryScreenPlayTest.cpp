// The story, help and credits in the real program (Xvfb): a player who has
// just reached rank 2 asks for the map and gets the story of that rank from
// the data set's story file; the help dialog pages through the data set's
// help pages by its next button; the introduction ends in the orb attack
// and its dialog; the ending (story 13) rolls into the
// credits, whose back button (clicked with the mouse) returns to the main
// menu. Screenshots go to GLIMMER_SCREENSHOT_DIR when it is set.
#include "MyApp.h"

#include "dialogs/HelpDialog.h"
#include "platform/PlatformSDL.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "screens/CreditsScreen.h"
#include "screens/StoryScreen.h"
#include "support/GameResourceManifest.h"
#include "tests/support/SDLTestEvents.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/DialogButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

constexpr int kGiveUpUpdates = 6000;
constexpr int kSettle = 40; // updates a screen is left to draw itself

class StoryPlayApp : public MyApp
{
public:
    enum Step
    {
        kWaitMenu,
        kRankUp,
        kHelp,
        kHelpTurned,
        kIntroEnd,
        kOrbAttack,
        kEnding,
        kCredits,
        kBackToMenu,
        kDone
    };

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates && !mQuitPushed)
        {
            mQuitPushed = true;
            PushQuit();
        }
        if (mQuitPushed || mTransition != nullptr || ++mWait < kSettle)
            return;
        Script();
    }

    void Script()
    {
        switch (mStep)
        {
        case kWaitMenu:
            if (mMainMenu == nullptr)
                return;
            if (GetCurrentProfile() == nullptr)
                mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ann"), false));
            // The mission that ends rank 1 was just won: rank 2 waits.
            GetCurrentProfile()->SetLevelsReached(22);
            GetCurrentProfile()->SetRankUpPending(true);
            ShowMapScreen(false, false);
            Next(kRankUp);
            break;
        case kRankUp:
            if (auto* story = dynamic_cast<StoryScreen*>(mStoryScreen))
            {
                mRankStory = story->GetStory();
                mRankPanels = story->GetPanelCount();
                mRankTexts = int(story->mTexts.size());
                Keep("Story_rankup.png");
                ShowHelpDialog(false);
                Next(kHelp);
            }
            break;
        case kHelp:
            if (auto* help = dynamic_cast<HelpDialog*>(GetDialog(HelpDialog::kDialogId)))
            {
                mHelpPages = help->GetPageCount();
                Keep("Help_page1.png");
                ClickButton(help, help->mNext);
                Next(kHelpTurned);
            }
            break;
        case kHelpTurned:
            if (auto* help = dynamic_cast<HelpDialog*>(GetDialog(HelpDialog::kDialogId)))
            {
                mHelpPageAfterClick = help->GetCurrentPage();
                Keep("Help_page2.png");
                KillDialog(HelpDialog::kDialogId);
                ShowStoryScreen(0, 0);
                Next(kIntroEnd);
            }
            break;
        case kIntroEnd:
            if (auto* story = dynamic_cast<StoryScreen*>(mStoryScreen);
                story != nullptr && story->GetStory() == 0)
            {
                // On the introduction's last panel the back button moves on:
                // past the end the orbs attack.
                story->ShowPanel(0, story->GetPanelCount() - 1);
                story->ButtonDepress(story->mBack->mId);
                mOrbAttackStarted = story->mOrbAttack != nullptr;
                Next(kOrbAttack);
            }
            break;
        case kOrbAttack:
            if (GetDialog(StoryScreen::kEndDialogId) != nullptr && !mOrbDialogShown)
            {
                // Seen; the picture once it has zoomed in.
                mOrbDialogShown = true;
                mWait = 0;
            }
            else if (mOrbDialogShown)
            {
                Keep("Story_orbattack.png");
                KillDialog(StoryScreen::kEndDialogId);
                ShowStoryScreen(13, 0);
                Next(kEnding);
            }
            break;
        case kEnding:
            if (auto* story = dynamic_cast<StoryScreen*>(mStoryScreen))
            {
                if (mEndingPanels < 0)
                {
                    mEndingPanels = story->GetPanelCount();
                    Keep("Story_ending.png");
                }
                // Forward through the ending; after its last shown panel the credits come.
                story->ButtonDepress(StoryScreen::kForwardId);
                mWait = kSettle - 5;
            }
            else if (mCreditsScreen != nullptr)
            {
                if (mCreditsMusic < 0)
                    mCreditsMusic = mCurrentTrack;
                Next(kCredits);
            }
            break;
        case kCredits:
            if (auto* credits = dynamic_cast<CreditsScreen*>(mCreditsScreen))
            {
                mCreditsShown = true;
                // Let it roll for a while before the picture.
                credits->ScrollBy(600.0f);
                Keep("Credits.png");
                ClickButton(credits, credits->mBackButton);
                Next(kBackToMenu);
            }
            break;
        case kBackToMenu:
            if (mMainMenu != nullptr)
            {
                mBackInMenu = true;
                mQuitPushed = true;
                PushQuit();
                Next(kDone);
            }
            break;
        case kDone:
            break;
        }
    }

    // The song plays in real time and every pass through it ends it once;
    // the credits then rightly go back to the menu's music. A slow run can
    // reach that before the credits have settled, so the music they came
    // with is taken just before the first end reaches them.
    void HandleAppMessage(int type, AppMessage* message) override
    {
        const bool creditsHearIt = type == CreditsScreen::kSongEndedMessage && mCreditsScreen != nullptr;
        if (creditsHearIt && mCreditsMusic < 0)
            mCreditsMusic = mCurrentTrack;
        MyApp::HandleAppMessage(type, message);
        if (creditsHearIt)
            mTrackAfterSongEnd = mCurrentTrack;
    }

    void Next(Step step)
    {
        mStep = step;
        mWait = 0;
    }

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    // A real click in the middle of a button (window pixels = design pixels
    // in the 1024 x 768 window).
    void ClickButton(Widget* parent, Widget* button)
    {
        const int x = parent->mX + button->mX + button->mWidth / 2;
        const int y = parent->mY + button->mY + button->mHeight / 2;
        GameTest::ClickAt(Window(), x, y);
    }

    void Keep(const char* name)
    {
        DrawFrame(true);
        WaitForXServer(Window());
        KeepScreenshot(GrabShownWindow(Window(), 0, 0, 1024, 768), 1024, 768, name);
    }

    Step mStep = kWaitMenu;
    int mUpdates = 0;
    int mWait = 0;
    bool mQuitPushed = false;
    int mRankStory = -1;
    int mRankPanels = 0;
    int mRankTexts = 0;
    int mHelpPages = 0;
    int mHelpPageAfterClick = -1;
    int mEndingPanels = -1;
    bool mOrbAttackStarted = false;
    bool mOrbDialogShown = false;
    bool mCreditsShown = false;
    int mCreditsMusic = -1;
    int mTrackAfterSongEnd = -1;
    bool mBackInMenu = false;
};

class StoryPlay : public GameTest::GameWindowTest
{
protected:
};

}

TEST_F(StoryPlay, RankUpStoryHelpPagesAndTheCreditsAfterTheEnding)
{
    StoryPlayApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);

    EXPECT_EQ(app.mRankStory, 2) << "rank 2 plays story 2";
    EXPECT_GT(app.mRankPanels, 0);
    EXPECT_GT(app.mRankTexts, 0);
    EXPECT_GE(app.mHelpPages, 2);
    EXPECT_EQ(app.mHelpPageAfterClick, 1) << "the next button turns to page 2";
    EXPECT_TRUE(app.mOrbAttackStarted);
    EXPECT_TRUE(app.mOrbDialogShown) << "the orb attack ends in its dialog";
    EXPECT_GT(app.mEndingPanels, 0);
    EXPECT_TRUE(app.mCreditsShown) << "step " << app.mStep;
    EXPECT_EQ(app.mCreditsMusic, 4) << "the ending's music plays on into the credits";
    if (app.mTrackAfterSongEnd >= 0)
    {
        EXPECT_EQ(app.mTrackAfterSongEnd, 1) << "when the song ends the credits go back to the menu's music";
    }
    EXPECT_TRUE(app.mBackInMenu) << "the credits' back button returns to the menu";
}
