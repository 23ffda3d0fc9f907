// The OpenGL device's choices that need no display, and its refusal to
// start without a context.
#include "graphics/x3d/GL3DInterface.h"
#include "graphics/x3d/GLWindow.h"
#include "graphics/x3d/X3DSettings.h"
#include "tests/support/EnvironmentScope.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <string>

using namespace Lark;

namespace
{

// A name counts only as a whole entry: it must start the list or follow a space or tab, and end
// the list or meet whitespace. A longer name that begins or ends with it does not match, yet a
// later exact entry is still found after such a near miss. An empty or null list has none.
TEST(GL3DInterface, ExtensionsAreWholeWords)
{
    struct Case
    {
        const char* mList;
        const char* mName;
        bool mPresent;
    };
    const Case cases[] = {
        {"GL_EXT_bgra", "GL_EXT_bgra", true},
        {"GL_A GL_EXT_bgra GL_B", "GL_EXT_bgra", true},
        {"GL_A\tGL_EXT_bgra", "GL_EXT_bgra", true},
        {"GL_EXT_bgra_extended GL_A", "GL_EXT_bgra", false},
        {"GL_X_GL_EXT_bgra", "GL_EXT_bgra", false},
        {"GL_EXT_bgra_extended GL_EXT_bgra", "GL_EXT_bgra", true},
        {"", "GL_EXT_bgra", false},
        {nullptr, "GL_EXT_bgra", false},
    };
    // A null list is printed as text, since streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(GL3DInterface::HasExtension(c.mList, c.mName), c.mPresent)
            << (c.mList ? c.mList : "(null)");
}

// By these cases GL_EXT_bgra turns both reading and uploading to BGRA, either BGRA8888 texture
// extension turns only the upload, GL_EXT_read_format_bgra only the read, and the internal format
// stays RGBA.
TEST(GL3DInterface, FormatsFollowTheBgraExtensions)
{
    struct Case
    {
        const char* mList;
        GLenum mRead, mInternal, mUpload;
    };
    const Case cases[] = {
        {"GL_A GL_B", GL_RGBA, GL_RGBA, GL_RGBA},
        {"GL_EXT_bgra", GL_BGRA, GL_RGBA, GL_BGRA},
        {"GL_EXT_bgra_more", GL_RGBA, GL_RGBA, GL_RGBA},
        {"GL_APPLE_texture_format_BGRA8888", GL_RGBA, GL_RGBA, GL_BGRA},
        {"GL_IMG_texture_format_BGRA8888 GL_EXT_read_format_bgra", GL_BGRA, GL_RGBA, GL_BGRA},
    };
    for (const Case& c : cases)
    {
        // Zero matches none of the expected enums, so an output left unset fails.
        uint32_t read = 0, internal = 0, upload = 0;
        GL3DInterface::ChooseFormats(c.mList, &read, &internal, &upload);
        EXPECT_EQ(read, c.mRead) << c.mList;
        EXPECT_EQ(internal, c.mInternal) << c.mList;
        EXPECT_EQ(upload, c.mUpload) << c.mList;
    }
}

TEST(GL3DInterface, ConstructionSetsTheBackEndFlags)
{
    GL3DInterface device(nullptr);
    EXPECT_EQ(device.mName, "GL");
    EXPECT_FALSE(device.mPreventLag);
    EXPECT_TRUE(device.mCheckVertexColours);
    EXPECT_TRUE(device.mDeviceTransformSupport);
    EXPECT_TRUE(device.IsValid());
    EXPECT_TRUE(device.Present());
}

TEST(GL3DInterface, StartingWithoutAContextFailsWithSDLsText)
{
    // With a context current Init could succeed, so the failure is only checked without one; rfind
    // at 0 below is a starts-with test.
    if (SDL_GL_GetCurrentContext())
        GTEST_SKIP() << "a context is current in this process";
    GL3DInterface device(nullptr);
    EXPECT_FALSE(device.Init());
    EXPECT_EQ(gX3DLastErrorText.rfind("no current OpenGL context: ", 0), 0u) << gX3DLastErrorText;
    EXPECT_FALSE(device.IsValid());
    // The error text and texture settings are process-wide, so they are put back for later tests.
    gX3DLastErrorText.clear();
    ResetX3DTextureSettings();
}

TEST(GLWindow, FailureGivesSDLsErrorText)
{
    // SDL reads SDL_VIDEODRIVER when video starts, so the unknown driver can only make a fresh
    // start fail.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "video already started in this process";
    EnvironmentScope environment;
    environment.Set("SDL_VIDEODRIVER", "no-such-driver");
    GLWindow window;
    std::string error;
    EXPECT_FALSE(window.Create("test", 16, 16, 0, &error));
    const std::string prefix = "SDL_InitSubSystem(video) failed: ";
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    EXPECT_GT(error.size(), prefix.size()) << "SDL's own text follows";
    EXPECT_EQ(window.GetWindow(), nullptr);
    EXPECT_EQ(window.GetContext(), nullptr);
}

}
