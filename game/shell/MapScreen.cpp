/*
 * Runs the adventure map screen: a world view of stages and a stage view of one stage's cities,
 * with a level list, a live mission preview, the power-up row and tutorial hints. Update steps
 * each animation in turn (stage switch, slide, start delay, level-up, list zoom) on counters that
 * ApplyVisibility and PlaceSlidingWidgets read. Choosing a city runs SetStage, SelectCity and
 * UpdateSelectedMission, which writes the current level to the profile and loads the mission's
 * pictures and preview. Hints are TutorialDialogs; closing one sets profile flags and may chain
 * the next hint or a power-up announcement.
 */
#include "shell/MapScreen.h"

#include "MyApp.h"
#include "common/GameHelpers.h"
#include "common/GameWidgets.h"
#include "common/ImageMgr.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/IconButton.h"
#include "dialogs/PowerupWidget.h"
#include "dialogs/StageMapButton.h"
#include "dialogs/WorldMapButton.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/BoardHooks.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "play/TutorialDialog.h"
#include "progress/BulwarkProfile.h"
#include "progress/ProfileRecord.h"
#include "progress/TrophyMgr.h"
#include "shell/MapCoords.h"
#include "shell/MapDrawing.h"
#include "shell/MapRules.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "math/Interpolation.h"
#include "math/MersenneTwister.h"
#include "resources/ResourceManager.h"
#include "app/AppMessage.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/ModalFlags.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Lark
{

namespace
{
constexpr int kKeyControl = 17;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kProgressChangedMessage = 31;
constexpr int kPressOutsidePopupMessage = 22;
constexpr int kListStep = 38; // the level previews' hint (1056): its step and flag
// The list shows three 102-pixel lines plus a 4-pixel inset at top and bottom, 314 pixels in all.
constexpr int kLineHeight = 102;
constexpr int kListInset = 4;
constexpr int kListWidth = 144;
constexpr int kListLines = 3;
constexpr int kZoomSteps = 10;
// Counters in updates: the rest before zooming, the hover time that marks the list hint as seen,
// and the slide and start-delay lengths.
constexpr int kStillUpdates = 10;
constexpr int kListIdleUpdates = 300;
constexpr int kSlideFrames = 20;
constexpr int kStartDelay = 20;
constexpr int kPlayHomeX = 800;
constexpr int kBelowScreenY = 781;

bool KeyHeld(int key)
{
    // Without an app or a widget manager, no key counts as held.
    return gLarkApp != nullptr && gLarkApp->mWidgetManager != nullptr && gLarkApp->mWidgetManager->mKeyDown[key];
}
}

MapScreen::MapScreen(MyApp* app, bool direct)
    : mApp(app), mTrophyMgr(app->mTrophyMgr), mProfile(app->GetCurrentProfile()), mDirect(direct)
{
    // The preview board lives as long as the screen and is deleted in the destructor.
    mPreviewBoard = new Board(app);
    // The stage and city positions must be filled before RebuildStageImage and ApplyVisibility
    // read them.
    FillMapCoordTables();
    for (int i = 0; i < kMapStageCount; ++i)
    {
        WorldMapButton::sRegionImagePos[i] = gMapWorldPicturePos[i];
        WorldMapButton::sRegionCentre[i] = gMapStageMarker[i];
    }
    ResourceManager* resources = app->mResourceManager;
    // A resource failure is reported, but construction goes on.
    if (resources != nullptr && (!resources->LoadResources("MapScreen") || !ExtractResourcesByName(*resources, "MapScreen")))
        app->ShowResourceError(true);
    // LayOutBottom and ApplyVisibility need the buttons made here.
    CreateChildren();
    ComputeStats();
    LayOutBottom();
    ApplyVisibility();
}

MapScreen::~MapScreen()
{
    // Iterates over a copy because RemoveWidget changes mChildren. Every child is deleted here,
    // including the bottom buttons and the power-up row.
    for (Widget* child : std::vector<Widget*>(mChildren.begin(), mChildren.end()))
    {
        RemoveWidget(child);
        delete child;
    }
    delete mPreviewBoard;
}

ButtonWidget* MapScreen::GetPlayButton() const
{
    return mPlayButton;
}

ButtonWidget* MapScreen::GetMenuButton() const
{
    return mMenuButton;
}

void MapScreen::CreateChildren()
{
    for (int i = 0; i < kMapStageCount; ++i)
    {
        // There is one button per stage, shown only in the world view.
        mStageButtons[i] = new WorldMapButton(this, i);
        mStageButtons[i]->SetVisible(false);
        AddWidget(mStageButtons[i]);
    }
    for (int i = 0; i < 11; ++i)
    {
        // Eleven city buttons serve whichever stage is shown, and ApplyVisibility places them.
        mCityButtons[i] = new StageMapButton(this, i);
        mCityButtons[i]->SetVisible(false);
        AddWidget(mCityButtons[i]);
    }
    auto icon = [this](int id, Image* image, int tip) {
        IconButton* button = new IconButton(nullptr, id, this, image);
        // A tip id of 0 means no tooltip.
        if (tip > 0)
            button->SetToolTip(tip, -1);
        button->SetVisible(false);
        // The map draws its icon buttons in its layers.
        button->mFlagsRemove |= FlagDraw;
        AddWidget(button);
        return button;
    };
    mNextButton = icon(kNextButtonId, IMAGE_UI_BUTTON_ARROW_RIGHT, 0);
    mPreviousButton = icon(kPreviousButtonId, IMAGE_UI_BUTTON_ARROW_LEFT, 0);
    mStoryButton = icon(kStoryButtonId, IMAGE_MAP_BUTTON_STORY, 723);
    mWorldButton = icon(kWorldButtonId, IMAGE_MAP_BUTTON_WORLDMAP, 722);
    mShuffleButton = icon(kShuffleButtonId, IMAGE_MAP_BUTTON_SHUFFLE, 724);
    // A second shuffle button with the same id serves the world view; it is placed at x 988 minus
    // the world button's width.
    mWorldShuffleButton = icon(kShuffleButtonId, IMAGE_MAP_BUTTON_SHUFFLE, 724);
    mWorldShuffleButton->Move(988 - mWorldButton->mWidth, 23);

    // The level list: one picture line per level of the selected mission,
    // drawn by the information panel into its thumbnail frame.
    mLevelList = gDialogSkin ? gDialogSkin->CreateListbox(0, this) : new Listbox(0, this, nullptr);
    mLevelList->mFrameImage = nullptr;
    ListWidget* list = mLevelList->mList;
    list->mOwnerDraw = true;
    list->mItemHeight = kLineHeight;
    list->mDrawOutline = false;
    list->mFillBackground = false;
    list->mHandOverLines = false;
    list->mTextInsets = BoxMargins(0, kListInset, 0, kListInset);
    list->mBarInsets = BoxMargins(0, kListInset, 0, kListInset);
    list->mWheelStep = 2.0;
    // All nine list colours are made transparent, and the map draws the lines itself.
    for (int i = 0; i < 9; ++i)
        list->SetColor(i, Color(0, 0, 0, 0));
    mLevelList->mFlagsRemove |= FlagDraw;
    mLevelList->SetVisible(false);
    AddWidget(mLevelList);
}

void MapScreen::LayOutBottom()
{
    // This also runs on a properties reload, so the old menu and play buttons are removed and
    // deleted before new ones are made.
    for (DialogButton** slot : {&mMenuButton, &mPlayButton})
        if (*slot != nullptr)
        {
            RemoveWidget(*slot);
            delete *slot;
            *slot = nullptr;
        }
    mMenuButton = CreateGameButton(kMenuButtonId, this, GetLocString(710));
    // Falls back to a plain dialog button when no game button is made.
    if (mMenuButton == nullptr)
        mMenuButton = new DialogButton(nullptr, kMenuButtonId, this);
    mMenuButton->Resize(30, 32, 228, std::max(mMenuButton->mHeight, 40));
    // Drawn by the map: the menu button over the borders, the play button
    // in the stage layer.
    mMenuButton->mFlagsRemove |= FlagDraw;
    AddWidget(mMenuButton);
    mPlayButton = CreateGameButton(kPlayButtonId, this, GetLocString(705));
    if (mPlayButton == nullptr)
        mPlayButton = new DialogButton(nullptr, kPlayButtonId, this);
    // The power-up row joins the bottom once it lands; the play button keeps
    // its own home meanwhile.
    if (mPowerups == nullptr)
    {
        // The power-up row is made once and survives later layouts.
        mPowerups = new PowerupWidget(mApp, mProfile.Get(), 0);
        AddWidget(mPowerups);
    }
    const int width = mPowerups->mWidth;
    // A row wider than 349 is centred between 28 and 800, so width 400 gives x 214. A narrower row
    // is centred on 460, so width 300 gives x 310.
    const int x = width > 349 ? 28 + (800 - 28 - width) / 2 : 460 - width / 2;
    mPowerupsHomeY = 745 - mPowerups->mHeight;
    mPowerups->Resize(x, mPowerupsHomeY, width, mPowerups->mHeight);
    // Play sits at x 800 at least, or overlapping the row's right end by 5 pixels.
    mPlayButton->Resize(std::max(kPlayHomeX, x + width - 5), 683, 170, mPlayButton->mHeight);
    mPlayHomeY = 683;
    mPlayButton->mFlagsRemove |= FlagDraw;
    AddWidget(mPlayButton);
    PlaceSlidingWidgets();
}

void MapScreen::PlaceSlidingWidgets()
{
    int t;
    // During a level-up, t is counter - 180, so it enters the slide range only from 180 on; a
    // pending advance with counter 0 gives -180. Otherwise t is the slide counter, or at rest 0 in
    // the world view and the full frame count in a stage view.
    if (mLevelUpCounter > 0 || mAdvancePending)
        t = mLevelUpCounter - 180;
    else if (mSlideCounter > 0)
        t = mSlideCounter;
    else
        t = mStage < 0 ? 0 : kSlideFrames;
    if (mPlayButton != nullptr)
        mPlayButton->Move(mPlayButton->mX, InterpolateInt(t, kBelowScreenY, mPlayHomeY, kSlideFrames));
    if (mPowerups != nullptr)
        mPowerups->Move(mPowerups->mX, InterpolateInt(t, kBelowScreenY, mPowerupsHomeY, kSlideFrames));
}

bool MapScreen::HasLivePreview() const
{
    return mMission && !mLevelPictures.empty() && mPreviewBoard->GetLogic() != nullptr;
}

int MapScreen::GetRank() const
{
    return mProfile ? mProfile->GetRank() : 0;
}

int MapScreen::GetLevelCount(int stage) const
{
    return GetLevelsInRank(stage);
}

int MapScreen::GetDoneCount(int stage) const
{
    return mProfile ? mProfile->GetLevelsDoneInRank(stage) : 0;
}

void MapScreen::ComputeStats()
{
    mMissionStates.clear();
    // Without statistics, every stage reads state 2 and the mission list stays empty.
    std::fill(std::begin(mStageStates), std::end(mStageStates), 2);
    if (mTrophyMgr == nullptr || !mProfile)
        return;
    mTrophyMgr->ComputeStats(mProfile.Get());
    mMissionStates = mTrophyMgr->mMissionMedals;
    for (int i = 0; i < kMapStageCount; ++i)
        mStageStates[i] = mTrophyMgr->mRankMedalState[i];
}

bool MapScreen::IsBossLevel(int level) const
{
    MissionInfo* mission = mApp->mLevelParser != nullptr ? mApp->mLevelParser->GetMission(level) : nullptr;
    return mission != nullptr && mission->IsBoss();
}

int MapScreen::GetCityStatus(int level) const
{
    // Levels run 11 per stage, so level 25 is stage 2, city 3.
    const int stage = level / 11;
    const int city = level % 11;
    const int done = GetDoneCount(stage);
    bool mastered = false;
    // Mastery is looked up only for done cities, the only ones that can show it.
    if (city < done && mApp->mLevelParser != nullptr && mProfile)
        if (MissionInfo* mission = mApp->mLevelParser->GetMission(level))
            mastered = mProfile->IsWithinTopTarget(mission);
    // A level beyond the medal list gives -1, which GetMapCityStatus shows as 2.
    const int medal = level < static_cast<int>(mMissionStates.size()) ? mMissionStates[level] : -1;
    return GetMapCityStatus(city, done, mastered, medal);
}

void MapScreen::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // The start choice runs only on the first addition.
    if (!mFirstAddition)
        return;
    mFirstAddition = false;
    // There are three starts. The overview runs when a completion notice is due and all levels are
    // reached. A direct open selects the current level at once. Otherwise a 20-update delay runs,
    // which leads into a level-up when the profile's map-return mark is set.
    if (mProfile && mProfile->GetCompletionNotice() && mProfile->HasReachedAllLevels())
        mOverviewCounter = 1;
    else if (mDirect)
        SelectLevel(-1);
    else
    {
        mStartDelay = kStartDelay;
        // The target is the current level, and a level-up needs it to lie in 1..137.
        mLevelUpTarget = mProfile ? mProfile->GetCurrentLevel() : 0;
        if (mProfile && mLevelUpTarget >= 1 && mLevelUpTarget <= 137)
        {
            mAdvancePending = mProfile->mMapReturn;
            if (mAdvancePending)
                PlaceSlidingWidgets();
        }
    }
    if (mProfile)
        mProfile->mMapReturn = false;
}

