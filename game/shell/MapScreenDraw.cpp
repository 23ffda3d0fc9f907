// The adventure map's drawing: world layer, stage layer, overlays, the
// information panel and the statistics box.
#include "shell/MapScreen.h"

#include "MyApp.h"
#include "common/GameDrawing.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/IconButton.h"
#include "dialogs/PowerupWidget.h"
#include "dialogs/StageMapButton.h"
#include "dialogs/WorldMapButton.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "progress/BulwarkProfile.h"
#include "progress/ProfileRecord.h"
#include "progress/TrophyMgr.h"
#include "shell/MapCoords.h"
#include "shell/MapDrawing.h"
#include "shell/MapRules.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "text/StringFormat.h"
#include "widgets/DialogButton.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/ModalFlags.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/SimpleDialog.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

// Set around each RenderThumbnail call below. It is off when the thumbnail strip already gives the
// backgrounds, and it is put back to its saved value afterwards, so other callers keep their own
// setting.
extern bool gPreviewDrawsBackgrounds;

namespace
{
// Width of a level's picture in the list, and the width the hover preview starts zooming from (136
// up to 350).
constexpr int kPictureWidth = 136;
// Point sizes of the map's texts (fonts scaled from their own size).
constexpr int kStatisticsSize = 14;
constexpr int kWorldTitleSize = 32;
constexpr int kStageTitleSize = 36;
constexpr int kBossNoticeSize = 32;
// Together with kPictureWidth this is the 1024x768 ratio used by the preview: 136 * 768 / 1024 =
// 102.
constexpr int kPictureHeight = 102;
// The best result's shots line: its baseline this far below the caption's.
constexpr int kBestShotsDrop = 33;

// Integer blend that rounds instead of truncating. t = 0 gives a and t = 1 gives b. Example:
// Lerp(10, 20, 0.25f) = 10 + lround(2.5) = 13.
int Lerp(int a, int b, float t)
{
    return a + static_cast<int>(std::lround((b - a) * t));
}

// A child whose own drawing is off, drawn where the map chooses: the flag
// is cleared around the call.
template <typename DrawFn>
void DrawOwnedChild(Graphics* g, Widget* child, DrawFn draw)
{
    // Translates to the child's position because the child draws in its own coordinates.
    g->PushState();
    g->Translate(child->mX, child->mY);
    // The child's removed-flags are saved and restored exactly, so clearing FlagDraw lasts only
    // for this one draw call. The widget manager's own pass still skips the child.
    const int32_t removed = child->mFlagsRemove;
    child->mFlagsRemove &= ~FlagDraw;
    draw(g);
    child->mFlagsRemove = removed;
    g->PopState();
}
}

// The world layer stands while no stage is chosen, and also during the slide, so the stage layer
// can blend over it. The stage layer needs a built stage picture.
void MapScreen::Draw(Graphics* g)
{
    if (mStage < 0 || mSlideCounter > 0)
        DrawWorldLayer(g);
    if (mStage >= 0 && mStageImage)
        DrawStageLayer(g);
    // Asks for overlay priority 0. DrawOverlayPriority then draws the borders, titles and
    // information panel above every child widget.
    DeferOverlay(0);
}

void MapScreen::DrawWorldLayer(Graphics* g)
{
    const int rank = GetRank();
    // mPerfectMarks tells this call which stages' world pictures to skip.
    DrawMapWorldPictures(g, rank, mPerfectMarks);
    // The stage buttons are drawn by the map only on the world view. Their own drawing is off, and
    // DrawOwnedChild lifts that for one call.
    if (mStage < 0)
        for (WorldMapButton* b : mStageButtons)
            if (b->mVisible)
                DrawOwnedChild(g, b, [b](Graphics* cg) { b->Draw(cg); });
    // The paths' alpha runs from 255 toward 0 across the slide's 20 steps. DrawStageLayer uses the
    // reverse range on the same counter, so the two layers cross-fade.
    const int alpha = mSlideCounter > 0 ? InterpolateInt(mSlideCounter, 255, 0, 20) : 255;
    DrawMapWorldPaths(g, rank, mStageStates, alpha);
    // Highlight per stage marker: 1 while the button is pressed, its hover alpha otherwise, and 0
    // for a hidden button.
    float over[13];
    for (int i = 0; i < 13; ++i)
        over[i] = mStageButtons[i]->mVisible ? static_cast<float>(mStageButtons[i]->mPressed ? 1.0 : mStageButtons[i]->mOverAlpha) : 0.0f;
    DrawMapStageMarkers(g, rank, mStageStates, over);
    DrawStatisticsBox(g);
}

// The order is left glass, right glass, top glass, labels' box. DrawStatisticsBox reads the first
// three by index.
std::vector<Rect> MapScreen::GetStatisticsPanes() const
{
    // The glass panes slide in from the middle as the overview opens.
    int left = 409, right = 779, top = 610;
    if (mOverviewCounter > 0)
    {
        // Each side pane starts up to 120 px toward the middle and moves out as the counter runs
        // past 40. With f = 120 the panes stand at 529 and 659; with f = 0 they stand at 409 and
        // 779.
        const int f = InterpolateInt(mOverviewCounter - 40, 120, 0, 30);
        left += f;
        right -= f;
        // The top pane drops by up to 50 px, timed later (from 60, over 20 steps).
        top += InterpolateInt(mOverviewCounter - 60, 50, 0, 20);
    }
    // A missing picture still gives its position, with zero size, so callers can place text by it.
    auto pane = [](Image* image, int x, int y) {
        return image != nullptr ? Rect(x, y, image->GetWidth(), image->GetHeight()) : Rect(x, y, 0, 0);
    };
    return {pane(IMAGE_MAP_STATSGLASS_LEFT, left, 655), pane(IMAGE_MAP_STATSGLASS_RIGHT, right, 655),
            pane(IMAGE_MAP_STATSGLASS_TOP, 544, top), pane(IMAGE_MAP_STATSBOX, 505, 642)};
}

