#pragma once

#include "math/TransformMatrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class Color;
class Image;
class Matrix3;
class MemoryImage;
class Point;
class Rect;
class X3DHost;
struct TriVertex;

// The abstract drawing device of the accelerated path. The display owns one
// while 3D is on; X3DImage forwards every drawing operation to it, and
// MemoryImage asks it to read pixels back from textures. This class holds
// the two transform stacks and the device state shared by every back end;
// its drawing operations draw nothing. X3DInterfaceImpl batches the
// drawing into triangles, GL3DInterface is the OpenGL device.
//
// Common arguments of the drawing operations: src is a source rectangle in
// the image's logical pixels; clip is a clip rectangle in destination
// pixels or null; with colour opaque white an image is drawn unchanged,
// else its pixels are multiplied by the colour; drawMode 0 blends normally,
// 1 adds; linear asks for linear texture filtering.
class X3DInterface
{
public:
    X3DHost* mHost; // not owned: the display (or its adapter); outlives this interface
    // The last element is the top. Drawing multiplies vertex positions by
    // the top of the software stack; the device stack is loaded into the
    // device instead while device transforms are selected.
    std::vector<TransformMatrix> mTransformStack;
    std::vector<TransformMatrix> mDeviceTransformStack;
    bool mTransformClip = false; // transformed blits map their clip through the top
    std::string mName;           // "GL" for the OpenGL back end
    bool mPreventLag = true;     // wait for the device to finish at the end of every frame
    bool mLinearFilter = false;  // the filtering applied to the device
    bool mDeviceTransformSupport = false;
    int32_t mDrawMode = 0;  // the blend mode applied to the device
    int32_t mDrawCount = 0; // batches handed to the device in this scene
    int32_t mErrorCode = 0; // set when the device fails; the display reports it

    // host may be null: a window of size 0 that is never minimized.
    explicit X3DInterface(X3DHost* host);
    X3DInterface(const X3DInterface&) = delete;
    X3DInterface& operator=(const X3DInterface&) = delete;
    virtual ~X3DInterface();

    virtual bool Init();
    virtual void Cleanup();
    // Pushes m, or with concatenate the top x m (inner: m applies first) or
    // m x top, on the chosen stack.
    virtual void PushTransform(const TransformMatrix& m, bool concatenate, bool inner);
    virtual void PopTransform();
    // Loads the top of the device stack into the device.
    virtual void ApplyTransform();
    virtual bool IsValid();
    virtual void EndScene();
    virtual bool Present();
    virtual void RemoveImageTexture(MemoryImage* image);
    virtual void SetupRenderState();
    virtual void SetViewportSize(int width, int height);
    // Rebuilds the image's 32-bit pixels from its texture.
    virtual bool ReadBackImageBits(MemoryImage* image);

    virtual void Blt(MemoryImage* image, float x, float y, const Rect& src, const Color& color, int drawMode,
                     bool linear);
    virtual void BltClipF(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip,
                          const Color& color, int drawMode);
    virtual void BltMirror(MemoryImage* image, float x, float y, const Rect& src, const Color& color,
                           int drawMode, bool linear);
    virtual void StretchBlt(MemoryImage* image, const Rect& dest, const Rect& src, const Rect* clip,
                            const Color& color, int drawMode, bool fastStretch, bool mirror);
    virtual void BltRotated(MemoryImage* image, float x, float y, const Rect* clip, const Color& color,
                            int drawMode, double angle, float centerX, float centerY, const Rect& src);
    // m maps the source rectangle (origin at its top-left, or its centre)
    // to destination pixels; x and y are added after m.
    virtual void BltTransformed(MemoryImage* image, const Rect* clip, const Color& color, int drawMode,
                                const Rect& src, const Matrix3& m, bool linear, float x, float y,
                                bool center);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    // Draws what DrawLine draws unless a back end has a better line.
    virtual void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void FillRect(const Rect& r, const Color& color, int drawMode);
    virtual void FillTriangle(const TriVertex& a, const TriVertex& b, const TriVertex& c, const Color& color,
                              int drawMode);
    virtual void DrawTriangleTex(const TriVertex& a, const TriVertex& b, const TriVertex& c, const Rect* clip,
                                 const Color& color, int drawMode, MemoryImage* texture, bool linear);
    // count triangles of three vertices; x and y are added to every
    // position; a null texture draws untextured triangles.
    virtual void DrawTrianglesTex(const TriVertex* triangles, int count, const Rect* clip, const Color& color,
                                  int drawMode, MemoryImage* texture, float x, float y, bool linear);
    // Triangle k of the strip uses vertices k, k + 1 and k + 2.
    virtual void DrawTrianglesTexStrip(const TriVertex* strip, int count, const Rect* clip,
                                       const Color& color, int drawMode, MemoryImage* texture, float x,
                                       float y, bool linear);
    virtual void FillPoly(const Point* points, int count, const Rect* clip, const Color& color, int drawMode,
                          int x, int y);

    // A render target over the image's texture (null when none can be
    // made), then NextRenderTargetPiece until it answers false, then
    // EndRenderToImage with the target.
    virtual Image* BeginRenderToImage(MemoryImage* image, bool flag);
    virtual bool NextRenderTargetPiece();
    virtual void EndRenderToImage(Image* target);

protected:
    // The device stack while the screen transform is set and this back end
    // supports device transforms, else the software stack.
    bool UsesDeviceStack() const;
};

}
