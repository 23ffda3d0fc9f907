/*
 * Holds the state every widget shares: geometry, visibility, colours, focus, tab order and touch
 * area, with default input handlers that do nothing or forward. Changes go through setters that
 * mark the widget dirty and, where the widget under the mouse may change, ask the manager to
 * refresh the hover. Mouse click codes pack a button and a click count and are split before
 * reaching the button handlers. Text helpers return early without a font and switch colour codes
 * on for one call; Layout derives a rectangle from flag bits against a reference widget.
 */
#include "widgets/Widget.h"

#include "widgets/WidgetManager.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "text/LarkString.h"

#include <algorithm>
#include <cstdlib>

namespace Lark
{

namespace
{
const int kKeyTab = 9;
const int kKeyShift = 16;

// Out-of-range colour lookups return a reference to this one static black, which stays valid for
// any caller.
const Color& SharedBlack()
{
    static const Color black(0, 0, 0, 255);
    return black;
}

// How far v lies outside [low, high): 0 inside.
int64_t OutsideBy(int64_t v, int64_t low, int64_t high)
{
    // The upper bound is exclusive: with low 10 and high 20, v 5 gives 5, v 20 gives 1 and v 25
    // gives 6.
    if (v < low)
        return low - v;
    if (v >= high)
        return v - high + 1;
    return 0;
}

// Switches the Graphics' colour codes on for one text call.
class ColorCodesOn
{
public:
    // Saves the flag on construction and restores it on destruction, so every return path of the
    // text helpers puts it back; copying is deleted so the restore happens once.
    explicit ColorCodesOn(Graphics* g) : mGraphics(g), mSaved(g->mColorCodesEnabled)
    {
        g->mColorCodesEnabled = true;
    }
    ~ColorCodesOn() { mGraphics->mColorCodesEnabled = mSaved; }
    ColorCodesOn(const ColorCodesOn&) = delete;
    ColorCodesOn& operator=(const ColorCodesOn&) = delete;

private:
    Graphics* mGraphics;
    bool mSaved;
};
}

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::OrderChanged() {}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    if (visible)
    {
        // The parent must hear of it even if the flag was left set.
        mDirty = false;
        MarkDirty();
    }
    else
    {
        // Hiding marks the full area so what lay behind the widget is redrawn.
        MarkDirtyFull();
    }
    if (mManager != nullptr)
        mManager->RefreshMouseOver();
}

void Widget::SetColorsRGB(const int (*rgb)[3], int count)
{
    // Replaces the whole list: rows fill indices 0 to count - 1.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rgb[i][0], rgb[i][1], rgb[i][2], 255));
    MarkDirty();
}

void Widget::SetColorsRGBA(const int (*rgba)[4], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rgba[i][0], rgba[i][1], rgba[i][2], rgba[i][3]));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    // Growing pads with transparent entries, which HasColor reports as unset.
    if (size_t(index) >= mColors.size())
        mColors.resize(size_t(index) + 1, Color(0, 0, 0, 0));
    mColors[size_t(index)] = color;
    MarkDirty();
}

const Color& Widget::GetColor(int index)
{
    if (index < 0 || size_t(index) >= mColors.size())
        return SharedBlack();
    return mColors[size_t(index)];
}

Color Widget::GetColorOr(int index, const Color& fallback)
{
    if (index < 0 || size_t(index) >= mColors.size())
        return fallback;
    return mColors[size_t(index)];
}

bool Widget::HasColor(int index)
{
    // Unset and fully transparent colours both count as absent.
    return index >= 0 && size_t(index) < mColors.size() && mColors[size_t(index)].mAlpha > 0;
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    if (disabled)
    {
        // A disabled widget has the manager drop its references to it.
        if (mManager != nullptr)
            mManager->DropWidgetReferences(this);
        MarkDirty();
        return;
    }
    MarkDirty();
    // The hover comes back at once under a resting mouse.
    if (mManager != nullptr && Contains(mManager->mLastMouseX, mManager->mLastMouseY))
        mManager->MousePosition(mManager->mLastMouseX, mManager->mLastMouseY);
}

