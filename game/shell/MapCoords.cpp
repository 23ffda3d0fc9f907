/*
 * Holds the map's program-wide coordinate tables. Two world-map tables are fixed, and two are
 * computed by FillMapCoordTables from private base and offset tables. Per-stage angle lookups
 * serve stage switches and path arrows.
 */
#include "shell/MapCoords.h"

namespace Lark
{

Point gMapWorldPicturePos[kMapStageCount] = {
    {75, 282}, {189, 281}, {253, 271}, {153, 363}, {290, 439}, {444, 317}, {455, 145},
    {548, 133}, {592, 148}, {764, 336}, {731, 162}, {30, 118}, {388, 302}};

Point gMapStageMarker[kMapStageCount] = {
    {174, 321}, {246, 320}, {311, 338}, {274, 416}, {365, 517}, {562, 401}, {527, 213},
    {608, 238}, {705, 265}, {859, 459}, {845, 260}, {216, 220}, {419, 275}};

Point gMapStagePos[kMapStageCount];
Point gMapCityPos[kMapCityCount];
int gMapLastCity[kMapStageCount];

namespace
{
// The stage pictures' own corners, before the stage offsets.
const Point kStageBases[kMapStageCount] = {
    {293, 90}, {356, 89}, {395, 77}, {254, 187}, {422, 84}, {366, 93}, {395, 82},
    {401, 93}, {364, 98}, {381, 89}, {302, 94}, {250, 140}, {376, 119}};

// Where each stage's art sits relative to its base.
const Point kStageOffsets[kMapStageCount] = {
    {0, 10}, {0, 5}, {40, 0}, {0, 0}, {0, 5}, {0, 0}, {0, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};

const Point kCityBases[kMapCityCount] = {
#include "shell/MapCityBases.inc"
};

// The stage art is laid out 240 pixels right of where the map shows it.
constexpr int kArtShiftX = 240;

const int kSwitchAngles[12] = {0, 0, -110, -70, 10, 90, 0, 0, -45, 90, 10, -30};

const int kArrowAngles[kMapStageCount][2] = {
    {0, 0}, {0, 0}, {0, -15}, {-60, 0}, {0, 45}, {15, 90}, {90, 0},
    {0, -90}, {-90, -45}, {-45, 90}, {135, 0}, {0, 0}, {0, 0}};
}

void FillMapCoordTables()
{
    for (int i = 0; i < kMapStageCount; ++i)
        gMapStagePos[i] = Point(kStageBases[i].mX + kStageOffsets[i].mX - kArtShiftX,
                                kStageBases[i].mY + kStageOffsets[i].mY);
    for (int n = 0; n < kMapCityCount; ++n)
    {
        // Each city takes its stage's offset, with level n belonging to stage n / 11; city 25 uses
        // stage 2's offset (40, 0).
        const Point& offset = kStageOffsets[n / 11];
        gMapCityPos[n] = Point(kCityBases[n].mX + offset.mX - kArtShiftX, kCityBases[n].mY + offset.mY);
    }
}

int GetMapSwitchAngle(int stage)
{
    // There are twelve angles, one per transition between the 13 stages; any other index gives 0.
    return stage >= 0 && stage < 12 ? kSwitchAngles[stage] : 0;
}

int GetMapArrowAngle(int stage, bool exit)
{
    // Column 0 is the entry arrow and column 1 the exit arrow.
    return stage >= 0 && stage < kMapStageCount ? kArrowAngles[stage][exit ? 1 : 0] : 0;
}

}
