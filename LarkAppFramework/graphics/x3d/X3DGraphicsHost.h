#pragma once

#include "graphics/GraphicsHost.h"

namespace Lark
{

class X3DInterfaceImpl;

// A graphics host that gives images the texture services of an accelerated
// interface and passes everything else on to another host (the
// application's). While no interface is set it answers as a program
// without 3D. Install it in gGraphicsHost before images are made, so that
// every image reaches the interface that holds its texture.
class X3DGraphicsHost : public GraphicsHost
{
public:
    // next: the host that keeps the image registry and the display's pixel
    // format; may be null. Not owned.
    explicit X3DGraphicsHost(GraphicsHost* next);

    // The interface whose textures images use; null switches 3D off. Not
    // owned; it must stay set until every image it textured has been
    // destroyed or had its texture removed.
    void SetInterface(X3DInterfaceImpl* device);
    X3DInterfaceImpl* GetInterface() const { return mDevice; }

    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    bool Is3DAccelerated() override;
    void CreateTextureForImage(MemoryImage* image) override;
    void RemoveImageTexture(MemoryImage* image) override;
    int32_t GetTextureMemSize(const MemoryImage& image) override;
    bool ReadBackImageBits(MemoryImage& image, uint32_t* bits) override;
    PixelFormat GetDisplayPixelFormat() override;
    void ClearUpdateBacklog(bool suppress) override;
    void GetScreenSizes(int32_t& logicalWidth, int32_t& logicalHeight, int32_t& realWidth,
                        int32_t& realHeight) override;
    Image* BeginRenderToImage(MemoryImage* image, bool flag) override;
    bool NextRenderTargetPiece() override;
    void EndRenderToImage(Image* target) override;

private:
    GraphicsHost* mNext;                 // not owned
    X3DInterfaceImpl* mDevice = nullptr; // not owned
};

}
