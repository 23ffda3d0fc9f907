// The power-up selection dialog's level preview (the view icons, the fade
// and the challenge's thumbnails) and its challenge panel.
#include "dialogs/PowerupDialog.h"

#include "MyApp.h"
#include "app/LarkAppBase.h"
#include "common/GameDrawing.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/ChallengeTable.h"
#include "dialogs/PowerupWidget.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/MissionLogic.h"
#include "profiles/HighScoreList.h"
#include "progress/BulwarkProfile.h"
#include "text/StringFormat.h"
#include "widgets/ButtonWidget.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"

#include <algorithm>

namespace Lark
{

namespace
{
constexpr int kTitleText = 285;
constexpr int kNumberText = 297;
constexpr int kScoreText = 298;
constexpr int kListText = 299;
constexpr int kRankText = 300;
// Hover buttons get negative insets of this size on every side, which widens their hit area beyond
// the icon.
constexpr int kHitMargin = 10;
constexpr int kThumbnailX = 64;
constexpr int kViewX = 10;
constexpr int kViewY = 5;
// Vertical distance between one thumbnail and the next.
constexpr int kThumbnailStep = 110;
// Hover ids run from kViewId up to this value; ButtonMouseEnter ignores any id outside that range.
constexpr int kLastHoverId = 6;

int ViewWidth()
{
    return IMAGE_VIEW != nullptr ? IMAGE_VIEW->mWidth : 0;
}

int ViewHeight()
{
    return IMAGE_VIEW != nullptr ? IMAGE_VIEW->mHeight : 0;
}

// A button that draws nothing but takes the mouse over its widened area.
ButtonWidget* MakeHoverButton(int id, ButtonListener* listener, const Rect& rect)
{
    auto* button = new ButtonWidget(id, listener);
    button->mHideButton = true;
    button->ResizeRect(rect);
    button->mInsets = BoxMargins(-kHitMargin, -kHitMargin, -kHitMargin, -kHitMargin);
    return button;
}

Color White()
{
    return Color(255, 255, 255);
}

}

// The thumbnail rect takes the image's size, or 0x0 when there is no image. The view icon sits 5
// pixels to its left, centred on it vertically. Example: thumbnail height 100 and icon height 40
// put the icon at y + 30.
PowerupDialog::ThumbnailInfo::ThumbnailInfo(int x, int y, WrappedImage* image) : mImage(image)
{
    MemoryImage* picture = image != nullptr ? image->Get() : nullptr;
    const int w = picture != nullptr ? picture->mWidth : 0;
    const int h = picture != nullptr ? picture->mHeight : 0;
    mThumbRect = Rect(x, y, w, h);
    mViewRect = Rect(x - ViewWidth() - 5, y + (h - ViewHeight()) / 2, ViewWidth(), ViewHeight());
}

PowerupDialog::ThumbnailInfo::~ThumbnailInfo() = default;

void PowerupDialog::BuildViewButton()
{
    // The icon stands in the frame's top left corner.
    mViewButton = MakeHoverButton(kViewId, this, Rect(kViewX, kViewY, ViewWidth(), ViewHeight()));
    AddWidget(mViewButton);
}

// Used in challenge mode only. Each level gets a thumbnail at y = 110n - 75 - 110i, so level 0 is
// lowest; with n = 3 that gives 255, 145 and 35. Each thumbnail gets a hover button with id
// kViewId + i over its view icon.
void PowerupDialog::BuildThumbnails()
{
    auto* mission = dynamic_cast<MissionLogic*>(mBoard != nullptr ? mBoard->GetLogic() : nullptr);
    if (mission == nullptr || mMode != GameLogic::kModeChallenge)
        return;
    MissionInfo* info = mission->GetMission();
    const int n = info != nullptr ? info->GetLevelCount() : 0;
    int bottom = 35;
    for (int i = 0; i < n; ++i)
    {
        LevelInfo* level = info->GetLevel(i);
        auto hasPicture = [level] { return level != nullptr && level->GetThumbnailImage() != nullptr; };
        // When the level lacks a thumbnail, round previews are rendered and the check runs again.
        if (!hasPicture())
            mission->RenderRoundPreviews(0);
        WrappedImageRef image;
        if (hasPicture())
            image = level->GetThumbnail();
        else
        {
            // Nothing could be rendered: an empty picture keeps the column.
            auto* empty = new MemoryImage();
            empty->Create(kMissingThumbWidth, kMissingThumbHeight);
            image = new WrappedImage(empty, true);
        }
        const int y = kThumbnailStep * n - 75 - kThumbnailStep * i;
        mThumbnails.emplace_back(kThumbnailX, y, image.Get());
        const ThumbnailInfo& thumb = mThumbnails.back();
        ButtonWidget* button = MakeHoverButton(kViewId + i, this, thumb.mViewRect);
        AddWidget(button);
        mThumbnailButtons.push_back(button);
        // The level's thumbnail is cleared only after the entry has been built from it.
        if (level != nullptr)
            level->ClearThumbnail();
        bottom = std::max(bottom, thumb.mThumbRect.mY + thumb.mThumbRect.mHeight);
    }
    // The layout continues 20 pixels below the lowest thumbnail, or at 55 when there are none.
    mLayoutCursor = n > 0 ? bottom + 20 : 55;
    if (mApp != nullptr)
        mApp->ClearUpdateBacklog(false);
}

// Checks the single view button first, then the thumbnail buttons by id; it returns null when
// nothing matches.
ButtonWidget* PowerupDialog::FindViewButton(int id) const
{
    if (mViewButton != nullptr && mViewButton->mId == id)
        return mViewButton;
    for (ButtonWidget* button : mThumbnailButtons)
        if (button->mId == id)
            return button;
    return nullptr;
}

// Without thumbnails the preview turns on at once. With thumbnails the index is queued and applied
// by the next UpdateHover.
void PowerupDialog::ButtonMouseEnter(int id)
{
    if (id < kViewId || id > kLastHoverId)
        return;
    if (mThumbnails.empty())
        SetPreview(true);
    else
        mPendingThumbnail = id - kViewId;
}

// mPendingThumbnail holds -2 when nothing is queued, -1 to queue hiding, and 0 or more for a
// thumbnail index. Leaving the shown thumbnail's icon queues -1.
void PowerupDialog::UpdateHover()
{
    if (mPreview.IsOn())
    {
        if (mThumbnails.empty())
        {
            if (mViewButton == nullptr || !mViewButton->mHovered)
                SetPreview(false);
        }
        else if (mShownThumbnail >= 0)
        {
            ButtonWidget* button = FindViewButton(mShownThumbnail + kViewId);
            if (button == nullptr || !button->mHovered)
                mPendingThumbnail = -1;
        }
    }
    if (mPendingThumbnail >= -1)
    {
        SelectThumbnail(mPendingThumbnail);
        mPendingThumbnail = -2;
    }
}

// The mission's round follows the index, using 0 while hiding, and the preview is on for any index
// of 0 or more.
void PowerupDialog::SelectThumbnail(int index)
{
    if (index == mShownThumbnail)
        return;
    mShownThumbnail = index;
    if (auto* mission = dynamic_cast<MissionLogic*>(mBoard != nullptr ? mBoard->GetLogic() : nullptr))
        mission->SetCurrentRound(std::max(index, 0));
    SetPreview(index >= 0);
}

void PowerupDialog::SetPreview(bool on)
{
    // Control visibility is reapplied only when the state machine asks for it.
    if (mPreview.Set(on, mMode == GameLogic::kModeChallenge) == PowerupPreview::kApplyControls)
        ApplyControlVisibility();
}

void PowerupDialog::UpdatePreviewFade()
{
    bool dirty = false;
    if (mPreview.Step(mMode == GameLogic::kModeChallenge, dirty) == PowerupPreview::kApplyControls)
        ApplyControlVisibility();
    if (dirty)
        mDirty = true;
}

// While the preview is on, removing FlagDraw keeps these controls from drawing. Every control and
// the dialog are marked dirty so the change shows.
void PowerupDialog::ApplyControlVisibility()
{
    Widget* controls[] = {mChoosers[0],     mChoosers[1], mModeButtons[0], mModeButtons[1], mModeButtons[2],
                          mRows[0],         mRows[1],     mOkButton,       mExtraButton};
    for (Widget* control : controls)
    {
        if (control == nullptr)
            continue;
        if (mPreview.IsOn())
            control->mFlagsRemove |= FlagDraw;
        else
            control->mFlagsRemove &= ~FlagDraw;
        control->mDirty = true;
    }
    mDirty = true;
}

void PowerupDialog::DrawAll(ModalFlags& flags, Graphics* g)
{
    // At fade 0 the dialog draws normally. Otherwise everything is drawn with colorized white at
    // the preview's opacity, so images fade along with the rest.
    if (mPreview.GetFade() < 1)
    {
        SimpleDialog::DrawAll(flags, g);
        return;
    }
    g->PushState();
    g->SetOpacity(mPreview.GetOpacity());
    g->SetColorizeImages(true);
    g->SetColor(White());
    SimpleDialog::DrawAll(flags, g);
    g->PopState();
}

// Image colorizing is turned off for the icon. With thumbnails, only the shown thumbnail's icon is
// drawn here.
void PowerupDialog::DrawViewIcon(Graphics* g)
{
    if (IMAGE_VIEW == nullptr)
        return;
    g->PushState();
    g->SetColorizeImages(false);
    if (mThumbnails.empty())
    {
        if (mViewButton != nullptr)
            g->DrawImage(IMAGE_VIEW, mViewButton->mX, mViewButton->mY);
    }
    else if (mShownThumbnail >= 0 && size_t(mShownThumbnail) < mThumbnails.size())
    {
        const Rect& r = mThumbnails[mShownThumbnail].mViewRect;
        g->DrawImage(IMAGE_VIEW, r.mX, r.mY);
    }
    g->PopState();
}

void PowerupDialog::DrawChallenge(Graphics* g)
{
    if (mThumbnails.empty())
        return;
    const Rect& first = mThumbnails.front().mThumbRect;
    // The panel spans from the first thumbnail's right edge to the dialog's right edge. Example: x
    // 64, width 100 and dialog width 600 give start 164 and middle 382.
    const int start = first.mX + first.mWidth;
    const int middle = (start + mWidth) / 2;
    const int number = GetChallengeNumber();

    EnsureFonts();
    if (mHeaderFont != nullptr)
    {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_HEADER));
        DrawTextCentered(g, GetLocStringFormatted(kTitleText, FormatLarkString("%d", number)), middle, 50);
    }
    for (size_t i = 0; i < mThumbnails.size(); ++i)
    {
        const ThumbnailInfo& thumb = mThumbnails[i];
        if (thumb.mImage && thumb.mImage->Get() != nullptr)
            g->DrawImage(thumb.mImage->Get(), thumb.mThumbRect.mX, thumb.mThumbRect.mY);
        // The shown thumbnail's icon is skipped here because DrawViewIcon draws it.
        if (int(i) != mShownThumbnail && IMAGE_VIEW != nullptr)
            g->DrawImage(IMAGE_VIEW, thumb.mViewRect.mX, thumb.mViewRect.mY);
    }
    Font* font = FONT_ACME_NORMAL;
    Font* listFont = FONT_MEDIUM;
    if (font == nullptr || listFont == nullptr)
        return;
    const int runningScore = mApp != nullptr ? mApp->mChallengeScore : 0;
    g->SetFont(font);
    g->SetColor(White());
    DrawTextCentered(g, GetLocStringFormatted(kNumberText, FormatGroupedInt(number)), middle, 90);
    DrawTextCentered(g, GetLocStringFormatted(kScoreText, FormatGroupedInt(runningScore)), middle,
                     font->GetHeight() + 95);
    // The list title sits below the number and score lines, at two font heights plus 140.
    const int t = 2 * font->GetHeight() + 140;
    DrawTextCentered(g, GetLocString(kListText), middle, t);
    DrawHighlight(g, start + 10, t + 15, mWidth - start - 20, 0);

    g->SetFont(listFont);
    int y = t + 20 + listFont->GetAscent();
    const int step = listFont->GetHeight() + 5;
    for (const ChallengeTableRow& row : GetChallengeTableRows(mApp))
    {
        // The colour depends on row.mNew and the update count, so new entries can change look from
        // frame to frame.
        g->SetColor(ChallengeRowColor(row.mNew, mUpdateCount));
        if (row.mRank > 0)
        {
            g->DrawString(GetLocStringFormatted(kRankText, IntToLarkString(row.mRank)), start + 10, y);
            DrawTextSafe(g, row.mName, start + 30, y);
        }
        else
            g->DrawString(row.mName, start + 30, y); // the player's own best below the list
        DrawTextRightAligned(g, FormatGroupedInt(row.mScore), mWidth - 20, y);
        y += step;
    }
}

}
