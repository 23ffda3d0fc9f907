#pragma once
#include <map>
#include <string>
#include <vector>

namespace Lark
{

class LevelInstance;

// The adventure as a readable recipe file (tools/levelgen/adventure.txt):
// stages of missions, each mission three levels, each level its par and a
// list of parts (orbs on arcs and rows, a boss with minions, ramps, walls,
// floors, spokes and single blocks) with their parameters. levelgen builds
// every level from its parts through the game's own classes and writes the
// level list, pars included, from the same file.
//
//   stage <number> <title ...>
//   mission <id> ace=<n> [background=<file>]
//   level <name> par=<n> [paddle=<length>] <part> [| <part> ...]
//   level <name> par=<n> design        (one of the three coded layouts)
//
// A part is a kind followed by key=value settings; angles are degrees
// (0 to the right, 90 up), lengths play-field units (800 x 600, y down).
struct RecipePart
{
    std::string mKind;
    std::map<std::string, std::string> mValues;

    bool Has(const std::string& key) const { return mValues.count(key) != 0; }
    float Float(const std::string& key, float fallback) const;
    int Int(const std::string& key, int fallback) const;
    std::string Text(const std::string& key, const std::string& fallback) const;
    // A comma-separated list of numbers; fallback when absent.
    std::vector<float> List(const std::string& key, const std::vector<float>& fallback) const;
};

struct LevelRecipe
{
    std::string mName;  // file name with ".bin"
    int mPar = 0;
    bool mCoded = false;
    int mPaddle = 200;
    std::vector<RecipePart> mParts;
    int mLine = 0;
};

struct MissionRecipe
{
    std::string mId;
    int mAce = 0;
    std::string mBackground;
    int mStage = 0;
    std::vector<LevelRecipe> mLevels;
};

struct StageRecipe
{
    int mNumber = 0;
    std::string mTitle;
};

class LevelRecipes
{
public:
    // Reads the file; false with the error (file and line) set on a
    // malformed line, a duplicate name or a part kind levelgen does not know.
    bool Read(const std::string& path);
    bool ReadText(const std::string& text, const std::string& name);

    const std::vector<MissionRecipe>& GetMissions() const { return mMissions; }
    const std::vector<StageRecipe>& GetStages() const { return mStages; }
    const std::string& GetError() const { return mError; }
    // The recipe of a level file (without regard to case); null when none.
    const LevelRecipe* Find(const std::string& path) const;

    // Builds the level's objects into the empty level (par and boss flag are
    // the caller's). False with the error set when a part is malformed.
    static bool Build(const LevelRecipe& recipe, LevelInstance& level, std::string& error);

    // The level list text: a header, the default backgrounds, balance and
    // challenge settings, every level's "Par", the power-up order and the
    // adventure's missions.
    std::string WriteList() const;

    static bool IsKnownPart(const std::string& kind);

private:
    bool Fail(int line, const std::string& message);
    bool ReadLine(const std::string& line, int number);

    std::vector<MissionRecipe> mMissions;
    std::vector<StageRecipe> mStages;
    std::string mName;
    std::string mError;
};

}
