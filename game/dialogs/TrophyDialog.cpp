/*
 * A paged dialog showing the trophy manager's new trophies. Layout sizes everything by running
 * DrawTouchScrollPage once per page on a Graphics with no target; that pass only raises
 * mTextHeight and mPictureHeight, and the dialog height and page area follow from them. Draw
 * paints the header and border, records mPagerOriginX, then draws the pages through the pager, so
 * each page can place itself against the window and fade its picture or hold back its text near
 * the edges (EdgeAlpha). The arrows, the debug keys and the pager all page through the same
 * TouchScrollHelper.
 */
#include "dialogs/TrophyDialog.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "dialogs/IconButton.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "progress/TrophyInfo.h"
#include "progress/TrophyMgr.h"
#include "text/StringFormat.h"
#include "widgets/DialogButton.h"
#include "widgets/TouchScrollHelper.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr int kPipSpacing = 12;

Image* LoadBorder()
{
    // Without an app or resource manager, the global image pointer is used as it stands.
    if (gLarkApp == nullptr || gLarkApp->mResourceManager == nullptr)
        return IMAGE_FAME_TROPHYBORDER;
    return LoadImageById(*gLarkApp->mResourceManager, IMAGE_FAME_TROPHYBORDER_ID);
}

}

TrophyDialog::TrophyDialog(TrophyMgr* manager)
    : SimpleDialog(kDialogId, true, GetLocString(415), LarkString(), GetLocString(416), BUTTONS_FOOTER),
      mManager(manager)
{
    mBorder = LoadBorder();
    mRightArrow = new IconButton(nullptr, kRightArrowId, this, IMAGE_UI_BUTTON_ARROW_RIGHT);
    mLeftArrow = new IconButton(nullptr, kLeftArrowId, this, IMAGE_UI_BUTTON_ARROW_LEFT);
    mPager = new TouchScrollHelper();
    AddWidget(mRightArrow);
    AddWidget(mLeftArrow);
    AddWidget(mPager);
    Layout();
}

TrophyDialog::~TrophyDialog()
{
    RemoveWidget(mRightArrow);
    RemoveWidget(mLeftArrow);
    RemoveWidget(mPager);
    delete mRightArrow;
    delete mLeftArrow;
    delete mPager;
}

bool TrophyDialog::Open(LarkAppBase* app, TrophyMgr* manager)
{
    // Null arguments or an empty new-trophy list open nothing.
    if (app == nullptr || manager == nullptr || manager->mNewTrophies.empty())
        return false;
    auto* dialog = new TrophyDialog(manager);
    // The dialog is centred on the 1024 x 768 design screen, so a 720 x 480 dialog lands at (152,
    // 144).
    dialog->Resize((1024 - dialog->mWidth) / 2, (768 - dialog->mHeight) / 2, dialog->mWidth, dialog->mHeight);
    app->AddDialog(kDialogId, dialog);
    dialog->Appear(2); // zooms in
    return true;
}

int TrophyDialog::EntryCount() const
{
    return mManager != nullptr ? static_cast<int>(mManager->mNewTrophies.size()) : 0;
}

void TrophyDialog::Layout()
{
    // There is at least one page, so an empty list still lays out one empty page.
    const int n = std::max(1, EntryCount());
    mPageCount = n;
    mPager->SetPageCount(n);
    mPager->mWrap = false;
    mPager->mWrapForCommands = false;
    mPager->mAnimateCommands = true;
    mPager->mMultiPageDrag = true;
    // Both heights are reset because the measuring pass below only raises them.
    mTextHeight = 0;
    mPictureHeight = 0;

    // Page widths depend on the count: one trophy gets 300, two get 250, three or more get 260
    // with a 120 lead offset. The area is 300 wide for one trophy, else 500.
    const int areaWidth = n == 1 ? 300 : 500;
    const int areaX = (kWidth - areaWidth) / 2;
    mPager->mPageWidth = n == 1 ? 300 : n == 2 ? 250 : 260;
    mPager->mLeadOffset = n >= 3 ? 120 : 0;

    // With no target image, DrawTouchScrollPage sees drawing as false and only measures.
    Graphics measure(nullptr);
    for (int page = 0; page < n; ++page)
        DrawTouchScrollPage(&measure, mPager->mScrollerId, page);

    // Pages are at least 200 tall, and any spare height is split between picture and text. For
    // example, 80 of text and 60 of picture give a total of 200, with each part gaining 30.
    const int total = std::max(200, mTextHeight + mPictureHeight);
    const int spare = (total - mTextHeight - mPictureHeight) / 2;
    mTextHeight += spare;
    mPictureHeight += spare;
    mPageArea = Rect(areaX, 110, areaWidth, total + 30);
    // When string 419 is empty there is no footer line, so the dialog is 40 shorter.
    const int height = total + 280 - (GetLocString(419).IsEmpty() ? 40 : 0);

    // The arrows sit 20 pixels outside the page area, centred on its height.
    const int arrowY = mPageArea.mHeight / 2 + mPageArea.mY - mRightArrow->mHeight / 2;
    mRightArrow->Resize(mPageArea.mX + mPageArea.mWidth + 20, arrowY, mRightArrow->mWidth, mRightArrow->mHeight);
    mLeftArrow->Resize(mPageArea.mX - mLeftArrow->mWidth - 20, arrowY, mLeftArrow->mWidth, mLeftArrow->mHeight);
    mRightArrow->SetVisible(n > 2);
    mLeftArrow->SetVisible(n > 2);
    mPager->SetVisible(n > 2); // hidden it takes no input; the dialog still draws its pages
    mPager->ResizeRect(mPageArea);
    mPager->mWindowX = 5;
    mPager->mWindowY = 5;
    mPager->mWindowWidth = mPageArea.mWidth - 10;
    mPager->mWindowHeight = mPageArea.mHeight - 10;

    // Once mUpdateCount is above zero, the dialog re-centres on the screen at its new height.
    // Before that its position is kept, and Open does the centring.
    if (mUpdateCount > 0)
        Resize((1024 - kWidth) / 2, (768 - height) / 2, kWidth, height);
    else
        Resize(mX, mY, kWidth, height);
}

void TrophyDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleDialog::Resize(x, y, width, height);
}

void TrophyDialog::DrawTouchScrollPage(Graphics* g, int32_t, int32_t page)
{
    // Out-of-range pages and null entries draw and measure nothing.
    if (page < 0 || page >= EntryCount() || !mManager->mNewTrophies[static_cast<size_t>(page)])
        return;
    TrophyInfo& trophy = *mManager->mNewTrophies[static_cast<size_t>(page)];
    MemoryImage* picture = trophy.GetImage(*mManager);
    const int w = mPager->GetPageWidth();
    // Pictures stand on a shared baseline 15 below the tallest picture height known so far. Each
    // page's text starts 10 below that page's own picture.
    const int baseline = mPictureHeight + 15;
    const int top = baseline - trophy.mPictureHeight;
    const int pictureHeight = picture != nullptr ? picture->mHeight : 0;
    const bool drawing = g->mDestImage != nullptr;
    // The page's left edge in the pager, as the pager has translated to it.
    const int pageLeft = static_cast<int>(std::lround(g->mTransX - mPagerOriginX));
    if (drawing && picture != nullptr)
        DrawPictureFaded(g, picture, w / 2 - picture->mWidth / 2, top, pageLeft);

    Font* font = UseAltTextLayout() ? FONT_LABEL : FONT_MEDIUM;
    const int spacing = UseAltTextLayout() ? 24 : 18;
    const Rect text(10, top + pictureHeight + 10, w - 20, 0);
    int textHeight = 0;
    if (font != nullptr)
    {
        g->SetFont(font);
        g->SetColor(Color::White);
        // A description reaching past the window's edge would be cut in the
        // middle of its words: it shows once its page has come in.
        const bool whole = EdgeAlpha(pageLeft + text.mX) > 0 && EdgeAlpha(pageLeft + text.mX + text.mWidth) > 0;
        // When not drawing, or when the text is not whole, only its height is taken, so the layout
        // still counts it.
        if (drawing && whole)
            textHeight = g->WriteWordWrapped(text, trophy.mDescription, spacing, 0);
        else
            textHeight = Graphics::GetWordWrappedHeight(g, text.mWidth, trophy.mDescription, spacing);
    }
    // Text height is counted from the baseline down. Both maxima feed the sizes that Layout
    // settles.
    mTextHeight = std::max(mTextHeight, text.mY + textHeight - baseline);
    mPictureHeight = std::max(mPictureHeight, trophy.mPictureHeight);
}

int TrophyDialog::EdgeAlpha(int x) const
{
    // One or two trophies stand side by side, whole: only the carousel of
    // three or more lets its neighbours peek in.
    if (EntryCount() < 3)
        return 255;
    // The distance to the nearer window edge is scaled over 60 pixels. With the window at 5 and
    // 490 wide, x 35 gives 30 * 255 / 60 = 127, x 5 or less gives 0, and x 65 to 435 gives 255.
    const int left = mPager->mWindowX;
    const int right = mPager->mWindowX + mPager->mWindowWidth;
    const int inside = std::min(x - left, right - x);
    return std::clamp(inside * 255 / kEdgeFade, 0, 255);
}