void MapScreen::DrawStatisticsBox(Graphics* g)
{
    // Nothing is drawn without the scaled font, the normal font or the trophy manager.
    Font* font = GetScaledFont(FONT_ACME_LARGE, kStatisticsSize);
    if (font == nullptr || FONT_ACME_NORMAL == nullptr || mTrophyMgr == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Color(0x02, 0x1A, 0x1A));
    // The caption's wrap width comes from the string entry's "width" attribute (100 if absent),
    // centred on x 157.
    const int width = GetLocAttrInt(708, "width", 100);
    WriteWordWrapped(g, Rect(157 - width / 2, 638, width, 100), GetLocString(708), 23, 0);
    const std::vector<Rect> panes = GetStatisticsPanes();
    // The figures below are placed from the panes' current positions, so they slide with the
    // glass.
    const int left = panes[0].mX, right = panes[1].mX, top = panes[2].mY;
    if (IMAGE_MAP_STATSGLASS_LEFT != nullptr)
        g->DrawImage(IMAGE_MAP_STATSGLASS_LEFT, left, 655);
    if (IMAGE_MAP_STATSGLASS_RIGHT != nullptr)
        g->DrawImage(IMAGE_MAP_STATSGLASS_RIGHT, right, 655);
    // Figures sit at fixed offsets from their pane: 48 px into the left pane and 153 px into the
    // right one, on rows 678 and 708.
    DrawTextCentered(g, LarkString(std::to_string(mTrophyMgr->mGoldMissions)), left + 48, 678);
    DrawTextCentered(g, LarkString(std::to_string(mTrophyMgr->mSilverOnlyMissions)), left + 48, 708);
    // 0 when there is no profile.
    DrawTextCentered(g, LarkString(std::to_string(mProfile ? mProfile->GetLevelsReachedClamped() : 0)), right + 153, 678);
    DrawTextCentered(g, LarkString(std::to_string(mTrophyMgr->mAdventureShots)), right + 153, 708);
    if (IMAGE_MAP_STATSGLASS_TOP != nullptr)
    {
        g->DrawImage(IMAGE_MAP_STATSGLASS_TOP, 544, top);
        // The score is centred on the top pane, 30 px below its moving top.
        DrawTextCentered(g, GetLocStringFormatted(717, FormatGroupedInt(mTrophyMgr->mAdventureScore)),
                         544 + IMAGE_MAP_STATSGLASS_TOP->GetWidth() / 2, top + 30);
    }
    // The labels use fixed places over the stats box and do not move with the panes.
    g->SetFont(FONT_ACME_NORMAL);
    g->SetColor(Color(255, 255, 255));
    if (IMAGE_MAP_STATSBOX != nullptr)
        g->DrawImage(IMAGE_MAP_STATSBOX, 505, 642);
    DrawTextCentered(g, GetLocString(719), 611, 677);
    DrawTextCentered(g, GetLocString(720), 611, 707);
    DrawTextCentered(g, GetLocString(718), 790, 677);
    DrawTextCentered(g, GetLocString(721), 790, 707);
}

// Draws into the stage picture, whose graphics is already shifted by minus the stage's position,
// so the absolute city positions land right.
void MapScreen::DrawStagePicture(Graphics* g)
{
    const int stage = mStage;
    const int levels = GetLevelsInRank(stage);
    const int done = GetDoneCount(stage);
    // Segment i joins city i-1 to city i, so a stage with `levels` cities gets levels-1 segments.
    for (int i = 1; i < levels; ++i)
    {
        // Global city index: each stage owns 11 slots in the city tables (11 city buttons).
        const int n = stage * 11 + i;
        // A city past the end of the state list counts as 2, which is neither gold nor silver.
        const int a = n - 1 < static_cast<int>(mMissionStates.size()) ? mMissionStates[n - 1] : 2;
        const int b = n < static_cast<int>(mMissionStates.size()) ? mMissionStates[n] : 2;
        // The worse of the two ends decides the colour. Example: states 0 and 1 give m = 1, so
        // silver. Any other value falls to done (segment before the done count) or open.
        const int m = std::max(a, b);
        Color color = m == 0 ? kMapPathGold : (m == 1 ? kMapPathSilver : (i < done ? kMapPathDone : kMapPathStageOpen));
        g->SetColor(color);
        const Point& p = gMapCityPos[n - 1];
        const Point& q = gMapCityPos[n];
        DrawMapThickLine(g, p.mX, p.mY, q.mX, q.mY, 7.0f, true);
    }
    Image* arrow = IMAGE_MAP_ARROW_IN;
    // Arrows need rank 1 or more, the arrow picture and at least one city.
    if (GetRank() >= 1 && arrow != nullptr && levels > 0)
    {
        const int buttonWidth = mCityButtons[0]->mWidth;
        // The arrow's centre sits half a button plus half an arrow cell plus 5 px from the city's
        // centre.
        const int reach = buttonWidth / 2 + arrow->GetCellWidth() / 2 + 5;
        auto drawArrow = [&](int city, bool exit) {
            const int status = GetCityStatus(stage * 11 + city);
            // Statuses 0 to 2 pick their own cell; any other status uses cell 3.
            const int cell = status >= 0 && status <= 2 ? status : 3;
            const double degrees = GetMapArrowAngle(stage, exit);
            const double a = degrees * 3.14159265358979323846 / 180.0;
            // The entry arrow stands on the far side of the angle (minus reach) before the first
            // city. The exit arrow stands along it after the last city.
            const double off = exit ? reach : -reach;
            const Point& c = gMapCityPos[stage * 11 + city];
            const float x = static_cast<float>(c.mX + off * std::cos(a));
            // y subtracts the sine because screen y grows downward.
            const float y = static_cast<float>(c.mY - off * std::sin(a));
            // The arrow picture is a horizontal row of cells.
            const Rect src(cell * arrow->GetCellWidth(), 0, arrow->GetCellWidth(), arrow->GetCellHeight());
            g->DrawImageRotatedCentreF(arrow, x - arrow->GetCellWidth() * 0.5f, y - arrow->GetCellHeight() * 0.5f,
                                       a, &src);
        };
        drawArrow(0, false);
        // There is no exit arrow on stage index 12, nor on stage 11 while the rank is 11 or lower.
        if (stage != 12 && !(stage == 11 && GetRank() <= 11))
            drawArrow(levels - 1, true);
    }
    // The markers stand at their buttons' places (the picture's graphics is
    // already moved by minus the stage's position).
    for (int i = 0; i < 11; ++i)
        if (mStage >= 0 && i < GetMapOpenCityCount(levels, done))
        {
            // Only the cities GetMapOpenCityCount allows get their status set and a marker drawn.
            mCityButtons[i]->SetStatus(gMapCityPos[stage * 11 + i], GetCityStatus(stage * 11 + i), IsBossLevel(stage * 11 + i));
            mCityButtons[i]->DrawOnMap(g);
        }
}

