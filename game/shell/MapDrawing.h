#pragma once
// The adventure map's drawing pieces that need no screen object: thick
// paths, the world view's pictures, paths and stage markers, and the build
// order of the best-result box. Positions are design pixels.

namespace Lark
{

class Color;
class Graphics;
class Image;

// Path colours.
extern const Color kMapPathGold;
extern const Color kMapPathSilver;
extern const Color kMapPathDone;
extern const Color kMapPathStageOpen;  // not yet done on a stage map
extern const Color kMapPathWorldOpen;  // not yet reached on the world map

// A line w pixels wide as a filled quadrilateral in the current colour
// (width 1: a plain anti-aliased line). A zero-length line uses the raw
// difference as its normal and draws nothing visible.
void DrawMapThickLine(Graphics* g, float x1, float y1, float x2, float y2, float width, bool antiAliased);

// The world picture drawn for stage i at rank (null: none, the background
// shows through): stages below the rank their own picture, the stage at
// the rank none except stage 12, which shows its infected picture.
Image* GetMapWorldPicture(int stage, int rank);
// The same with a stage button's "perfect" mark given: a marked stage
// skips its picture (stage 12 shows its infected picture instead).
Image* GetMapWorldPicture(int stage, int rank, bool perfectMark);
// The stage buttons' "perfect" mark: the rank's stage, and in debug mode
// also a stage with an unplayed mission (state 3).
bool GetMapStagePerfectMark(int stage, int rank, int stageState, bool debug);
// The marker image of a stage and its cell: above the rank the orb
// (cell 0), at it the infected number, below it the number of its state.
Image* GetMapStageMarker(int stage, int rank, int stageState, int& cell);
Image* GetMapStageMarkerHighlight(int stage, int rank, int stageState);

// The world background, the reached stages' pictures, the paths (alpha
// 0..255, nothing at 0) and the stage markers. stageStates: 13 entries
// (0 gold, 1 silver, 3 unplayed in debug, else done); overAlpha: 13 hover
// alphas 0..1 of the stage buttons, or null.
// perfectMarks: 13 marks, or null for the rank's stage alone.
void DrawMapWorldPictures(Graphics* g, int rank, const bool* perfectMarks = nullptr);
void DrawMapWorldPaths(Graphics* g, int rank, const int* stageStates, int alpha);
void DrawMapStageMarkers(Graphics* g, int rank, const int* stageStates, const float* overAlpha);

// What the best-result box shows at level-up counter b (unbounded when
// no level-up runs): caption and line from 65, shots from 75, score from
// 85, the medal from 90.
enum MapBestResultPart
{
    kBestCaption = 1,
    kBestShots = 2,
    kBestScore = 4,
    kBestMedal = 8
};
int GetMapBestResultParts(int counter);

// The cell of a watching boss face whose look follows the mouse: n cells
// around, the mouse seen from the face at angle f degrees.
int GetMapBossFaceCell(int faceX, int faceY, int mouseX, int mouseY, int cellCount);

}
