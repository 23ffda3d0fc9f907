#pragma once
#include "core/RefCount.h"
#include "graphics/Rect.h"
#include "text/LarkString.h"

#include <memory>
#include <string>

namespace Lark
{

class Font;
class Graphics;
class Image;
class MemoryImage;

// The tutorial's speech bubble on the play field: a framed text with up to
// two arrows that grows in over 15 updates, holds, and after StartHide
// shrinks away over 10. Its owner ticks it once per frame and drops it when
// IsGone. Design-space pixels. Held through counting pointers; main thread
// only.
class BubbleText : public RefCount
{
public:
    static constexpr int kNoArrow = -1000;

    BubbleText();
    ~BubbleText() override;

    // The arrow side of a string entry's "arrowdir" text: "down" 1, "left"
    // 2, "right" 3, anything else 0 (up).
    static int ArrowDirFromText(const std::string& text);

    // Sizes (height 0: measured; width 0 or less: one line), renders.
    void Layout(const LarkString& text, int x, int y, int width, int height);
    // "arrow1", "arrow2", "arrowdir" of the string entry.
    void ReadArrows(int stringId);
    void SetDelay(int updates) { mAge = -updates; }
    void StartHide();
    void Tick() { ++mAge; }
    void Draw(Graphics* g);
    void DrawIcon(Graphics* g, int dx, int dy, Image* image, int cel);
    // Where DrawIcon puts a cell of that size: dx, dy from the left and top
    // edges, a negative one from the right or bottom edge.
    Rect IconRect(int dx, int dy, int cellWidth, int cellHeight) const;
    void MoveTo(int x, int y);
    void MoveCentreTo(int cx, int cy);
    // Drops the rendered picture (it is rendered again when drawn).
    void ReleaseImage();

    bool IsGone() const { return mHideAt >= 1 && mAge >= mHideAt; }
    bool IsAnimating() const;
    bool IsGrowingOrShrinking() const;
    // The scale Draw uses now; 0 when nothing is drawn.
    float CurrentScale() const;

    static constexpr int kTextInset = 18; // the text's left inset, and its right one without an icon

    int mArrowDir = 0;      // 0 up, 1 down, 2 left, 3 right
    int mArrow1 = kNoArrow; // offset along the edge; 0 the middle for left/right
    int mArrow2 = kNoArrow;
    bool mAnimate = true;
    int mHideAt = 0; // 0: not hiding; else the age at which it is gone
    int mJustify = 0;
    int mFixedWidth = 0;
    // Gap between the text and the bubble's right edge (pixels); wider when
    // an icon stands in the bubble's right part, so the words do not run
    // under it.
    int mTextRight = kTextInset;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mSmallFont = false;
    LarkString mText;
    int mAge = 0; // negative while waiting to show
    int mCentreX = 0;
    int mCentreY = 0;

    MemoryImage* GetImage() const { return mImage.get(); }

private:
    Font* GetFont() const;
    void Render();
    void DrawArrow(Graphics* g, int offset);

    std::unique_ptr<MemoryImage> mImage;
};

}
