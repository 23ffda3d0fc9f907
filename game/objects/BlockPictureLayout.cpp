/*
 * Computes, with integer results, the pixel arithmetic of block pictures: cutting a material's
 * source strip into pieces, the width of a composed block, and where its decorations go.
 * Play-field and 800-scale units become pixels by multiplying by kScale, truncating toward zero.
 */
#include "objects/BlockPictureLayout.h"

#include "math/Interpolation.h"

#include <algorithm>

namespace Lark
{

namespace
{

// Play-field units to design pixels.
constexpr float kScale = 1.28f;

}

BlockPieceCut CutBlockSource(int width, int cut1, int cut2)
{
    BlockPieceCut cut;
    if (cut1 < 0)
    {
        // For example, a width of 300 gives a left piece of 100, a centre of 200 and a right piece
        // of 100.
        cut.mLeft = width / 3;
        cut.mCentre = 2 * width / 3;
    }
    else
    {
        cut.mLeft = static_cast<int>(static_cast<float>(cut1) * kScale);
        // For example, with a width of 300, cut1 of 10 and cut2 of -20: left is 12 (from 12.8),
        // the centre is 274 (from 274.4) and the right piece is 26.
        if (cut2 < 0)
            cut.mCentre = static_cast<int>(static_cast<float>(width) + static_cast<float>(cut2) * kScale);
        else
            cut.mCentre = static_cast<int>(static_cast<float>(cut2) * kScale);
    }
    cut.mRight = width - cut.mCentre;
    return cut;
}

int ComposedBlockWidth(int hpad, const BlockPieceCut& cut, int length)
{
    int middle = cut.MiddleWidth();
    // Only end pieces wider than the middle piece add to the width beyond the scaled length and
    // the padding.
    int extra = 2 * hpad + std::max(0, cut.mRight - middle) + std::max(0, cut.mLeft - middle);
    return static_cast<int>(static_cast<float>(extra) + static_cast<float>(length) * kScale);
}

int ScaledSetBlockWidth(int length, int lpad, int rpad, int spacing)
{
    int spacingPixels = static_cast<int>(static_cast<float>(spacing) * kScale);
    return static_cast<int>(static_cast<float>(length) * kScale + static_cast<float>(lpad + rpad - spacingPixels));
}

std::vector<int> SpreadDecorations(int pictureWidth, int leftPad, int rightPad, int endspace, int spacing,
                                   int decorationWidth)
{
    if (spacing < 1)
        spacing = 1;
    // The count is how many spacings fit between the margins and endspaces. One or fewer yields a
    // single centred decoration.
    int n = (pictureWidth - leftPad - rightPad - 2 * endspace) / spacing;
    int x0;
    int x1;
    if (n > 1)
    {
        x0 = leftPad + endspace;
        x1 = pictureWidth - rightPad - endspace - decorationWidth;
    }
    else
    {
        n = 1;
        x0 = (pictureWidth - decorationWidth) / 2;
        x1 = x0;
    }
    std::vector<int> xs;
    xs.reserve(static_cast<size_t>(n));
    // The decorations run from x0 to x1 in n - 1 steps through InterpolateInt.
    for (int i = 0; i < n; ++i)
        xs.push_back(InterpolateInt(i, x0, x1, n - 1));
    return xs;
}

}
