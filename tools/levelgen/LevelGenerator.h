#pragma once
#include "core/RefPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class LevelInstance;
class LevelParser;
struct LevelRecipe;
class LevelRecipes;

// Writes the data set's level files. It reads the level list ("levels.xml")
// with the game's own parser, builds every level the list's missions name
// from its recipe at the par the list gives it, and writes it through the
// level's own stream, so the files are exactly what the game reads.
class LevelGenerator
{
public:
    // One level of the list: its file name (relative to "levels/") and par.
    struct Entry
    {
        std::string mPath;
        int mPar = 0;
        bool mBoss = false;
        const LevelRecipe* mRecipe = nullptr;
    };

    LevelGenerator();
    ~LevelGenerator();
    LevelGenerator(const LevelGenerator&) = delete;
    LevelGenerator& operator=(const LevelGenerator&) = delete;

    // Reads the recipe file, parses the list and pairs each of its levels
    // with a recipe. False with the error text set when either does not
    // parse, a level has no recipe, a recipe is named by no mission or a
    // par differs from the recipe's.
    bool ReadList(const std::string& listPath, const std::string& recipePath);
    const LevelRecipes& GetRecipes() const { return *mRecipes; }
    const std::vector<Entry>& GetEntries() const { return mEntries; }
    LevelParser& GetParser() { return *mParser; }

    // The level of an entry, built in memory as the file holds it; null
    // with the error text set when its recipe is malformed.
    RefPtr<LevelInstance> Build(const Entry& entry);
    // The level stream of a level, as a level file holds it.
    static std::vector<uint8_t> Serialise(LevelInstance& level);
    // The level's objects, each written as a stream of its own, in sorted
    // order: two levels with equal keys hold the same objects, whatever
    // their order in the list, their names, pars and boss flags.
    static std::vector<std::vector<uint8_t>> ObjectKey(LevelInstance& level);

    // Writes every level into the folder (made when missing), each file
    // confined to it. False with the error text set at the first failure.
    bool WriteAll(const std::string& folder);
    // Loads every level file of the folder as the game does and compares
    // it, written again, with the level built here. False with the error
    // text naming the first file that is missing, unreadable or different,
    // or that holds the same objects as another (one level twice).
    bool CheckAll(const std::string& folder);

    const std::string& GetError() const { return mError; }

private:
    bool Fail(const std::string& error);
    bool FilePath(const std::string& folder, const Entry& entry, std::string& out);

    std::unique_ptr<LevelParser> mParser;
    std::unique_ptr<LevelRecipes> mRecipes;
    std::vector<Entry> mEntries;
    std::string mError;
};

}
