/*
 * Splits image services between two parties. Texture work (creating, removing, sizing, reading
 * back and rendering into an image) goes to the interface set by SetInterface. With no interface
 * set, these calls answer false, 0 or null and do nothing. The image registry, display pixel
 * format, update backlog and screen sizes go to the next host, and do nothing when that host is
 * null.
 */
#include "graphics/x3d/X3DGraphicsHost.h"

#include "graphics/x3d/X3DInterfaceImpl.h"

namespace Lark
{

X3DGraphicsHost::X3DGraphicsHost(GraphicsHost* next) : mNext(next) {}

void X3DGraphicsHost::SetInterface(X3DInterfaceImpl* device)
{
    mDevice = device;
}

void X3DGraphicsHost::AddMemoryImage(MemoryImage* image)
{
    if (mNext)
        mNext->AddMemoryImage(image);
}

void X3DGraphicsHost::RemoveMemoryImage(MemoryImage* image)
{
    // The interface must not keep a texture of an image that is gone.
    RemoveImageTexture(image);
    // The texture is dropped before the next host hears of the removal, while the image still
    // exists.
    if (mNext)
        mNext->RemoveMemoryImage(image);
}

bool X3DGraphicsHost::Is3DAccelerated()
{
    // 3D counts as on exactly while an interface is set; whether its device is valid is not
    // checked.
    return mDevice != nullptr;
}

void X3DGraphicsHost::CreateTextureForImage(MemoryImage* image)
{
    if (mDevice)
        mDevice->EnsureImageTexture(image);
}

void X3DGraphicsHost::RemoveImageTexture(MemoryImage* image)
{
    if (mDevice)
        mDevice->RemoveImageTexture(image);
}

int32_t X3DGraphicsHost::GetTextureMemSize(const MemoryImage& image)
{
    return mDevice ? mDevice->GetTextureMemSize(image) : 0;
}

bool X3DGraphicsHost::ReadBackImageBits(MemoryImage& image, uint32_t* bits)
{
    // Without an interface, bits is left untouched and the answer is false.
    return mDevice && mDevice->ReadBackImageBitsInto(&image, bits);
}

PixelFormat X3DGraphicsHost::GetDisplayPixelFormat()
{
    // A default-constructed PixelFormat when there is no next host.
    return mNext ? mNext->GetDisplayPixelFormat() : PixelFormat();
}

void X3DGraphicsHost::ClearUpdateBacklog(bool suppress)
{
    if (mNext)
        mNext->ClearUpdateBacklog(suppress);
}

void X3DGraphicsHost::GetScreenSizes(int32_t& logicalWidth, int32_t& logicalHeight, int32_t& realWidth,
                                     int32_t& realHeight)
{
    // Without a next host, the four sizes keep whatever the caller stored in them.
    if (mNext)
        mNext->GetScreenSizes(logicalWidth, logicalHeight, realWidth, realHeight);
}

Image* X3DGraphicsHost::BeginRenderToImage(MemoryImage* image, bool flag)
{
    // Null without an interface, in the same way as when no render target can be made.
    return mDevice ? mDevice->BeginRenderToImage(image, flag) : nullptr;
}

bool X3DGraphicsHost::NextRenderTargetPiece()
{
    return mDevice && mDevice->NextRenderTargetPiece();
}

void X3DGraphicsHost::EndRenderToImage(Image* target)
{
    if (mDevice)
        mDevice->EndRenderToImage(target);
}

}
