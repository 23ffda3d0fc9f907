#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace Lark
{

// An SDL window with an OpenGL context (compatibility profile, 8-bit red,
// green and blue, no depth buffer) made current on it. Every step's result
// is checked: a failure leaves nothing behind and gives SDL's error text.
class GLWindow
{
public:
    GLWindow() = default;
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;
    ~GLWindow();

    // extraFlags are SDL window flags added to SDL_WINDOW_OPENGL. On
    // failure returns false and sets error to what failed with SDL's text.
    bool Create(const char* title, int width, int height, uint32_t extraFlags, std::string* error);
    // Deletes the context, then the window.
    void Destroy();

    SDL_Window* GetWindow() const { return mWindow; }
    void* GetContext() const { return mContext; }

private:
    SDL_Window* mWindow = nullptr; // owned
    void* mContext = nullptr;      // SDL_GLContext, owned
    bool mVideoStarted = false;    // this object started SDL's video subsystem
};

}
