#pragma once

#include "graphics/GraphicsState.h"
#include "graphics/Point.h"
#include "graphics/PolyEdge.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Lark
{

class LarkString;
class LazyTransform;
struct TriVertex;

// Set while software drawing goes through the screen scale transform (and
// while a level preview draws its thumbnails): a MemoryImage that holds
// more pixels than its logical size is then blitted pixel for pixel when
// the transform only scales by that ratio (TryBltUnscaled).
extern bool gUnscaledBltEnabled;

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

    // Image drawing (GraphicsImageDraw.cpp, GraphicsImageBox.cpp): each
    // form translates and clips and calls one operation of the destination,
    // or, with a transform current, becomes one matrix blit through the top
    // transform. Images are modulated by the drawing colour only while
    // colorizing. Source rectangles must lie inside the image (negative
    // positions draw nothing). Angles are in radians; a null src means the
    // whole image.
    void DrawImage(Image* image, int x, int y);
    void DrawImageSrc(Image* image, int x, int y, const Rect& src);
    void DrawImageF(Image* image, float x, float y);
    void DrawImageFSrc(Image* image, float x, float y, const Rect& src);
    void DrawImageStretch(Image* image, const Rect& dest, const Rect& src);
    void DrawImageStretchWhole(Image* image, int x, int y, int width, int height);
    void DrawImageMirror(Image* image, int x, int y, bool mirror);
    void DrawImageMirrorSrc(Image* image, int x, int y, const Rect& src, bool mirror);
    void DrawImageMirrorStretch(Image* image, const Rect& dest, const Rect& src, bool mirror);
    // About the source's centre in whole pixels (w / 2, h / 2).
    void DrawImageRotated(Image* image, int x, int y, double angle, const Rect* src = nullptr);
    // Unturned, the source's top-left lies at (x, y); it turns about
    // (x + centreX, y + centreY).
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centreX, float centreY,
                           const Rect* src = nullptr);
    // About the exact centre (w x 0.5, h x 0.5).
    void DrawImageRotatedCentreF(Image* image, float x, float y, double angle, const Rect* src = nullptr);
    void DrawImageRotatedAbout(Image* image, int x, int y, double angle, int centreX, int centreY,
                               const Rect* src = nullptr);
    // m places the source rectangle's centre at (x, y).
    void DrawImageMatrix(Image* image, const Matrix3& m, float x, float y);
    void DrawImageMatrixSrc(Image* image, const Matrix3& m, const Rect& src, float x, float y);
    // m places the source rectangle's centre; drawn through the top transform.
    void DrawImageWithMatrix(Image* image, const Matrix3& m, const Rect& src);
    // The image centred on (x, y) under t. The int forms snap to whole
    // pixels, the F forms keep fractions.
    void DrawImageTransform(Image* image, const LazyTransform& t, float x, float y);
    void DrawImageTransformF(Image* image, const LazyTransform& t, float x, float y);
    void DrawImageTransformSrc(Image* image, const LazyTransform& t, const Rect& src, float x, float y);
    void DrawImageTransformFSrc(Image* image, const LazyTransform& t, const Rect& src, float x, float y);
    // A nine-part frame: corners kept, edges and centre repeated (not
    // stretched). The margin form takes the parts' borders in source pixels.
    void DrawImageBox(const Rect& src, const Rect& dest, Image* image);
    void DrawImageBoxWhole(const Rect& dest, Image* image);
    void DrawImageBoxMargins(const Rect& dest, Image* image, int leftWidth, int rightStart, int topHeight,
                             int bottomStart, const Rect* src = nullptr);
    // Cells of the image's grid, counted along the rows.
    void DrawImageCell(Image* image, int x, int y, int cell);
    void DrawImageCellAt(Image* image, int x, int y, int column, int row);
    void DrawImageCellStretch(Image* image, const Rect& dest, int cell);
    void DrawImageCellStretchAt(Image* image, const Rect& dest, int column, int row);
    void DrawImageAnim(Image* image, int x, int y, int time);
    // Scaled from a reference window size to the application's logical
    // size; the position ignores the context's translation.
    void DrawImageWindowScaled(Image* image, const Rect& src, int x, int y, int referenceWidth,
                               int referenceHeight);
    void DrawImageWindowScaledWhole(Image* image, int x, int y, int referenceWidth, int referenceHeight);
    void DrawTriangleTex(Image* texture, const TriVertex& a, const TriVertex& b, const TriVertex& c);
    void DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangles);
    // Triangle k is vertices k, k + 1, k + 2.
    void DrawTrianglesTexStrip(Image* texture, const TriVertex* vertices, int triangles);
    void DrawImageQuad(Image* image, float x1, float y1, float x2, float y2, const Rect* src = nullptr);
    void DrawImageQuadUV(Image* image, float x1, float y1, float x2, float y2, float uLeft, float vTop,
                         float uRight, float vBottom);
    // Pixel for pixel from an image that holds more pixels than its logical
    // size, when the transform only scales by that ratio (and
    // gUnscaledBltEnabled is set): true when drawn.
    bool TryBltUnscaled(Image* image, int x, int y, const Rect& src);
    bool TryDrawImageBoxUnscaled(const Rect& src, const Rect& dest, Image* image);
    bool TryDrawImageBoxMarginsUnscaled(const Rect& dest, Image* image, int leftWidth, int rightStart,
                                        int topHeight, int bottomStart, const Rect& src);

    // Fills the polygon with the drawing colour. The destination may fill a
    // polygon marked convex itself; otherwise it is scan-converted here
    // (GraphicsPolyFill.cpp): a pixel is inside when its centre is, by the
    // even-odd rule. The anti-aliased form also gives the destination one
    // coverage byte per pixel of the polygon's box.
    void PolyFill(const Point* vertices, int count, bool convex);
    void PolyFillAA(const Point* vertices, int count, bool convex);

    // Rendering into a MemoryImage through the accelerated layer: Begin,
    // draw, then NextRenderPass until it returns false (drawing the same
    // picture again after each true), or EndRenderToImage.
    bool BeginRenderToImage(bool flag);
    bool NextRenderPass();
    void EndRenderToImage();

    bool HasTransform() const { return !mTransformStack.empty(); }
    // The current transform; only while HasTransform.
    const Matrix3& TopTransform() const { return mTransformStack.back(); }

