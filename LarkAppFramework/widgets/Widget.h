#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/WidgetContainer.h"

#include "graphics/Color.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class Graphics;
class Image;
class LarkString;

// The class of every screen, dialog and control: a WidgetContainer with the
// state that input and drawing need (visibility, disabled state, focus,
// pressed and hover state, a colour list, insets, a touch area, Tab
// neighbours), the default answer to every input event and a few text and
// number drawing helpers. The owner removes a widget from its parent before
// deleting it (the application defers deletions of widgets in use).
class Widget : public WidgetContainer
{
public:
    // Mouse buttons as SplitButtonCode gives them.
    enum
    {
        BUTTON_LEFT = 0,
        BUTTON_RIGHT = 1,
        BUTTON_MIDDLE = 2
    };

    bool mVisible = true;
    bool mAcceptsMouse = true; // the widget itself can be found under the mouse
    bool mDisabled = false;    // the manager ignores it as a mouse target
    bool mFocused = false;
    bool mPressed = false;
    bool mHovered = false;
    std::vector<Color> mColors; // meaning of each index is up to the class
    BoxMargins mInsets;         // the active area is the rectangle less these
    bool mHandCursor = false;
    bool mAcceptsFocus = false; // a press moves the keyboard focus to it
    // 0: the rectangle less the insets; 1: a point at the centre; other: any
    // point is at distance 0.
    int32_t mTouchShape = 0;
    int32_t mTouchRadiusSquared = 0; // 0 keeps it out of the nearest-touch search
    Widget* mTabPrevious = nullptr;  // not owned
    Widget* mTabNext = nullptr;      // not owned
    Widget* mWheelTarget = nullptr;  // not owned

    Widget();
    ~Widget() override;

    virtual void OrderChanged();
    virtual void SetVisible(bool visible);
    // count (red, green, blue) triples, alpha 255.
    virtual void SetColorsRGB(const int (*rgb)[3], int count);
    virtual void SetColorsRGBA(const int (*rgba)[4], int count);
    // Grows the list with transparent black as needed.
    virtual void SetColor(int index, const Color& color);
    // Opaque black for an index outside the list.
    virtual const Color& GetColor(int index);
    virtual Color GetColorOr(int index, const Color& fallback);
    virtual void SetDisabled(bool disabled);
    virtual void ShowHandCursor(bool show);
    virtual void Resize(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void ResizeRect(const Rect& rect);
    virtual void Move(int32_t x, int32_t y);
    virtual bool WantsFocus();
    virtual void DrawOverlay(Graphics* g);
    virtual void DrawOverlayPriority(Graphics* g, int32_t priority);
    virtual void DrawTouchScrollPage(Graphics* g, int32_t scrollerId, int32_t page);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(uint16_t character);
    // Tab moves the focus to mTabNext, Shift+Tab to mTabPrevious.
    virtual void KeyDown(int32_t key);
    virtual void KeyUp(int32_t key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int32_t x, int32_t y);
    virtual void MouseDown(int32_t x, int32_t y, int32_t clickCode);
    virtual void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count);
    virtual void MouseUp(int32_t x, int32_t y);
    virtual void MouseUpCount(int32_t x, int32_t y, int32_t clickCode);
    virtual void MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count);
    virtual void MouseDrag(int32_t x, int32_t y);
    virtual void MouseWheel(int32_t steps);
    virtual bool IsPointVisible(int32_t x, int32_t y);
    // Squared distance from (x, y) in the parent's coordinates.
    virtual int32_t GetTouchDistanceSq(int32_t x, int32_t y);
    virtual void SetIsOver(bool over);
    virtual void SetIsDown(bool down);
    // Centred across the widget in g's font, baseline at y; the area drawn.
    virtual Rect WriteCenteredLine(Graphics* g, int32_t y, const LarkString& text);
    virtual Rect WriteCenteredLineShadow(Graphics* g, int32_t y, const LarkString& text, const Color& color,
                                         const Color& shadow, const Point& offset);
    virtual int32_t WriteString(Graphics* g, const LarkString& text, int32_t x, int32_t y, int32_t width,
                                int32_t justification, bool draw, int32_t first, int32_t count);
    virtual int32_t WriteWordWrapped(Graphics* g, const Rect& rect, const LarkString& text, int32_t lineSpacing,
                                     int32_t justification);
    virtual int32_t GetWordWrappedHeight(Graphics* g, int32_t width, const LarkString& text, int32_t lineSpacing);
    virtual int32_t GetNumDigits(int32_t number);
    // The ten digits side by side in strip; number must not be negative.
    virtual void WriteNumberFromStrip(Graphics* g, int32_t number, int32_t x, int32_t y, Image* strip,
                                      int32_t spacing);
    // (x, y) in the parent's coordinates lies in the rectangle.
    virtual bool Contains(int32_t x, int32_t y);
    // The same for the rectangle less the insets.
    virtual bool ContainsInset(int32_t x, int32_t y);

    // Removes the widget and its subtree from the manager's view (focus,
    // hover, holder, modal states) and marks its area dirty.
    void DetachFromManager();
    void SetTouchArea(int32_t radius, int32_t shape);
    // The index lies in the list and its colour is not fully transparent.
    bool HasColor(int index);
    // Has the manager call DrawOverlayPriority in the overlay pass of priority.
    void DeferOverlay(int32_t priority);
    // Places the widget relative to reference by the bits of flags.
    void Layout(int32_t flags, WidgetContainer* reference, int32_t offsetX, int32_t offsetY, int32_t extraWidth,
                int32_t extraHeight);
    // Click code to (button, count) and back: 3 middle, negative right with
    // the count negated, otherwise left with that count.
    static void SplitButtonCode(int32_t code, int32_t& button, int32_t& count);
    static int32_t JoinButtonCode(int32_t count, int32_t button);
};

}
