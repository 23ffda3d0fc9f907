#pragma once
// What the window tests share: the backdrop they draw behind their widgets,
// and keeping a screenshot for a person to look at.
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "widgets/Widget.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Lark
{

// The screen behind the widgets under test: a dark blue 1024 x 768 below
// every other widget.
class Backdrop : public Widget
{
public:
    Backdrop()
    {
        mPriority = -1;
        Resize(0, 0, 1024, 768);
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(20, 40, 70));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

// Keeps a screenshot as a PNG when GLIMMER_SCREENSHOT_DIR names a folder.
inline void KeepScreenshot(const std::vector<uint32_t>& pixels, int width, int height, const char* name)
{
    const char* folder = std::getenv("GLIMMER_SCREENSHOT_DIR");
    if (!folder || !*folder || pixels.empty())
        return;
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.CopyBits(pixels.data(), width, height, true);
    ImageLib::WriteMemoryImagePNG(image, std::string(folder) + "/" + name);
}

}
