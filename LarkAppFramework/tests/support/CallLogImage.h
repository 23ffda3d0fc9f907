/*
 * Logs each drawing operation as one text line, so a test can drive a Graphics context against it
 * and compare mCalls with the exact strings it expects. Every override builds its line from a name
 * and its arguments through Str, Floats and Line, and most also log the color and a draw mode
 * written as "m" and a number. Coverage fills also keep copies of their spans and coverage bytes
 * for closer checks. Two flags let a test steer the context: mTakesPolygons is what PolyFill
 * answers and mIs3D is what IsDrawnIn3D answers.
 */
#pragma once

// A destination image that writes down every operation a drawing context
// calls on it, one line each, instead of drawing.

#include "math/Matrix3.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace CallLog
{

using namespace Lark;

// Rect(1, 2, 30, 40) becomes "1,2,30,40".
inline std::string Str(const Rect& r)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%d,%d,%d,%d", r.mX, r.mY, r.mWidth, r.mHeight);
    return text;
}

inline std::string Str(const Color& c)
{
    char text[32];
    // Always eight upper-case hex digits, zero-padded, so 0x1A becomes "0000001A".
    std::snprintf(text, sizeof(text), "%08X", c.ToInt());
    return text;
}

// Writes down every image operation the context calls, one line each.
class CallLogImage : public Image
{
public:
    std::vector<std::string> mCalls;
    std::vector<ScanLineSpan> mSpans; // of the last coverage fill
    // Holds coverWidth*coverHeight bytes copied from the last coverage fill, together with the box
    // fields on the next line.
    std::vector<uint8_t> mCoverage;
    int mCoverX = 0, mCoverY = 0, mCoverWidth = 0, mCoverHeight = 0;
    bool mIs3D = false;
    bool mTakesPolygons = false;