void MapScreen::DrawStageLayer(Graphics* g)
{
    g->PushState();
    if (mSlideCounter > 0)
    {
        // The stage layer's colour alpha runs 0 to 255 over the same 20-step counter that fades
        // the world paths the other way. Colourising applies it to every picture until PopState.
        g->SetColor(Color(255, 255, 255, InterpolateInt(mSlideCounter, 0, 255, 20)));
        g->SetColorizeImages(true);
    }
    if (IMAGE_MAP_STAGE_BACKGROUND != nullptr)
        g->DrawImage(IMAGE_MAP_STAGE_BACKGROUND, 0, 0);
    // Above rank 11 the faded thirteenth world picture stands at a fixed place under the stage
    // picture.
    if (GetRank() > 11 && IMAGE_MAP_WORLD_STAGE13_FADED != nullptr)
        g->DrawImage(IMAGE_MAP_WORLD_STAGE13_FADED, 390, 303);
    MemoryImage* picture = mStageImage->Get();
    const Point& pos = gMapStagePos[mStage];
    if (mSlideCounter > 0)
    {
        // During the slide the stage picture is stretched between the world picture's cell (place
        // and size) and its own place and size. t = 0.5 puts it halfway in both.
        const float t = mSlideCounter / 20.0f;
        Image* world = GetMapWorldPicture(mStage, 13);
        const Point& from = gMapWorldPicturePos[mStage];
        // Without a world picture only the position blends; the size stays the picture's own.
        const int fw = world != nullptr ? world->GetCellWidth() : picture->GetWidth();
        const int fh = world != nullptr ? world->GetCellHeight() : picture->GetHeight();
        g->DrawImageStretchWhole(picture, Lerp(from.mX, pos.mX, t), Lerp(from.mY, pos.mY, t),
                                 Lerp(fw, picture->GetWidth(), t), Lerp(fh, picture->GetHeight(), t));
    }
    else if (mSwitchCounter > 0 && mPreviousStageImage)
    {
        // During a stage switch the old picture moves from mSwitchFrom to mSwitchTo while the new
        // one moves from mSwitchNewFrom to its home.
        const float t = mSwitchCounter / 20.0f;
        g->DrawImage(mPreviousStageImage->Get(), Lerp(mSwitchFromX, mSwitchToX, t), Lerp(mSwitchFromY, mSwitchToY, t));
        g->DrawImage(picture, Lerp(mSwitchNewFromX, pos.mX, t), Lerp(mSwitchNewFromY, pos.mY, t));
    }
    else
        g->DrawImage(picture, pos.mX, pos.mY);
    if (Image* tile = IMAGE_MAP_BOTTOM_TILE)
    {
        // The bottom tile follows the power-up row's shift from its home y. If the row moved 20 px
        // below 676, the tile's top moves 20 px down too.
        const int top = mHeight + (mPowerups != nullptr ? mPowerups->mY - mPowerupsHomeY : 0) - tile->GetHeight();
        g->DrawImageStretchWhole(tile, 0, top, mWidth, tile->GetHeight());
    }
    // Popped before the play button, so the slide's colourising does not tint it.
    g->PopState();
    if (mPlayButton != nullptr && mPlayButton->mVisible)
        DrawOwnedChild(g, mPlayButton, [this](Graphics* cg) { mPlayButton->Draw(cg); });
    // A boss mission hides the power-up choice, and the notice takes its place.
    if (mPowerupHidden)
        DrawBossNotice(g);
}

void MapScreen::DrawBossNotice(Graphics* g)
{
    Font* font = GetScaledFont(FONT_HUGE_OUTLINE, kBossNoticeSize);
    if (font == nullptr)
        return;
    g->SetFont(font);
    font->SetLayerColorInt("outline", 0xFF400000u);
    g->SetColor(Color(0xFF, 0, 0));
    const LarkString text = GetLocString(707);
    const int width = font->StringWidth(text);
    // The baseline is the power-up row's top plus the font's ascent, so the text stands where the
    // row is. 676 is the row's home y.
    const int y = (mPowerups != nullptr ? mPowerups->mY : 676) + font->GetAscent();
    g->DrawString(text, 424 - width / 2, y);
    // Two faces watch the mouse from either side of the text.
    const bool touch = IsTouchInterface();
    // The left face is 100 px left of the text's left edge (424 - w/2 - 100). The right one is 100
    // px right of its right edge (424 + w - w/2 + 100). A touch interface gets the fixed cells 18
    // and 30 instead of following the mouse.
    DrawBossFace(g, 324 - width / 2, y - 20, touch ? 18 : -1);
    DrawBossFace(g, 524 + width - width / 2, y - 20, touch ? 30 : -1);
}

