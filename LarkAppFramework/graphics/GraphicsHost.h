#pragma once

#include "graphics/PixelFormat.h"

#include <atomic>
#include <cstdint>

namespace Lark
{

class Image;
class MemoryImage;

// The services of the application that images and drawing contexts need.
// The application installs itself (or an adapter) in gGraphicsHost at
// start-up and removes it at exit; with no host installed, images are not
// registered anywhere and drawing is plain software drawing at 32 bits.
// Every body here is the answer of a program without a display.
class GraphicsHost
{
public:
    virtual ~GraphicsHost();

    // Every MemoryImage registers for its whole life (under the
    // application's critical section), so the application can reach every
    // image when the display changes or memory must be freed.
    virtual void AddMemoryImage(MemoryImage* image);
    // Also drops the image's texture.
    virtual void RemoveMemoryImage(MemoryImage* image);

    virtual bool Is3DAccelerated();
    // With 3D acceleration on, makes the image's texture now.
    virtual void CreateTextureForImage(MemoryImage* image);
    // Drops the image's texture data.
    virtual void RemoveImageTexture(MemoryImage* image);
    // Bytes of texture memory the image's texture holds by itself (0 for a
    // texture that lives on a shared page).
    virtual int32_t GetTextureMemSize(const MemoryImage& image);
    // Reads the image's texture back into bits (pixel width x height words);
    // false when it cannot.
    virtual bool ReadBackImageBits(MemoryImage& image, uint32_t* bits);
    // The display's native pixel layout.
    virtual PixelFormat GetDisplayPixelFormat();
    // Time spent in a long operation (a reload) is not caught up by the
    // main loop.
    virtual void ClearUpdateBacklog(bool suppress);
    // The application's logical size and the real size it draws at; a host
    // without an application leaves the values it is given.
    virtual void GetScreenSizes(int32_t& logicalWidth, int32_t& logicalHeight, int32_t& realWidth,
                                int32_t& realHeight);

    // Rendering into an image through the accelerated layer: a render
    // target over the image (null when it cannot), then one pass per target
    // piece, then the end.
    virtual Image* BeginRenderToImage(MemoryImage* image, bool flag);
    virtual bool NextRenderTargetPiece();
    virtual void EndRenderToImage(Image* target);
};

// Not owned; null until the application installs itself.
extern GraphicsHost* gGraphicsHost;

// The frame stamp: the update number at the start of the current draw. The
// application sets it just before it draws; images copy it into their
// last-use stamp when they are drawn, changed or reloaded. Atomic because
// the loading thread stamps the images it creates while the main thread draws.
extern std::atomic<int32_t> gDrawUpdateCount;

}
