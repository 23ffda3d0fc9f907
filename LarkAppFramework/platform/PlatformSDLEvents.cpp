// The SDL event pump: SDL events become application events (the kinds of
// LarkAppBase::EventKind) with desktop virtual-key codes, double clicks, the
// Control-click, wheel steps of 120, a timer tick every 100 ms, and the
// window's own events.
#include "platform/PlatformSDL.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"
#include "platform/KeyCodes.h"
#include "platform/SDLKeyMap.h"
#include "widgets/WidgetManager.h"

#include "text/LarkString.h"
#include "text/UTF8.h"

#include <SDL.h>

#include <cstring>

namespace Lark
{

namespace
{
const int32_t kWheelStep = 120;
}

void PlatformSDL::Post(int32_t kind, int32_t key, int32_t x, int32_t y)
{
    mApp->QueueAppEvent(kind, key, x, y, nullptr);
}

void PlatformSDL::PumpEvents()
{
    if (!PumpTimer())
        return;
    SDL_Event event;
    while (!mApp->mShuttingDown && SDL_PollEvent(&event) != 0)
        HandleEvent(event);
}

bool PlatformSDL::PumpTimer()
{
    uint32_t now = GetClockMs();
    if (!mTimerStarted)
    {
        mTimerStarted = true;
        mLastTimerEvent = now;
    }
    if (now - mLastTimerEvent < kTimerEventMs || mApp->mShuttingDown)
        return true;
    if (mShutdownDeferred)
    {
        // The window left full screen for the shutdown; the settings still
        // remember full screen for the next start.
        mApp->mWindowed = false;
        mApp->Shutdown();
        return false;
    }
    mLastTimerEvent = now;
    Post(LarkAppBase::EVENT_TICK, 100, 0, 0);
    return true;
}

void PlatformSDL::HandleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT: Post(LarkAppBase::EVENT_QUIT, 0, 0, 0); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window.event, event.window.data1, event.window.data2); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.type == SDL_KEYDOWN, event.key.keysym.sym, event.key.keysym.mod); break;
    case SDL_TEXTINPUT: TranslateText(event.text.text); break;
    case SDL_MOUSEMOTION:
        if (IsMouseInWindow(true))
        {
            mMovedSinceLastPress = true;
            Post(LarkAppBase::EVENT_MOUSE_MOVE, 0, event.motion.x, event.motion.y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        // Control-click is the right button for one-button mice.
        int button = event.button.button;
        if (mApp->mCtrlDown && button == SDL_BUTTON_LEFT)
            button = SDL_BUTTON_RIGHT;
        if (event.type == SDL_MOUSEBUTTONDOWN)
            TranslateButtonDown(button, event.button.x, event.button.y);
        else
            TranslateButtonUp(button, event.button.x, event.button.y);
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        int32_t steps = event.wheel.y;
        // A desktop set to "natural" scrolling reports flipped amounts; the
        // game wants the wheel's own direction.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        if (steps != 0)
            Post(LarkAppBase::EVENT_WHEEL, steps * kWheelStep, 0, 0);
        break;
    }
    default: break;
    }
}