void MapScreen::DrawBossFace(Graphics* g, int x, int y, int fixedCell)
{
    Image* look = IMAGE_PC_BOSS_LOOK_CLOSE;
    Image* hat = IMAGE_PC_BOSS_HAT;
    Image* directions = IMAGE_PC_WATERBALL_LOOK_CLOSE;
    // Nothing is drawn below y 763, without either picture, or without a widget manager to read
    // the mouse from.
    if (y > 763 || look == nullptr || directions == nullptr || mManager == nullptr)
        return;
    // At least one column is passed, even for a picture with no columns.
    const int columns = std::max(1, directions->mCols);
    const int cell = fixedCell >= 0 ? fixedCell
                                    : GetMapBossFaceCell(x, y, mManager->mLastMouseX, mManager->mLastMouseY, columns);
    // The face is centred on (x, y); the hat's bottom stands 10 px above that centre.
    g->DrawImageCell(look, x - look->GetCellWidth() / 2, y - look->GetCellHeight() / 2, cell);
    if (hat != nullptr)
        g->DrawImageCell(hat, x - hat->GetCellWidth() / 2, y - 10 - hat->GetCellHeight(), cell);
}

void MapScreen::PlaceStageButtons()
{
    Font* font = GetScaledFont(FONT_HUGE_OUTLINE, kStageTitleSize);
    if (font == nullptr)
        return;
    // Half the title's width, measured with "WW" as the stage number and at least 280 px.
    const int w = std::max(280, font->StringWidth(GetLocStringFormatted(738, LarkString("WW")))) / 2;
    // The arrow buttons bracket the title centred on 527 with a 10 px gap: the previous button's
    // right edge is at 517 - w, the next button's left edge at 537 + w.
    mPreviousButton->Move(517 - w - mPreviousButton->mWidth, 42);
    mNextButton->Move(w + 537, 42);
    // The world button's right edge is at 974. The story and shuffle buttons chain leftwards, each
    // overlapping the next by 7 px.
    mWorldButton->Move(974 - mWorldButton->mWidth, 24);
    mStoryButton->Move(mWorldButton->mX + 7 - mStoryButton->mWidth, 24);
    mShuffleButton->Move(mStoryButton->mX + 7 - mShuffleButton->mWidth, 24);
    // Without the font this returns before the flag is set, so DrawStageTitle tries again on the
    // next frame.
    mStageButtonsPlaced = true;
}

void MapScreen::DrawOverlayPriority(Graphics* g, int32_t priority)
{
    // Priority 1 is requested by ListDrawItem for the hovered line. Priority 0 is requested by
    // Draw.
    if (priority == 1)
    {
        DrawLevelPreview(g);
        return;
    }
    if (priority != 0)
        return;
    // The side borders start under the top border's height and are drawn only when the top border
    // exists.
    if (IMAGE_MAP_BORDER_TOP != nullptr)
    {
        g->DrawImage(IMAGE_MAP_BORDER_TOP, 0, 0);
        const int top = IMAGE_MAP_BORDER_TOP->GetHeight();
        if (IMAGE_MAP_BORDER_BOTTOM != nullptr)
            g->DrawImage(IMAGE_MAP_BORDER_BOTTOM, 0, mHeight - IMAGE_MAP_BORDER_BOTTOM->GetHeight());
        if (IMAGE_MAP_BORDER_LEFT != nullptr)
            g->DrawImage(IMAGE_MAP_BORDER_LEFT, 0, top);
        if (IMAGE_MAP_BORDER_RIGHT != nullptr)
            g->DrawImage(IMAGE_MAP_BORDER_RIGHT, mWidth - IMAGE_MAP_BORDER_RIGHT->GetWidth(), top);
    }
    // The menu button is drawn above the borders.
    if (mMenuButton != nullptr)
        DrawOwnedChild(g, mMenuButton, [this](Graphics* cg) { mMenuButton->Draw(cg); });
    Font* worldTitleFont = GetScaledFont(FONT_HUGE_OUTLINE, kWorldTitleSize);
    if ((mStage < 0 || mSlideCounter > 0) && worldTitleFont != nullptr)
    {
        const int a = mSlideCounter > 0 ? InterpolateInt(mSlideCounter, 255, 0, 20) : 255;
        // A visible shuffle button, on either view, moves the world title 50 px left (587 instead
        // of 637).
        const bool shuffle = mShuffleButton->mVisible || mWorldShuffleButton->mVisible;
        if (shuffle && mWorldShuffleButton->mVisible)
            DrawOwnedChild(g, mWorldShuffleButton, [this, a](Graphics* cg) { mWorldShuffleButton->DrawFaded(cg, a); });
        if (a > 0)
        {
            g->SetFont(worldTitleFont);
            // The fading alpha goes into the outline colour's top byte, so the outline fades with
            // the text.
            worldTitleFont->SetLayerColorInt("outline", (static_cast<uint32_t>(a) << 24) | 0x0B2B52u);
            g->SetColor(Color(0x29, 0xBB, 0xF7, a));
            DrawTextCentered(g, GetLocString(706), shuffle ? 587 : 637, 72);
        }
    }
    if (mStage >= 0 && mStageImage)
    {
        // b is the panel's alpha and c the stage title's alpha. Both follow the slide counter
        // minus 10 over 10 steps. A switch fades only the panel, and the title stays solid.
        int b = 255, c = 255;
        if (mSlideCounter > 0)
            b = c = InterpolateInt(mSlideCounter - 10, 0, 255, 10);
        else if (mSwitchCounter > 0)
            b = InterpolateInt(mSwitchCounter - 10, 0, 255, 10);
        if (mMission)
            DrawInfoPanel(g, b);
        DrawStageTitle(g, c);
        DrawStageName(g);
    }
}