void Widget::ShowHandCursor(bool show)
{
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(show ? 1 : 0);
}

void Widget::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (x == mX && y == mY && width == mWidth && height == mHeight)
        return;
    // The old area is marked before the move and the new one after, so both get redrawn.
    MarkDirtyFull();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mManager != nullptr)
        mManager->RefreshMouseOver();
}

void Widget::ResizeRect(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Move(int32_t x, int32_t y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mAcceptsFocus;
}

void Widget::DrawOverlay(Graphics*) {}

// The priority is ignored unless a subclass overrides this.
void Widget::DrawOverlayPriority(Graphics* g, int32_t)
{
    DrawOverlay(g);
}

// Owners of a TouchScrollHelper override this to draw the given page; the default draws nothing.
void Widget::DrawTouchScrollPage(Graphics*, int32_t, int32_t) {}

void Widget::GotFocus()
{
    mFocused = true;
}

void Widget::LostFocus()
{
    mFocused = false;
}

void Widget::KeyChar(uint16_t) {}

void Widget::KeyDown(int32_t key)
{
    if (key != kKeyTab || mManager == nullptr)
        return;
    // Tab moves focus to the next widget, or the previous one while the manager's key table shows
    // Shift held; other keys do nothing here.
    Widget* next = mManager->mKeyDown[kKeyShift] ? mTabPrevious : mTabNext;
    if (next != nullptr)
        mManager->SetFocus(next);
}

void Widget::KeyUp(int32_t) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int32_t, int32_t) {}

void Widget::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    int32_t button = 0;
    int32_t count = 0;
    SplitButtonCode(clickCode, button, count);
    MouseDownButton(x, y, button, count);
}

void Widget::MouseDownButton(int32_t, int32_t, int32_t, int32_t) {}

void Widget::MouseUp(int32_t, int32_t) {}

void Widget::MouseUpCount(int32_t x, int32_t y, int32_t clickCode)
{
    // MouseUp is called before the button form.
    MouseUp(x, y);
    int32_t button = 0;
    int32_t count = 0;
    SplitButtonCode(clickCode, button, count);
    MouseUpButton(x, y, button, count);
}

void Widget::MouseUpButton(int32_t, int32_t, int32_t, int32_t) {}

void Widget::MouseDrag(int32_t, int32_t) {}

void Widget::MouseWheel(int32_t steps)
{
    // Skipping a target that is the widget itself keeps the call from recursing forever.
    if (mWheelTarget != nullptr && mWheelTarget != this)
        mWheelTarget->MouseWheel(steps);
}

bool Widget::IsPointVisible(int32_t, int32_t)
{
    return true;
}

int32_t Widget::GetTouchDistanceSq(int32_t x, int32_t y)
{
    int64_t dx = 0;
    int64_t dy = 0;
    // Shape 1 measures to the centre and shape 0 to the inset rectangle, 0 inside it; any other
    // shape gives 0. 64-bit math keeps the squares from overflowing: a point 5 left of and 12
    // above the inset box gives 169.
    if (mTouchShape == 1)
    {
        dx = int64_t(mX) + mWidth / 2 - x;
        dy = int64_t(mY) + mHeight / 2 - y;
    }
    else if (mTouchShape == 0)
    {
        dx = OutsideBy(x, int64_t(mX) + mInsets.mLeft, int64_t(mX) + mWidth - mInsets.mRight);
        dy = OutsideBy(y, int64_t(mY) + mInsets.mTop, int64_t(mY) + mHeight - mInsets.mBottom);
    }
    // Far points all count as far: the square is held at the int range.
    return int32_t(std::min<int64_t>(dx * dx + dy * dy, 0x7FFFFFFF));
}

void Widget::SetIsOver(bool over)
{
    mHovered = over;
}

void Widget::SetIsDown(bool down)
{
    mPressed = down;
}

Rect Widget::WriteCenteredLine(Graphics* g, int32_t y, const LarkString& text)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect();
    int32_t w = font->StringWidth(text);
    // The text centres in the widget's width; y is the baseline, so the rectangle starts an ascent
    // above it.
    int32_t x = (mWidth - w) / 2;
    g->DrawString(text, x, y);
    return Rect(x, y - font->GetAscent(), w, font->GetHeight());
}

