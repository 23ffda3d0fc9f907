#pragma once
// The adventure map's coordinate tables, design pixels of the 1024 x 768
// screen. They are program-wide and outlive the map screen.
#include "graphics/Point.h"

namespace Lark
{

constexpr int kMapStageCount = 13;
constexpr int kMapCityCount = 137;

// Top-left corner of each stage's picture on the world map. Deliberately
// fixed: built-in data.
extern Point gMapWorldPicturePos[kMapStageCount];
// Centre of each stage's number marker on the world map. Deliberately
// fixed: built-in data.
extern Point gMapStageMarker[kMapStageCount];
// Top-left corner of each stage's map picture in the stage view; (0, 0)
// until FillMapCoordTables runs.
extern Point gMapStagePos[kMapStageCount];
// Centre of each city marker by level index (stage x 11 + city); (0, 0)
// until FillMapCoordTables runs.
extern Point gMapCityPos[kMapCityCount];
// The last selected city of each stage, kept from one map to the next.
extern int gMapLastCity[kMapStageCount];

// Fills the stage and city positions from the built-in base tables (at
// map construction and after a properties reload; the result never varies).
void FillMapCoordTables();

// Degrees of the slide from stage to stage + 1 (plus 180 backwards); 0 for
// stages outside 0..11.
int GetMapSwitchAngle(int stage);
// Degrees of the path arrow at a stage's first city (exit false) or last
// city (exit true); 0 outside 0..12.
int GetMapArrowAngle(int stage, bool exit);

}