void MapScreen::SelectLevel(int level)
{
    // A level of -1 means the profile's current level.
    if (level < 0)
        level = mProfile ? mProfile->GetCurrentLevel() : 0;
    // The stage is clamped to 12 and the city to the stage's last level; level 137 gives stage 12,
    // city 5, before that clamp.
    const int stage = std::min(level / 11, 12);
    int city = level - stage * 11;
    if (city >= GetLevelCount(stage))
        city = GetLevelCount(stage) - 1;
    SetStage(stage);
    SelectCity(city);
}

void MapScreen::SetStage(int stage)
{
    // The same stage gives no slide and no reset.
    if (stage == mStage)
        return;
    if (mProfile)
        mProfile->SetCompletionNotice(false);
    mStage = stage;
    // City -1 makes the following SelectCity always apply, even for the city that was already
    // shown.
    mCity = -1;
    mStartDelay = 0;
    RebuildStageImage();
    // A slide-in starts, and the buttons stay hidden until SlideEnd.
    mSlideCounter = 1;
    mSlideDirection = 1;
    for (StageMapButton* b : mCityButtons)
        b->SetVisible(false);
    for (WorldMapButton* b : mStageButtons)
        b->SetVisible(false);
    mApp->ClearUpdateBacklog(false);
}

void MapScreen::SelectCity(int city)
{
    if (city == mCity || mStage < 0)
        return;
    for (StageMapButton* b : mCityButtons)
        b->mHighlighted = false;
    mCity = city;
    // The city is remembered per stage, so a return to that stage selects it again.
    gMapLastCity[mStage] = city;
    if (city >= 0 && city < 11)
        mCityButtons[city]->mHighlighted = true;
    // The profile's current level follows the selection.
    if (mProfile)
        mProfile->SetCurrentLevel(mStage * 11 + city);
    UpdateSelectedMission();
    mApp->ClearUpdateBacklog(false);
    MarkDirty();
}

