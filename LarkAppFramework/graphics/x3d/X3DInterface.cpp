/*
 * Gives every back end the shared behaviour of the drawing device: a host that is never null, the
 * two transform stacks and the choice between them, and do-nothing defaults for each operation.
 * Init, IsValid and ReadBackImageBits answer false, and BeginRenderToImage answers null, so an
 * interface that overrides nothing reports itself unusable. Present answers true, and DrawLineAA
 * falls back to DrawLine.
 */
#include "graphics/x3d/X3DInterface.h"

#include "graphics/x3d/X3DHost.h"
#include "graphics/x3d/X3DSettings.h"

namespace Lark
{

namespace
{

// Answers for an interface made without a display.
X3DHost& NoDisplayHost()
{
    // One function-local host, built on first use and shared by every interface made with a null
    // host.
    static X3DHost host;
    return host;
}

}

// mHost is never null after construction, so its users need no check.
X3DInterface::X3DInterface(X3DHost* host) : mHost(host ? host : &NoDisplayHost()) {}

X3DInterface::~X3DInterface() = default;

bool X3DInterface::Init()
{
    return false;
}

void X3DInterface::Cleanup() {}

bool X3DInterface::UsesDeviceStack() const
{
    // Both the global screen-transform setting and this back end's support are needed; either
    // alone keeps the software stack.
    return gX3DScreenTransform && mDeviceTransformSupport;
}

void X3DInterface::PushTransform(const TransformMatrix& m, bool concatenate, bool inner)
{
    const bool device = UsesDeviceStack();
    std::vector<TransformMatrix>& stack = device ? mDeviceTransformStack : mTransformStack;
    // An empty stack, or concatenate false, pushes m itself. Otherwise, with top T, inner pushes T
    // x M and outer pushes M x T.
    if (stack.empty() || !concatenate)
        stack.push_back(m);
    else
    {
        TransformMatrix product(false);
        product.CopyFrom(inner ? stack.back().Multiply(m) : m.Multiply(stack.back()));
        stack.push_back(product);
    }
    // Only device-stack changes reach the device at once.
    if (device)
        ApplyTransform();
}

void X3DInterface::PopTransform()
{
    const bool device = UsesDeviceStack();
    // The stack is chosen afresh here, so it matches the push only if the screen-transform setting
    // has not changed in between.
    std::vector<TransformMatrix>& stack = device ? mDeviceTransformStack : mTransformStack;
    // Popping an empty stack does nothing, but the device stack is still applied again.
    if (!stack.empty())
        stack.pop_back();
    if (device)
        ApplyTransform();
}

void X3DInterface::ApplyTransform() {}

bool X3DInterface::IsValid()
{
    return false;
}

void X3DInterface::EndScene() {}

bool X3DInterface::Present()
{
    return true;
}

void X3DInterface::RemoveImageTexture(MemoryImage*) {}

void X3DInterface::SetupRenderState() {}

void X3DInterface::SetViewportSize(int, int) {}

bool X3DInterface::ReadBackImageBits(MemoryImage*)
{
    return false;
}

void X3DInterface::Blt(MemoryImage*, float, float, const Rect&, const Color&, int, bool) {}

void X3DInterface::BltClipF(MemoryImage*, float, float, const Rect&, const Rect*, const Color&, int) {}

void X3DInterface::BltMirror(MemoryImage*, float, float, const Rect&, const Color&, int, bool) {}

void X3DInterface::StretchBlt(MemoryImage*, const Rect&, const Rect&, const Rect*, const Color&, int, bool,
                              bool)
{
}

void X3DInterface::BltRotated(MemoryImage*, float, float, const Rect*, const Color&, int, double, float,
                              float, const Rect&)
{
}

void X3DInterface::BltTransformed(MemoryImage*, const Rect*, const Color&, int, const Rect&, const Matrix3&,
                                  bool, float, float, bool)
{
}

void X3DInterface::DrawLine(double, double, double, double, const Color&, int) {}

void X3DInterface::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    DrawLine(x1, y1, x2, y2, color, drawMode);
}

void X3DInterface::FillRect(const Rect&, const Color&, int) {}

void X3DInterface::FillTriangle(const TriVertex&, const TriVertex&, const TriVertex&, const Color&, int) {}

void X3DInterface::DrawTriangleTex(const TriVertex&, const TriVertex&, const TriVertex&, const Rect*,
                                   const Color&, int, MemoryImage*, bool)
{
}

void X3DInterface::DrawTrianglesTex(const TriVertex*, int, const Rect*, const Color&, int, MemoryImage*,
                                    float, float, bool)
{
}

void X3DInterface::DrawTrianglesTexStrip(const TriVertex*, int, const Rect*, const Color&, int, MemoryImage*,
                                         float, float, bool)
{
}

void X3DInterface::FillPoly(const Point*, int, const Rect*, const Color&, int, int, int) {}

Image* X3DInterface::BeginRenderToImage(MemoryImage*, bool)
{
    return nullptr;
}

bool X3DInterface::NextRenderTargetPiece()
{
    return false;
}

void X3DInterface::EndRenderToImage(Image*) {}

}
