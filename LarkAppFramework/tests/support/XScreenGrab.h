#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace Lark
{

// The area (x, y, width x height) of the X server's root window as the
// server shows it, as 0xFFRRGGBB pixels row by row; empty without a
// display. Xlib stays inside this helper, whose macros clash with others.
std::vector<uint32_t> GrabXScreen(int x, int y, int width, int height);

// Returns once the X server has handled every request that SDL's
// connection made before the call: a frame SDL_GL_SwapWindow handed over
// is then on the screen, whichever connection reads it back. False when
// the window is not an X11 window.
bool WaitForXServer(SDL_Window* window);

// Where the server has an SDL window's content (its top left corner on the
// root window), after WaitForXServer: the server's place, not SDL's record
// of it. False when the window is not an X11 window.
bool ShownWindowPlace(SDL_Window* window, int& left, int& top);

// The size the server has an SDL window's content at, after WaitForXServer:
// the server's size, not SDL's record of it. False when the window is not
// an X11 window.
bool ShownWindowSize(SDL_Window* window, int& width, int& height);

// The area (x, y, width x height) of an SDL window's content as the server
// shows it, after WaitForXServer; the window's place is the server's, not
// SDL's record of it. Empty when the window is not an X11 window.
std::vector<uint32_t> GrabShownWindow(SDL_Window* window, int x, int y, int width, int height);

// The X server's own pointer, as a mouse drives it (the XTest extension,
// loaded at run time from libXtst.so.6): it moves to (x, y) of an SDL
// window's content, or presses or releases a button there (1 left, 2
// middle, 3 right). The server then sends the window the motion, crossing
// and button events a mouse would. False without an X11 window or XTest.
bool MoveXPointer(SDL_Window* window, int x, int y);
bool PressXPointer(SDL_Window* window, int button, bool down);
}