void PlatformSDL::HandleWindowEvent(uint8_t kind, int32_t data1, int32_t data2)
{
    switch (kind)
    {
    case SDL_WINDOWEVENT_EXPOSED:
        if (mApp->mFullRedraw)
        {
            mApp->mWidgetManager->MarkAllDirty();
            mApp->DrawFrame(false);
        }
        else
        {
            Redraw(0);
        }
        break;
    case SDL_WINDOWEVENT_MOVED: HandleWindowMoved(data1, data2); break;
    case SDL_WINDOWEVENT_RESIZED: HandleWindowResized(data1, data2); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: UpdatePresentRect(data1, data2); break;
    case SDL_WINDOWEVENT_MINIMIZED: Post(LarkAppBase::EVENT_MINIMIZE, 0, 0, 0); break;
    case SDL_WINDOWEVENT_RESTORED: Post(LarkAppBase::EVENT_MINIMIZE, 1, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Post(LarkAppBase::EVENT_FOCUS, 1, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Post(LarkAppBase::EVENT_FOCUS, 0, 0, 0); break;
    default: break;
    }
}

void PlatformSDL::HandleWindowMoved(int32_t x, int32_t y)
{
    if (!mApp->mWindowed)
        return;
    mApp->mPreferredX = x;
    mApp->mPreferredY = y;
    if (mWindow != nullptr)
        SDL_GetWindowPosition(mWindow, &mApp->mPreferredX, &mApp->mPreferredY);
}

void PlatformSDL::HandleWindowResized(int32_t width, int32_t height)
{
    if (!mApp->mResizable || mWindow == nullptr)
        return;
    if (width == mWindowWidth && height == mWindowHeight)
        return;
    uint32_t now = GetClockMs();
    mPendingResize = now != 0 ? now : 1;
    mWindowWidth = width;
    mWindowHeight = height;
    // The accelerated interface draws into the whole new window until the
    // pending resize re-makes the display; without 3D this does nothing.
    if (mDisplay != nullptr)
        mDisplay->Set3DParam(width, height);
    mApp->DrawFrame(true);
}

void PlatformSDL::UpdatePresentRect(int32_t width, int32_t height)
{
    // Entering or leaving full screen changes the size after the mode
    // switch; the mouse follows the logical screen where it now lies.
    if (mDisplay == nullptr)
        return;
    // With 3D on the display settles its own present rectangle whenever it
    // is made (pillar-boxed or stretched in full screen, as the settings
    // say); only the plain window is fitted here.
    if (!mDisplay->mIs3D)
        mDisplay->mPresentRect = FitPresentRect(width, height, mApp->GetRealWidth(), mApp->GetRealHeight());
    Rect logical(0, 0, mApp->mWidth, mApp->mHeight);
    mApp->mWidgetManager->SetMouseRects(logical, mDisplay->mPresentRect);
}

void PlatformSDL::ProcessPendingResize()
{
    if (mPendingResize == 0 || mPendingResize == GetClockMs())
        return;
    mPendingResize = 0;
    int width = 100;
    int height = 100;
    if (mWindow != nullptr)
        SDL_GetWindowSize(mWindow, &width, &height);
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    mApp->GetCurrentWindowSize(minWidth, minHeight);
    // A window dragged smaller than the application allows is put back.
    bool force = width < minWidth || height < minHeight;
    mApp->ApplyWindowSize(width, height, force);
}

void PlatformSDL::TranslateKey(bool down, int32_t sdlKey, uint16_t modifiers)
{
    int32_t key = VirtualKeyFromSDLKey(sdlKey);
    bool alt = (modifiers & KMOD_ALT) != 0;
    int32_t kind;
    if (down)
        kind = alt ? LarkAppBase::EVENT_ALT_KEY_DOWN : LarkAppBase::EVENT_KEY_DOWN;
    else
        kind = alt ? LarkAppBase::EVENT_ALT_KEY_UP : LarkAppBase::EVENT_KEY_UP;
    Post(kind, key, 0, 0);
    if (!down)
        return;
    // The desktop types no character for Control+letter; text fields get
    // the control codes 1 to 26 they know.
    if (!alt && (modifiers & (KMOD_CTRL | KMOD_GUI)) != 0 && key >= 'A' && key <= 'Z')
        Post(LarkAppBase::EVENT_CHAR, key - ('A' - 1), 0, 0);
    if (alt && key == kKeyF4)
        Post(LarkAppBase::EVENT_QUIT, 0, 0, 0);
}

void PlatformSDL::TranslateText(const char* utf8)
{
    size_t length = strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE);
    if (length == 0)
        return;
    if (length == 1)
    {
        Post(LarkAppBase::EVENT_CHAR, uint8_t(utf8[0]), 0, 0);
        return;
    }
    // Characters beyond 16 bits arrive as their two UTF-16 units.
    LarkString text;
    DecodeUTF8Into(text, reinterpret_cast<const uint8_t*>(utf8), length, int(2 * length), false);
    for (int i = 0; i < text.Length(); ++i)
        Post(LarkAppBase::EVENT_CHAR, int32_t(text.CharAt(i)), 0, 0);
}

void PlatformSDL::TranslateButtonDown(int button, int32_t x, int32_t y)
{
    int index = button == SDL_BUTTON_MIDDLE ? 1 : (button == SDL_BUTTON_RIGHT ? 2 : 0);
    uint32_t now = GetClockMs();
    bool quick = now - mLastPressTime[index] < kDoubleClickMs;
    if (!mMovedSinceLastPress && quick && (button == SDL_BUTTON_LEFT || button == SDL_BUTTON_RIGHT))
    {
        Post(button == SDL_BUTTON_LEFT ? LarkAppBase::EVENT_LBUTTON_DOUBLE : LarkAppBase::EVENT_RBUTTON_DOUBLE, 0,
             x, y);
        // Far in the past, so that a third quick press starts afresh.
        mLastPressTime[index] = now - 10000;
        mMovedSinceLastPress = false;
        return;
    }
    mLastPressTime[index] = now;
    mMovedSinceLastPress = false;
    if (button == SDL_BUTTON_LEFT)
        Post(LarkAppBase::EVENT_LBUTTON_DOWN, 0, x, y);
    else if (button == SDL_BUTTON_RIGHT)
        Post(LarkAppBase::EVENT_RBUTTON_DOWN, 0, x, y);
    else if (button == SDL_BUTTON_MIDDLE)
        Post(LarkAppBase::EVENT_MBUTTON_DOWN, 0, x, y);
}

void PlatformSDL::TranslateButtonUp(int button, int32_t x, int32_t y)
{
    if (button == SDL_BUTTON_LEFT)
        Post(LarkAppBase::EVENT_LBUTTON_UP, 0, x, y);
    else if (button == SDL_BUTTON_RIGHT)
        Post(LarkAppBase::EVENT_RBUTTON_UP, 0, x, y);
    else if (button == SDL_BUTTON_MIDDLE)
        Post(LarkAppBase::EVENT_MBUTTON_UP, 0, x, y);
}

}
