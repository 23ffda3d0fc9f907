#pragma once

// Helpers of the image codec tests: fixture files, reading through one
// codec, and the pixels of a decoded picture as bytes R, G, B, A. Tests
// write their files in a TestFolder.

#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace CodecTest
{

inline std::string FixturePath(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/images/" + name;
}

// Inputs found by fuzzing, kept as they were found.
inline std::string HostilePath(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/hostile/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> ReadFixture(const std::string& name)
{
    return ReadBytes(FixturePath(name));
}

// A codec's read function.
using Reader = ImageLib::Image* (*)(const std::string& path, const Lark::ImageLoadParams& params);

// Reads path through reader with plain parameters; with sizeOnly only the
// size is asked for.
inline std::unique_ptr<ImageLib::Image> ReadWith(Reader reader, const std::string& path,
                                                 bool sizeOnly = false)
{
    Lark::ImageLoadParams params(path, false);
    params.mSizeOnly = sizeOnly;
    return std::unique_ptr<ImageLib::Image>(reader(path, params));
}

// The picture as bytes R, G, B, A, row after row (a palettized image is
// looked up through its palette without being changed).
inline std::vector<uint8_t> ToRGBA(const ImageLib::Image& image)
{
    std::vector<uint8_t> out;
    const int64_t count = image.GetPixelCount();
    out.reserve(size_t(count) * 4);
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t p = image.mBits != nullptr ? image.mBits[i] : image.mPalette[image.mColorIndices[i]];
        out.push_back(uint8_t(p >> 16));
        out.push_back(uint8_t(p >> 8));
        out.push_back(uint8_t(p));
        out.push_back(uint8_t(p >> 24));
    }
    return out;
}

// The largest difference between two byte strings of the same length
// (256 when the lengths differ).
inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        worst = d > worst ? d : worst;
    }
    return worst;
}

inline uint32_t ReadLE32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}

}
