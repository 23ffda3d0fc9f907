/*
 * Shows text in a bubble. The text is word-wrapped into a memory image sized by Layout, which also
 * renders it; Draw builds the image again after ReleaseImage. Scaling comes from mAge and mHideAt:
 * the bubble grows over its first 15 updates, shrinks during the 10 before mHideAt, and is gone
 * once mHideAt is reached. Up to two arrows point out of one side, placed by offsets along the
 * bubble.
 */
#include "play/BubbleText.h"

#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "math/LazyTransform.h"

namespace Lark
{

namespace
{

constexpr int kGrowUpdates = 15;
constexpr int kShrinkUpdates = 10;
constexpr float kHalfPi = 1.5707964f;

}

// Unknown text, including an empty one, gives 0, the upward arrow.
int BubbleText::ArrowDirFromText(const std::string& text)
{
    if (text == "down")
        return 1;
    if (text == "left")
        return 2;
    if (text == "right")
        return 3;
    return 0;
}

BubbleText::BubbleText() = default;
BubbleText::~BubbleText() = default;

Font* BubbleText::GetFont() const
{
    // The alternate layout's font wins over mSmallFont.
    if (UseAltTextLayout())
        return FONT_ACME_MEDIUM_SHADOW;
    return mSmallFont ? FONT_ACME_TINY_SHADOW : FONT_ACME_NORMAL_SHADOW;
}

// A height of 0 makes the bubble measure itself. A width of 0 or less asks for one line, and the
// width's magnitude is added as extra room. A positive width wraps the text to it. A non-zero
// height keeps both sizes as given.
void BubbleText::Layout(const LarkString& text, int x, int y, int width, int height)
{
    Font* font = GetFont();
    if (height == 0)
    {
        if (width <= 0)
        {
            // One line, as wide as the text.
            int textWidth = font != nullptr ? font->StringWidth(text) : 0;
            width = textWidth + kTextInset + mTextRight - width;
            height = (font != nullptr ? font->GetHeight() : 0) + 34;
        }
        else
        {
            int textHeight = 0;
            if (font != nullptr)
            {
                Graphics measure;
                measure.SetFont(font);
                textHeight = Graphics::GetWordWrappedHeight(&measure, width - kTextInset - mTextRight, text, -1);
            }
            // Padding around the wrapped text: 36 for the small font, 34 otherwise.
            height = textHeight + (mSmallFont ? 36 : 34);
        }
    }
    mText = text;
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    mCentreX = x + width / 2;
    mCentreY = y + height / 2;
    Render();
}

void BubbleText::Render()
{
    mImage.reset();
    if (mWidth <= 0 || mHeight <= 0)
        return;
    mImage.reset(new MemoryImage());
    mImage->Create(mWidth, mHeight);
    Graphics g(mImage.get());
    if (IMAGE_UI_DIALOG_INNERWINDOW != nullptr)
        g.DrawImageBoxWhole(Rect(0, 0, mWidth, mHeight), IMAGE_UI_DIALOG_INNERWINDOW);
    if (Font* font = GetFont())
    {
        g.SetFont(font);
        g.SetColor(Color::ColorFromIntAlpha(0xFFFFFF, 255));
        // Text starts 16 pixels down for the small font and 12 otherwise.
        g.WriteWordWrapped(Rect(kTextInset, mSmallFont ? 16 : 12, mWidth - kTextInset - mTextRight, mHeight), mText,
                           -1, mJustify);
    }
}

void BubbleText::ReleaseImage()
{
    mImage.reset();
}

void BubbleText::ReadArrows(int stringId)
{
    mArrow1 = GetLocalizedInt(stringId, "arrow1", mArrow1);
    mArrow2 = GetLocalizedInt(stringId, "arrow2", mArrow2);
    mArrowDir = ArrowDirFromText(GetLocalizedText(stringId, "arrowdir"));
}

void BubbleText::StartHide()
{
    // A hide already due within kShrinkUpdates is not restarted.
    if (mHideAt >= 1 && mAge + kShrinkUpdates >= mHideAt)
        return;
    // mHideAt equal to mAge leaves nothing to show, so CurrentScale gives 0.
    if (mAge < 1)
    {
        // Never shown: gone at once.
        mHideAt = 1;
        mAge = 1;
        return;
    }
    mHideAt = mAge + kShrinkUpdates;
}

bool BubbleText::IsAnimating() const
{
    // True for ages 0 to 20 inclusive, or when the hide is less than 11 updates away.
    if (mAge >= 0 && mAge <= 20)
        return true;
    return mHideAt >= 1 && mHideAt - mAge < 11;
}

bool BubbleText::IsGrowingOrShrinking() const
{
    if (mAnimate && mAge < kGrowUpdates)
        return true;
    return mHideAt >= 1 && mHideAt - mAge <= kShrinkUpdates;
}

// Growing, age 5 gives 0.1 + 0.9 * 5 / 15 = 0.4. Shrinking, 4 updates before mHideAt gives 0.4,
// and no updates left gives 0.
float BubbleText::CurrentScale() const
{
    if (mAge < 0)
        return 0.0f;
    float s = 1.0f;
    if (mAnimate && mAge < kGrowUpdates)
        s = 0.1f + 0.9f * static_cast<float>(mAge) / static_cast<float>(kGrowUpdates);
    if (mHideAt >= 1)
    {
        int r = mHideAt - mAge;
        if (r < 1)
            return 0.0f;
        if (r <= 9 && mAnimate)
            s = static_cast<float>(r) / 10.0f;
    }
    return s;
}

void BubbleText::MoveTo(int x, int y)
{
    mX = x;
    mY = y;
    mCentreX = x + mWidth / 2;
    mCentreY = y + mHeight / 2;
}

void BubbleText::MoveCentreTo(int cx, int cy)
{
    MoveTo(cx - mWidth / 2, cy - mHeight / 2);
}

void BubbleText::Draw(Graphics* g)
{
    const float s = CurrentScale();
    if (s <= 0.0f)
        return;
    // A missing image is built again from the stored text and size.
    if (!mImage)
        Layout(mText, mX, mY, mWidth, mHeight);
    if (!mImage)
        return;
    // While scaling, the image is drawn around its centre and the arrows are left out.
    if (s < 1.0f)
    {
        LazyTransform transform;
        transform.Scale(s, s);
        g->DrawImageTransform(mImage.get(), transform, static_cast<float>(mCentreX),
                              static_cast<float>(mCentreY));
        return;
    }
    g->DrawImage(mImage.get(), mX, mY);
    for (int offset : {mArrow1, mArrow2})
    {
        // An offset below -999 means no arrow.
        if (offset >= -999)
            DrawArrow(g, offset);
    }
}

// Direction 1 hangs the down image under the bubble, and 0 sets the up image above it. Directions
// 2 and 3 turn the up image a quarter turn and set it beside the left or right edge; there an
// offset of 0 centres it vertically.
void BubbleText::DrawArrow(Graphics* g, int offset)
{
    if (mArrowDir == 1)
    {
        if (Image* down = IMAGE_ARROW_DOWN)
            g->DrawImage(down, mX + offset - down->GetWidth() / 2, mY + mHeight);
        return;
    }
    Image* up = IMAGE_ARROW_UP;
    if (up == nullptr)
        return;
    const int w = up->GetWidth();
    const int h = up->GetHeight();
    if (mArrowDir == 0)
    {
        g->DrawImage(up, mX + offset - w / 2, mY - h);
        return;
    }
    const int cy = offset == 0 ? mY + mHeight / 2 : mY + offset;
    LazyTransform transform;
    if (mArrowDir == 2)
    {
        transform.RotateRad(kHalfPi);
        g->DrawImageTransform(up, transform, static_cast<float>(mX - w / 2 - 2), static_cast<float>(cy));
    }
    else
    {
        transform.RotateRad(-kHalfPi);
        g->DrawImageTransform(up, transform, static_cast<float>(mX + mWidth + w / 2 + 2),
                              static_cast<float>(cy));
    }
}

void BubbleText::DrawIcon(Graphics* g, int dx, int dy, Image* image, int cel)
{
    // Icons show only when the bubble is fully grown and not hiding.
    if (image == nullptr || mHideAt >= 1 || mAge < kGrowUpdates)
        return;
    const Rect at = IconRect(dx, dy, image->GetCellWidth(), image->GetCellHeight());
    g->DrawImageCell(image, at.mX, at.mY, cel);
}

// A negative dx or dy measures from the right or bottom edge: with width 200, dx -10 and cell
// width 32, the icon's x is mX + 158.
Rect BubbleText::IconRect(int dx, int dy, int cellWidth, int cellHeight) const
{
    const int x = dx >= 0 ? mX + dx : mX + mWidth + dx - cellWidth;
    const int y = dy >= 0 ? mY + dy : mY + mHeight + dy - cellHeight;
    return Rect(x, y, cellWidth, cellHeight);
}
}
