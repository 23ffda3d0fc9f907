#pragma once

#include "screens/StoryText.h"

#include "core/RefPtr.h"
#include "graphics/Rect.h"
#include "graphics/SharedImageRef.h"
#include "text/LarkString.h"
#include "widgets/ButtonListener.h"
#include "widgets/DialogListener.h"
#include "widgets/Widget.h"

#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Lark
{

class ButtonWidget;
class DialogButton;
class IconButton;
class Image;
class ScreenHost;
class StoryScreenOrbAttack;

// Plays one story of the story file panel by panel: the picture with its
// overlays, bubbles, text lines, page marks and each panel's music. Modes:
// 0 a new rank was reached (story r for rank r), 1 a story chosen again on
// the map, 2 browsing from the main menu's developer key. Story 0 ends in
// the orb attack; story 13 leads to the credits. Design-space pixels; main
// thread only.
class StoryScreen : public Widget, public ButtonListener, public DialogListener
{
public:
    enum Mode
    {
        kModeProgress = 0,
        kModeReplay = 1,
        kModeBrowse = 2
    };
    enum ButtonId
    {
        kForwardId = 0,
        kBackId = 1,
        kNextStoryId = 2,
        kPreviousStoryId = 3,
        kResetCounterId = 4,
        kFinishId = 5,
        kLeaveId = 6,
        kCreditsId = 7,
        kFirstStoryId = 8 // 8 to 21: story id - 8
    };
    static constexpr int kEndDialogId = 40;
    static constexpr int kEndDialogButtonId = 1002;
    static constexpr int kIntroStory = 0;
    static constexpr int kEndingStory = 13;

    // Takes the host (owned). Loads the group "StoryScreen" (a failure ends
    // the program through the host) and shows panel 0 of the story.
    StoryScreen(ScreenHost* host, int story, int mode);
    ~StoryScreen() override;

    void ShowPanel(int story, int panel);
    void StartOrbAttack(bool debug);
    // The dialog after the orb attack (id 40).
    void OpenEndDialog();

    void ButtonDepress(int id) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void KeyChar(uint16_t character) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void RefreshAll() override;

    // For the texts' layout.
    Rect GetBackButtonRect() const;
    int GetLeaveButtonRight() const;
    LarkString GetPlayerName() const;
    std::tm GetLocalTime() const;
    // A picture under "story/", kept for the screen's life; null when it
    // cannot be loaded.
    Image* LoadStoryImage(const std::string& name);

    int GetStory() const { return mStory; }
    int GetPanel() const { return mPanel; }
    int GetPanelCount() const { return mPanelCount; }
    // The first page mark and the lit one for the panel on show: the count
    // of marks (0 none) and the lit index.
    void GetPageMarks(int& count, int& lit) const;

    ScreenHost* mHost; // owned
    int mMode;
    bool mBrowsing;
    int mStory = -1;
    int mPanel = 0;
    int mPanelCount = 1;
    Image* mPicture = nullptr; // not owned; the cache keeps it
    std::map<std::string, SharedImageRef> mImageCache;
    std::vector<RefPtr<StoryText>> mTexts;
    std::set<int> mStartedTracks;
    DialogButton* mForward = nullptr; // children; owned through the tree
    DialogButton* mBack = nullptr;
    IconButton* mNextStory = nullptr;
    IconButton* mPreviousStory = nullptr;
    DialogButton* mLeave = nullptr;
    DialogButton* mCredits = nullptr;
    StoryScreenOrbAttack* mOrbAttack = nullptr; // child while it runs
    int mDialogCounter = 0;
    // Set by tests: the local time the "Date" substitution uses.
    bool mFixedTimeSet = false;
    std::tm mFixedTime{};

private:
    void CreateButtons();
    void DeleteButtons();
    void UpdateButtons();
    void LoadPanel();
    void RemoveOrbAttack();
    void Finish();
    void ChangeStory(int step);
};

}