Rect Widget::WriteCenteredLineShadow(Graphics* g, int32_t y, const LarkString& text, const Color& color,
                                     const Color& shadow, const Point& offset)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect();
    int32_t w = font->StringWidth(text);
    int32_t x = (mWidth - w) / 2;
    // The shadow is drawn first so the text lies on top of it.
    g->SetColor(shadow);
    g->DrawString(text, x + offset.mX, y + offset.mY);
    g->SetColor(color);
    g->DrawString(text, x, y);
    // The rectangle covers text and shadow: offset (2, -3) gives left x, top y - ascent - 3, width
    // w + 2 and height font height + 3.
    return Rect(x + std::min(offset.mX, 0), y - font->GetAscent() + std::min(offset.mY, 0), w + std::abs(offset.mX),
                font->GetHeight() + std::abs(offset.mY));
}

int32_t Widget::WriteString(Graphics* g, const LarkString& text, int32_t x, int32_t y, int32_t width,
                            int32_t justification, bool draw, int32_t first, int32_t count)
{
    if (g->GetFont() == nullptr)
        return 0;
    ColorCodesOn codes(g);
    return g->WriteString(text, x, y, width, justification, draw, first, count, -1);
}

int32_t Widget::WriteWordWrapped(Graphics* g, const Rect& rect, const LarkString& text, int32_t lineSpacing,
                                 int32_t justification)
{
    if (g->GetFont() == nullptr)
        return 0;
    ColorCodesOn codes(g);
    return g->WriteWordWrapped(rect, text, lineSpacing, justification);
}

int32_t Widget::GetWordWrappedHeight(Graphics* g, int32_t width, const LarkString& text, int32_t lineSpacing)
{
    if (g->GetFont() == nullptr)
        return 0;
    return Graphics::GetWordWrappedHeight(g, width, text, lineSpacing);
}

int32_t Widget::GetNumDigits(int32_t number)
{
    // Numbers below 10, negatives included, count as one digit: 0 gives 1, 305 gives 3.
    int32_t digits = 1;
    while (number >= 10)
    {
        number /= 10;
        ++digits;
    }
    return digits;
}

void Widget::WriteNumberFromStrip(Graphics* g, int32_t number, int32_t x, int32_t y, Image* strip, int32_t spacing)
{
    if (strip == nullptr || number < 0)
        return;
    // The strip holds ten equal digit cells, 0 to 9 from the left.
    int32_t cellWidth = strip->GetWidth() / 10;
    int32_t height = strip->GetHeight();
    int32_t digits = GetNumDigits(number);
    int32_t divisor = 1;
    for (int32_t i = 1; i < digits; ++i)
        divisor *= 10;
    for (; divisor > 0; divisor /= 10)
    {
        // Digits come out from the highest: 305 gives 3, 0, 5 as the divisor runs 100, 10, 1.
        int32_t digit = (number / divisor) % 10;
        // A copy of the Graphics keeps this digit's clip from reaching the caller.
        Graphics cell(*g);
        cell.ClipRect(x, y, cellWidth, height);
        // Shifting the strip left by digit cells leaves only that digit inside the clipped cell.
        cell.DrawImageSrc(strip, x - digit * cellWidth, y, Rect(0, 0, strip->GetWidth(), height));
        x += cellWidth + spacing;
    }
}