void MapScreen::UpdateSelectedMission()
{
    mListIdleCounter = 0;
    MissionInfo* mission = nullptr;
    if (mStage >= 0 && mCity >= 0 && mApp->mLevelParser != nullptr)
        mission = mApp->mLevelParser->GetMission(mStage * 11 + mCity);
    if (mission != nullptr)
    {
        mMission = mission;
        mRecord = mProfile ? mProfile->FindMissionRecord(mission->GetId(), false) : nullptr;
        mission->ApplyBallBalance();
        // Boss missions hide the power-up row.
        mPowerupHidden = mission->IsBoss();
        if (mPowerups != nullptr)
            mPowerups->SetHidden(mPowerupHidden);
        LoadLevelPictures();
        FillLevelList();
    }
    else
    {
        // Without a mission, the city selection is dropped and the stage-view icons are hidden.
        mLevelPictures.clear();
        mMission = nullptr;
        mRecord = nullptr;
        mCity = -1;
        mPowerupHidden = false;
        if (mPowerups != nullptr)
            mPowerups->SetHidden(false);
        if (mPreviewBoard != nullptr)
            mPreviewBoard->SetLogic(nullptr);
        FillLevelList();
        for (IconButton* b : {mNextButton, mPreviousButton, mWorldButton, mStoryButton})
            b->SetVisible(false);
    }
    ApplyVisibility();
}

void MapScreen::FillLevelList()
{
    mHoveredLine = -1;
    mZoomCounter = 0;
    if (mLevelPictures.empty())
    {
        mLevelList->SetVisible(false);
        return;
    }
    ListWidget* list = mLevelList->mList;
    list->RemoveAll();
    // The lines carry no text; only their count matters for scrolling and hovering.
    const int count = static_cast<int>(mLevelPictures.size());
    for (int i = 0; i < count; ++i)
    {
        list->AddLine(LarkString(), false);
        list->SetLineColor(i, Color(0, 0, 0, 0));
    }
    list->UpdateScrollRange();
    const int height = kListLines * kLineHeight + 2 * kListInset;
    mLevelList->Resize(mLevelList->mX, mLevelList->mY, kListWidth, height);
    // The list is three lines tall. The scrollbar's width is added only when the scrollbar shows.
    if (mLevelList->mScrollbar->mVisible)
        mLevelList->Resize(mLevelList->mX, mLevelList->mY, kListWidth + mLevelList->mScrollbarWidth, height);
    mListPlaced = false;
    mLevelList->mScrollbar->SetValueImmediate(count);
    mLevelList->SetVisible(true);
}

void MapScreen::LoadLevelPictures()
{
    mLevelPictures.clear();
    if (mPreviewBoard->GetImageCache() != nullptr)
        mPreviewBoard->GetImageCache()->Clear();
    // The live preview: a mission game of its own on the preview board,
    // built but never started.
    RefPtr<MissionLogic> preview(new MissionLogic(mPreviewBoard, GameLogic::kModeMission, mMission.Get()));
    // The levels are built but the game never starts; the board updates the preview while the map
    // has the focus.
    preview->BuildRoundLevels();
    mPreviewBoard->SetLogic(preview.Get());
    for (int i = 0; i < mMission->GetLevelCount(); ++i)
    {
        // A 1 x 1 placeholder per level keeps the count. Only the first placeholder is replaced,
        // by the mission's thumbnail strip when it loads.
        WrappedImageRef placeholder(new WrappedImage(new MemoryImage(), true));
        placeholder->Get()->Create(1, 1);
        mLevelPictures.push_back(placeholder);
    }
    if (!mLevelPictures.empty())
    {
        WrappedImageRef strip = mMission->LoadThumbnail();
        if (strip)
            mLevelPictures[0] = strip;
    }
    mApp->ClearUpdateBacklog(false);
}

