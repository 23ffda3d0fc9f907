// Replays inputs through the fuzz targets' entry functions without
// libFuzzer: "fuzz_replay <target> <file or folder>...". Every file of a
// folder is one input; a folder that does not exist is passed over. Exits 1
// when the target is unknown or no input was found; a fault in a reader
// shows as the sanitizers' report and their exit status.
#include "FuzzTargetTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// No reader allocates far beyond what its input can fill, and no input
// replayed here can fill 32 MB: a larger allocation is a sanitizer report.
// (ASAN_OPTIONS from the environment still apply on top.)
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=32";
}

namespace
{

using Entry = int (*)(const uint8_t* data, size_t size);

Entry FindEntry(const char* name)
{
    for (const GlimmerFuzzTarget& target : kGlimmerFuzzTargets)
    {
        if (std::strcmp(target.mName, name) == 0)
            return target.mEntry;
    }
    return nullptr;
}

void CollectInputs(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
    {
        for (const auto& item : std::filesystem::recursive_directory_iterator(path))
        {
            if (item.is_regular_file())
                inputs.push_back(item.path());
        }
    }
    else if (std::filesystem::is_regular_file(path, error))
    {
        inputs.push_back(path);
    }
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\n");
        return 1;
    }
    Entry entry = FindEntry(argv[1]);
    if (entry == nullptr)
    {
        std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
        return 1;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i)
        CollectInputs(argv[i], inputs);
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty())
    {
        std::fprintf(stderr, "fuzz_replay: no inputs for %s\n", argv[1]);
        return 1;
    }
    for (const auto& path : inputs)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s: %s (%zu bytes)\n", argv[1], path.c_str(), bytes.size());
        std::fflush(stdout);
        entry(bytes.data(), bytes.size());
    }
    std::printf("%s: %zu inputs replayed\n", argv[1], inputs.size());
    return 0;
}