void MapScreen::DrawStageTitle(Graphics* g, int alpha)
{
    Font* font = GetScaledFont(FONT_HUGE_OUTLINE, kStageTitleSize);
    if (font == nullptr)
        return;
    g->SetFont(font);
    font->SetLayerColorInt("outline", (static_cast<uint32_t>(alpha) << 24) | 0x0B2B52u);
    g->SetColor(Color(0x29, 0xBB, 0xF7, alpha));
    DrawTextCentered(g, GetLocStringFormatted(738, LarkString(std::to_string(mStage + 1))), 527, 76);
    // The buttons are placed lazily here because their places depend on the title font's width.
    if (!mStageButtonsPlaced)
        PlaceStageButtons();
    int fade = alpha;
    // During a level-up the buttons follow their own fade, timed from step 180 over 20 steps,
    // instead of the title's alpha.
    if (mLevelUpCounter > 0)
        fade = InterpolateInt(mLevelUpCounter - 180, 0, 255, 20);
    if (fade <= 0)
        return;
    for (IconButton* b : {mPreviousButton, mNextButton, mWorldButton, mStoryButton, mShuffleButton})
        if (b->mVisible)
            DrawOwnedChild(g, b, [b, fade](Graphics* cg) { b->DrawFaded(cg, fade); });
}

void MapScreen::DrawStageName(Graphics* g)
{
    Font* font = FONT_ACME_NORMAL_OUTLINE;
    if (font == nullptr)
        return;
    int stage = mStage;
    int alpha = 255;
    if (mSlideCounter > 0)
        alpha = InterpolateInt(mSlideCounter, 0, 255, 20);
    else if (mSwitchCounter > 0)
    {
        // The old name fades out over 7 steps as the switch counter falls from 20. Example:
        // counter 20 gives 255, counter 13 gives 0. Below 10, alpha 0 makes the check after this
        // return.
        if (mSwitchCounter >= 10)
            alpha = InterpolateInt(20 - mSwitchCounter, 255, 0, 7);
        else
        {
            stage = mPreviousStage;
            alpha = 0;
        }
    }
    if (alpha <= 0)
        return;
    // One string entry per stage, from 739 on.
    const LarkString name = GetLocString(739 + stage);
    g->SetFont(font);
    g->SetColor(Color(255, 255, 255, alpha));
    // Centred on x 400, shifted by the entry's "xadj" attribute (0 if absent), baseline 118.
    g->DrawString(name, GetLocAttrInt(739 + stage, "xadj", 0) + 400 - font->StringWidth(name) / 2, 118);
}

float MapScreen::GetPanelScale() const
{
    return GetMapPanelScale(mLevelUpCounter, mMoveAfterLevelUp, mLevelUpTarget);
}

Rect MapScreen::GetPanelRect() const
{
    Image* panel = IMAGE_MAP_LEVELINFO_BACKGROUND;
    if (panel == nullptr)
        return Rect(0, 0, 0, 0);
    // The panel's right edge is at 993 and its top at 97.
    return Rect(993 - panel->GetWidth(), 97, panel->GetWidth(), panel->GetHeight());
}

Rect MapScreen::GetPanelFrameRect() const
{
    Image* frame = IMAGE_MAP_LEVELINFO_THUMBNAIL_BORDER;
    if (frame == nullptr)
        return Rect(0, 0, 0, 0);
    const Rect panel = GetPanelRect();
    // The frame is centred across the panel's width, its top at 165.
    return Rect(panel.mX + (panel.mWidth - frame->GetWidth()) / 2, 165, frame->GetWidth(),
                frame->GetHeight());
}

// The hint about the story and world-map buttons dims the panel's pointer
// and title lines to 50 (from 255 while the hint grows into view), so that
// the eye goes to the buttons it points at.
int MapScreen::GetPanelTextAlpha(int alpha) const
{
    // Only hint text 729, while its dialog is open, dims the lines.
    if (mHintText != 729 || !HintOpen())
        return alpha;
    // While the hint zooms in (mode 1) the cap eases from 255 to 50 along its zoom frames. After
    // that it stays at 50. The min keeps a lower panel alpha.
    if (auto* hint = dynamic_cast<SimpleDialog*>(mApp->GetDialog(kHintDialogId)))
        if (hint->mZoomMode == 1)
            return std::min(alpha, InterpolateInt(hint->mZoomFrame, 255, 50, hint->mZoomFrameCount));
    return std::min(alpha, 50);
}