void MapScreen::ApplyVisibility()
{
    // All buttons stay hidden throughout a slide or a switch.
    const bool moving = mSlideCounter > 0 || mSwitchCounter > 0;
    const int rank = GetRank();
    for (int i = 0; i < 11; ++i)
    {
        bool shown = false;
        if (!moving && mStage >= 0)
            shown = i < GetMapOpenCityCount(GetLevelCount(mStage), GetDoneCount(mStage));
        if (mStage < 0)
            mCityButtons[i]->mHighlighted = false;
        if (shown)
            mCityButtons[i]->SetStatus(gMapCityPos[mStage * 11 + i], GetCityStatus(mStage * 11 + i),
                                       IsBossLevel(mStage * 11 + i));
        mCityButtons[i]->SetVisible(shown);
    }
    for (int i = 0; i < kMapStageCount; ++i)
    {
        // In the world view, every stage up to the rank gets a button, and the rank's stage is lit
        // unless it is 12.
        const bool shown = !moving && mStage < 0 && i <= rank;
        mStageButtons[i]->SetVisible(shown);
        mStageButtons[i]->mLit = i == rank && i != 12;
        // The perfect marks are kept for DrawMapWorldPictures and also mute the button's hover.
        mPerfectMarks[i] = GetMapStagePerfectMark(i, rank, mStageStates[i], IsDebugMode());
        mStageButtons[i]->mSubduedOver = mPerfectMarks[i];
    }
    const bool stageView = mStage >= 0 && !moving;
    for (IconButton* b : {mNextButton, mPreviousButton, mWorldButton, mStoryButton})
        b->SetVisible(stageView && rank > 0 && mMission);
    const bool all = mProfile && mProfile->HasReachedAllLevels();
    mShuffleButton->SetVisible(all && stageView);
    mWorldShuffleButton->SetVisible(all && mStage < 0 && !moving);
}

void MapScreen::RebuildStageImage()
{
    mStageImage = nullptr;
    if (mStage < 0)
        return;
    static Image** const arts[13] = {&IMAGE_MAP_STAGE_STAGE1,  &IMAGE_MAP_STAGE_STAGE2,  &IMAGE_MAP_STAGE_STAGE3,
                                     &IMAGE_MAP_STAGE_STAGE4,  &IMAGE_MAP_STAGE_STAGE5,  &IMAGE_MAP_STAGE_STAGE6,
                                     &IMAGE_MAP_STAGE_STAGE7,  &IMAGE_MAP_STAGE_STAGE8,  &IMAGE_MAP_STAGE_STAGE9,
                                     &IMAGE_MAP_STAGE_STAGE10, &IMAGE_MAP_STAGE_STAGE11, &IMAGE_MAP_STAGE_STAGE12,
                                     &IMAGE_MAP_STAGE_STAGE13};
    static Image** const infected[13] = {
        &IMAGE_MAP_STAGE_STAGE1_INFECTED,  &IMAGE_MAP_STAGE_STAGE2_INFECTED,  &IMAGE_MAP_STAGE_STAGE3_INFECTED,
        &IMAGE_MAP_STAGE_STAGE4_INFECTED,  &IMAGE_MAP_STAGE_STAGE5_INFECTED,  &IMAGE_MAP_STAGE_STAGE6_INFECTED,
        &IMAGE_MAP_STAGE_STAGE7_INFECTED,  &IMAGE_MAP_STAGE_STAGE8_INFECTED,  &IMAGE_MAP_STAGE_STAGE9_INFECTED,
        &IMAGE_MAP_STAGE_STAGE10_INFECTED, &IMAGE_MAP_STAGE_STAGE11_INFECTED, &IMAGE_MAP_STAGE_STAGE12_INFECTED,
        &IMAGE_MAP_STAGE_STAGE13_INFECTED};
    // Stages at or past the rank use their infected art.
    Image* art = mStage >= GetRank() ? *infected[mStage] : *arts[mStage];
    if (art == nullptr)
        return;
    // The buttons' states are refreshed before the picture is drawn.
    ApplyVisibility();
    mStageImage = new WrappedImage(new MemoryImage(), true);
    mStageImage->Get()->Create(art->GetWidth(), GetMapStagePictureHeight(mStage, art->GetHeight()));
    Graphics g(mStageImage->Get());
    g.DrawImage(art, 0, 0);
    // Translating by the stage position lets DrawStagePicture draw in screen coordinates while it
    // draws into the image.
    g.Translate(-gMapStagePos[mStage].mX, -gMapStagePos[mStage].mY);
    DrawStagePicture(&g);
}

void MapScreen::HandleMessage(int message, AppMessage* data)
{
    if (message == kPressOutsidePopupMessage)
    {
        Dialog* hint = mApp->GetDialog(kHintDialogId);
        // Only presses beside the map's own hint are answered, and the answer goes back through
        // the message.
        if (data != nullptr && hint != nullptr && data->data == hint)
            data->result = AnswerPressBesideHint(data->value1, data->value2);
        return;
    }
    if (message != kProgressChangedMessage)
        return;
    // A progress change rebuilds the stats, the stage picture (whose infected art may change) and
    // the buttons.
    ComputeStats();
    RebuildStageImage();
    ApplyVisibility();
    MarkDirty();
}

// The answer to the widget manager: 1 keeps the hint and consumes the
// press; the power-up row's press goes on with the hint kept; 0 lets the
// press go on once the hint is closed.
int MapScreen::AnswerPressBesideHint(int x, int y)
{
    auto inside = [x, y](Widget* w) {
        return w != nullptr && w->mVisible && x >= w->mX && y >= w->mY && x < w->mX + w->mWidth &&
               y < w->mY + w->mHeight;
    };
    auto enabled = [&inside](ButtonWidget* b) { return inside(b) && !b->mDisabled; };
    bool onCity = false;
    // The city check matters only for hint 727, which asks for a click on a city.
    for (StageMapButton* city : mCityButtons)
        onCity = onCity || (city != nullptr && inside(city));
    switch (GetMapHintPress(inside(mPowerups), enabled(mPlayButton), enabled(mMenuButton), mHintText == 1056,
                            onCity && mHintText == 727))
    {
    case MapHintPress::kKeep:
        return 1;
    case MapHintPress::kPassToPowerups:
        return WidgetManager::kPopupKeepAndPass;
    case MapHintPress::kCloseForPlay:
        // The press goes on to the play button: its click, and only its
        // click, then plays at once.
        mPlayThrough = true;
        mPlayThroughPress = true;
        DialogButtonDepress(kHintDialogId, 1001);
        return 0;
    case MapHintPress::kCloseForMenu:
    case MapHintPress::kCloseForCity:
        DialogButtonDepress(kHintDialogId, 1001);
        return 0;
    }
    return 1;
}

void MapScreen::SetChildrenTakeMouse(bool take)
{
    // Without its children under the mouse the map itself hears a press,
    // which skips the level-up.
    mMouseChildren = take;
}

void MapScreen::SlideEnd()
{
    // SlideEnd also runs after direct selections, so the buttons and the bottom row settle at
    // once.
    ApplyVisibility();
    PlaceSlidingWidgets();
    // No hint interrupts a running level-up; the level-up tests hints itself when it ends.
    if (mLevelUpCounter == 0)
        TestHints();
    MarkDirty();
}