bool Widget::Contains(int32_t x, int32_t y)
{
    // Half-open bounds: x + width and y + height lie outside.
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

bool Widget::ContainsInset(int32_t x, int32_t y)
{
    return x >= mX + mInsets.mLeft && x < mX + mWidth - mInsets.mRight && y >= mY + mInsets.mTop &&
           y < mY + mHeight - mInsets.mBottom;
}

void Widget::DetachFromManager()
{
    WidgetManager* manager = mManager;
    if (manager == nullptr)
        return;
    // Children detach first and mManager is cleared last, so the calls in between still see the
    // manager.
    for (Widget* child : mChildren)
        child->DetachFromManager();
    manager->DropWidgetReferences(this);
    manager->ForgetInSavedModalStates(this);
    RemovedFromManager(manager);
    MarkDirtyFullChild(this);
    mManager = nullptr;
}

void Widget::SetTouchArea(int32_t radius, int32_t shape)
{
    // Stored squared to compare directly with GetTouchDistanceSq.
    mTouchRadiusSquared = radius * radius;
    mTouchShape = shape;
}

void Widget::DeferOverlay(int32_t priority)
{
    if (mManager != nullptr)
        mManager->DeferOverlay(this, priority);
}

void Widget::Layout(int32_t flags, WidgetContainer* reference, int32_t offsetX, int32_t offsetY, int32_t extraWidth,
                    int32_t extraHeight)
{
    // A parent reference gives its own space (0, 0, width, height); another widget gives its
    // rectangle; none gives an empty rectangle.
    Rect r = reference == mParent && reference != nullptr ? Rect(0, 0, reference->mWidth, reference->mHeight)
             : reference != nullptr                       ? reference->GetRect()
                                                          : Rect();
    int32_t left = r.mX + offsetX;
    int32_t top = r.mY + offsetY;
    int32_t right = r.mX + r.mWidth + offsetX;
    int32_t bottom = r.mY + r.mHeight + offsetY;
    int32_t x = mX;
    int32_t y = mY;
    int32_t w = mWidth;
    int32_t h = mHeight;
    // Flags apply in this order, a later one overriding an earlier one on the same value; the
    // 0x10000 to 0x80000 sizes use the x or y already chosen, and centring uses the final size.
    if (flags & 0x1)
        w = r.mWidth + extraWidth;
    if (flags & 0x2)
        h = r.mHeight + extraHeight;
    if (flags & 0x10)
        x = offsetX;
    if (flags & 0x20)
        y = offsetY;
    if (flags & 0x40)
        w = extraWidth;
    if (flags & 0x80)
        h = extraHeight;
    // 0x100 to 0x800 place the widget outside the reference, above, below, right or left; 0x1000
    // to 0x8000 align it inside to an edge. Example: 0x1 | 0x2000 on a 200-wide parent with
    // extraWidth -20 gives width 180 and x 20.
    if (flags & 0x100)
        y = top - h;
    if (flags & 0x200)
        y = bottom;
    if (flags & 0x400)
        x = right;
    if (flags & 0x800)
        x = left - w;
    if (flags & 0x1000)
        x = left;
    if (flags & 0x2000)
        x = right - w;
    if (flags & 0x4000)
        y = top;
    if (flags & 0x8000)
        y = bottom - h;
    if (flags & 0x10000)
        w = r.mX + r.mWidth + extraWidth - x;
    if (flags & 0x20000)
        w = r.mX + extraWidth - x;
    if (flags & 0x40000)
        h = r.mY + extraHeight - y;
    if (flags & 0x80000)
        h = r.mY + r.mHeight + extraHeight - y;
    if (flags & 0x100000)
        x = left + (r.mWidth - w) / 2;
    if (flags & 0x200000)
        y = top + (r.mHeight - h) / 2;
    Resize(x, y, w, h);
}

void Widget::SplitButtonCode(int32_t code, int32_t& button, int32_t& count)
{
    // Code 3 is a middle click; a negative code is a right click with that many clicks, so -2 is a
    // right double click; any other code is a left click with the code as count.
    if (code == 3)
    {
        button = BUTTON_MIDDLE;
        count = 1;
    }
    else if (code < 0)
    {
        button = BUTTON_RIGHT;
        count = -code;
    }
    else
    {
        button = BUTTON_LEFT;
        count = code;
    }
}

int32_t Widget::JoinButtonCode(int32_t count, int32_t button)
{
    // The inverse of SplitButtonCode, except that a middle click always gives 3 and loses its
    // count.
    if (button == BUTTON_MIDDLE)
        return 3;
    return button == BUTTON_RIGHT ? -count : count;
}

}
