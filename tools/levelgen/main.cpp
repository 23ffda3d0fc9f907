// levelgen: writes the data set's level files through the level's own
// stream, each built from its recipe, for the levels that the level list's
// missions name; and writes the level list itself from the recipe file.
//
//   levelgen <recipe> <levels.xml> <output folder>          writes the level files
//   levelgen --check <recipe> <levels.xml> <level folder>   compares the files there
//   levelgen --list <recipe> <levels.xml>                   writes the level list
//   levelgen --check-list <recipe> <levels.xml>             compares the level list
//
// The output folder is the data set's "levels/" folder: each level goes to
// the file name the list gives it. Exits 1 on any error, naming the file.

#include "LevelGenerator.h"
#include "LevelRecipes.h"

#include "files/FileUtil.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace Lark;

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: levelgen [--check] <recipe> <levels.xml> <level folder>\n"
                         "       levelgen --list|--check-list <recipe> <levels.xml>\n");
    return 1;
}

int ListMode(bool check, const std::string& recipePath, const std::string& listPath)
{
    LevelRecipes recipes;
    if (!recipes.Read(recipePath))
    {
        std::fprintf(stderr, "levelgen: %s\n", recipes.GetError().c_str());
        return 1;
    }
    const std::string text = recipes.WriteList();
    if (check)
    {
        std::ifstream in(listPath, std::ios::binary);
        std::stringstream stored;
        stored << in.rdbuf();
        if (!in || stored.str() != text)
        {
            std::fprintf(stderr, "levelgen: %s differs from what the recipe %s gives; run levelgen --list\n",
                         listPath.c_str(), recipePath.c_str());
            return 1;
        }
        return 0;
    }
    if (!WriteBytesToFileMakeDirs(listPath, reinterpret_cast<const uint8_t*>(text.data()),
                                  static_cast<long>(text.size())))
    {
        std::fprintf(stderr, "levelgen: cannot write %s\n", listPath.c_str());
        return 1;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc == 4 && (std::strcmp(argv[1], "--list") == 0 || std::strcmp(argv[1], "--check-list") == 0))
        return ListMode(std::strcmp(argv[1], "--check-list") == 0, argv[2], argv[3]);
    bool check = argc == 5 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 4 && !check)
        return Usage();
    const std::string recipe = argv[argc - 3];
    const std::string list = argv[argc - 2];
    const std::string folder = argv[argc - 1];

    LevelGenerator generator;
    if (!generator.ReadList(list, recipe))
    {
        std::fprintf(stderr, "levelgen: %s\n", generator.GetError().c_str());
        return 1;
    }
    bool ok = check ? generator.CheckAll(folder) : generator.WriteAll(folder);
    if (!ok)
    {
        std::fprintf(stderr, "levelgen: %s\n", generator.GetError().c_str());
        return 1;
    }
    std::printf("levelgen: %zu levels %s %s\n", generator.GetEntries().size(),
                check ? "match in" : "written to", folder.c_str());
    return 0;
}
