#pragma once
#include <vector>

namespace Lark
{

// The arithmetic of block pictures: how a material's source strip is cut
// into a left end piece, a middle piece and a right end piece, how wide the
// composed picture of a block is, and where decorations (rivets, leaves)
// go along it. Positions and widths are pixels unless said otherwise.
struct BlockPieceCut
{
    int mLeft = 0;    // L: width of the left piece, also where the middle starts
    int mCentre = 0;  // C: where the right piece starts
    int mRight = 0;   // R: width of the right piece, W - C

    int MiddleWidth() const { return mCentre - mLeft; }
};

// cut1 and cut2 are the manifest's "cut1" and "cut2" in 800-scale units.
// cut1 below 0 cuts the width into thirds; cut2 below 0 counts back from
// the right edge.
BlockPieceCut CutBlockSource(int width, int cut1, int cut2);

// Width of the composed picture of a block of that length (play-field
// units) for the default and first-set pictures.
int ComposedBlockWidth(int hpad, const BlockPieceCut& cut, int length);

// Design width of a scaled-set picture.
int ScaledSetBlockWidth(int length, int lpad, int rpad, int spacing);

// The left edges of the decorations along a picture of width pictureWidth
// with margins leftPad and rightPad: spread evenly between the margins
// (plus endspace) at about the given spacing, or a single one centred when
// the room allows no more. A spacing below 1 counts as 1.
std::vector<int> SpreadDecorations(int pictureWidth, int leftPad, int rightPad, int endspace, int spacing,
                                   int decorationWidth);

}
