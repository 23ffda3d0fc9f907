/*
 * A recording image that stands in for a context's destination. The constructor puts itself in
 * g->mDestImage and keeps the old destination as mTarget, and every draw call goes on to that
 * target. FillRect, DrawLine and the blits whose source ResolveSource accepts are also stored as
 * actions, in call order, while other calls only pass through. Detach puts the target back into a
 * context, and Replay runs the stored actions against whatever that context then draws into, with
 * substitutes standing in for sources marked for substitution.
 */
#include "graphics/RecordImage.h"

#include "graphics/Graphics.h"

#include "math/Matrix3.h"

#include <cassert>

namespace Lark
{

// Each action keeps the arguments of one call by value (sources as plain
// pointers) and makes the same call again.
class RecordImage::RecordImage_FillRect : public RecordImage_Action
{
public:
    RecordImage_FillRect(const Rect& rect, const Color& color, int drawMode)
        : mRect(rect), mColor(color), mDrawMode(drawMode)
    {
    }
    void Execute(Image* destination) override { destination->FillRect(mRect, mColor, mDrawMode); }

private:
    Rect mRect;
    Color mColor;
    int mDrawMode;
};

class RecordImage::RecordImage_DrawLine : public RecordImage_Action
{
public:
    RecordImage_DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
        : mX1(x1), mY1(y1), mX2(x2), mY2(y2), mColor(color), mDrawMode(drawMode)
    {
    }
    void Execute(Image* destination) override
    {
        destination->DrawLine(mX1, mY1, mX2, mY2, mColor, mDrawMode);
    }

private:
    double mX1, mY1, mX2, mY2;
    Color mColor;
    int mDrawMode;
};

class RecordImage::RecordImage_Blt : public RecordImage_Action
{
public:
    RecordImage_Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
        : mSource(source), mX(x), mY(y), mSrcRect(srcRect), mColor(color), mDrawMode(drawMode)
    {
    }
    // The source pointer is used only when Execute runs, so the source must still exist at replay.
    void Execute(Image* destination) override
    {
        destination->Blt(mSource, mX, mY, mSrcRect, mColor, mDrawMode);
    }

private:
    Image* mSource;
    int mX, mY;
    Rect mSrcRect;
    Color mColor;
    int mDrawMode;
};

class RecordImage::RecordImage_BltF : public RecordImage_Action
{
public:
    RecordImage_BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                     const Color& color, int drawMode)
        : mSource(source), mX(x), mY(y), mSrcRect(srcRect), mClip(clip), mColor(color), mDrawMode(drawMode)
    {
    }
    void Execute(Image* destination) override
    {
        destination->BltF(mSource, mX, mY, mSrcRect, mClip, mColor, mDrawMode);
    }

protected:
    Image* mSource;
    float mX, mY;
    Rect mSrcRect;
    Rect mClip;
    Color mColor;
    int mDrawMode;
};

// Reuses the BltF fields, which is why they are protected there, and adds the turn.
class RecordImage::RecordImage_BltRotated : public RecordImage_BltF
{
public:
    RecordImage_BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                           const Color& color, int drawMode, double angle, float centreX, float centreY)
        : RecordImage_BltF(source, x, y, srcRect, clip, color, drawMode), mAngle(angle), mCentreX(centreX),
          mCentreY(centreY)
    {
    }
    void Execute(Image* destination) override
    {
        destination->BltRotated(mSource, mX, mY, mSrcRect, mClip, mColor, mDrawMode, mAngle, mCentreX,
                                mCentreY);
    }

private:
    double mAngle;
    float mCentreX, mCentreY;
};

class RecordImage::RecordImage_StretchBlt : public RecordImage_Action
{
public:
    RecordImage_StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                           const Color& color, int drawMode, bool fastStretch)
        : mSource(source), mDest(dest), mSrcRect(srcRect), mClip(clip), mColor(color), mDrawMode(drawMode),
          mFastStretch(fastStretch)
    {
    }
    void Execute(Image* destination) override
    {
        destination->StretchBlt(mSource, mDest, mSrcRect, mClip, mColor, mDrawMode, mFastStretch);
    }

private:
    Image* mSource;
    Rect mDest;
    Rect mSrcRect;
    Rect mClip;
    Color mColor;
    int mDrawMode;
    bool mFastStretch;
};

class RecordImage::RecordImage_BltMatrix : public RecordImage_Action
{
public:
    RecordImage_BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip,
                          const Color& color, int drawMode, const Rect& srcRect, bool blend)
        : mSource(source), mX(x), mY(y), mMatrix(m), mClip(clip), mColor(color), mDrawMode(drawMode),
          mSrcRect(srcRect), mBlend(blend)
    {
    }
    void Execute(Image* destination) override
    {
        destination->BltMatrix(mSource, mX, mY, mMatrix, mClip, mColor, mDrawMode, mSrcRect, mBlend);
    }

private:
    Image* mSource;
    float mX, mY;
    Matrix3 mMatrix;
    Rect mClip;
    Color mColor;
    int mDrawMode;
    Rect mSrcRect;
    bool mBlend;
};

RecordImage::RecordImage(Graphics* g)
{
    // Without a context nothing is installed and no size is taken from a target.
    if (g == nullptr)
        return;
    // The previous destination is kept before this image takes its place, so Detach can restore
    // it.
    mTarget = g->mDestImage;
    g->mDestImage = this;
    if (mTarget != nullptr)
    {
        // Copied so that code asking this image for its size sees the target's size.
        mWidth = mTarget->mWidth;
        mHeight = mTarget->mHeight;
    }
}

