#pragma once

// Real SDL events pushed onto SDL's queue, as the desktop would post them
// for a player; the platform's event pump takes them from there.

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace Lark
{

inline void PushKey(bool down, SDL_Keycode key, uint16_t modifiers)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// Typed text, UTF-8; cut to what one SDL text event holds.
inline void PushText(const char* utf8)
{
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}

// button: SDL_BUTTON_LEFT, ...; (x, y) in window pixels.
inline void PushButton(bool down, int button, int x, int y)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = uint8_t(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

inline void PushMotion(int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// direction: SDL_MOUSEWHEEL_NORMAL or SDL_MOUSEWHEEL_FLIPPED.
inline void PushWheel(int x, int y, uint32_t direction)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = direction;
    SDL_PushEvent(&event);
}

// kind: SDL_WINDOWEVENT_RESIZED, ...; data1 and data2 carry a new size in
// pixels; windowID 0 names no window.
inline void PushWindowEvent(uint8_t kind, int data1 = 0, int data2 = 0, uint32_t windowID = 0)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = windowID;
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}

// What closing the window or the desktop's quit posts.
inline void PushQuit()
{
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

}
