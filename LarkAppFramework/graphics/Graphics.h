#pragma once

#include "graphics/GraphicsState.h"

#include <list>

namespace Lark
{

class LarkString;
class Point;

// The drawing context that every draw receives. It turns each drawing call
// into one call of the destination Image's operations: it adds the
// translation, maps through the top transform when there is one, clips to
// the clip rectangle and passes the drawing colour and draw mode.
//
// Coordinates given to the context are in its own space; the clip rectangle
// is in destination pixels. Contexts are cheap and short-lived: build one on
// the stack per draw, and bracket local changes with PushState / PopState.
// Main thread only.
class Graphics : public GraphicsState
{
public:
    std::list<GraphicsState> mStateStack; // saved states; the last is the top
    bool mRenderingToImage = false;

    // A null destination draws into the empty image: nothing is drawn, but
    // text can still be measured.
    explicit Graphics(Image* dest = nullptr);
    // The same destination and state; no saved states.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy owned by the caller.
    Graphics* NewCopy() const;

    void PushState();
    // Restores the last saved state; nothing when none is saved.
    void PopState();
    // Pushes m, or top x m when a transform is already current.
    void PushTransform(const Matrix3& m);
    void PopTransform();
    // A scale about the point (cx, cy) of the context's space.
    void PushScale(float sx, float sy, float cx, float cy);
    // For a destination whose pixels are held at another size than its
    // logical size: maps logical coordinates to its pixels.
    void ApplyImageScale();

    void Translate(int dx, int dy);
    void TranslateF(float dx, float dy);