// The panel's ground, frame, medals and level strip stand whole under every
// hint, that one too: faded there, the ground and frame let the stage
// picture through while the medals, figures and level strip stayed solid,
// floating on the map.
void MapScreen::DrawInfoPanel(Graphics* g, int alpha)
{
    Image* panel = IMAGE_MAP_LEVELINFO_BACKGROUND;
    Image* frame = IMAGE_MAP_LEVELINFO_THUMBNAIL_BORDER;
    if (panel == nullptr || frame == nullptr || FONT_ACME_NORMAL == nullptr)
        return;
    const float scale = GetPanelScale();
    // Nothing is drawn at zero alpha or zero scale.
    if (alpha <= 0 || scale <= 0.0f)
        return;
    const int px = GetPanelRect().mX;
    const int pw = panel->GetWidth();
    const int textAlpha = GetPanelTextAlpha(alpha);
    // With no city selected the first city of the stage is used, so the index stays inside the
    // stage's slots.
    const Point& city = gMapCityPos[mStage * 11 + std::max(mCity, 0)];
    const bool scaled = scale < 1.0f;
    // Scaling is about the city, so a shrinking panel closes into the selected city.
    auto pushScale = [&]() {
        if (scaled)
            g->PushScale(scale, scale, static_cast<float>(city.mX), static_cast<float>(city.mY));
    };
    auto popScale = [&]() {
        if (scaled)
            g->PopTransform();
    };
    g->PushState();
    pushScale();
    g->SetColor(Color(255, 255, 255, alpha));
    // Colourising only when translucent; at 255 the pictures draw as they are.
    g->SetColorizeImages(alpha < 255);
    g->DrawImage(panel, px, 97);
    const int fx = GetPanelFrameRect().mX;
    g->DrawImage(frame, fx, 165);
    g->SetColorizeImages(false);
    // Scale is popped before the pointer, which is built in unscaled space by moving its corners
    // itself.
    popScale();
    // Pointer from the panel to the selected city; its panel corners move
    // to the city with the panel while it shrinks.
    if (mCity >= 0)
    {
        // Moves a point toward the city by the scale. Example: scale 0.5, corner x 700, city x 300
        // gives x 500.
        auto towards = [&city, scale](int x, int y) {
            return Point(city.mX + static_cast<int>(std::lround((x - city.mX) * scale)),
                         city.mY + static_cast<int>(std::lround((y - city.mY) * scale)));
        };
        // The pointer uses 40/255 of the text alpha: 255 gives 40, and the dimmed 50 gives 7.
        g->SetColor(Color(0x07, 0x24, 0x24, textAlpha * 40 / 255));
        // A quad from the panel's left edge (top and bottom corners, 5 px in) to points 20 px
        // above and below the city.
        const Point quad[4] = {towards(px + 5, 97), towards(px + 5, 97 + panel->GetHeight()),
                               Point(city.mX, city.mY + 20), Point(city.mX, city.mY - 20)};
        // Plain fill while the slide or switch moves the picture; the anti-aliased fill otherwise.
        if (mSlideCounter > 0 || mSwitchCounter > 0)
            g->PolyFill(quad, 4, true);
        else
            g->PolyFillAA(quad, 4, true);
    }
    pushScale();
    const int n = mStage * 11 + mCity;
    g->SetFont(FONT_ACME_NORMAL);
    g->SetColor(Color(255, 255, 255, textAlpha));
    DrawTextCentered(g, GetRankTitleFirst(n), px + pw / 2, 127);
    DrawTextCentered(g, GetRankTitleSecond(n), px + pw / 2, 152);
    // Targets on the three medals.
    Image* medals[3] = {IMAGE_MEDAL_GOLD, IMAGE_MEDAL_SILVER, IMAGE_MEDAL_BRONZE};
    if (medals[0] != nullptr && medals[2] != nullptr && medals[1] != nullptr && FONT_ACME_MEDIUM_OUTLINE != nullptr)
    {
        // The gold medal's left edge is 15 px inside the panel's left (px = 993 - pw), and the
        // bronze's right edge is 15 px inside its right. Silver sits midway.
        const int gx = 1008 - pw + medals[0]->GetWidth() / 2;
        const int bx = 978 - medals[2]->GetWidth() / 2;
        const int xs[3] = {gx, (gx + bx) / 2, bx};
        // Medals stand 175 px below the frame's height. Each target is centred on its medal, 3 px
        // to the left.
        const int top = frame->GetHeight() + 175;
        g->SetFont(FONT_ACME_MEDIUM_OUTLINE);
        for (int i = 0; i < 3; ++i)
        {
            g->DrawImage(medals[i], xs[i] - medals[i]->GetWidth() / 2, top);
            SetOutlineTextColors(g, i, 0, alpha);
            DrawTextCentered(g, LarkString(std::to_string(mMission->GetTarget(i))), xs[i] - 3,
                             frame->GetHeight() + 170 + medals[i]->GetHeight() / 2 + FONT_ACME_MEDIUM_OUTLINE->GetAscent() / 2);
        }
        // The best result is drawn only inside the medal block and only when the record has a
        // result.
        if (mRecord && mRecord->HasResult())
            DrawBestResult(g);
    }
    // The level list and the stamp are drawn after the frame, so they lie over it, inside the same
    // scale.
    DrawLevelList(g, fx, 165, frame->GetWidth());
    DrawStamp(g, fx, 165, frame->GetHeight());
    popScale();
    g->PopState();
}

void MapScreen::DrawLevelList(Graphics* g, int frameX, int frameY, int frameWidth)
{
    // Nothing is drawn when the list is hidden, there are no level pictures, or the preview board
    // has no game.
    if (!mLevelList->mVisible || mLevelPictures.empty() || mPreviewBoard->GetLogic() == nullptr)
        return;
    // mListPlaced stops the list being moved again on later frames.
    if (!mListPlaced)
    {
        // Centred in the frame's width at its top, once per filling.
        mLevelList->Move(frameX + (frameWidth - mLevelList->mWidth) / 2, frameY);
        mListPlaced = true;
    }
    // The list's own drawing is off while it is a child: the panel draws
    // it here, above the frame.
    mLevelList->mFlagsRemove &= ~FlagDraw;
    // The same draw-and-clip flags are used whether the list stands above or below a modal widget.
    ModalFlags flags;
    flags.mAboveModalFlags = FlagDraw | FlagClip;
    flags.mBelowModalFlags = flags.mAboveModalFlags;
    // A copy of the graphics, so the list's translation does not carry back into g.
    Graphics list(*g);
    list.Translate(mLevelList->mX, mLevelList->mY);
    mLevelList->DrawAll(flags, &list);
    mLevelList->mFlagsRemove |= FlagDraw;
}