RecordImage::~RecordImage()
{
    // Releases the action references; the source images they point to are plain pointers and are
    // not released here.
    mActions.clear();
    mSubstitutes.clear();
}

void RecordImage::SetSubstitute(Image* from, Image* to)
{
    // A later call for the same image replaces the earlier one. Mapping to null keeps that image's
    // blits out of the recording.
    mSubstitutes[from] = to;
}

void RecordImage::Replay(Graphics* g)
{
    // The destination is read once. Actions run in recording order against it, not against
    // mTarget.
    Image* destination = g->mDestImage;
    for (const RefPtr<RecordImage_Action>& action : mActions)
        action->Execute(destination);
}

void RecordImage::Detach(Graphics* g)
{
    // Only mTarget is restored, and g's destination is overwritten whatever it holds now.
    g->mDestImage = mTarget;
}

bool RecordImage::ResolveSource(Image*& source) const
{
    // mRecordMode 1 records the source itself. Mode 2 records its substitute when one is set and
    // not null, and any other value keeps the call out of the recording. source is a reference, so
    // the caller goes on with the substitute.
    if (source == nullptr)
        return false;
    if (source->mRecordMode == 1)
        return true;
    if (source->mRecordMode != 2)
        return false;
    auto found = mSubstitutes.find(source);
    if (found == mSubstitutes.end() || found->second == nullptr)
        return false;
    source = found->second;
    return true;
}

Image* RecordImage::Target() const
{
    assert(mTarget != nullptr && "a recording image made without a context must not be drawn into");
    return mTarget;
}

void RecordImage::Record(RecordImage_Action* action)
{
    mActions.push_back(RefPtr<RecordImage_Action>(action));
}

bool RecordImage::PolyFill(const Point* vertices, int count, const Rect* clip, const Color& color,
                           int drawMode, int tx, int ty, bool convex)
{
    // Polygons, anti-aliased lines, coverage spans, textured triangles and mirrored blits pass
    // through to the target and are never recorded, so Replay leaves them out.
    return Target()->PolyFill(vertices, count, clip, color, drawMode, tx, ty, convex);
}

void RecordImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    // Recorded before it is drawn; FillRect and DrawLine are kept whatever their arguments.
    Record(new RecordImage_FillRect(rect, color, drawMode));
    Target()->FillRect(rect, color, drawMode);
}

void RecordImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    Record(new RecordImage_DrawLine(x1, y1, x2, y2, color, drawMode));
    Target()->DrawLine(x1, y1, x2, y2, color, drawMode);
}

void RecordImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    Target()->DrawLineAA(x1, y1, x2, y2, color, drawMode);
}

void RecordImage::FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color,
                                            int drawMode, const uint8_t* coverage, int coverX, int coverY,
                                            int coverWidth, int coverHeight)
{
    Target()->FillScanLinesWithCoverage(spans, count, color, drawMode, coverage, coverX, coverY, coverWidth,
                                        coverHeight);
}

void RecordImage::Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    // The target is drawn with the caller's source before ResolveSource may swap it for the
    // substitute. The live frame therefore shows the original, and only the recording holds the
    // substitute.
    Target()->Blt(source, x, y, srcRect, color, drawMode);
    if (ResolveSource(source))
        Record(new RecordImage_Blt(source, x, y, srcRect, color, drawMode));
}

void RecordImage::BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                       const Color& color, int drawMode)
{
    Target()->BltF(source, x, y, srcRect, clip, color, drawMode);
    if (ResolveSource(source))
        Record(new RecordImage_BltF(source, x, y, srcRect, clip, color, drawMode));
}

void RecordImage::BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    Target()->BltRotated(source, x, y, srcRect, clip, color, drawMode, angle, centreX, centreY);
    if (ResolveSource(source))
        Record(new RecordImage_BltRotated(source, x, y, srcRect, clip, color, drawMode, angle, centreX,
                                          centreY));
}

void RecordImage::StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode, bool fastStretch)
{
    Target()->StretchBlt(source, dest, srcRect, clip, color, drawMode, fastStretch);
    if (ResolveSource(source))
        Record(new RecordImage_StretchBlt(source, dest, srcRect, clip, color, drawMode, fastStretch));
}

void RecordImage::BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip,
                            const Color& color, int drawMode, const Rect& srcRect, bool blend)
{
    Target()->BltMatrix(source, x, y, m, clip, color, drawMode, srcRect, blend);
    if (ResolveSource(source))
        Record(new RecordImage_BltMatrix(source, x, y, m, clip, color, drawMode, srcRect, blend));
}

void RecordImage::BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount,
                                  const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                                  bool blend)
{
    Target()->BltTrianglesTex(texture, vertices, triangleCount, clip, color, drawMode, tx, ty, blend);
}

void RecordImage::BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color,
                            int drawMode)
{
    Target()->BltMirror(source, x, y, srcRect, color, drawMode);
}

void RecordImage::StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                                   const Color& color, int drawMode, bool fastStretch)
{
    Target()->StretchBltMirror(source, dest, srcRect, clip, color, drawMode, fastStretch);
}

bool RecordImage::IsDrawnIn3D() const
{
    // False when there is no target, rather than hitting the assertion in Target.
    return mTarget != nullptr && mTarget->IsDrawnIn3D();
}

}
