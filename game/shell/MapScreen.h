#pragma once
// The adventure map: the world view of the 13 stages and the stage view
// of one stage's cities, from which the player picks the next mission.
// Positions come from the map's coordinate tables (MapCoords.h); the
// drawing is in MapScreenDraw.cpp.
#include "common/PowerupBits.h"
#include "common/WrappedImage.h"
#include "core/RefPtr.h"
#include "widgets/ButtonListener.h"
#include "widgets/DialogListener.h"
#include "widgets/ListListener.h"
#include "widgets/Widget.h"

#include <vector>

namespace Lark
{

class Board;
class BulwarkProfile;
class ButtonWidget;
class Dialog;
class DialogButton;
class IconButton;
class Image;
class Listbox;
class MemoryImage;
class MissionInfo;
class MyApp;
class PowerupWidget;
class ProfileRecord;
class StageMapButton;
class TrophyMgr;
class WorldMapButton;

class MapScreen : public Widget, public ButtonListener, public DialogListener, public ListListener
{
public:
    static constexpr int kHintDialogId = 42;
    static constexpr int kMenuButtonId = 1000;
    static constexpr int kPlayButtonId = 1001;
    static constexpr int kShuffleButtonId = 1003;
    static constexpr int kNextButtonId = 1004;
    static constexpr int kPreviousButtonId = 1005;
    static constexpr int kWorldButtonId = 1006;
    static constexpr int kStoryButtonId = 1007;

    MapScreen(MyApp* app, bool direct);
    ~MapScreen() override;

    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void HandleMessage(int message, AppMessage* data) override;
    void DrawOverlayPriority(Graphics* g, int32_t priority) override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseWheel(int32_t steps) override { (void)steps; }

    void ButtonDepress(int id) override;
    void ButtonPress(int id) override;
    void DialogButtonDepress(int dialogId, int result) override;
    void ListClicked(int id, int line, int clickCount) override;
    void ListDrawItem(Graphics* g, int id, int line, int y, const LarkString& text, int x, int textY) override;
    void ListHiliteChanged(int id, int oldLine, int newLine) override;

    void ShowTutorialDialog(int textId);
    void UpdateTutorialLocks();

    // Selects a level (negative: the current level) and enters its stage.
    void SelectLevel(int level);
    void SetStage(int stage);
    void SelectCity(int city);
    void SwitchStage(bool next);
    void LeaveToWorld();
    void TestHints();
    void SkipLevelUp();

    int GetStage() const { return mStage; }
    int GetCity() const { return mCity; }
    int GetLevelUpCounter() const { return mLevelUpCounter; }
    int GetSlideCounter() const { return mSlideCounter; }
    int GetSwitchCounter() const { return mSwitchCounter; }
    int GetRank() const;
    MissionInfo* GetMission() const { return mMission.Get(); }
    StageMapButton* GetCityButton(int city) const { return mCityButtons[city]; }
    WorldMapButton* GetStageButton(int stage) const { return mStageButtons[stage]; }
    ButtonWidget* GetPlayButton() const;
    ButtonWidget* GetMenuButton() const;
    // A mission is selected and its game stands on the preview board.
    bool HasLivePreview() const;
    Listbox* GetLevelList() const { return mLevelList; }
    PowerupWidget* GetPowerupWidget() const { return mPowerups; }
    int GetHoveredLine() const { return mHoveredLine; }
    int GetHintText() const { return mHintText; }
    bool GetPlayThrough() const { return mPlayThrough; }
    // The world view's "Your Progress" block as it stands now, in screen
    // pixels: the four panes it draws (left and right glass, top glass,
    // the labels' box; an empty rectangle for a picture that is missing).
    std::vector<Rect> GetStatisticsPanes() const;
    // The information panel's ground and its thumbnail frame at full size,
    // in design pixels (empty rectangles for a picture that is missing).
    Rect GetPanelRect() const;
    // The alpha of the panel's pointer and title lines for the panel's own
    // alpha: lower while the hint about the story and world-map buttons stands.
    int GetPanelTextAlpha(int alpha) const;
    Rect GetPanelFrameRect() const;
    // The best-result box's medal at full size, in design pixels; empty
    // when the selected mission has no result to show.
    Rect GetBestResultMedalRect() const;
    // The small medal of the record's best shots (null without a result).
    Image* GetBestResultMedal() const;

private:
    friend class MapScreenDrawing;

