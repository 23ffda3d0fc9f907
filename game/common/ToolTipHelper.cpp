/*
 * A tool-tip that counts the updates during which its owner is hovered and fades in once the count
 * passes the delay. It lays itself out by drawing its contents once against a Graphics with no
 * image. Update drives the hover count and asks the owner to redraw while the fade runs. DrawTip
 * measures first while mHeight is 0, places the box above or below the owner, and draws the
 * contents there with clip and translation reset. DrawContents serves both passes: while measuring
 * it only lays out, and it may narrow mWidth and always sets mHeight.
 */
#include "common/ToolTipHelper.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/Widget.h"

#include <algorithm>

namespace Lark
{

bool gPropertiesReloaded = false;
// Both stay empty until the shell installs them. An empty sTipsAllowed means tips are allowed, and
// an empty sScreenTransitionRunning means no transition is running.
std::function<bool()> ToolTipHelper::sTipsAllowed;
std::function<bool()> ToolTipHelper::sScreenTransitionRunning;

namespace
{

// Set while a tip measures itself; one pass never starts inside another.
bool gMeasuringToolTip = false;

// The alternate text layout is off in this game.
constexpr bool kAltTextLayout = false;
constexpr uint32_t kTitleColor = 0xaaffff;

const LarkString& TextOf(int id)
{
    static const LarkString kEmpty;
    // -1 stands for no text and gives an empty string without a string-table look-up.
    return id == -1 ? kEmpty : GetLocString(id);
}

}

ToolTipHelper::ToolTipHelper(Widget* owner) : ToolTipBase(owner)
{
    mWidth = kAltTextLayout ? 650 : 500;
}

ToolTipHelper::~ToolTipHelper() = default;

void ToolTipHelper::SetDefaultLayout()
{
    mFade = 10;
    mDelay = 20;
    mWidth = kAltTextLayout ? 650 : 500;
    mHeight = 0;
    mMinHeight = 50;
}

void ToolTipHelper::SetPicture(Image* image, int cell)
{
    mPicture = image;
    if (image != nullptr)
        mPictureRect = image->GetCellRect(cell);
}

bool ToolTipHelper::ShouldShow()
{
    return mHoverCount > mDelay;
}

int ToolTipHelper::GetAlpha() const
{
    // Example: with delay 20 and fade 10, counts up to 20 give 0, 25 gives 127 and 30 or more give
    // 255; a fade of 0 jumps straight to 255.
    if (mHoverCount <= mDelay)
        return 0;
    if (mHoverCount < mDelay + mFade && mFade > 0)
        return (mHoverCount - mDelay) * 255 / mFade;
    return 255;
}

Font* ToolTipHelper::GetTitleFont()
{
    return kAltTextLayout ? FONT_ACME_LARGE : FONT_ACME_MEDIUM;
}

Font* ToolTipHelper::GetTextFont()
{
    return kAltTextLayout ? FONT_ACME_MEDIUM : FONT_ACME_NORMAL;
}

Font* ToolTipHelper::GetFooterFont()
{
    return kAltTextLayout ? FONT_ACME_NORMAL : FONT_ACME_TINY;
}

void ToolTipHelper::Update()
{
    // Reapplying the defaults also sets mHeight to 0, so the next draw measures again.
    if (gPropertiesReloaded)
        SetDefaultLayout();
    if (sTipsAllowed && !sTipsAllowed())
    {
        // The count is reset so that a tip hidden this way restarts its delay.
        mHoverCount = 0;
        return;
    }
    if (mOwner != nullptr && mOwner->mHovered)
    {
        ++mHoverCount;
        // The owner is redrawn on every update from the delay through delay + fade, so each alpha
        // step shows.
        if (mHoverCount >= mDelay && mHoverCount <= mDelay + mFade)
            mOwner->MarkDirty();
    }
    else if (mHoverCount > 0)
    {
        // One redraw removes the tip when the hover ends.
        mHoverCount = 0;
        if (mOwner != nullptr)
            mOwner->MarkDirty();
    }
}

void ToolTipHelper::PlaceBox(int ax, int ay, int ownerW, int ownerH, int w, int h, int& x, int& y)
{
    // The box is centred over the owner, at least 4 pixels from the left, with its right edge at
    // most 1020. Example: w 500, ax 900 and ownerW 40 give 670, which is pinned to 520.
    x = ax + (ownerW - w) / 2;
    x = std::max(4, std::min(x, 1020 - w));
    // The box goes 14 pixels above the owner. When that top would be 19 or less, it goes 4 pixels
    // below the owner instead.
    y = ay - h - 14;
    if (y <= 19)
        y = ay + ownerH + 4;
}

void ToolTipHelper::DrawTip(Graphics* g, int32_t priority)
{
    (void)priority;
    if (sScreenTransitionRunning && sScreenTransitionRunning())
        return;
    // The flag keeps one measure pass from starting inside another. Measuring lays out the
    // contents and sets mHeight, which PlaceBox needs.
    if (mHeight == 0 && !gMeasuringToolTip)
    {
        gMeasuringToolTip = true;
        Graphics measure(nullptr);
        DrawContents(&measure, true);
        gMeasuringToolTip = false;
    }
    g->PushState();
    // Translation is cleared because PlaceBox works in the absolute position from GetAbsPos.
    g->ResetClipToImage();
    g->mTransX = 0.0f;
    g->mTransY = 0.0f;
    g->SetColorizeImages(true);
    int x = 0, y = 0;
    if (mOwner != nullptr)
    {
        const Point abs = mOwner->GetAbsPos();
        PlaceBox(abs.mX, abs.mY, mOwner->mWidth, mOwner->mHeight, mWidth, mHeight, x, y);
    }
    g->Translate(x, y);
    DrawContents(g, false);
    g->PopState();
}

void ToolTipHelper::DrawContents(Graphics* g, bool measuring)
{
    const int alpha = GetAlpha();
    const Color white(255, 255, 255, alpha);
    // The ground takes the tip's own fade and nothing less: a tip lies over
    // texts (a dialog's lines, the score list), which a ground that let a
    // part of them through would leave readable under the tip's own words.
    if (!measuring && IMAGE_UI_TOOLTIP_BACKGROUND != nullptr)
    {
        g->SetColor(white);
        g->DrawImageBoxWhole(Rect(0, 0, mWidth, mHeight), IMAGE_UI_TOOLTIP_BACKGROUND);
    }
    // The text area keeps 8 pixels on each side and 6 at top and bottom.
    Rect area(8, 6, mWidth - 16, mHeight - 12);
    int pictureBottom = 0;
    if (mPicture != nullptr)
    {
        g->SetColor(white);
        if (!measuring)
            g->DrawImageSrc(mPicture, 8, 6, mPictureRect);
        // Example: a picture 64 wide in a 500 box puts the text at x 80 and makes it 412 wide,
        // after the picture and three 8-pixel margins.
        area.mX = 8 + mPictureRect.mWidth + 8;
        area.mWidth = mWidth - mPictureRect.mWidth - 24;
        pictureBottom = mPictureRect.mHeight + 6;
        if (mSecondPicture != nullptr)
        {
            if (!measuring)
                g->DrawImageSrc(mSecondPicture, mSecondPictureX + 8, mSecondPictureY + pictureBottom,
                                mSecondPictureRect);
            pictureBottom = std::max(pictureBottom, mSecondPictureY + pictureBottom + mSecondPictureRect.mHeight);
        }
    }
    const LarkString& title = TextOf(mTitleTextId);
    int titleWidest = 0;
    if (!title.IsEmpty() && GetTitleFont() != nullptr)
    {
        g->SetFont(GetTitleFont());
        g->SetColor(Color::ColorFromIntAlpha(kTitleColor, alpha));
        const int used = g->WriteWordWrapped(area, title, -1, -1, &titleWidest);
        area.mY += used + 5;
    }
    int textHeight = 0;
    int widest = 0;
    Font* textFont = GetTextFont();
    if (textFont != nullptr)
    {
        g->SetFont(textFont);
        g->SetColor(white);
        Rect textArea = area;
        if (mPictureBesideText && mPicture != nullptr)
            textArea.mY = pictureBottom - mPictureRect.mHeight / 2 - textFont->GetHeight() / 2;
        textHeight = g->WriteWordWrapped(textArea, TextOf(mTextId), -1, -1, &widest);
        const LarkString& extra = TextOf(mExtraTextId);
        if (mExtraTextId != -1 && !extra.IsEmpty())
        {
            Rect extraArea = textArea;
            extraArea.mY += textHeight + 10;
            textHeight += g->WriteWordWrapped(extraArea, extra, -1, -1) + 10;
        }
    }
    const LarkString& footer = TextOf(mFooterTextId);
    if (measuring && textFont != nullptr && textHeight < textFont->GetHeight() * 3 / 2 && mPicture != nullptr &&
        footer.IsEmpty())
    {
        // Narrowed to the text beside the picture, but never below the
        // title's own width: a tip of a title alone would otherwise wrap
        // it one letter to a line.
        mPictureBesideText = true;
        mWidth = area.mX + std::max(widest, titleWidest) + 20;
    }
    // From here textHeight is the bottom of the text in box coordinates, counting the top margin
    // and the title.
    textHeight += area.mY;
    if (!footer.IsEmpty() && GetFooterFont() != nullptr)
    {
        Font* font = GetFooterFont();
        g->SetFont(font);
        g->SetColor(Color::ColorFromIntAlpha(kTitleColor, alpha));
        // The footer is right-aligned 10 pixels from the right edge. Its baseline sits above the
        // box bottom by the descent plus 8, so it uses mHeight from the earlier measure.
        g->DrawString(footer, mWidth - 10 - font->StringWidth(footer), mHeight - font->GetDescent() - 8);
        textHeight += 30;
    }
    if (measuring)
        mHeight = std::max(std::max(pictureBottom, textHeight) + 6, mMinHeight);
}

}
