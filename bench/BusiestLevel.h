#pragma once

// The data set's busiest level: of every level file under the data set's
// "levels/" folder, the one with the most objects once loaded (the first by
// path among equals, so every run picks the same one). Shared by the
// benchmarks that measure play on it.

#include "levels/LevelInstance.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace BenchLevels
{

struct LevelFile
{
    std::string mPath; // relative to the data set's folder, e.g. "levels/stone_garden.bin"
    std::vector<uint8_t> mBytes;
    size_t mObjects = 0;
    int mLevelsSearched = 0;
};

inline std::vector<uint8_t> ReadLevelBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empty mBytes when the folder holds no level that loads.
inline LevelFile FindBusiestLevel(const std::string& dataDir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(fs::path(dataDir) / "levels", error), end; !error && it != end;
         it.increment(error))
    {
        if (it->is_regular_file() && it->path().extension() == ".bin")
            paths.push_back(fs::relative(it->path(), dataDir).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    LevelFile busiest;
    for (const std::string& path : paths)
    {
        LevelFile file;
        file.mPath = path;
        file.mBytes = ReadLevelBytes(fs::path(dataDir) / path);
        Lark::RefPtr<Lark::LevelInstance> level(new Lark::LevelInstance(nullptr));
        if (file.mBytes.empty() ||
            !level->LoadFromMemory(file.mBytes.data(), static_cast<int>(file.mBytes.size()), file.mPath))
            continue;
        ++busiest.mLevelsSearched;
        file.mObjects = level->GetObjects().size();
        level->Clear();
        if (file.mObjects > busiest.mObjects)
        {
            const int searched = busiest.mLevelsSearched;
            busiest = std::move(file);
            busiest.mLevelsSearched = searched;
        }
    }
    return busiest;
}

}