    // Only the size is set; no pixels are kept, since nothing is drawn.
    CallLogImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }

    // clip is dereferenced, so it must not be null. Two vertices and an otherwise empty call give
    // a line such as "PolyFill 0,0 5,0 clip 0,0,10,10 FF000000 m0 t0,0 convex".
    bool PolyFill(const Point* vertices, int count, const Rect* clip, const Color& color, int drawMode,
                  int tx, int ty, bool convex) override
    {
        std::string call = "PolyFill";
        for (int i = 0; i < count; ++i)
            call += " " + std::to_string(vertices[i].mX) + "," + std::to_string(vertices[i].mY);
        call += " clip " + Str(*clip) + " " + Str(color) + " m" + std::to_string(drawMode) + " t" +
                std::to_string(tx) + "," + std::to_string(ty) + (convex ? " convex" : "");
        mCalls.push_back(call);
        // The test picks what the context is told through mTakesPolygons.
        return mTakesPolygons;
    }
    void FillRect(const Rect& r, const Color& color, int drawMode) override
    {
        mCalls.push_back("FillRect " + Str(r) + " " + Str(color) + " m" + std::to_string(drawMode));
    }
    void DrawRect(const Rect& r, const Color& color, int drawMode) override
    {
        mCalls.push_back("DrawRect " + Str(r) + " " + Str(color) + " m" + std::to_string(drawMode));
    }
    void ClearRect(const Rect& r) override { mCalls.push_back("ClearRect " + Str(r)); }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override
    {
        mCalls.push_back(Line("DrawLine", x1, y1, x2, y2) + " " + Str(color) + " m" +
                         std::to_string(drawMode));
    }
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override
    {
        mCalls.push_back(Line("DrawLineAA", x1, y1, x2, y2) + " " + Str(color) + " m" +
                         std::to_string(drawMode));
    }
    // Color and mode go unlogged, and the spans replace those of any earlier fill. A span at y 3,
    // x 10 with width 4 logs " 3:10+4".
    void FillScanLines(const ScanLineSpan* spans, int count, const Color&, int) override
    {
        mSpans.assign(spans, spans + count);
        std::string call = "FillScanLines";
        for (int i = 0; i < count; ++i)
            call += " " + std::to_string(spans[i].mY) + ":" + std::to_string(spans[i].mX) + "+" +
                    std::to_string(spans[i].mWidth);
        mCalls.push_back(call);
    }
    // The source image is not logged, only where and what part of it.
    void Blt(Image*, int x, int y, const Rect& src, const Color& color, int drawMode) override
    {
        mCalls.push_back("Blt " + std::to_string(x) + "," + std::to_string(y) + " src " + Str(src) + " " +
                         Str(color) + " m" + std::to_string(drawMode));
    }
    // Positions go through %g, so 1.5 logs " 1.5" and 2.0 logs " 2".
    void BltF(Image*, float x, float y, const Rect& src, const Rect& clip, const Color& color,
              int drawMode) override
    {
        mCalls.push_back(Floats("BltF", {x, y}) + " src " + Str(src) + " clip " + Str(clip) + " " +
                         Str(color) + " m" + std::to_string(drawMode));
    }
    void StretchBlt(Image*, const Rect& dest, const Rect& src, const Rect& clip, const Color& color,
                    int drawMode, bool fastStretch) override
    {
        mCalls.push_back("StretchBlt " + Str(dest) + " src " + Str(src) + " clip " + Str(clip) + " " +
                         Str(color) + " m" + std::to_string(drawMode) + (fastStretch ? " fast" : ""));
    }
    void BltRotated(Image*, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                    int drawMode, double angle, float centreX, float centreY) override
    {
        mCalls.push_back(Floats("BltRotated", {x, y}) + " src " + Str(src) + " clip " + Str(clip) + " " +
                         Str(color) + " m" + std::to_string(drawMode) +
                         Floats(" angle", {float(angle), centreX, centreY}));
    }
    void BltMirror(Image*, int x, int y, const Rect& src, const Color& color, int drawMode) override
    {
        mCalls.push_back("BltMirror " + std::to_string(x) + "," + std::to_string(y) + " src " + Str(src) +
                         " " + Str(color) + " m" + std::to_string(drawMode));
    }
    void StretchBltMirror(Image*, const Rect& dest, const Rect& src, const Rect& clip, const Color& color,
                          int drawMode, bool fastStretch) override
    {
        mCalls.push_back("StretchBltMirror " + Str(dest) + " src " + Str(src) + " clip " + Str(clip) + " " +
                         Str(color) + " m" + std::to_string(drawMode) + (fastStretch ? " fast" : ""));
    }
    // count is taken as triangles, so 3*count vertices are read and logged. The texture is noted
    // only as present or absent.
    void BltTrianglesTex(Image* texture, const TriVertex* vertices, int count, const Rect& clip,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override
    {
        std::string call = std::string("BltTrianglesTex ") + (texture ? "tex " : "") + std::to_string(count);
        for (int i = 0; i < 3 * count; ++i)
            call += Floats(" v", {vertices[i].x, vertices[i].y, vertices[i].u, vertices[i].v});
        mCalls.push_back(call + " clip " + Str(clip) + " " + Str(color) + " m" + std::to_string(drawMode) +
                         Floats(" t", {tx, ty}) + (blend ? " blend" : ""));
    }
    void FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color&, int,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override
    {
        // The product is taken in size_t so large boxes do not overflow int, and coverage must
        // hold that many bytes. The log line keeps only the span count and the box.
        mCoverage.assign(coverage, coverage + size_t(coverWidth) * size_t(coverHeight));
        mCoverX = coverX;
        mCoverY = coverY;
        mCoverWidth = coverWidth;
        mCoverHeight = coverHeight;
        mSpans.assign(spans, spans + count);
        mCalls.push_back("FillScanLinesWithCoverage " + std::to_string(count) + " box " +
                         std::to_string(coverX) + "," + std::to_string(coverY) + "," +
                         std::to_string(coverWidth) + "," + std::to_string(coverHeight));
    }
    void BltMatrix(Image*, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                   int drawMode, const Rect& src, bool blend) override
    {
        // Logs the top two rows of the matrix, six numbers in all.
        mCalls.push_back(Floats("BltMatrix", {x, y}) +
                         Floats(" m", {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12}) + " src " + Str(src) +
                         " clip " + Str(clip) + " " + Str(color) + " m" + std::to_string(drawMode) +
                         (blend ? " blend" : ""));
    }
    bool IsDrawnIn3D() const override { return mIs3D; }

    // Each value is appended with a leading space in %g form, so ("v", {1, 2.5}) gives "v 1 2.5".
    static std::string Floats(const char* name, std::initializer_list<float> values)
    {
        std::string text = name;
        for (float v : values)
        {
            char number[32];
            std::snprintf(number, sizeof(number), " %g", double(v));
            text += number;
        }
        return text;
    }
    static std::string Line(const char* name, double x1, double y1, double x2, double y2)
    {
        char text[128];
        // Both end points are written in %g form, so "DrawLine" from (0, 0) to (3.5, 4) gives
        // "DrawLine 0,0 3.5,4".
        std::snprintf(text, sizeof(text), "%s %g,%g %g,%g", name, x1, y1, x2, y2);
        return text;
    }
};

}

using CallLog::CallLogImage;
