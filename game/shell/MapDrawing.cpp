/*
 * Draws the world map's layers without a screen object: a background with the reached stages'
 * pictures, coloured paths between stage markers, and the markers with optional hover highlights,
 * all built on a thick-line helper. Positions come from the global tables in MapCoords. Image
 * choices depend on the rank, the highest reached stage, and on each stage's medal state. Two pure
 * helpers give the best-result box's parts by counter and the boss face's look cell.
 */
#include "shell/MapDrawing.h"

#include "common/ResourceIds.h"
#include "shell/MapCoords.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Point.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Lark
{

const Color kMapPathGold(0xDF, 0xD1, 0x4E);
const Color kMapPathSilver(0x88, 0x88, 0x88);
const Color kMapPathDone(0x6D, 0x2F, 0x29);
const Color kMapPathStageOpen(0x09, 0x59, 0x6F);
const Color kMapPathWorldOpen(0x00, 0x81, 0xB5);

namespace
{
// The path from stage 10 to 11 leaves at the right edge and comes back at
// the left, 16 pixels above stage 10's marker.
constexpr int kWrapRightX = 997;
constexpr int kWrapLeftX = 28;
constexpr int kWrapRise = 16;

// State 2 and any unlisted state fall through to the complete image.
Image* StageNumberImage(int state)
{
    switch (state)
    {
    case 0: return IMAGE_MAP_STAGENUMBER_GOLD;
    case 1: return IMAGE_MAP_STAGENUMBER_SILVER;
    case 3: return IMAGE_MAP_STAGENUMBER_INFECTED;
    default: return IMAGE_MAP_STAGENUMBER_COMPLETE;
    }
}

Image* StageNumberHighlight(int state)
{
    switch (state)
    {
    case 0: return IMAGE_MAP_STAGENUMBER_HIGHLIGHT_GOLD;
    case 1: return IMAGE_MAP_STAGENUMBER_HIGHLIGHT_SILVER;
    case 3: return IMAGE_MAP_STAGENUMBER_HIGHLIGHT_INFECTED;
    default: return IMAGE_MAP_STAGENUMBER_HIGHLIGHT_COMPLETE;
    }
}

// Re-reads the resource pointers on every call, so pictures replaced by a resource reload are
// picked up. The returned array is shared and rewritten by each call.
Image* const* WorldPictures()
{
    static Image** const pictures[kMapStageCount] = {
        &IMAGE_MAP_WORLD_STAGE1, &IMAGE_MAP_WORLD_STAGE2,  &IMAGE_MAP_WORLD_STAGE3,  &IMAGE_MAP_WORLD_STAGE4,
        &IMAGE_MAP_WORLD_STAGE5, &IMAGE_MAP_WORLD_STAGE6,  &IMAGE_MAP_WORLD_STAGE7,  &IMAGE_MAP_WORLD_STAGE8,
        &IMAGE_MAP_WORLD_STAGE9, &IMAGE_MAP_WORLD_STAGE10, &IMAGE_MAP_WORLD_STAGE11, &IMAGE_MAP_WORLD_STAGE12,
        &IMAGE_MAP_WORLD_STAGE13};
    static Image* current[kMapStageCount];
    for (int i = 0; i < kMapStageCount; ++i)
        current[i] = *pictures[i];
    return current;
}

Color PathColor(int i, int rank, const int* states)
{
    // The segment that ends at or past the rank's stage is not yet reached. Every other segment
    // takes the worse of its two ends: states 0 and 1 give max 1, which is silver.
    if (i + 1 >= rank)
        return kMapPathWorldOpen;
    const int h = std::max(states[i], states[i + 1]);
    return h == 0 ? kMapPathGold : (h == 1 ? kMapPathSilver : kMapPathDone);
}
}

void DrawMapThickLine(Graphics* g, float x1, float y1, float x2, float y2, float width, bool antiAliased)
{
    if (width <= 1.0f)
    {
        g->DrawLineAA(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)),
                      static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
        return;
    }
    // Rotating the direction by 90 degrees gives the normal. The quad's corners then lie half a
    // width to either side of both ends.
    float nx = -(y2 - y1);
    float ny = x2 - x1;
    const float length = std::sqrt(nx * nx + ny * ny);
    // Guards the division for a zero-length line.
    if (length > 0.0f)
    {
        nx /= length;
        ny /= length;
    }
    const float hx = nx * width / 2.0f;
    const float hy = ny * width / 2.0f;
    const Point corners[4] = {
        Point(static_cast<int>(std::lround(x1 + hx)), static_cast<int>(std::lround(y1 + hy))),
        Point(static_cast<int>(std::lround(x2 + hx)), static_cast<int>(std::lround(y2 + hy))),
        Point(static_cast<int>(std::lround(x2 - hx)), static_cast<int>(std::lround(y2 - hy))),
        Point(static_cast<int>(std::lround(x1 - hx)), static_cast<int>(std::lround(y1 - hy)))};
    if (antiAliased)
        g->PolyFillAA(corners, 4, true);
    else
        g->PolyFill(corners, 4, true);
}

Image* GetMapWorldPicture(int stage, int rank)
{
    return GetMapWorldPicture(stage, rank, stage == rank);
}

Image* GetMapWorldPicture(int stage, int rank, bool perfectMark)
{
    // Stages beyond the rank have no picture yet.
    if (stage < 0 || stage >= kMapStageCount || stage > rank)
        return nullptr;
    if (perfectMark)
        return stage == 12 ? IMAGE_MAP_WORLD_STAGE13_INFECTED : nullptr;
    return WorldPictures()[stage];
}