void MapScreen::ListDrawItem(Graphics* g, int id, int line, int y, const LarkString& text, int x, int textY)
{
    (void)id;
    (void)text;
    (void)x;
    (void)textY;
    ListWidget* list = mLevelList->mList;
    const int levels = static_cast<int>(mLevelPictures.size());
    // The first shown line comes from the scroll position, never below 0.
    const int first = std::max(0, static_cast<int>(list->mScrollPosition));
    const int px = (list->mWidth - kPictureWidth) / 2;
    // Everything is drawn once, on the first shown line, as one picture covering that line and the
    // ones below.
    if (line == first && levels > 0)
    {
        // The shown lines' pictures: the thumbnail strip from this level on,
        // and the live preview of the board over it (the highest level on
        // the top line).
        const bool strip = mLevelPictures[0] && mLevelPictures[0]->Get()->GetHeight() > 1;
        if (strip)
        {
            MemoryImage* s = mLevelPictures[0]->Get();
            const int slice = s->GetHeight() / levels;
            const int shown = levels - line;
            g->DrawImageStretch(s, Rect(px, y, kPictureWidth, kPictureHeight * shown),
                                Rect(0, slice * line, s->GetWidth(), slice * shown));
        }
        // The live board renders at most 4 levels.
        const int count = levels <= 4 ? levels : 4;
        const bool saved = gPreviewDrawsBackgrounds;
        // The board draws its own backgrounds only when no strip lies under it.
        gPreviewDrawsBackgrounds = !strip;
        mPreviewBoard->RenderThumbnail(g, px, y, kPictureWidth, count, levels - line - count);
        gPreviewDrawsBackgrounds = saved;
    }
    if (line == mHoveredLine)
    {
        // The hovered line's absolute screen place: the graphics' translation plus the line's
        // offset. DrawLevelPreview zooms from there.
        mPreviewX = static_cast<int>(g->mTransX) + px;
        mPreviewY = static_cast<int>(g->mTransY) + y;
        // The preview is drawn as overlay 1, above everything else on the map.
        DeferOverlay(1);
    }
}

void MapScreen::DrawStamp(Graphics* g, int frameX, int frameY, int frameHeight)
{
    float scale = 1.0f;
    int alpha = 255;
    // GetMapStamp decides from the level-up counters whether the stamp shows, and sets its scale
    // and alpha.
    if (!GetMapStamp(mLevelUpCounter, mLevelUpTarget, scale, alpha) || FONT_HUGE_OUTLINE == nullptr)
        return;
    // Built once and kept in mStampImage. Later frames only transform the cached picture.
    if (!mStampImage)
    {
        // Made once from its text, in the entry's "scale" percent.
        Font* font = FONT_HUGE_OUTLINE;
        const LarkString text = GetLocString(711);
        const int w = std::max(1, font->StringWidth(text));
        const int h = std::max(1, font->GetHeight());
        MemoryImage* made = new MemoryImage();
        made->Create(w, h);
        {
            Graphics tg(made);
            tg.SetFont(font);
            font->SetLayerColorInt("outline", 0xFF400000u);
            tg.SetColor(Color(0xFF, 0, 0));
            tg.DrawString(text, 0, font->GetAscent());
        }
        // The entry's "scale" attribute resizes the picture once. Example: 50 turns 300 x 60 into
        // 150 x 30. 100, zero or negative keep it as is.
        const int percent = GetLocAttrInt(711, "scale", 100);
        if (percent != 100 && percent > 0)
        {
            MemoryImage* resized = new MemoryImage();
            resized->Create(std::max(1, w * percent / 100), std::max(1, h * percent / 100));
            Graphics rg(resized);
            rg.DrawImageStretchWhole(made, 0, 0, resized->GetWidth(), resized->GetHeight());
            // The unscaled picture is deleted once copied into the resized one.
            delete made;
            made = resized;
        }
        mStampImage = new WrappedImage(made, true);
    }
    // Scaled first, then turned 45 degrees, and drawn about a point 72 px into the frame at half
    // its height.
    LazyTransform t;
    t.ScaleUniform(scale);
    t.RotateDeg(45.0f);
    g->PushState();
    if (alpha < 255)
    {
        g->SetColor(Color(255, 255, 255, alpha));
        g->SetColorizeImages(true);
    }
    g->DrawImageTransformF(mStampImage->Get(), t, static_cast<float>(frameX + 72),
                           static_cast<float>(frameY + frameHeight / 2));
    g->PopState();
}

Rect MapScreen::GetBestResultBox() const
{
    Image* frame = IMAGE_MAP_LEVELINFO_THUMBNAIL_BORDER;
    Image* gold = IMAGE_MEDAL_GOLD;
    const Rect panel = GetPanelRect();
    // A zero rectangle when a picture or the panel is missing. Callers test its width.
    if (frame == nullptr || gold == nullptr || panel.mWidth == 0)
        return Rect(0, 0, 0, 0);
    // Same x and width as the panel, starting below the frame, the gold medal and a 185 px offset.
    return Rect(panel.mX, frame->GetHeight() + gold->GetHeight() + 185, panel.mWidth, panel.mHeight);
}

Image* MapScreen::GetBestResultMedal() const
{
    // Null without a mission, a record or a result.
    if (!mMission || !mRecord || !mRecord->HasResult())
        return nullptr;
    // Medal 0 is gold and 1 is silver; any other value is bronze.
    const int medal = mMission->GetMedalForShots(mRecord->mBestShots);
    return medal == 0 ? IMAGE_MEDAL_GOLD_SMALL
                      : (medal == 1 ? IMAGE_MEDAL_SILVER_SMALL : IMAGE_MEDAL_BRONZE_SMALL);
}

// The medal stands under the caption, its top 5 pixels below the caption's
// baseline, centred on the box; the shots line below it ("Perfect" is wider
// than the medal) would cover its lower part, so the medal keeps to the
// room above that line's tallest letters: as large as its picture where it
// fits, else scaled down to the room, whole either way.
Rect MapScreen::GetBestResultMedalRect() const
{
    Image* small = GetBestResultMedal();
    const Rect box = GetBestResultBox();
    if (small == nullptr || box.mWidth == 0 || FONT_ACME_NORMAL == nullptr || small->GetHeight() <= 0)
        return Rect(0, 0, 0, 0);
    // The medal's top is 5 px below the caption's baseline, which is ascent plus 2 under the box's
    // top.
    const int top = box.mY + FONT_ACME_NORMAL->GetAscent() + 2 + 5;
    // The top of the shots line's tallest letters: its baseline (33 below the caption's) minus the
    // outline font's ascent.
    const int shotsTop = box.mY + FONT_ACME_NORMAL->GetAscent() + 2 + kBestShotsDrop -
                         (FONT_ACME_NORMAL_OUTLINE != nullptr ? FONT_ACME_NORMAL_OUTLINE->GetAscent() : 0);
    // Height is capped to the room, less 1 px, and width keeps the aspect. Example: ascents 16 and
    // 18 give top = y+23 and shotsTop = y+33, so the room is 9 and a 30 x 30 medal becomes 9 x 9.
    const int height = std::max(1, std::min(small->GetHeight(), shotsTop - 1 - top));
    const int width = std::max(1, small->GetWidth() * height / small->GetHeight());
    return Rect(box.mX + box.mWidth / 2 - width / 2, top, width, height);
}

