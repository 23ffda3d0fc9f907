// pack: builds a pack file from a folder, or lists and checks one.
//
//   pack [--store] [--level N] <folder> <output.pak>
//   pack --list <file.pak>
//
// Every file below the folder becomes an entry named by its path relative
// to the folder, stored plainly or as a zlib stream, whichever is smaller.

#include "files/LarkFileTable.h"
#include "files/LarkFileTablePak.h"
#include "core/OakException.h"
#include "files/PFILE.h"
#include "files/PakBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Lark;

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: pack [--store] [--level N] <folder> <output.pak>\n"
                         "       pack --list <file.pak>\n");
    return 1;
}

// Reads every entry back through the pack's own file layer.
int ListPack(const std::string& path)
{
    LarkFileTable table;
    try
    {
        if (!table.LoadFromFile(path, 0))
        {
            std::fprintf(stderr, "pack: cannot read %s\n", path.c_str());
            return 1;
        }
    }
    catch (const OakException& e)
    {
        std::fprintf(stderr, "pack: %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    LarkFileTablePak pak(&table, path, table.GetHeaderSize());
    int bad = 0;
    for (const auto& entry : table.GetEntries())
    {
        const LarkFileTableInfo& info = entry.second;
        long size = -1;
        if (info.mInPack != 0 && table.HasData())
        {
            PFILE* file = pak.FOpen(entry.first, "rb", true);
            if (file != nullptr)
            {
                size = file->GetSize();
                PakFClose(file);
            }
            if (size < 0)
                ++bad;
        }
        std::printf("%s %s %u", entry.first.c_str(), info.IsCompressed() ? "zlib" : "stored", info.mLength);
        if (size >= 0)
            std::printf(" %ld", size);
        if (info.mWidth != 0 || info.mHeight != 0)
            std::printf(" %ux%u", info.mWidth, info.mHeight);
        std::printf("\n");
    }
    if (bad != 0)
    {
        std::fprintf(stderr, "pack: %d entries of %s cannot be read\n", bad, path.c_str());
        return 1;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
        return ListPack(argv[2]);
    PakBuilder builder;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg)
    {
        if (std::strcmp(argv[arg], "--store") == 0)
            builder.SetCompressionLevel(0);
        else if (std::strcmp(argv[arg], "--level") == 0 && arg + 1 < argc)
        {
            int level = std::atoi(argv[++arg]);
            if (level < 0 || level > 9)
                return Usage();
            builder.SetCompressionLevel(level);
        }
        else
            return Usage();
    }
    if (argc - arg != 2)
        return Usage();
    std::string error;
    if (!builder.AddFolder(argv[arg], error) || !builder.Write(argv[arg + 1], error))
    {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("pack: %zu files into %s\n", builder.GetCount(), argv[arg + 1]);
    return 0;
}