void TrophyDialog::DrawPictureFaded(Graphics* g, Image* picture, int x, int y, int pageLeft)
{
    const int width = picture->mWidth;
    // When both ends are fully opaque, one plain draw is enough.
    if (EdgeAlpha(pageLeft + x) == 255 && EdgeAlpha(pageLeft + x + width) == 255)
    {
        g->DrawImage(picture, x, y);
        return;
    }
    // Strips of a few columns, each at the opacity of its middle.
    constexpr int kStrip = 3;
    g->PushState();
    g->SetColorizeImages(true);
    for (int column = 0; column < width; column += kStrip)
    {
        const int strip = std::min(kStrip, width - column);
        // Each 3-column strip takes the alpha at its middle, so a 100-wide picture ends with a
        // 1-column strip at column 99. Fully faded strips are skipped.
        const int alpha = EdgeAlpha(pageLeft + x + column + strip / 2);
        if (alpha <= 0)
            continue;
        g->SetColor(Color(255, 255, 255, alpha));
        g->DrawImageSrc(picture, x + column, y, Rect(column, 0, strip, picture->mHeight));
    }
    g->PopState();
}

void TrophyDialog::Draw(Graphics* g)
{
    SimpleDialog::Draw(g);
    // While the dialog animates, only the base dialog draws.
    if (IsAnimatingCached())
        return;
    g->SetFont(mLinesFont);
    g->SetColor(GetColor(COLOR_LINES));
    const int n = EntryCount();
    // The several-trophies header may name their number.
    WriteCenteredLine(g, 90, n <= 1 ? GetLocString(417) : GetLocStringFormatted(418, IntToLarkString(n)));
    if (mBorder != nullptr)
        g->DrawImageBoxWhole(mPageArea, mBorder);
    // This is recorded before the pages draw, because DrawTouchScrollPage subtracts it from its
    // translation to find each page's left edge.
    mPagerOriginX = g->mTransX + static_cast<float>(mPager->mX);
    mPager->DrawPages(g, this);
    // Pips show only with three or more trophies, matching the arrows and the pager's input.
    if (n > 2)
        DrawPips(g);
    if (mYesButton != nullptr && mLinesFont != nullptr)
    {
        g->SetFont(mLinesFont);
        g->SetColor(GetColor(COLOR_LINES));
        // The dialog's buttons stand in the manager's coordinates.
        WriteCenteredLine(g, mYesButton->mY - mY - 10 - mLinesFont->GetDescent(), GetLocString(419));
    }
}

void TrophyDialog::DrawPips(Graphics* g)
{
    Image* pip = IMAGE_UI_PAGEPIP_SMALL;
    if (pip == nullptr)
        return;
    const int cellWidth = pip->mWidth / std::max(1, pip->mCols);
    // The pip row is centred on the dialog: a 720-wide dialog with 5 pages puts pips at 336, 348,
    // 360, 372 and 384.
    const int firstX = (mWidth - kPipSpacing * mPageCount + kPipSpacing) / 2;
    const int y = mPageArea.mY + mPageArea.mHeight + 12;
    // The current page's pip uses cell 1, the others cell 0.
    for (int k = 0; k < mPageCount; ++k)
        g->DrawImageCell(pip, firstX + kPipSpacing * k - cellWidth / 2, y - pip->mHeight / 2,
                         k == mPager->mCurrentPage ? 1 : 0);
}

void TrophyDialog::KeyChar(uint16_t character)
{
    SimpleDialog::KeyChar(character);
    // In debug mode only, m and n page left and right the same way the arrows do.
    if (!IsDebugMode())
        return;
    if (character == 'm' || character == 'M')
        ButtonDepress(kLeftArrowId);
    else if (character == 'n' || character == 'N')
        ButtonDepress(kRightArrowId);
}

void TrophyDialog::ButtonDepress(int id)
{
    if (id == kRightArrowId || id == kLeftArrowId)
    {
        // Each arrow click scrolls one page; MarkDirty repaints for the animated scroll.
        mPager->ScrollPages(id == kRightArrowId ? 1 : -1);
        MarkDirty();
        return;
    }
    SimpleDialog::ButtonDepress(id);
}

void TrophyDialog::Update()
{
    SimpleDialog::Update();
    if (!gPropertiesReloaded || mManager == nullptr)
        return;
    // After a properties reload, each entry is replaced by the manager's trophy of the same index.
    // The layout is then redone for the new picture and text sizes.
    for (RefPtr<TrophyInfo>& entry : mManager->mNewTrophies)
        if (entry)
            entry = mManager->FindTrophy(entry->mIndex);
    Layout();
}

}
