/*
 * Lays out and draws one element of a story panel: a text line under the picture, a speech bubble
 * with its pointer, or an overlay picture or colour. The constructor substitutes the player name
 * or date into the text, then picks a layout by kind. Each layout measures the text with a probe
 * TextBlock and stores the box in mX, mY, mWidth and mHeight and the text rect in mBlock.
 * StoryScreen calls DrawOverlayPicture while painting its picture and DrawText in its overlay
 * pass. Bubble coordinates are relative to the picture's corner.
 */
#include "screens/StoryText.h"

#include "common/ResourceIds.h"
#include "screens/StoryScreen.h"
#include "shell/StoryElement.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "parse/Localizer.h"
#include "text/StringUtil.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr int kTextTop = 610;  // text lines start this far down, plus "y"
constexpr int kTextLeft = 128; // under the picture, 768 wide
constexpr int kTextWidth = 768;
constexpr int kWideLeft = 38; // four lines or more use nearly the whole screen
constexpr int kWideWidth = 947;
constexpr int kBubbleWrap = 384;
constexpr int kBubbleMinWidth = 100;
constexpr float kPi = 3.14159265358979f;

int ImageWidth(Image* image)
{
    return image != nullptr ? image->GetWidth() : 0;
}

int ImageHeight(Image* image)
{
    return image != nullptr ? image->GetHeight() : 0;
}

}

// Layout happens only here, using the screen's button rects and the current name and time;
// ShowPanel makes new StoryText objects to redo it.
StoryText::StoryText(StoryElement* element, StoryScreen* screen) : mElement(element), mScreen(screen)
{
    const ParserElement& e = mElement->mElement;
    mDisplayText =
        Substitute(mElement->mText, e.GetAttribute("sub"), screen->GetPlayerName(), screen->GetLocalTime());
    mFont = FONT_ACME_NORMAL_SHADOW;
    // Overlays take the text layout as well, then their overlay fields.
    if (mElement->mKind == StoryElement::kBubble)
        LayoutBubble();
    else
        LayoutText();
    if (mElement->mKind == StoryElement::kOverlay)
        LayoutOverlay();
}

StoryText::~StoryText() = default;

LarkString StoryText::Substitute(const LarkString& text, const std::string& sub, const LarkString& playerName,
                                 const std::tm& now)
{
    if (sub.empty())
        return text;
    // The kind is matched case-insensitively; unused slots and unknown kinds pass empty strings.
    // For a date, month and year are shifted: tm_mon 0 gives "1", and tm_year 100 adds 1900.
    LarkString args[4];
    const std::string kind = StringToLower(sub);
    if (kind == "playername")
        args[0] = playerName;
    else if (kind == "date")
    {
        args[0] = LarkString(std::to_string(now.tm_mon + 1));
        args[1] = LarkString(std::to_string(now.tm_mday));
        args[2] = LarkString(std::to_string(now.tm_year + 1900));
    }
    return Localizer::Format(text, args[0], args[1], args[2], args[3]);
}

void StoryText::Measure(int width, int& widest, int& height)
{
    widest = 0;
    height = 0;
    if (mFont == nullptr)
        return;
    // The probe has the given width and copies justification and empty-line height, so its size
    // matches what mBlock will draw.
    TextBlock probe(Rect(0, 0, width, 0));
    probe.mJustification = mBlock.mJustification;
    probe.mEmptyLineHeight = mBlock.mEmptyLineHeight;
    probe.MeasureWithFont(mFont, mDisplayText, widest, height);
}

