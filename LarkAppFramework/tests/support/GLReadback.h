#pragma once

// Reading back what an OpenGL test drew, and where its pictures are written.

#include "tests/support/TestFolder.h"

#include <SDL_opengl.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Lark
{

// The back buffer's pixels as 0xAARRGGBB, row 0 at the top; with `opaque`
// every alpha is 255 (the window's own alpha means nothing to a picture).
inline std::vector<uint32_t> ReadBackBuffer(int width, int height, bool opaque)
{
    std::vector<uint32_t> bottomUp(size_t(width) * height);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    const uint32_t alpha = opaque ? 0xFF000000u : 0u;
    std::vector<uint32_t> pixels;
    pixels.reserve(bottomUp.size());
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(bottomUp[size_t(y) * width + x] | alpha);
    return pixels;
}

// Where a test writes a picture worth looking at: the folder named by
// GLIMMER_SNAPSHOT_DIR when set, so the picture outlives the test, else the
// test's own temporary folder.
inline std::string SnapshotPngPath(const TestFolder& folder, const char* name)
{
    const char* keep = std::getenv("GLIMMER_SNAPSHOT_DIR");
    return keep && keep[0] ? std::string(keep) + "/" + name : folder.Path(name);
}

}
