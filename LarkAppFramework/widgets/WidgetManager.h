#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class AppMessage;
class Image;
class LarkAppBase;
class Widget;

// The root of the widget tree: takes the application's mouse, key and
// focus input, keeps the held buttons and keys, maps window mouse
// coordinates to logical ones, and updates and draws the tree.
//
// This is the tree's root as the application sees it; the children get
// their input and updates once the widget classes build on it. Until then
// it counts its updates and draws, and treats every update as making the
// screen dirty, so that a draw follows each update.
class WidgetManager
{
public:
    // Button bits of mDownButtons.
    static const int32_t kLeftButton = 1;
    static const int32_t kRightButton = 2;
    static const int32_t kMiddleButton = 4;
    static const int kKeyCount = 255;

    LarkAppBase* mApp;                  // not owned
    Image* mImage = nullptr;            // drawing target: the display's screen image; not owned
    bool mHasFocus = false;
    int32_t mDownButtons = 0;           // kLeftButton | kRightButton | kMiddleButton
    int32_t mLastMouseX = 0;            // logical
    int32_t mLastMouseY = 0;
    int32_t mRawMouseX = 0;             // window pixels
    int32_t mRawMouseY = 0;
    float mRawMouseX2 = 0;
    float mRawMouseY2 = 0;
    bool mMouseIn = false;
    uint8_t mKeyDown[kKeyCount] = {};   // by virtual key 0-254; 1 while held
    int32_t mWidth = 0;                 // logical size of the application
    int32_t mHeight = 0;
    Rect mLogicalRect;                  // the logical screen
    Rect mWindowRect;                   // where it lies in the window
    Widget* mFocusWidget = nullptr;
    std::vector<Widget*> mChildren;     // top-level widgets; not owned
    std::vector<Widget*> mModalStack;

    // Counts of the root's work, for the debug overlay and for tests.
    int32_t mUpdateFrameCount = 0;
    int32_t mUpdateFrameFCount = 0;
    int32_t mDrawScreenCount = 0;
    float mLastUpdateFraction = 0;

    explicit WidgetManager(LarkAppBase* app);
    virtual ~WidgetManager();
    WidgetManager(const WidgetManager&) = delete;
    WidgetManager& operator=(const WidgetManager&) = delete;

    // Sets the size from the logical rectangle and keeps both rectangles
    // for mapping mouse coordinates.
    void SetMouseRects(const Rect& logical, const Rect& window);
    void MouseToLogical(int32_t& x, int32_t& y) const;
    void LogicalToMouse(int32_t& x, int32_t& y) const;
    void SetRawMousePos(int32_t x, int32_t y);
    void SetRawMousePos2(float x, float y);

    // Mouse input at logical positions. Click codes: 1 left, -1 right,
    // 3 middle, 2 left double, -2 right double.
    virtual void MouseMove(int32_t x, int32_t y);
    virtual void MouseDown(int32_t x, int32_t y, int32_t clickCode);
    virtual void MouseUp(int32_t x, int32_t y, int32_t clickCode);
    virtual void MouseWheel(int32_t steps);
    virtual void MouseExit(int32_t x, int32_t y);
    // Keys are offered to the application's ControllerInput first, which
    // consumes them by answering true. KeyDown and KeyUp keep mKeyDown.
    virtual bool KeyDown(int32_t key);
    virtual bool KeyUp(int32_t key);
    // A UTF-16 code unit.
    virtual bool KeyChar(uint32_t character);

    // One logical update; true when anything became dirty.
    virtual bool UpdateFrame();
    // The fractional update of display-paced updates.
    virtual void UpdateFrameF(float fraction);
    // Draws what is dirty into mImage; true when anything was drawn.
    virtual bool DrawScreen();
    virtual bool IsAnyChildDirty();
    virtual void MarkAllDirty();
    virtual void RefreshAll();

    virtual void GotAppFocus();
    // Also forgets held keys and buttons.
    virtual void LostAppFocus();
    // Sends the mouse-up of every held button and forgets them.
    virtual void CancelMouseDown();

    virtual void HandleMessage(int type, AppMessage* message);
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual void SetFocus(Widget* widget);
    virtual void PushModalState(Widget* widget);
    virtual void SetModalStateDefault(Widget* widget);
    virtual void PopModalState(Widget* widget);

protected:
    bool mDirty = true;

private:
    static int32_t ButtonBit(int32_t clickCode);
};

}
