#pragma once

#include "graphics/Image.h"

#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <list>
#include <map>

namespace Lark
{

class Graphics;

// An image that slips between a drawing context and its destination: every
// call reaches the former destination (the target) as before, and the
// rectangle fills, lines and blits are also recorded, so that they can be
// replayed later into another context's destination.
//
// A blit is recorded according to its source's mRecordMode: 1 records the
// source itself, 2 records its substitute (SetSubstitute; nothing when it
// has none), anything else records nothing. Source images are held as plain
// pointers: the caller keeps them alive while the recording exists.
class RecordImage : public Image
{
public:
    // One recorded call; Execute repeats it on a destination. Counted: the
    // recording holds one reference.
    class RecordImage_Action : public RefCount
    {
    public:
        virtual void Execute(Image* destination) = 0;
    };
    class RecordImage_FillRect;
    class RecordImage_DrawLine;
    class RecordImage_Blt;
    class RecordImage_BltF;
    class RecordImage_BltRotated;
    class RecordImage_StretchBlt;
    class RecordImage_BltMatrix;

    // Takes g's destination as the target and becomes g's destination.
    // Without a context the target is null and nothing may be drawn into
    // the image.
    explicit RecordImage(Graphics* g);
    ~RecordImage() override;

    // Blits of from (record mode 2) are recorded as blits of to.
    void SetSubstitute(Image* from, Image* to);
    // Every recorded call, in order, on g's destination; g's translation
    // and clip play no part beyond what the calls hold.
    void Replay(Graphics* g);
    // Gives g its former destination back.
    void Detach(Graphics* g);
    // Applies source's record mode: whether to record, with source replaced
    // by its substitute for mode 2.
    bool ResolveSource(Image*& source) const;

    Image* GetTarget() const { return mTarget; }
    size_t GetActionCount() const { return mActions.size(); }

    bool PolyFill(const Point* vertices, int count, const Rect* clip, const Color& color, int drawMode,
                  int tx, int ty, bool convex) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
              int drawMode) override;
    void BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                    const Color& color, int drawMode, double angle, float centreX, float centreY) override;
    void StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                    const Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                   int drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clip,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color,
                   int drawMode) override;
    void StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, bool fastStretch) override;
    bool IsDrawnIn3D() const override;

private:
    void Record(RecordImage_Action* action);
    Image* Target() const;

    Image* mTarget = nullptr;              // not owned
    std::map<Image*, Image*> mSubstitutes; // neither side owned
    std::list<RefPtr<RecordImage_Action>> mActions;
};

}
