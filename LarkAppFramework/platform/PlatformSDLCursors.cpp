// The built-in cursors: 32 x 32 pixels, drawn as pictures of characters
// ('X' black, '.' white, 'o' inverted, ' ' transparent) or from lines with a
// white rim, then packed into SDL's colour and mask bitmaps.
#include "platform/PlatformSDL.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace Lark
{

namespace
{
const int kSize = 32;

// A 32 x 32 picture of cursor pixels.
struct CursorPicture
{
    char mPixels[kSize][kSize];

    CursorPicture() { std::memset(mPixels, ' ', sizeof(mPixels)); }

    void Set(int x, int y, char pixel)
    {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize)
            mPixels[y][x] = pixel;
    }

    // Rows of characters with their top-left pixel at (left, top).
    void Paste(const char* const* rows, int rowCount, int left, int top)
    {
        for (int row = 0; row < rowCount; ++row)
        {
            for (int column = 0; rows[row][column] != '\0'; ++column)
            {
                if (rows[row][column] != ' ')
                    Set(left + column, top + row, rows[row][column]);
            }
        }
    }

    // A black line from (x0, y0) to (x1, y1), both ends included.
    void Line(int x0, int y0, int x1, int y1)
    {
        int dx = std::abs(x1 - x0);
        int dy = -std::abs(y1 - y0);
        int stepX = x0 < x1 ? 1 : -1;
        int stepY = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;)
        {
            Set(x0, y0, 'X');
            if (x0 == x1 && y0 == y1)
                return;
            int twice = 2 * error;
            if (twice >= dy)
            {
                error += dy;
                x0 += stepX;
            }
            if (twice <= dx)
            {
                error += dx;
                y0 += stepY;
            }
        }
    }

    // A filled arrow head with its tip at (x, y), pointing along (dx, dy)
    // (each -1, 0 or 1), `length` pixels deep. Its sides run back from the
    // tip at 45 degrees to the shaft: back plus or minus the perpendicular,
    // kept to single steps.
    void Head(int x, int y, int dx, int dy, int length)
    {
        int leftX = Sign(-dx - dy);
        int leftY = Sign(dx - dy);
        int rightX = Sign(-dx + dy);
        int rightY = Sign(-dx - dy);
        for (int step = 0; step <= length; ++step)
            Line(x + leftX * step, y + leftY * step, x + rightX * step, y + rightY * step);
    }

    static int Sign(int value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

    void DoubleArrow(int x0, int y0, int x1, int y1, int headLength)
    {
        Line(x0, y0, x1, y1);
        int dx = Sign(x1 - x0);
        int dy = Sign(y1 - y0);
        Head(x1, y1, dx, dy, headLength);
        Head(x0, y0, -dx, -dy, headLength);
    }

    // Every transparent pixel next to a black one (diagonals included)
    // turns white.
    void Rim()
    {
        CursorPicture before = *this;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                if (before.mPixels[y][x] != ' ')
                    continue;
                for (int ny = y - 1; ny <= y + 1; ++ny)
                {
                    for (int nx = x - 1; nx <= x + 1; ++nx)
                    {
                        if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && before.mPixels[ny][nx] == 'X')
                            mPixels[y][x] = '.';
                    }
                }
            }
        }
    }
};

const char* const kArrow[] = {
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.........X",
    "X......XXXXX",
    "X...X..X",
    "X..XX..X",
    "X.X  X..X",
    "XX   X..X",
    "X     X..X",
    "      X..X",
    "       X..X",
    "       X..X",
    "        XX",
};

const char* const kPointingHand[] = {
    "     XX",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..XXX",
    "    X..X..XXX",
    "    X..X..X..XX",
    "XXX X..X..X..X.X",
    "X..XX........X..X",
    "X...X...........X",
    " X..X...........X",
    "  X.............X",
    "  X.............X",
    "   X............X",
    "   X...........X",
    "    X..........X",
    "    X..........X",
    "     X........X",
    "     X........X",
    "     X........X",
    "     XXXXXXXXXX",
};