void StoryText::LayoutText()
{
    const ParserElement& e = mElement->mElement;
    mBlock.mJustification = e.GetAttributeInt("justify", 0);
    mBlock.mEmptyLineHeight = e.GetAttributeInt("emptyreturn", 8);
    // The default box is 768 wide at x 128; an indent narrows both sides: indent 40 gives x 168
    // and width 688.
    int y = kTextTop + e.GetAttributeInt("y", 0);
    const int indent = e.GetAttributeInt("indent", 0);
    int x = kTextLeft;
    int width = kTextWidth;
    if (indent >= 1)
    {
        x = kTextLeft + indent;
        width = kTextWidth - 2 * indent;
    }
    int widest = 0;
    int height = 0;
    Measure(width, widest, height);
    const int lineHeight = mFont != nullptr ? mFont->GetHeight() : 0;
    // A single line is centred at its own width with no justification: widest 300 gives x 362.
    if (height <= lineHeight)
    {
        mBlock.mJustification = 0;
        width = widest;
        x = (1024 - widest) / 2;
    }
    else if (height >= 4 * lineHeight)
    {
        // Four lines or more are re-measured at the wide width and pushed up so their bottom stays
        // 35 px above the bottom of Back.
        x = kWideLeft;
        width = kWideWidth;
        Measure(width, widest, height);
        const Rect back = mScreen->GetBackButtonRect();
        const int limit = back.mY + back.mHeight - 35;
        if (y + height >= limit)
            y = limit - height;
        // From the fourth line on the lines clear the buttons at both sides.
        const int left = mScreen->GetLeaveButtonRight() - x;
        // Example: Leave ending at x 200 gives a 162 px left indent, and Back starting at x 800
        // gives 985 - 800 = 185 px on the right.
        const int right = x + width - back.mX;
        mBlock.mLeftIndents = {0, 0, 0, std::max(left, 0)};
        mBlock.mRightIndents = {0, 0, 0, std::max(right, 0)};
    }
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    mBlock.mRect = Rect(x, y, width, height);
}

void StoryText::LayoutBubble()
{
    const ParserElement& e = mElement->mElement;
    // Bubbles default to justification -1 and wrap at 384 unless "width" says otherwise; the box
    // is at least 100 wide.
    mBlock.mJustification = e.GetAttributeInt("justify", -1);
    int textX = e.GetAttributeInt("x", 0);
    int textY = e.GetAttributeInt("y", 0);
    const int wrap = e.GetAttributeInt("width", kBubbleWrap);
    int widest = 0;
    int height = 0;
    Measure(wrap, widest, height);
    const int width = std::max(widest, kBubbleMinWidth);
    const int lineHeight = mFont != nullptr ? mFont->GetHeight() : 0;
    if (height <= lineHeight)
    {
        mBlock.mJustification = 0;
        mOneLine = true;
    }
    // An anchor of 1 makes the given x or y the right or bottom edge of the text.
    if (e.GetAttributeInt("yanchor", 0) == 1)
        textY -= height;
    if (e.GetAttributeInt("xanchor", 0) == 1)
        textX -= width;
    // The frame pads the text 13 px on each side, 4 px above and 16 px below.
    mX = textX - 13;
    mY = textY - 4;
    mWidth = width + 26;
    mHeight = height + 20;
    mBlock.mRect = Rect(textX, textY, width, height);
    LayoutPointer(StringToLower(e.GetAttribute("arrow")), height);
}

void StoryText::LayoutPointer(const std::string& attributeCode, int textHeight)
{
    std::string code = attributeCode;
    // A code gives the side (l, r, t, b) and a direction; an optional third 'l' picks the long
    // pointer. Codes shorter than two characters give no pointer.
    if (code.size() < 2)
        return;
    const ParserElement& e = mElement->mElement;
    float ax = e.GetAttributeFloat("arrowx", 0.0f);
    float ay = e.GetAttributeFloat("arrowy", 0.0f);
    const int delta = e.GetAttributeInt("arrowdelta", 0);
    if (code == "fp")
    {
        // The speaker at the foot of the picture: the pointer comes up from
        // below, the lower the longer the bubble.
        code = "bl";
        ax = 370.0f;
        // Example: a text height of 45 puts the pointer tip at y 636.
        ay = textHeight <= 30 ? 610.0f : (textHeight <= 60 ? 636.0f : 646.0f);
    }
    mPicture =
        code.size() >= 3 && code[2] == 'l' ? IMAGE_STORY_SPEECHPOINT_LONG : IMAGE_STORY_SPEECHPOINT_SHORT;
    const float w = float(ImageWidth(mPicture));
    const float h = float(ImageHeight(mPicture));
    mPointerTransform = TransformMatrix();
    Rect& text = mBlock.mRect;
    const char side = code[0];
    // For side pointers the bubble moves across so its edge overlaps the pointer's end by 5 px,
    // then centres vertically on the pointer plus arrowdelta; the text rect moves with it.
    if (side == 'l' || side == 'r')
    {
        if (mOneLine)
        {
            // One-line bubbles grow 6 px each way to fit a side pointer.
            mY -= 6;
            mHeight += 12;
        }
        const float s = code[1] == 'u' ? 1.0f : -1.0f;
        float dx;
        if (side == 'l')
        {
            mPointerTransform.Scale(-1.0f, s);
            mPointerTransform.Translate(-w / 2, 0.0f);
            ax += w;
            dx = ax - float(mX) - 5.0f;
        }
        else
        {
            mPointerTransform.Scale(1.0f, s);
            mPointerTransform.Translate(w / 2, 0.0f);
            ax -= w;
            dx = ax - float(mX + mWidth) + 5.0f;
        }
        mX += int(dx);
        text.mX += int(dx);
        ay = code[1] == 'u' ? ay + h / 2 : ay - h / 2;
        const int newY = int(ay - float(mHeight) / 2) + delta;
        text.mY += newY - mY;
        mY = newY;
    }
    else if (side == 't' || side == 'b')
    {
        // For top and bottom pointers the image turns a quarter turn, and the bubble is centred
        // horizontally in the same way.
        mPointerTransform.RotateRad(kPi / 2);
        const float s = code[1] == 'l' ? 1.0f : -1.0f;
        float dy;
        if (side == 't')
        {
            mPointerTransform.Scale(s, 1.0f);
            mPointerTransform.Translate(0.0f, -w / 2);
            ay += w;
            dy = ay - float(mY) - 5.0f;
        }
        else
        {
            mPointerTransform.Scale(s, -1.0f);
            mPointerTransform.Translate(0.0f, w / 2);
            ay -= w;
            dy = ay - float(mY + mHeight) + 5.0f;
        }
        mY += int(dy);
        text.mY += int(dy);
        ax = code[1] == 'l' ? ax + h / 2 : ax - h / 2;
        const int newX = int(ax - float(mWidth) / 2) + delta;
        text.mX += newX - mX;
        mX = newX;
    }
    // DrawText draws the pointer at this point through the transform.
    mArrowX = ax;
    mArrowY = ay;
}