private:
    Rect TranslatedRect(int x, int y, int width, int height) const;
    // Images are modulated by the drawing colour only while colorizing.
    Color ImageColor() const { return mColorizeImages ? mDrawColor : Color::White; }
    // Draws src through the top transform with its top-left corner at (x, y)
    // of the context's space.
    void DrawSrcThroughTransform(Image* image, float x, float y, const Rect& src);
    // Tell the image observer (ImageDrawnObserver.h), when one is set, that
    // src of image is about to be copied into the destination: through
    // toDest (picture pixels to destination pixels); with src's top-left
    // corner at (x, y); or as BltMatrix places it (m about src's centre,
    // then moved by (x, y)).
    void NoteImageDrawn(Image* image, const Rect& src, const Matrix3& toDest);
    void NoteImageDrawnAt(Image* image, const Rect& src, float x, float y);
    void NoteImageDrawnCentred(Image* image, const Rect& src, const Matrix3& m, float x, float y);
    // Each textured triangle's map, its vertices moved by (tx, ty).
    void NoteTrianglesDrawn(Image* texture, const TriVertex* vertices, int triangles, float tx, float ty);
    void ApplyOpacity();
    void PolyFillScan(const Point* vertices, int count, bool convex);
    void PolyFillAAScan(const Point* vertices, int count, bool convex);
    // qsort-style comparisons of the scan converters: vertex indices by y,
    // active edges by x.
    int PolyCompareVertexY(int a, int b) const;
    static int PolyCompareEdgeX(const PolyEdge& a, const PolyEdge& b);
    // Appends the edge from vertex i to the next one, placed on scan line y.
    void PolyInsertEdge(int i, int y);
    // Removes the active edge that starts at vertex i, if there is one.
    void PolyDeleteEdge(int i);
    // Inserts or deletes the two edges at vertex i for scan line y.
    void PolyPassVertex(int i, int y, bool singlePrecision);
    // Walks the scan lines of the current polygon, handing each pair of
    // active edges (even-odd) to onPair, then advancing them.
    template <typename PairFn> void PolyScan(bool singlePrecision, PairFn onPair);
    // The top transform maps vertices (translation added) to whole pixels.
    void TransformVertices(const Point* vertices, int count, std::vector<Point>& out) const;
    void DrawImageTransformImpl(Image* image, const LazyTransform& t, const Rect& src, float x, float y,
                                bool floats);
    // The fast path applies to this image under the top transform.
    bool UnscaledApplies(Image* image, const Rect& src) const;
    Rect WholeImage(const Image* image) const;
    // The parts of a nine-part frame: left width, right start, top height
    // and bottom start in source pixels; the middle parts repeat.
    void DrawNineParts(const Rect& dest, Image* image, int left, int rightStart, int top, int bottomStart,
                       const Rect& src);

    // Scratch of the polygon fills, kept for the context's life; the
    // vertices and counts are valid only during one fill.
    std::vector<Point> mPolyPoints;     // transformed vertices
    std::vector<uint8_t> mPolyCoverage; // coverage bytes of the anti-aliased fill
    std::vector<PolyEdge> mPolyEdges;   // the active edges
    std::vector<int> mPolyOrder;        // vertex indices sorted by y
    const Point* mPolyVertices = nullptr;
    int mPolyVertexCount = 0;
    bool RenderToImagePossible() const;
};

}
