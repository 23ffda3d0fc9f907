#pragma once

// The game's pictures (one per image resource id, and the story's panels),
// drawn from the art table (tools/artgen/art.txt): each line names a
// picture, its cell size at the 1024 x 768 design size, its grid (columns x
// rows) and a drawing style.
// Every picture is drawn twice, at design size and at 800 x 600 (cells
// scaled by 800 / 1024), with the same grid, so that the game finds the
// same names and cell counts in both art folders.

#include <string>
#include <vector>

namespace Lark
{

class MemoryImage;

struct ArtEntry
{
    std::string mName;  // file name without ".png", lower case; may start with a subfolder ("story/")
    int mCellWidth = 1; // design pixels
    int mCellHeight = 1;
    int mCols = 1;
    int mRows = 1;
    std::string mStyle;
};

// Reads the table; false with a message naming the file and line on a
// malformed line.
bool ReadArtTable(const std::string& path, std::vector<ArtEntry>& entries, std::string& error);

// Cell size at the given scale (1.0 design, 0.78125 for 800 x 600): at
// least one pixel; 1 x 1 placeholders stay 1 x 1.
int ScaledCellSize(int size, double scale);

// Draws the whole grid of the entry at the scale into the image.
void DrawArtEntry(const ArtEntry& entry, double scale, MemoryImage& image);

}