void StoryText::LayoutOverlay()
{
    const ParserElement& e = mElement->mElement;
    const std::string& image = e.GetAttribute("image");
    if (!image.empty())
    {
        mPicture = mScreen->LoadStoryImage(image);
        // For an overlay picture, mArrowX and mArrowY hold its screen position, offset by the
        // picture's corner.
        mArrowX = float(e.GetAttributeInt("x", 0) + kPictureX);
        mArrowY = float(e.GetAttributeInt("y", 0) + kPictureY);
        return;
    }
    // -1 means no fill.
    mOverlayColor = e.GetAttributeInt("color", -1);
}

void StoryText::DrawOverlayPicture(Graphics* g)
{
    if (mElement->mKind != StoryElement::kOverlay)
        return;
    if (mPicture != nullptr)
    {
        g->DrawImage(mPicture, int(mArrowX), int(mArrowY));
        return;
    }
    if (mOverlayColor == -1)
        return;
    uint32_t argb = uint32_t(mOverlayColor);
    // Example: 0x336699 is drawn as 0xFF336699.
    if ((argb >> 24) == 0)
        argb |= 0xFF000000u; // no alpha given: opaque
    g->SetColor(Color(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24)));
    // The fill covers the picture's 768 x 484 area.
    g->FillRect(kPictureX, kPictureY, 768, 484);
}

void StoryText::DrawText(Graphics* g)
{
    const int kind = mElement->mKind;
    // Only text lines and bubbles draw here; with empty text or no font, nothing draws, not even
    // the bubble frame.
    if ((kind != StoryElement::kTextLine && kind != StoryElement::kBubble) || mDisplayText.IsEmpty() ||
        mFont == nullptr)
        return;
    if (kind == StoryElement::kTextLine)
    {
        g->SetColor(Color(255, 255, 255));
        g->SetFont(mFont);
        mBlock.Draw(g, mDisplayText);
        return;
    }
    // Bubble boxes are relative to the picture's corner; the translation is undone at the end.
    g->Translate(kPictureX, kPictureY);
    if (IMAGE_STORY_SPEECHBUBBLE != nullptr)
        g->DrawImageBoxWhole(Rect(mX, mY, mWidth, mHeight), IMAGE_STORY_SPEECHBUBBLE);
    if (mPicture != nullptr)
        g->DrawImageMatrix(mPicture, mPointerTransform, mArrowX, mArrowY);
    g->SetColor(Color(255, 255, 255));
    g->SetFont(mFont);
    mBlock.Draw(g, mDisplayText);
    g->Translate(-kPictureX, -kPictureY);
}

}