const char* const kGrabbingHand[] = {
    "      XX XX XX",
    "     X..X..X..XX",
    "     X..X..X..X.X",
    "     X..X..X..X..X",
    "   XXX..X..X..X..X",
    "  X..X...........X",
    "  X..............X",
    "   X.............X",
    "   X.............X",
    "    X............X",
    "    X...........X",
    "     X..........X",
    "     X..........X",
    "      X........X",
    "      X........X",
    "      X........X",
    "      X........X",
    "      X........X",
    "      X........X",
    "      X........X",
    "      XXXXXXXXXX",
};

const char* const kTextBeam[] = {
    "ooo  ooo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "   oo",
    "ooo  ooo",
};

const char* const kHourglass[] = {
    "XXXXXXXXXXXXX",
    "X...........X",
    "XXXXXXXXXXXXX",
    " X.........X",
    " X.........X",
    " X.........X",
    " X.........X",
    "  X.......X",
    "   X.....X",
    "    X...X",
    "     X.X",
    "     X.X",
    "    X...X",
    "   X.....X",
    "  X.......X",
    " X.........X",
    " X.........X",
    " X.........X",
    " X.........X",
    "XXXXXXXXXXXXX",
    "X...........X",
    "XXXXXXXXXXXXX",
};

template<size_t N>
void Paste(CursorPicture& picture, const char* const (&rows)[N], int left, int top)
{
    picture.Paste(rows, int(N), left, top);
}

// A ring with the slash of "not allowed", centred on (10, 10).
void DrawNotAllowed(CursorPicture& picture)
{
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            int dx = x - 10;
            int dy = y - 10;
            int squared = dx * dx + dy * dy;
            bool ring = squared >= 6 * 6 && squared <= 8 * 8;
            bool slash = squared <= 8 * 8 && std::abs(dx - dy) <= 1;
            if (ring || slash)
                picture.Set(x, y, 'X');
        }
    }
    picture.Rim();
}

// A double arrow of the resize cursors, from (x0, y0) to (x1, y1) with
// heads mHead pixels deep.
struct Arrow
{
    int mX0, mY0, mX1, mY1, mHead;
};
const Arrow kLeftRight = {1, 10, 19, 10, 3};
const Arrow kUpDown = {10, 1, 10, 19, 3};
const Arrow kRising = {4, 16, 16, 4, 4};  // lower left to upper right
const Arrow kFalling = {4, 4, 16, 16, 4}; // upper left to lower right

// The resize cursors: their double arrows with a white rim.
void DrawArrows(CursorPicture& picture, std::initializer_list<Arrow> arrows)
{
    for (const Arrow& arrow : arrows)
        picture.DoubleArrow(arrow.mX0, arrow.mY0, arrow.mX1, arrow.mY1, arrow.mHead);
    picture.Rim();
}

// True when the index has a picture.
bool DrawCursor(int index, CursorPicture& picture)
{
    switch (index)
    {
    case 0: Paste(picture, kArrow, 10, 10); return true;
    case 1: Paste(picture, kPointingHand, 5, 10); return true;
    case 2: Paste(picture, kGrabbingHand, 6, 8); return true;
    case 3: Paste(picture, kTextBeam, 6, 2); return true;
    case 4: DrawNotAllowed(picture); return true;
    case 5: DrawArrows(picture, {kLeftRight, kUpDown}); return true;
    case 6: DrawArrows(picture, {kRising}); return true;
    case 7: DrawArrows(picture, {kUpDown}); return true;
    case 8: DrawArrows(picture, {kFalling}); return true;
    case 9: DrawArrows(picture, {kLeftRight}); return true;
    case 10: Paste(picture, kHourglass, 4, 0); return true;
    case 11: return true;
    default: return false;
    }
}
}

bool PlatformSDL::BuildCursorBitmap(int index, uint8_t data[128], uint8_t mask[128], int& hotX, int& hotY)
{
    CursorPicture picture;
    if (!DrawCursor(index, picture))
        return false;
    std::memset(data, 0, 128);
    std::memset(mask, 0, 128);
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t bit = uint8_t(0x80 >> (x & 7));
            int byte = y * 4 + x / 8;
            char pixel = picture.mPixels[y][x];
            if (pixel == 'X' || pixel == 'o')
                data[byte] |= bit;
            if (pixel == 'X' || pixel == '.')
                mask[byte] |= bit;
        }
    }
    hotX = index == 2 ? 15 : 10;
    hotY = 10;
    return true;
}

}
