/*
 * Draws one level's button. LevelButton holds a level, the player's record for it (looked up
 * through the screen's profile when the level is set) and a thumbnail handle that it fetches from
 * the screen's cache only when it first draws. Draw paints the frame (big button only), then the
 * picture through DrawPicture, which shows the preview board's animated render when HasLivePreview
 * holds and otherwise the thumbnail with a hover brightening. It then adds an additive glow, and
 * for the big button the detail lines and the rank title. LevelButtonOverlay repaints its target
 * on updates the screen did not draw, and repaints the background first when a glow is showing.
 */
#include "shell/LevelButton.h"

#include "common/GameDrawing.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "levels/LevelInfo.h"
#include "play/Board.h"
#include "progress/BulwarkProfile.h"
#include "progress/ProfileRecord.h"
#include "shell/LevelScreen.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "text/StringFormat.h"
#include "widgets/DialogSkin.h"

#include <algorithm>

namespace Lark
{

namespace
{
// The glow round a button and the frame round the big one, in pixels.
constexpr int kGlowMargin = 15;
// Margin of the inner-window box drawn behind the big button, so the frame shows 4 pixels on every
// side of the picture.
constexpr int kFrameMargin = 4;
// The hover brightening of the thumbnail at full fade.
constexpr int kHoverBrightening = 100;
// Detail lines right of the big button.
constexpr int kDetailsGap = 40;
constexpr int kValueGap = 15;
constexpr int kFirstBaseline = 20;
constexpr int kLineStep = 25;
constexpr int kIconGap = 5;
constexpr int kIconRaise = 5;
constexpr int kIconLineExtra = 7;
constexpr int kScoreLineStep = 35;
constexpr int kTitleGap = 10;
constexpr int kPathBaseline = -15;
// Texts of the detail lines.
constexpr int kGoldText = 375;
constexpr int kSilverText = 376;
constexpr int kShotsText = 377;
constexpr int kScoreText = 378;
constexpr int kPerfectText = 380;

// Font and colour shared by the detail lines, the title and the debug path; each of them sets it
// again before drawing.
void SetWhite(Graphics* g)
{
    g->SetFont(FONT_ACME_NORMAL_SHADOW);
    g->SetColor(Color::White);
}
}

// Equal fade speeds make the hover glow rise and fall at the same rate; the button starts hidden
// until SetLevel gives it a level.
LevelButton::LevelButton(LevelScreen* screen, int id) : ButtonWidget(id, screen), mScreen(screen)
{
    if (gDialogSkin)
        mSoundId = gDialogSkin->mClickSoundId;
    mFadeInSpeed = kFadeStep;
    mFadeOutSpeed = kFadeStep;
    mHandCursor = true;
    mClip = false;
    mVisible = false;
}

LevelButton::~LevelButton() = default;

void LevelButton::SetLevel(LevelInfo* level)
{
    // A repeated non-null level returns early and keeps its thumbnail and record; null always goes
    // to Clear, even when the button is already empty.
    if (level == mLevel.Get() && level != nullptr)
        return;
    if (level == nullptr)
    {
        Clear();
        return;
    }
    BulwarkProfile* profile = mScreen != nullptr ? mScreen->GetProfile() : nullptr;
    // The record may be null (no profile, or no record for the level); DescribeResult and
    // DrawDetails accept that.
    mRecord = profile != nullptr ? profile->FindLevelRecord(level->GetFilePath(), false) : nullptr;
    mVisible = true;
    mLevel = level;
    // Dropping the old level's thumbnail makes the next draw fetch the new one through
    // FetchThumbnail.
    mThumbnail = nullptr;
    MarkDirty();
    // Only the big button drives the preview board, so small buttons never restart it.
    if (mBig && mScreen != nullptr && mScreen->GetPreviewBoard() != nullptr)
        mScreen->GetPreviewBoard()->StartRelaxPreview(level);
}

void LevelButton::Clear()
{
    mThumbnail = nullptr;
    mLevel = nullptr;
    mRecord = nullptr;
    mVisible = false;
    MarkDirty();
}

void LevelButton::RefreshThumbnail()
{
    if (mScreen != nullptr && mLevel)
        mThumbnail = mScreen->GetThumbnail(mLevel.Get(), mBig, true);
    MarkDirty();
}

void LevelButton::Update()
{
    ButtonWidget::Update();
    // A button that missed updates (scrolled out of view) loses its glow.
    if (mParent != nullptr && mUpdateCount != mParent->mUpdateCount)
    {
        // Copying the parent's count means the glow is reset once per gap, not on every later
        // update.
        mUpdateCount = mParent->mUpdateCount;
        if (!mHovered)
            mOverAlpha = 0;
    }
}

bool LevelButton::HasLivePreview() const
{
    Board* board = mScreen != nullptr ? mScreen->GetPreviewBoard() : nullptr;
    // Without board logic or an animated preview, the still thumbnail is shown even on the big
    // button.
    return mBig && board != nullptr && board->GetLogic() != nullptr && board->IsPreviewAnimated();
}

void LevelButton::FetchThumbnail()
{
    // A held handle whose image is gone or has no pixel data counts as lost; it is refetched
    // without force, so the cache returns a valid entry if it has one and renders otherwise.
    const bool lost = mThumbnail && (mThumbnail->Get() == nullptr || !mThumbnail->Get()->HasPixelData());
    if ((!mThumbnail || lost) && mScreen != nullptr)
        mThumbnail = mScreen->GetThumbnail(mLevel.Get(), mBig, false);
}

void LevelButton::Draw(Graphics* g)
{
    if (!mLevel)
        return;
    // Rows of the grid outside the scroller's view are not drawn (nor
    // rendered).
    if (!g->IsRectVisible(0, 0, mWidth, mHeight))
        return;
    // The frame is drawn before the picture so the picture covers its middle.
    if (mBig && IMAGE_UI_DIALOG_INNERWINDOW != nullptr)
        g->DrawImageBoxWhole(Rect(-kFrameMargin, -kFrameMargin, mWidth + 2 * kFrameMargin, mHeight + 2 * kFrameMargin),
                             IMAGE_UI_DIALOG_INNERWINDOW);
    DrawPicture(g);
    const LevelInfo* selected = mScreen != nullptr ? mScreen->GetSelected() : nullptr;
    // A small button showing the selected level glows fully; every other button glows by its hover
    // fade, e.g. mOverAlpha 0.4 gives c = 102.
    const double glow = !mBig && selected == mLevel.Get() ? 1.0 : mOverAlpha;
    if (glow > 0 && IMAGE_FAME_TROPHYBORDER_HIGHLIGHT != nullptr)
    {
        const int c = static_cast<int>(255 * glow);
        g->PushState();
        g->SetDrawMode(DRAWMODE_ADDITIVE);
        g->SetColorizeImages(true);
        g->SetColor(Color(c, c, c));
        g->DrawImageBoxWhole(Rect(-kGlowMargin, -kGlowMargin, mWidth + 2 * kGlowMargin, mHeight + 2 * kGlowMargin),
                             IMAGE_FAME_TROPHYBORDER_HIGHLIGHT);
        g->PopState();
    }
    if (mBig)
    {
        DrawDetails(g);
        DrawTitle(g);
        // The file path appears only in debug mode, once the screen's path toggle is on.
        if (mScreen != nullptr && mScreen->ShowsLevelPaths() && IsDebugMode() && FONT_ACME_NORMAL_SHADOW != nullptr)
        {
            SetWhite(g);
            DrawTextCentered(g, LarkString(mLevel->GetPath()), mWidth / 2, kPathBaseline);
        }
    }
}

void LevelButton::DrawPicture(Graphics* g)
{
    if (!mLevel)
        return;
    if (HasLivePreview())
    {
        g->PushState();
        // The live render is clipped to the button's own rectangle.
        g->ClipRect(0, 0, mWidth, mHeight);
        mScreen->GetPreviewBoard()->RenderThumbnail(g, 0, 0, mWidth, 1, 0);
        g->PopState();
        return;
    }
    FetchThumbnail();
    MemoryImage* image = mThumbnail ? mThumbnail->Get() : nullptr;
    if (image == nullptr)
        return;
    g->DrawImage(image, 0, 0);
    // A second additive copy colourized with grey c brightens the picture; at full hover c is 100,
    // at half hover 50.
    if (mOverAlpha > 0)
    {
        const int c = static_cast<int>(kHoverBrightening * mOverAlpha);
        g->PushState();
        g->SetDrawMode(DRAWMODE_ADDITIVE);
        g->SetColorizeImages(true);
        g->SetColor(Color(c, c, c));
        g->DrawImage(image, 0, 0);
        g->PopState();
    }
}

LevelResultLine LevelButton::DescribeResult(const LevelInfo& level, const ProfileRecord* record)
{
    LevelResultLine line;
    // With no record, or a best score of 0 or less, the line stays hidden and keeps the default
    // medal 2.
    if (record == nullptr || record->mBestScore <= 0)
        return line;
    line.mShown = true;
    // Text 380 goes to the record for the shot count of a perfect result.
    line.mShotsText = record->GetShotsText(kPerfectText);
    line.mMedal = level.GetMedalForShots(record->mBestShots);
    line.mScoreText = record->GetScoreText();
    return line;
}

Image* LevelButton::GetMedalIcon(int medal)
{
    // Any medal other than 0 or 1 gets the bronze icon.
    if (medal == 0)
        return IMAGE_MEDAL_GOLD_SMALL;
    if (medal == 1)
        return IMAGE_MEDAL_SILVER_SMALL;
    return IMAGE_MEDAL_BRONZE_SMALL;
}

void LevelButton::DrawDetails(Graphics* g)
{
    if (FONT_ACME_NORMAL_SHADOW == nullptr || !mLevel)
        return;
    SetWhite(g);
    int labelWidth = 0;
    // The widest of texts 375 to 378 sets the value column, so values line up whether or not the
    // result lines are drawn.
    for (int text = kGoldText; text <= kScoreText; ++text)
        labelWidth = std::max(labelWidth, g->StringWidth(GetLocString(text)));
    // Example: width 256 and a widest label of 100 give labels at x 296 and values at x 411.
    const int labelX = mWidth + kDetailsGap;
    const int valueX = labelX + labelWidth + kValueGap;
    // Baselines: gold 20, silver 45, shots 70 and score 70 + 7 + 35 = 112, the extra space making
    // room for the medal icon.
    int y = kFirstBaseline;
    g->DrawString(GetLocString(kGoldText), labelX, y);
    g->DrawString(FormatLarkString("%d", mLevel->GetTarget(LevelInfo::kGoldTarget)), valueX, y);
    y += kLineStep;
    g->DrawString(GetLocString(kSilverText), labelX, y);
    g->DrawString(FormatLarkString("%d", mLevel->GetTarget(LevelInfo::kSilverTarget)), valueX, y);
    const LevelResultLine result = DescribeResult(*mLevel, mRecord.Get());
    if (!result.mShown)
        return;
    y += kLineStep;
    g->DrawString(GetLocString(kShotsText), labelX, y);
    g->DrawString(result.mShotsText, valueX, y);
    if (Image* icon = GetMedalIcon(result.mMedal))
        g->DrawImage(icon, valueX + g->StringWidth(result.mShotsText) + kIconGap, y - icon->mHeight / 2 - kIconRaise);
    y += kIconLineExtra;
    g->DrawString(GetLocString(kScoreText), labelX, y + kScoreLineStep);
    g->DrawString(result.mScoreText, valueX, y + kScoreLineStep);
}

void LevelButton::DrawTitle(Graphics* g)
{
    // A level without a list position has no rank title.
    if (FONT_ACME_NORMAL_SHADOW == nullptr || !mLevel || mLevel->GetListIndex() < 0)
        return;
    SetWhite(g);
    // The title's baseline lies one font ascent plus 10 pixels below the button.
    DrawTextCentered(g, GetRankTitle(mLevel->GetListIndex()), mWidth / 2,
                     mHeight + FONT_ACME_NORMAL_SHADOW->GetAscent() + kTitleGap);
}

LevelButtonOverlay::LevelButtonOverlay()
{
    mAcceptsMouse = false;
    mClip = false;
}

LevelButtonOverlay::~LevelButtonOverlay() = default;

void LevelButtonOverlay::Draw(Graphics* g)
{
    // The screen drew this update, the big button with it.
    if (mTarget == nullptr || mUpdateCount == mLastDrawnUpdate || !mTarget->mVisible)
        return;
    // Without a glow the picture alone covers the button's area, so nothing else is repainted.
    if (mTarget->mOverAlpha <= 0)
    {
        mTarget->DrawPicture(g);
        return;
    }
    g->PushState();
    // The clip reaches 20 pixels past the button, covering the 15-pixel glow; the background is
    // drawn first, offset by the target's position, so the additive glow lands on fresh background
    // rather than on the last frame's glow.
    g->ClipRect(-20, -20, mWidth + 40, mHeight + 40);
    if (IMAGE_FAME_BACKGROUND != nullptr)
        g->DrawImage(IMAGE_FAME_BACKGROUND, -mTarget->mX, -mTarget->mY);
    mTarget->Draw(g);
    g->PopState();
}

}