    void CreateChildren();
    void LayOutBottom();
    void PlaceSlidingWidgets();
    void ApplyVisibility();
    void UpdateSelectedMission();
    void LoadLevelPictures();
    void RebuildStageImage();
    void ComputeStats();
    int GetCityStatus(int level) const;
    bool IsBossLevel(int level) const;
    int GetDoneCount(int stage) const;
    int GetLevelCount(int stage) const;
    void SlideEnd();
    void StepSlide();
    void StepSwitch();
    void StepStartDelay();
    void StepLevelUp();
    void StepHover();
    void SetChildrenTakeMouse(bool take);
    void Play(bool fromHint);
    void Shuffle();
    bool AnnouncePowerup();
    void AdvanceCurrentLevel(int step);
    void FillLevelList();
    // The answer to a press outside the open hint (the widget manager's
    // pop-up answers).
    int AnswerPressBesideHint(int x, int y);
    void ControlKey(int letter, bool shift);
    void RecordWin(int medal, bool skipAhead);
    void CountRecord(bool add);
    void ReloadLevels();
    void PlayLevelUpForNextLevel();
    bool HintOpen() const;
    void LetHintAct(Dialog* hint);

    // Drawing (MapScreenDraw.cpp).
    void DrawWorldLayer(Graphics* g);
    void DrawStageLayer(Graphics* g);
    void DrawStatisticsBox(Graphics* g);
    void DrawOverlays(Graphics* g);
    void DrawStageTitle(Graphics* g, int alpha);
    void DrawStageName(Graphics* g);
    void DrawInfoPanel(Graphics* g, int alpha);
    void DrawBestResult(Graphics* g);
    // The best-result box under the target medals (the panel's x and size).
    Rect GetBestResultBox() const;
    void DrawBossNotice(Graphics* g);
    void DrawLevelPreview(Graphics* g);
    void DrawLevelList(Graphics* g, int frameX, int frameY, int frameWidth);
    void DrawStamp(Graphics* g, int frameX, int frameY, int frameHeight);
    void DrawBossFace(Graphics* g, int x, int y, int fixedCell);
    // The information panel's scale during a level-up (1 otherwise).
    float GetPanelScale() const;
    void PlaceStageButtons();
    // City paths, arrows and city markers, drawn into the stage picture.
    void DrawStagePicture(Graphics* g);

    MyApp* mApp;           // not owned
    TrophyMgr* mTrophyMgr; // not owned
    RefPtr<BulwarkProfile> mProfile;
    bool mDirect;
    bool mFirstAddition = true;

    int mStage = -1;
    int mCity = -1;
    RefPtr<MissionInfo> mMission;
    RefPtr<ProfileRecord> mRecord;
    std::vector<WrappedImageRef> mLevelPictures;
    Board* mPreviewBoard = nullptr; // owned, never in the widget tree

    RefPtr<RefCountWrap<MemoryImage>> mStageImage;
    RefPtr<RefCountWrap<MemoryImage>> mPreviousStageImage;
    int mSwitchCounter = 0;
    int mPreviousStage = -1;
    int mSwitchFromX = 0, mSwitchFromY = 0, mSwitchToX = 0, mSwitchToY = 0;
    int mSwitchNewFromX = 0, mSwitchNewFromY = 0;

    int mSlideCounter = 0;
    int mSlideDirection = 1;
    int mOverviewCounter = 0;

    bool mAdvancePending = false;
    int mLevelUpCounter = 0;
    int mLevelUpTarget = 0;
    bool mMoveAfterLevelUp = true;
    int mStartDelay = 0;

    int mHoveredLine = -1;
    int mZoomCounter = 0;
    int mStillCounter = 0; // updates the mouse stayed still, 0 when not counting
    int mLastMouseX = -1;
    int mLastMouseY = -1;
    int mPreviewX = 0; // the hovered line's place on the screen
    int mPreviewY = 0;
    int mListIdleCounter = 0;
    bool mListPlaced = false;

    // A press on Play closed the reminder: that press's click plays on at
    // once. The press carries it to the play button (mPlayThroughPress), and
    // any later press of Play without it drops it, so a press dragged off
    // Play leaves nothing behind for the next click.
    bool mPlayThrough = false;
    bool mPlayThroughPress = false;
    int mHintText = 0; // text of the open hint, 0 none
    std::vector<PowerupBits> mPowerupQueue;
    bool mPowerupHidden = false; // a boss mission: no power-up choice

    // Per-mission medal states and per-stage states of the trophy
    // statistics (-1: no statistics).
    std::vector<int> mMissionStates;
    int mStageStates[13] = {};
    // The stage buttons' "perfect" marks: their world pictures are skipped.
    bool mPerfectMarks[13] = {};
    WrappedImageRef mStampImage; // made once from its text

    StageMapButton* mCityButtons[11] = {};
    WorldMapButton* mStageButtons[13] = {};
    DialogButton* mMenuButton = nullptr;
    DialogButton* mPlayButton = nullptr;
    IconButton* mNextButton = nullptr;
    IconButton* mPreviousButton = nullptr;
    IconButton* mStoryButton = nullptr;
    IconButton* mWorldButton = nullptr;
    IconButton* mShuffleButton = nullptr;
    IconButton* mWorldShuffleButton = nullptr;
    PowerupWidget* mPowerups = nullptr; // the power-up row, made once
    Listbox* mLevelList = nullptr;      // drawn by the information panel
    int mPowerupsHomeY = 676;
    int mPlayHomeY = 683;
    bool mStageButtonsPlaced = false;
};

}