    void SetColor(const Color& color);
    const Color& GetColor() const { return mColor; }
    // Replaces the opacity factor, or multiplies it when multiply is set.
    void SetOpacity(float opacity, bool multiply = false);
    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetDrawMode(int drawMode) { mDrawMode = drawMode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetColorizeImages(bool colorize) { mColorizeImages = colorize; }
    bool GetColorizeImages() const { return mColorizeImages; }
    void SetFastStretch(bool fastStretch) { mFastStretch = fastStretch; }
    bool GetFastStretch() const { return mFastStretch; }
    void SetLinearBlend(bool linearBlend) { mLinearBlend = linearBlend; }
    bool GetLinearBlend() const { return mLinearBlend; }

    // The clip becomes the whole destination (its pixel size when its
    // pixels are held at another size).
    void ResetClipToImage();
    // Intersects the clip with the translated (and transformed) rectangle.
    void ClipRect(int x, int y, int width, int height);
    void ClipRectR(const Rect& r) { ClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void SetClipRect(int x, int y, int width, int height);
    void SetClipRectR(const Rect& r) { SetClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // Software: the whole destination; accelerated: a clip far beyond the screen.
    void ClearClipRect();
    // Replaces r by the whole pixels covered by its image under the top transform.
    void TransformRect(Rect& r) const;
    bool IsRectVisible(int x, int y, int width, int height) const;

    void FillRect(int x, int y, int width, int height);
    void FillRectR(const Rect& r) { FillRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // Outline of width + 1 by height + 1 pixels.
    void DrawRect(int x, int y, int width, int height);
    void DrawRectR(const Rect& r) { DrawRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // Makes the translated rectangle transparent black (no transform).
    void ClearRect(int x, int y, int width, int height);
    void ClearRectR(const Rect& r) { ClearRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void DrawLine(int x1, int y1, int x2, int y2);
    // Anti-aliased; the transform is not applied.
    void DrawLineAA(int x1, int y1, int x2, int y2);
    // Clips the segment to the clip rectangle (x in left .. right - 1, y in
    // top .. bottom - 1); false when nothing of it is left. The end points
    // may come back swapped.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;
    // Baseline at y, in the current font; nothing without a font.
    void DrawString(const LarkString& text, int x, int y);
    // A font must be set.
    int StringWidth(const LarkString& text);

    // Text with colour codes, justification and word wrap (GraphicsText.cpp).
    // While mColorCodesEnabled is set, "^name{" and "^0xRRGGBB{" switch to a
    // colour (alpha kept from mColor), "}" switches back to the start colour,
    // and "}}" and "^^" stand for "}" and "^". Justification: 1 right, 0
    // centred, anything else left. A line spacing of -1 is the font's; a
    // start colour of -1 is the current drawing colour (0xAARRGGBB). A font
    // must be set for every one of these.
    static void SetColorName(const LarkString& name, int value);
    static void ClearColorNames();
    // The 0xRRGGBB value of a colour name (any case), or defaultValue.
    static int GetNamedColor(const LarkString& name, int defaultValue);
    // text[pos] is '^' or '}': true when a code was consumed (pos then on its
    // last character) and colour set.
    bool ParseColorCode(const LarkString& text, int& pos, int end, int startColor, int& color);
    // The width of text[start .. start + length) without its codes (length
    // < 0: to the end); draws it, baseline at y, when draw is set. Leaves the
    // colour of the last code in force.
    int WriteString(const LarkString& text, int x, int y, int width = -1, int justification = -1,
                     bool draw = true, int start = 0, int length = -1, int startColor = -1);
    // One line with codes; the colour is restored afterwards.
    int DrawStringColored(const LarkString& text, int x, int y, int startColor = -1);
    static int GetColoredStringWidth(Graphics* g, const LarkString& text);
    // Draws text wrapped at blanks, line feeds and after '-' into r's width,
    // from its top; returns the height used. maxWidth receives the widest
    // line; lastWidth continues a previous line and receives the last one.
    int WriteWordWrapped(const Rect& r, const LarkString& text, int lineSpacing = -1, int justification = -1,
                         int* maxWidth = nullptr, int maxChars = -1, int* lastWidth = nullptr);
    // Wrapped text whose first baseline is y; x is the left, centre or right
    // edge as justified.
    int DrawStringWordWrapped(const LarkString& text, int x, int y, int width, int lineSpacing = -1,
                              int justification = -1, int* maxWidth = nullptr);
    static int GetWordWrappedHeight(Graphics* g, int width, const LarkString& text, int lineSpacing = -1,
                                    int* maxWidth = nullptr);

    // Image drawing used by the fonts (GraphicsImageDraw.cpp): translated,
    // clipped, mapped through the transform when one is set, modulated by the
    // drawing colour only while colorizing.
    // src must lie inside the image.
    void DrawImageSrc(Image* image, int x, int y, const Rect& src);
    void DrawImageFSrc(Image* image, float x, float y, const Rect& src);
    void DrawImageStretch(Image* image, const Rect& dest, const Rect& src);
    // m places the source rectangle's centre at (x, y).
    void DrawImageMatrixSrc(Image* image, const Matrix3& m, const Rect& src, float x, float y);

    // Fills the polygon with the drawing colour. The destination may fill a
    // polygon marked convex itself; otherwise it is scan-converted here.
    void PolyFill(const Point* vertices, int count, bool convex);

    // Rendering into a MemoryImage through the accelerated layer: Begin,
    // draw, then NextRenderPass until it returns false (drawing the same
    // picture again after each true), or EndRenderToImage.
    bool BeginRenderToImage(bool flag);
    bool NextRenderPass();
    void EndRenderToImage();

private:
    bool HasTransform() const { return !mTransformStack.empty(); }
    const Matrix3& TopTransform() const { return mTransformStack.back(); }
    Rect TranslatedRect(int x, int y, int width, int height) const;
    // Images are modulated by the drawing colour only while colorizing.
    Color ImageColor() const { return mColorizeImages ? mDrawColor : Color::White; }
    // Draws src through the top transform after placement, which takes the
    // centre of src to where it goes in the context's space.
    void BltThroughTransform(Image* image, const Matrix3& placement, const Rect& src);
    // Draws src through the top transform with its top-left corner at (x, y)
    // of the context's space.
    void DrawSrcThroughTransform(Image* image, float x, float y, const Rect& src);
    void ApplyOpacity();
    void PolyFillScan(const Point* vertices, int count, bool convex);
    bool RenderToImagePossible() const;
};

}
