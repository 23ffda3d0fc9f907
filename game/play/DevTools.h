#pragma once
// The developer tools' game-wide state and the rules the board's tools
// follow (demo list, demo fast-forward, material sets). Main thread only;
// the tools act only in debug mode.
#include <memory>
#include <string>

namespace Lark
{

class LevelParser;
class ReplayDemoParser;

struct DevToolState
{
    bool mDebugKeyActive = false; // while the mode and the board handle a debug key
    float mDebugZoom = 1.0f;      // 1.0 or 0.5
    bool mDemoFastForward = false;
    bool mDemoSoundOff = false;                  // while set no game sound is asked for
    int mDemoTargetUpdate = 0;                   // 0: none
    std::unique_ptr<ReplayDemoParser> mDemoList; // made on the first demo key
    int mCurrentDemo = -1;                       // -1: none loaded yet
    int mSelectedDemo = 0;
    int mPaddleDebugView = 0; // 0 to 2
};
DevToolState& GetDevTools();

// The demo entry a key loads (d, m or n), or -1 when none is to be loaded:
// d forgets the current entry (the selected one loads again), m selects
// the previous entry and n the next, within 0..count-1.
int SelectDemoEntry(char key, int count, int& current, int& selected);
// The file of a demo entry's "path" below the user data folder's
// "replays/": false for a path that is empty, absolute, or climbs out
// ("..", or a backslash that a reader could take for a separator).
bool DemoReplayFile(const std::string& dataDir, const std::string& path, std::string& file);
// Steps per frame of the demo fast-forward towards the target update (0:
// none): 10 without a target, else min(target - update, 50) below it, and
// 0 with reached set once there.
int DemoStepsTowards(int target, int update, bool& reached);
// The update a demo entry's "time" (seconds, from the file) plays forward
// to: 0 for none, at most what an int holds.
int DemoTargetUpdate(int seconds);
// The adventure level one step before or after the level file `path`:
// mission and level index. A step past either end of a mission crosses
// into the neighbour mission (crossed set, mission = its index even when
// there is no such mission). false when the path is in no mission or the
// mission crossed into does not exist.
bool FindAdjacentLevel(const LevelParser& levels, const std::string& path, bool previous, int& mission,
                       int& level, bool& crossed);
// The material set one step on (or back), within 0..4.
int StepMaterialSet(int set, bool backward);

}
