/*
 * Supplies the default bodies of the host interface, the answers of a program without a display:
 * the registration and texture calls do nothing, the queries report no acceleration, no texture
 * memory, no read-back and a default pixel format, and rendering into an image yields no target.
 */
#include "graphics/GraphicsHost.h"

namespace Lark
{

GraphicsHost* gGraphicsHost = nullptr;
std::atomic<int32_t> gDrawUpdateCount{0};

GraphicsHost::~GraphicsHost() = default;

void GraphicsHost::AddMemoryImage(MemoryImage*) {}

void GraphicsHost::RemoveMemoryImage(MemoryImage*) {}

bool GraphicsHost::Is3DAccelerated()
{
    return false;
}

void GraphicsHost::CreateTextureForImage(MemoryImage*) {}

void GraphicsHost::RemoveImageTexture(MemoryImage*) {}

int32_t GraphicsHost::GetTextureMemSize(const MemoryImage&)
{
    return 0;
}

bool GraphicsHost::ReadBackImageBits(MemoryImage&, uint32_t*)
{
    return false;
}

PixelFormat GraphicsHost::GetDisplayPixelFormat()
{
    return PixelFormat();
}

void GraphicsHost::ClearUpdateBacklog(bool) {}

// Leaves all four sizes as they were given, so callers must preset them, as DrawImageWindowScaled
// does.
void GraphicsHost::GetScreenSizes(int32_t&, int32_t&, int32_t&, int32_t&) {}

Image* GraphicsHost::BeginRenderToImage(MemoryImage*, bool)
{
    return nullptr;
}

bool GraphicsHost::NextRenderTargetPiece()
{
    return false;
}

void GraphicsHost::EndRenderToImage(Image*) {}

}
