#pragma once
// The main menu: four mode buttons in a column on the right, the player's
// name above a change-player button, four buttons along the bottom. Relax
// and duel stay locked below 2 levels reached, challenge until all 137.
// After loading its buttons slide in (presses are ignored meanwhile).
#include "shell/MainMenuRules.h"

#include "core/RefPtr.h"
#include "widgets/ButtonListener.h"
#include "widgets/DialogListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Widget.h"

#include <memory>

namespace Lark
{

class BulwarkProfile;
class ButtonWidget;
class MainMenu;
class MyApp;
class SimpleLabelButton;
class WidgetSlider;

// The sparkles' corner of the menu background (577 x 591 at the origin),
// redrawn alone while nothing else on the menu changes.
class MainMenuSparkles : public Widget
{
public:
    explicit MainMenuSparkles(MainMenu* menu);
    ~MainMenuSparkles() override;
    void Draw(Graphics* g) override;

    MainMenu* mMenu; // not owned
    int mDrawStamp = -1; // the menu's update count when it last drew the sparkles
};

class MainMenu : public Widget, public ButtonListener, public DialogListener
{
public:
    static constexpr int kQuitDialogId = 5;
    static constexpr int kLockedDialogId = 1;
    static constexpr int kAnnounceDialogId = 18;
    static constexpr int kMissionListDialogId = 17;

    explicit MainMenu(MyApp* app);
    ~MainMenu() override;

    void StartSlideIn();

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void RefreshAll() override;
    void HandleMessage(int message, AppMessage* data) override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;

    void ButtonDepress(int id) override;
    void DialogButtonDepress(int dialogId, int result) override;

    // The sparkles at the menu's slide offset; also for the sparkles widget.
    void DrawSparkles(Graphics* g, int offsetX);
    void RefreshLocks();
    void TestAnnouncement();

    const MainMenuLocks& GetLocks() const { return mLocks; }
    int GetSlideCounter() const { return mSlideCounter; }
    ButtonWidget* GetButton(int id) const { return id >= 0 && id < 9 ? mButtons[id] : nullptr; }

private:
    void BuildButtons();
    void DeleteButtons();
    void LayOut();
    void ShowLockedNotice(int textId);
    void AskQuit();
    void StartDuelFromMenu();
    void SkipLevels(int step);
    // Developer: mission 0 at once, its opening skipped.
    void QuickStartFirstMission();
    bool DeveloperOverride() const;
    // Developer tools of the keys.
    void LoadLevelFile(bool askForFile);
    void ShowMissionList();
    void NetworkTest(int player);
    void WatchReplay();
    void ShowTrophies();
    void AwardTrophies(bool alt);
    void WriteRecords();

    MyApp* mApp; // not owned
    RefPtr<BulwarkProfile> mProfile;
    ButtonWidget* mButtons[9] = {}; // ids 0 to 8; owned children
    ButtonWidget* mBottomRow[4] = {}; // ids 6, 5, 4, 7, left to right
    MainMenuLocks mLocks;
    bool mAnnouncementPending = true;
    int mSlideCounter = 0;
    std::unique_ptr<WidgetSlider> mSlider;
    std::unique_ptr<MainMenuSparkles> mSparkles;
    int mSparkleCounter = 0;
    bool mLevelReadout = false;
    // Start-up timing (GLIMMER_STARTUP_TIMING set): the first frame has
    // been drawn, and its time reported.
    bool mFirstFrameDrawn = false;
    bool mFirstFrameReported = false;
};

}
