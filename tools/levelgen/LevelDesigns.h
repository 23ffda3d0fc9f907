#pragma once
#include <string>
#include <vector>

namespace Lark
{

class LevelInstance;

// The data set's level layouts, written as code: each places the paddle in
// the middle of the 800 x 600 play field and orbs and blocks around it.
// A layout is named by the file the level list gives it ("name.bin");
// the par comes from the list, not from here.
struct LevelDesign
{
    const char* mPath;                  // relative to "levels/", with ".bin"
    void (*mBuild)(LevelInstance& level);
};

class LevelDesigns
{
public:
    static const std::vector<LevelDesign>& GetAll();
    // The design of a level file (names compare without regard to case,
    // as the level list's lookups do); null when there is none.
    static const LevelDesign* Find(const std::string& path);
};

}
