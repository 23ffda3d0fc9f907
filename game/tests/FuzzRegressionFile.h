#pragma once
// The inputs kept in fuzz/regressions/<target>/, for the tests that play a
// finding through the game's own readers. A test file that includes this
// gets GLIMMER_FUZZ_REGRESSIONS_DIR from the build.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string FuzzRegressionPath(const std::string& target, const std::string& name)
{
    return std::string(GLIMMER_FUZZ_REGRESSIONS_DIR) + "/" + target + "/" + name;
}

// The file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> ReadFuzzRegression(const std::string& target, const std::string& name)
{
    std::ifstream in(FuzzRegressionPath(target, name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