void MapScreen::StepSlide()
{
    if (mSlideCounter <= 0)
        return;
    // A slide-out plays its sound on its first step. A slide-in plays its sound on its first step
    // unless a level-up plays its own sounds.
    if (mSlideDirection == -1 && mSlideCounter == kSlideFrames)
        mApp->PlaySample(SOUND_WHOOSH1_ID);
    if (mSlideDirection == 1 && mSlideCounter == 1 && mLevelUpCounter == 0)
        mApp->PlaySample(SOUND_WHOOSH2_ID);
    mSlideCounter += mSlideDirection;
    // A slide-in counts from 1 up to 20 and a slide-out from 20 down to 0; reaching either end
    // stops it.
    if (mSlideCounter >= 1 && mSlideCounter <= 19)
    {
        PlaceSlidingWidgets();
        MarkDirty();
        return;
    }
    const bool out = mSlideDirection == -1;
    mSlideCounter = 0;
    if (out)
    {
        // After sliding out, the map shows the world view.
        mStage = -1;
        mCity = -1;
        UpdateSelectedMission();
    }
    SlideEnd();
}

void MapScreen::SwitchStage(bool next)
{
    // There is no switch in the world view or while sliding out.
    if (mStage < 0 || (mSlideCounter > 0 && mSlideDirection == -1))
        return;
    bool wrapped = false;
    const int target = GetMapSwitchTarget(mStage, next, GetRank(), wrapped);
    if (target == mStage)
        return;
    const int old = mStage;
    // The old picture is kept so it can slide off beside the new one.
    mPreviousStageImage = mStageImage;
    mPreviousStage = old;
    SetStage(target);
    mSlideCounter = 0; // a switch, not a slide
    const int last = gMapLastCity[target];
    // The remembered city is used only if it is still open; otherwise city 0 is selected.
    SelectCity(last < GetMapOpenCityCount(GetLevelCount(target), GetDoneCount(target)) ? last : 0);
    SlideEnd();
    // Without both pictures, the switch happens without animation.
    if (!mPreviousStageImage || !mStageImage)
    {
        mPreviousStageImage = nullptr;
        return;
    }
    const double a = GetMapSwitchDirection(old, target, next, wrapped) * 3.14159265358979323846 / 180.0;
    const int dx = static_cast<int>(std::lround(800.0 * std::cos(a)));
    // y is negated because screen y grows downwards; angle 0 gives dx 800 and dy 0.
    const int dy = static_cast<int>(std::lround(-800.0 * std::sin(a)));
    mSwitchFromX = gMapStagePos[old].mX;
    mSwitchFromY = gMapStagePos[old].mY;
    // The old picture slides 800 pixels away against the direction, and the new one enters from
    // 800 pixels along it. At angle 0 the old picture moves left and the new one comes in from the
    // right.
    mSwitchToX = mSwitchFromX - dx;
    mSwitchToY = mSwitchFromY - dy;
    mSwitchNewFromX = gMapStagePos[target].mX + dx;
    mSwitchNewFromY = gMapStagePos[target].mY + dy;
    mSwitchCounter = 1;
    ApplyVisibility();
}

void MapScreen::StepSwitch()
{
    if (mSwitchCounter <= 0)
        return;
    ++mSwitchCounter;
    MarkDirty();
    // The switch ends once the counter passes 19; it then releases the old picture and shows the
    // buttons.
    if (mSwitchCounter > 19)
    {
        mSwitchCounter = 0;
        mPreviousStageImage = nullptr;
        ApplyVisibility();
    }
}

void MapScreen::StepStartDelay()
{
    // The delay counts down and acts only on the update where it reaches 0.
    if (mStartDelay <= 0 || --mStartDelay > 0)
        return;
    if (mAdvancePending)
    {
        mAdvancePending = false;
        for (StageMapButton* b : mCityButtons)
            b->mHighlighted = false;
        // The level-up starts on the level before the target (0 at least). The map stops routing
        // the mouse to its children, so any press on it skips the level-up.
        mLevelUpCounter = 1;
        SetChildrenTakeMouse(false);
        SelectLevel(std::max(mLevelUpTarget - 1, 0));
    }
    else
        SelectLevel(-1);
}

void MapScreen::StepLevelUp()
{
    if (mLevelUpCounter <= 0)
        return;
    const MapLevelUpStep step = GetMapLevelUpStep(mLevelUpCounter, mLevelUpTarget);
    if (step.mSound >= 0)
        mApp->PlaySample(step.mSound);
    // The counter is set to 180 and then raised to 181 below, so the move-on step is skipped for
    // the last level.
    if (step.mJumpTo180)
        mLevelUpCounter = 180;
    if (step.mMoveOn)
    {
        // Moving on selects the next city in the same stage, or switches to the next stage at its
        // city 0.
        const int stage = std::min(mLevelUpTarget / 11, 12);
        if (stage == mStage)
            SelectCity(mLevelUpTarget - stage * 11);
        else
        {
            mMoveAfterLevelUp = false;
            gMapLastCity[stage] = 0;
            SwitchStage(true);
        }
    }
    if (step.mEnd)
    {
        SetChildrenTakeMouse(true);
        // Counter 0 ends the sequence; the mouse returns to the children and the hints get their
        // turn.
        mLevelUpCounter = 0;
        TestHints();
    }
    else
        ++mLevelUpCounter;
    MarkDirty();
    PlaceSlidingWidgets();
}

void MapScreen::StepHover()
{
    if (mHoveredLine < 0 || mManager == nullptr)
        return;
    MarkDirty();
    const int mx = mManager->mLastMouseX;
    const int my = mManager->mLastMouseY;
    const bool moved = mx != mLastMouseX || my != mLastMouseY;
    mLastMouseX = mx;
    mLastMouseY = my;
    if (mStillCounter > 0)
    {
        // The enlarged preview waits until the mouse has rested a moment.
        mStillCounter = moved ? 1 : mStillCounter + 1;
        if (mStillCounter < kStillUpdates)
            return;
        mStillCounter = 0;
    }
    if (mLevelList->mList->mHilite < 0)
    {
        if (--mZoomCounter <= 1)
        {
            mZoomCounter = 0;
            mHoveredLine = -1;
        }
        return;
    }
    // On a line, the zoom first grows to 10 steps.
    if (mZoomCounter < kZoomSteps)
    {
        ++mZoomCounter;
        return;
    }
    // After 300 updates at full zoom, the list hint counts as learned: its flag is set, and an
    // open list hint closes with result 1000.
    if (++mListIdleCounter == kListIdleUpdates && mProfile)
    {
        mProfile->SetFlag(kListStep, true);
        if (mHintText == 1056 && HintOpen())
            DialogButtonDepress(kHintDialogId, 1000);
    }
}

