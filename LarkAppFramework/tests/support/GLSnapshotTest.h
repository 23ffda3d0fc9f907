#pragma once

// The base of tests that draw one scene through OpenGL (a real window under
// Xvfb) and in software and compare the two: the window, the device, the
// image host that hands every picture to the device, and the setting back
// of the global image host afterwards.

#include "graphics/GraphicsHost.h"
#include "graphics/x3d/GL3DInterface.h"
#include "graphics/x3d/GLWindow.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DHost.h"
#include "raster/SoftwareTriangleTable.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Lark
{

class GLSnapshotTest : public testing::Test
{
protected:
    GLSnapshotTest(int width, int height) : mHost(width, height) {}

    // Opens the window and the device; every picture made afterwards (fonts'
    // too) reaches the device, so a picture that goes takes its texture.
    void OpenWindow(const char* title)
    {
        InitSoftwareTriangleTable();
        std::string error;
        ASSERT_TRUE(mWindow.Create(title, mHost.mWidth, mHost.mHeight, SDL_WINDOW_SHOWN, &error)) << error;
        glViewport(0, 0, mHost.mWidth, mHost.mHeight);
        mDevice.reset(new GL3DInterface(&mHost));
        ASSERT_TRUE(mDevice->Init());
        mImages.SetInterface(mDevice.get());
        mSavedHost = gGraphicsHost;
        gGraphicsHost = &mImages;
    }

    void CloseWindow()
    {
        gGraphicsHost = mSavedHost;
        mImages.SetInterface(nullptr);
        mDevice.reset();
        mWindow.Destroy();
    }

    class SizedHost : public X3DHost
    {
    public:
        SizedHost(int width, int height) : mWidth(width), mHeight(height) {}
        int32_t GetRealWidth() override { return mWidth; }
        int32_t GetRealHeight() override { return mHeight; }
        int32_t GetDisplayWidth() override { return mWidth; }
        int32_t GetDisplayHeight() override { return mHeight; }
        const int mWidth;
        const int mHeight;
    };

    SizedHost mHost;
    GLWindow mWindow;
    std::unique_ptr<GL3DInterface> mDevice;
    X3DGraphicsHost mImages{nullptr};
    GraphicsHost* mSavedHost = nullptr;
};

}
