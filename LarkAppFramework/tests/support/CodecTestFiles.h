#pragma once

// Helpers of the image codec tests: fixture files, fresh temporary
// folders, and the pixels of a decoded picture as bytes R, G, B, A.

#include "imagecodecs/ImageLibImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace CodecTest
{

inline std::string FixturePath(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/images/" + name;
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

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder named after the running test, removed again at the end.
class TempFolder
{
public:
    TempFolder()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        mPath = std::filesystem::path(testing::TempDir()) /
                (std::string("codecs_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder() { std::filesystem::remove_all(mPath); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const { return (mPath / name).string(); }
    std::string Root() const { return mPath.string(); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        WriteBytes(Path(name), bytes);
        return Path(name);
    }

private:
    std::filesystem::path mPath;
};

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