void MapScreen::ListHiliteChanged(int id, int oldLine, int newLine)
{
    (void)id;
    // No hovering happens during animations.
    if (mSlideCounter > 0 || mSwitchCounter > 0 || mLevelUpCounter > 0 || mAdvancePending)
    {
        mHoveredLine = -1;
        mZoomCounter = 0;
        return;
    }
    if (oldLine == -1)
    {
        mZoomCounter = 1;
        // Resting is required only when the mission has more levels than the list shows lines.
        mStillCounter = mMission && mMission->GetLevelCount() > kListLines ? 1 : 0;
        if (mManager != nullptr)
        {
            mLastMouseX = mManager->mLastMouseX;
            mLastMouseY = mManager->mLastMouseY;
        }
    }
    // Leaving the list keeps the last line so that its zoom can shrink.
    if (newLine != -1)
        mHoveredLine = newLine;
    MarkDirty();
}

void MapScreen::ListClicked(int id, int line, int clickCount)
{
    (void)id;
    (void)clickCount;
    // A click also makes the clicked line the hovered one.
    if (line != mLevelList->mList->mHilite)
        mLevelList->mList->SetHilite(line, true);
}

void MapScreen::SkipLevelUp()
{
    mLevelUpCounter = 0;
    mAdvancePending = false;
    mStartDelay = 0;
    SetChildrenTakeMouse(true);
    // The level the sequence was moving to becomes the current one at once.
    if (mProfile)
        mProfile->SetCurrentLevel(mLevelUpTarget);
    // The map then jumps to the target level without the animation.
    SelectLevel(mLevelUpTarget);
    SlideEnd();
}

void MapScreen::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    Widget::MouseDown(x, y, clickCode);
    // Any press that reaches the map during a level-up skips it.
    if (mLevelUpCounter > 0 || mAdvancePending)
        SkipLevelUp();
}

void MapScreen::LeaveToWorld()
{
    if (mStage < 0 || (mSlideCounter > 0 && mSlideDirection == -1))
        return;
    mStartDelay = 0;
    // Sliding out from the middle of a slide-in starts from the current counter instead of 20.
    if (mSlideCounter == 0)
        mSlideCounter = kSlideFrames;
    mSlideDirection = -1;
    for (StageMapButton* b : mCityButtons)
        b->SetVisible(false);
    for (WorldMapButton* b : mStageButtons)
        b->SetVisible(false);
    // The world overview animation restarts.
    mOverviewCounter = 1;
}

void MapScreen::Update()
{
    Widget::Update();
    // After a properties reload, everything derived from the layout is rebuilt.
    if (gPropertiesReloaded)
    {
        FillMapCoordTables();
        mStampImage = nullptr;
        mListPlaced = false;
        mStageButtonsPlaced = false;
        RebuildStageImage();
        LayOutBottom();
        if (mSlideCounter == 0)
            ApplyVisibility();
        UpdateTutorialLocks();
        UpdateSelectedMission();
    }
    StepSwitch();
    StepSlide();
    StepStartDelay();
    StepLevelUp();
    StepHover();
    if (mOverviewCounter > 0)
    {
        // The overview runs from 1 to 100, then stops at 0.
        mOverviewCounter = mOverviewCounter >= 100 ? 0 : mOverviewCounter + 1;
        MarkDirty();
    }
    if (!mLevelPictures.empty() && mManager != nullptr && mManager->mFocusWidget == this &&
        mPreviewBoard->GetLogic() != nullptr)
    {
        mPreviewBoard->UpdatePreview();
        MarkDirty();
    }
    // While the power-up row is hidden in a stage view, the map is redrawn every fourth update.
    if (mStage >= 0 && mPowerupHidden && mUpdateCount % 4 == 0)
        MarkDirty();
}

void MapScreen::Play(bool fromHint)
{
    if (!fromHint)
    {
        int free = -1;
        // A play-through left by a press beside the hint skips the reminder once.
        if (mPlayThrough)
            mPlayThrough = false;
        else if (mPowerups != nullptr && mPowerups->FindFreeButton(free) && !mPowerups->mHidden && mProfile &&
                 !mProfile->HasReachedAllLevels())
        {
            // A reminder that a power-up may still be chosen.
            ShowTutorialDialog(mPowerups->GetLimit() > 1 ? 731 : 730);
            return;
        }
    }
    mApp->StartAdventure();
}

void MapScreen::Shuffle()
{
    if (!mProfile)
        return;
    // The level is picked among the reached levels and the next one, at most 137. n is 0 only for
    // a reached count of -1.
    const int n = std::min(mProfile->GetLevelsReached() + 1, 137);
    if (n == 0)
        return;
    for (IconButton* b : {mShuffleButton, mWorldShuffleButton})
        if (b->mVisible)
            b->mToolTipSuppressed = true;
    mProfile->SetCurrentLevel(static_cast<int>(RandomIntBelow(static_cast<uint32_t>(n))));
    SelectLevel(-1);
    SlideEnd();
}

void MapScreen::ButtonDepress(int id)
{
    if (id >= 0 && id < kMapStageCount)
    {
        // Stage buttons (ids 0 to 12) are ignored during a level-up.
        if (mLevelUpCounter > 0 || mAdvancePending)
            return;
        SetStage(id);
        const int last = gMapLastCity[id];
        SelectCity(last < GetMapOpenCityCount(GetLevelCount(id), GetDoneCount(id)) ? last : 0);
        return;
    }
    switch (id)
    {
    case kMenuButtonId: mApp->QuitToMainMenu(); break;
    case kPlayButtonId: Play(false); break;
    case 1002: BoardShowOptionsDialog(); break;
    case kShuffleButtonId: Shuffle(); break;
    case kNextButtonId: SwitchStage(true); break;
    case kPreviousButtonId: SwitchStage(false); break;
    case kWorldButtonId: LeaveToWorld(); break;
    case kStoryButtonId:
        if (mStage >= 0)
            mApp->ShowStoryScreen(mStage, 1);
        break;
    default: break;
    }
}

void MapScreen::ButtonPress(int id)
{
    if (id == kPlayButtonId)
    {
        // A press of Play that did not close the reminder plays through
        // nothing: a play-through left by a press dragged off is dropped.
        mPlayThrough = mPlayThroughPress;
        mPlayThroughPress = false;
    }
    // City buttons select the city on press rather than on release.
    if (id >= StageMapButton::kIdBase && id < StageMapButton::kIdBase + 11)
        SelectCity(id - StageMapButton::kIdBase);
}