void MapScreen::DrawBestResult(Graphics* g)
{
    // Outside a level-up a huge counter is used, so GetMapBestResultParts gives its final parts.
    const int b = mLevelUpCounter > 0 ? mLevelUpCounter : 1 << 30;
    // A bit set of kBestCaption, kBestMedal, kBestShots and kBestScore. 0 draws nothing.
    const int parts = GetMapBestResultParts(b);
    const Rect box = GetBestResultBox();
    if (parts == 0 || FONT_ACME_NORMAL == nullptr || box.mWidth == 0)
        return;
    const int x = box.mX, y = box.mY, width = box.mWidth;
    const int cx = x + width / 2;
    const int y0 = y + FONT_ACME_NORMAL->GetAscent() + 2;
    const int medal = mMission->GetMedalForShots(mRecord->mBestShots);
    if (parts & kBestCaption)
    {
        g->SetColor(Color(0x51, 0xCD, 0xFF));
        // A rule across the box's top, 10 px in from each side.
        DrawMapThickLine(g, x + 10, y, x + width - 10, y, 2.0f, true);
        g->SetFont(FONT_ACME_NORMAL);
        g->SetColor(Color(255, 255, 255));
        DrawTextCentered(g, GetLocString(712), cx, y0);
    }
    Image* small = GetBestResultMedal();
    const Rect whole = GetBestResultMedalRect();
    if ((parts & kBestMedal) != 0 && small != nullptr && whole.mWidth > 0)
    {
        // It grows to its whole size about its centre.
        const float s = InterpolateFloat(b - 90, 0.0f, 1.0f, 10);
        const int w = static_cast<int>(whole.mWidth * s);
        const int h = static_cast<int>(whole.mHeight * s);
        // Skipped while the scaled size rounds to zero.
        if (w > 0 && h > 0)
            g->DrawImageStretchWhole(small, cx - w / 2, whole.mY + whole.mHeight / 2 - h / 2, w, h);
    }
    if ((parts & kBestShots) != 0 && FONT_ACME_NORMAL_OUTLINE != nullptr)
    {
        g->SetFont(FONT_ACME_NORMAL_OUTLINE);
        SetOutlineTextColors(g, medal, 0, 255);
        // Any perfect result shows entry 716 instead of the shot count.
        const LarkString shots = mRecord->mPerfectCount >= 1 ? GetLocString(716) : LarkString(std::to_string(mRecord->mBestShots));
        DrawTextCentered(g, shots, cx, y0 + kBestShotsDrop);
    }
    if ((parts & kBestScore) != 0)
    {
        g->SetFont(FONT_ACME_NORMAL);
        g->SetColor(Color(255, 255, 255));
        // The score stands two line heights plus 10 px below the shots line.
        DrawTextCentered(g, GetLocStringFormatted(715, FormatGroupedInt(mRecord->mBestScore)), cx,
                         y0 + kBestShotsDrop + 2 * FONT_ACME_NORMAL->GetHeight() + 10);
    }
}

void MapScreen::DrawLevelPreview(Graphics* g)
{
    // The preview shows only for a hovered line when no slide, switch or level-up runs, the
    // mouse-still count is 0, and a board and pictures exist.
    if (mHoveredLine < 0 || !mLevelList->mVisible || !mMission || mPreviewBoard->GetLogic() == nullptr ||
        mSlideCounter > 0 || mSwitchCounter > 0 || mLevelUpCounter > 0 || mStillCounter != 0 || mLevelPictures.empty())
        return;
    const int levels = static_cast<int>(mLevelPictures.size());
    // The hovered line is clamped to the last level.
    const int level = std::min(mHoveredLine, levels - 1);
    const int lineX = mPreviewX;
    const int lineY = mPreviewY;
    // Width grows from 136 to 350 over 10 zoom steps.
    const int width = InterpolateInt(mZoomCounter, kPictureWidth, 350, 10);
    int toX = lineX - 107;
    // If the zoomed preview's right edge would pass 1014, it is pinned at 664 (1014 - 350).
    if (toX + 350 > 1014)
        toX = 664;
    const float t = std::min(mZoomCounter, 10) / 10.0f;
    const int x = Lerp(lineX, toX, t);
    const int y = Lerp(lineY, lineY - 80, t);
    // The 4:3 screen ratio: width 350 gives height 262.
    const int height = width * 768 / 1024;
    g->PushState();
    // The clip is reset, so the preview can reach past the panel and list.
    g->ResetClipToImage();
    if (IMAGE_UI_DIALOG_BACK != nullptr)
        g->DrawImageBoxWhole(Rect(x - 7, y - 3, width + 14, height + 13), IMAGE_UI_DIALOG_BACK);
    const bool strip = mLevelPictures[0]->Get()->GetHeight() > 1;
    if (strip)
    {
        MemoryImage* s = mLevelPictures[0]->Get();
        const int slice = s->GetHeight() / levels;
        // Only the hovered level's slice of the strip is stretched into the preview.
        g->DrawImageStretch(s, Rect(x, y, width, height), Rect(0, slice * level, s->GetWidth(), slice));
    }
    const bool saved = gPreviewDrawsBackgrounds;
    gPreviewDrawsBackgrounds = !strip;
    // One level is rendered at the full preview width.
    mPreviewBoard->RenderThumbnail(g, x, y, width, 1, levels - 1 - level);
    gPreviewDrawsBackgrounds = saved;
    g->PopState();
}

}