bool GetMapStagePerfectMark(int stage, int rank, int stageState, bool debug)
{
    return stage == rank || (debug && stageState == 3);
}

Image* GetMapStageMarker(int stage, int rank, int stageState, int& cell)
{
    if (stage > rank)
    {
        cell = 0;
        return IMAGE_MAP_STAGENUMBER_ORB;
    }
    cell = stage;
    return stage == rank ? IMAGE_MAP_STAGENUMBER_INFECTED : StageNumberImage(stageState);
}

Image* GetMapStageMarkerHighlight(int stage, int rank, int stageState)
{
    if (stage > rank)
        return nullptr;
    return stage == rank ? IMAGE_MAP_STAGENUMBER_HIGHLIGHT_INFECTED : StageNumberHighlight(stageState);
}

void DrawMapWorldPictures(Graphics* g, int rank, const bool* perfectMarks)
{
    if (IMAGE_MAP_WORLD_BACKGROUND != nullptr)
        g->DrawImage(IMAGE_MAP_WORLD_BACKGROUND, 0, 0);
    g->SetColor(Color(255, 255, 255));
    // Only stages up to the rank can have a picture, and a rank of 20 still stops at 13.
    const int count = std::min(rank + 1, kMapStageCount);
    for (int i = 0; i < count; ++i)
        if (Image* picture = GetMapWorldPicture(i, rank, perfectMarks != nullptr ? perfectMarks[i] : i == rank))
            g->DrawImage(picture, gMapWorldPicturePos[i].mX, gMapWorldPicturePos[i].mY);
}

void DrawMapWorldPaths(Graphics* g, int rank, const int* stageStates, int alpha)
{
    const int n = std::min(rank + 1, kMapStageCount);
    // A single reached stage has no path.
    if (alpha <= 0 || n < 2)
        return;
    for (int i = 0; i + 1 < n; ++i)
    {
        Color color = PathColor(i, rank, stageStates);
        color.mAlpha = alpha;
        g->SetColor(color);
        const Point& a = gMapStageMarker[i];
        const Point& b = gMapStageMarker[i + 1];
        if (i == 10)
        {
            const float y = static_cast<float>(a.mY - kWrapRise);
            DrawMapThickLine(g, a.mX, a.mY, kWrapRightX, y, 5.0f, true);
            DrawMapThickLine(g, kWrapLeftX, y, b.mX, b.mY, 5.0f, true);
        }
        else
            DrawMapThickLine(g, a.mX, a.mY, b.mX, b.mY, 5.0f, true);
    }
}

void DrawMapStageMarkers(Graphics* g, int rank, const int* stageStates, const float* overAlpha)
{
    // Stage 12's marker appears only once the rank passes 11. Stage 11's marker is drawn, as an
    // orb, even above the rank.
    const int last = rank > 11 ? 12 : 11;
    for (int i = 0; i <= last; ++i)
    {
        int cell = 0;
        Image* marker = GetMapStageMarker(i, rank, stageStates[i], cell);
        if (marker == nullptr)
            continue;
        const Point& p = gMapStageMarker[i];
        if (overAlpha != nullptr && overAlpha[i] > 0.0f)
            if (Image* highlight = GetMapStageMarkerHighlight(i, rank, stageStates[i]))
            {
                g->PushState();
                // The hover alpha 0..1 is scaled to 0..255 and tints the highlight through
                // colorize mode. The pushed state keeps the tint from reaching the marker drawn
                // after it.
                g->SetColor(Color(255, 255, 255, static_cast<int>(overAlpha[i] * 255.0f)));
                g->SetColorizeImages(true);
                g->DrawImage(highlight, p.mX - highlight->GetWidth() / 2, p.mY - highlight->GetHeight() / 2);
                g->PopState();
            }
        const int w = marker->GetCellWidth();
        const int h = marker->GetCellHeight();
        // Markers are image strips: the stage number picks the cell, which is centred on the
        // marker point.
        g->DrawImageCell(marker, p.mX - w / 2, p.mY - h / 2, cell);
    }
}

int GetMapBestResultParts(int counter)
{
    int parts = 0;
    // The thresholds rise, so each later part adds to the earlier ones; counter 80 gives caption
    // and shots, which is 3.
    if (counter >= 65)
        parts |= kBestCaption;
    if (counter >= 75)
        parts |= kBestShots;
    if (counter >= 85)
        parts |= kBestScore;
    if (counter >= 90)
        parts |= kBestMedal;
    return parts;
}

int GetMapBossFaceCell(int faceX, int faceY, int mouseX, int mouseY, int cellCount)
{
    if (cellCount <= 0)
        return 0;
    // The y difference is reversed so angles grow counter-clockwise on screen: a mouse right of
    // the face gives 0, one above it gives 90.
    const double f = std::atan2(static_cast<double>(faceY - mouseY), static_cast<double>(mouseX - faceX)) * 180.0 /
                     3.14159265358979323846;
    const double step = 360.0 / cellCount;
    // Half a cell is added so each cell is centred on its angle. With 8 cells, a mouse to the
    // right gives (22.5 + 180 - 0) / 45 = 4.5, so cell 4; a mouse above gives (22.5 + 90) / 45 =
    // 2.5, so cell 2.
    int cell = static_cast<int>((180.0 / cellCount + 180.0 - f) / step) % cellCount;
    return cell < 0 ? cell + cellCount : cell;
}

}