void MapScreen::ShowTutorialDialog(int textId)
{
    TutorialDialog* dialog = new TutorialDialog(textId, 0, -1);
    dialog->mDialogListener = this;
    LetHintAct(dialog);
    // Some texts get extras: medal targets for 726, arrows to city 1 for 727, and arrows to the
    // story and world buttons for 729.
    if (textId == 726 && mMission)
        dialog->SetMedalTargets(mMission.Get());
    else if (textId == 727 && mCityButtons[1] != nullptr)
        dialog->PointArrowsAt(mCityButtons[1]);
    else if (textId == 729)
        dialog->PointArrowsAt(mStoryButton, mWorldButton);
    // A hint's step is the profile flag its closing sets.
    if (textId == 727)
        dialog->mHintFlag = 40;
    else if (textId == 1051)
    {
        dialog->mAnchorWidget = mPowerups;
        dialog->mHintFlag = 31;
    }
    else if (textId == 1056)
    {
        dialog->mHintFlag = kListStep;
        // The list hint restarts the idle count that marks it as learned.
        mListIdleCounter = 0;
    }
    mHintText = textId;
    dialog->Show();
    UpdateTutorialLocks();
}

// A hint on the map asks the player to use the map beside it (choose a
// power-up, click a city, rest on a level): the map keeps the mouse, and
// its locks and its answer to presses outside the hint say which parts act.
// Escape closes a hint as its own button does, but a reminder does not
// play on.
void MapScreen::LetHintAct(Dialog* hint)
{
    hint->mMouseThrough = this;
    hint->mEscapeButton = Dialog::kSecondButtonId;
}

bool MapScreen::HintOpen() const
{
    return mHintText != 0 && mApp->GetDialog(kHintDialogId) != nullptr;
}

void MapScreen::UpdateTutorialLocks()
{
    const bool open = HintOpen();
    // Reminders 730 and 731 leave menu and play usable. Every other hint disables them, and every
    // hint disables the icons.
    const bool reminder = mHintText == 730 || mHintText == 731;
    // With a hint up, the list takes the mouse only for its own hint and the
    // power-up row only for the others.
    bool listTakes = true;
    bool powerupsTake = true;
    GetMapHintMouseLocks(open, mHintText == 1056, listTakes, powerupsTake);
    mLevelList->mMouseChildren = listTakes;
    if (mPowerups != nullptr)
        mPowerups->mMouseChildren = powerupsTake;
    for (ButtonWidget* b : {static_cast<ButtonWidget*>(mMenuButton), static_cast<ButtonWidget*>(mPlayButton)})
        if (b != nullptr)
            b->SetDisabled(open && !reminder);
    for (IconButton* b : {mNextButton, mPreviousButton, mStoryButton, mWorldButton, mShuffleButton, mWorldShuffleButton})
        b->SetDisabled(open);
}

bool MapScreen::AnnouncePowerup()
{
    if (!mProfile || mApp->mLevelParser == nullptr)
        return false;
    // The queue is filled only when it is empty and the player is at the frontier level. It is
    // reversed so that back() yields the power-ups in the parser's order.
    if (mPowerupQueue.empty() && mProfile->GetLevelsReached() == mProfile->GetCurrentLevel())
    {
        std::vector<PowerupBits> unlocked;
        mApp->mLevelParser->GetPowerupsUnlockedAt(mProfile->GetCurrentLevel(), unlocked);
        mPowerupQueue.assign(unlocked.rbegin(), unlocked.rend());
        int fresh = 0;
        PowerupBits only = 0;
        // Counts the power-ups not yet announced. If there is exactly one, it is preselected; one
        // bit is exempt from preselection and clears the selection instead.
        for (PowerupBits bit : unlocked)
            if (!mProfile->TestNoticeBits(static_cast<int>(bit)))
            {
                ++fresh;
                only = bit;
                if (bit == 0x1000000 && mPowerups != nullptr)
                    mPowerups->ClearSelection();
            }
        if (fresh == 1 && mPowerups != nullptr && only != 0x1000000)
            mPowerups->SelectPowerup(only);
    }
    while (!mPowerupQueue.empty())
    {
        const PowerupBits bit = mPowerupQueue.back();
        mPowerupQueue.pop_back();
        if (mProfile->TestNoticeBits(static_cast<int>(bit)))
            continue;
        // The notice bit is set before showing, so each power-up is announced once, and only one
        // announcement is made per call.
        mProfile->SetNoticeBits(static_cast<int>(bit));
        TutorialDialog* dialog = new TutorialDialog(mPowerups, bit);
        dialog->mDialogListener = this;
        LetHintAct(dialog);
        mHintText = TutorialDialog::PowerupTextId(bit);
        dialog->Show();
        UpdateTutorialLocks();
        return true;
    }
    return false;
}

void MapScreen::TestHints()
{
    // Hints show only in a stage view at the frontier level, and only when no hint is open.
    if (mStage < 0 || !mProfile || mProfile->GetCurrentLevel() != mProfile->GetLevelsReached())
        return;
    if (mApp->GetDialog(kHintDialogId) != nullptr)
        return;
    BulwarkProfile* profile = mProfile.Get();
    auto flag = [profile](int id) { return profile->TestFlag(id); };
    int hint = SelectMapHint(profile->GetLevelsReached(), mPowerupHidden, flag, false);
    // Power-up announcements come before the list hint and also fill the case where no hint is
    // due.
    if (hint == 0 || hint == 1056)
    {
        if (AnnouncePowerup())
            return;
    }
    if (hint == 729)
        PlaceStageButtons();
    if (hint != 0)
        ShowTutorialDialog(hint);
}

void MapScreen::DialogButtonDepress(int dialogId, int result)
{
    if (dialogId != kHintDialogId)
        return;
    const int closed = mHintText;
    // mHintText is cleared before KillDialog, so HintOpen reads false while the locks update.
    mHintText = 0;
    mApp->KillDialog(kHintDialogId);
    if (mManager != nullptr)
        mManager->SetFocus(this);
    UpdateTutorialLocks();
    if (!mProfile)
        return;
    switch (closed)
    {
    // Hint 725 chains straight into 726. Hints 728 and 1056 and the reminders return without
    // announcing, and the rest announce a due power-up.
    case 725: ShowTutorialDialog(726); return;
    case 726: mProfile->SetFlag(4, true); break;
    case 727: mProfile->SetFlag(40, true); break;
    case 729: mProfile->SetFlag(8, true); break;
    case 728: mProfile->SetFlag(11, true); return;
    case 1056: mProfile->SetFlag(38, true); return;
    case 730:
    case 731:
        // A reminder plays on only when it is closed with result 1000.
        if (result == 1000)
            Play(true);
        return;
    default: break;
    }
    AnnouncePowerup();
}

