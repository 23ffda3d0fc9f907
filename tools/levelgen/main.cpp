// levelgen: writes the data set's level files through the level's own
// stream, for the levels that the level list's missions name.
//
//   levelgen <levels.xml> <output folder>            writes the files
//   levelgen --check <levels.xml> <level folder>     compares the files there
//
// The output folder is the data set's "levels/" folder: each level goes to
// the file name the list gives it. Exits 1 on any error, naming the file.

#include "LevelGenerator.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace Lark;

int main(int argc, char** argv)
{
    bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check)
    {
        std::fprintf(stderr, "usage: levelgen [--check] <levels.xml> <level folder>\n");
        return 1;
    }
    const std::string list = argv[argc - 2];
    const std::string folder = argv[argc - 1];

    LevelGenerator generator;
    if (!generator.ReadList(list))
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