void MapScreen::AdvanceCurrentLevel(int step)
{
    if (!mProfile)
        return;
    const int reached = mProfile->GetLevelsReached();
    const int level = mProfile->GetCurrentLevel() + step;
    // Only levels from 0 to the reached count can be selected.
    if (level < 0 || level > reached)
        return;
    mProfile->SetCurrentLevel(level);
    SelectLevel(level);
    SlideEnd();
}

void MapScreen::KeyDown(int32_t key)
{
    Widget::KeyDown(key);
    if ((key == kKeyLeft || key == kKeyRight) && mApp->GetDialogCount() == 0 && mProfile)
    {
        if (mStage < 0)
        {
            // In the world view, Right selects level 0 and Left the frontier level.
            mProfile->SetCurrentLevel(key == kKeyRight ? 0 : mProfile->GetLevelsReached());
            SelectLevel(-1);
            SlideEnd();
        }
        else
            AdvanceCurrentLevel(key == kKeyRight ? 1 : -1);
    }
    if (IsDebugMode() && (key == kKeyControl || key == 18))
        MarkDirty();
}

void MapScreen::KeyChar(uint16_t character)
{
    if (!IsDebugMode() || !mProfile)
        return;
    if (KeyHeld(kKeyControl))
    {
        // Control letters arrive as their control codes (1 to 26).
        const int letter = character >= 1 && character <= 26 ? 'a' + character - 1 : std::tolower(character);
        // For example, Ctrl+E arrives as 5 and becomes 'a' + 4, which is 'e'; the state of key 16
        // is passed as shift.
        ControlKey(letter, KeyHeld(16));
        return;
    }
    // Upper-case letters select a variant: recording and skipping ahead, or resetting attempts.
    const bool upper = character >= 'A' && character <= 'Z';
    const int key = character < 128 ? std::tolower(character) : character;
    switch (key)
    {
    case '*': ShowTutorialDialogPreview(24); break;
    case '[': SwitchStage(false); break;
    case ']': SwitchStage(true); break;
    case '`': mOverviewCounter = 1; break;
    case 'w': RebuildStageImage(); break;
    case 'g': RecordWin(0, upper); break;
    case 's': RecordWin(1, upper); break;
    case 'z': RecordWin(2, upper); break;
    case 'o': CountRecord(!upper); break;
    case 'p': ReloadLevels(); break;
    case 'u': PlayLevelUpForNextLevel(); break;
    case 'l':
        mProfile->SetLevelsReached(mProfile->GetCurrentLevel());
        HandleMessage(kProgressChangedMessage, nullptr);
        break;
    case 'm':
    case 'n':
    {
        if (HintOpen())
            DialogButtonDepress(kHintDialogId, 1001);
        // Stepping never goes below 0 or past 137, and it raises the reached count when needed.
        const int level = std::clamp(mProfile->GetCurrentLevel() + (key == 'n' ? 1 : -1), 0, 137);
        if (level > mProfile->GetLevelsReached())
            mProfile->SetLevelsReached(level);
        mProfile->SetCurrentLevel(level);
        SelectLevel(-1);
        HandleMessage(kProgressChangedMessage, nullptr);
        break;
    }
    default: break;
    }
}

void MapScreen::ControlKey(int letter, bool shift)
{
    switch (letter)
    {
    case 'e':
        // Relax mode at once on the first level of the current mission.
        if (mMission && mMission->GetLevel(0) != nullptr)
            mApp->StartRelaxDirect(mMission->GetLevel(0)->GetFilePath());
        break;
    case 's':
        if (shift)
            mProfile->SetAllHintFlags();
        if (HintOpen())
            DialogButtonDepress(kHintDialogId, 1001);
        break;
    case 't': mProfile->ClearHintFlags(); break;
    case 'u':
    {
        mProfile->SetAllHintFlags();
        // Adding 1000 and then capping jumps to level 137.
        const int level = std::min(mProfile->GetCurrentLevel() + 1000, 137);
        mProfile->SetLevelsReached(level);
        mProfile->SetCurrentLevel(level);
        SelectLevel(-1);
        HandleMessage(kProgressChangedMessage, nullptr);
        break;
    }
    default: break;
    }
}

void MapScreen::RecordWin(int medal, bool skipAhead)
{
    if (!mMission)
        return;
    // Gold and silver targets, or one shot past silver (bronze).
    const int shots = medal == 0 ? mMission->GetTarget(0) : mMission->GetTarget(1) + (medal == 2 ? 1 : 0);
    mProfile->SetMissionRecord(mMission.Get(), shots, -1);
    if (skipAhead)
    {
        // Skipping ahead moves one level on, at most 137, and raises the reached count if needed.
        const int level = std::min(mProfile->GetCurrentLevel() + 1, 137);
        if (level > mProfile->GetLevelsReached())
            mProfile->SetLevelsReached(level);
        mProfile->SetCurrentLevel(level);
        SelectLevel(-1);
    }
    mRecord = mProfile->FindMissionRecord(mMission->GetId(), false);
    HandleMessage(kProgressChangedMessage, nullptr);
}

void MapScreen::CountRecord(bool add)
{
    if (!mMission)
        return;
    // Adds an attempt or zeroes the attempts, then refreshes the record and the ball balance.
    if (add)
        mProfile->CountMissionAttempt(mMission.Get(), true);
    else if (ProfileRecord* record = mProfile->FindMissionRecord(mMission->GetId(), false))
    {
        record->mAttempts = 0;
        mProfile->mDirty = true;
    }
    mRecord = mProfile->FindMissionRecord(mMission->GetId(), false);
    mMission->ApplyBallBalance();
    MarkDirty();
}

void MapScreen::ReloadLevels()
{
    mApp->LoadLevels();
    const int city = mCity;
    // City -1 makes SelectCity redo the selection with the reloaded mission.
    mCity = -1;
    if (city >= 0)
        SelectCity(city);
    else
        UpdateSelectedMission();
}

void MapScreen::PlayLevelUpForNextLevel()
{
    if (HintOpen())
        DialogButtonDepress(kHintDialogId, 1001);
    // Slides out to the world view. After the 20-update start delay, the level-up plays toward the
    // profile's new current level.
    LeaveToWorld();
    mProfile->AdvanceLevel(false);
    // After the start delay the sequence plays for the new current level.
    mLevelUpTarget = mProfile->GetCurrentLevel();
    mAdvancePending = true;
    mStartDelay = kStartDelay;
}

}
