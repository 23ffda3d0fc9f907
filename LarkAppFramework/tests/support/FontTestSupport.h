#pragma once

// Helpers of the font tests: the fixture folder, a fresh temporary folder
// per test with the glyph image copied in, descriptors written there, and a
// font host that keeps the errors it is shown.

#include "LarkString.h"
#include "graphics/fonts/FontHost.h"
#include "imagecodecs/ImageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace FontTest
{

inline std::string FixturePath(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/fonts/" + name;
}

// Loads pictures as the application would (PNG through the codecs) and
// keeps every error report.
class RecordingFontHost : public Lark::FontHost
{
public:
    RecordingFontHost() { ImageLib::InstallDefaultReaders(); }
    void ShowError(const Lark::LarkString& text) override { mErrors.push_back(text.ToStdString()); }
    std::string AllErrors() const
    {
        std::string all;
        for (const std::string& e : mErrors)
            all += e + "\n";
        return all;
    }
    std::vector<std::string> mErrors;
};

// A fresh folder named after the running test, holding a copy of the glyph
// image; removed again by the destructor.
class TempFontFolder
{
public:
    TempFontFolder()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        mPath = testing::TempDir() + "glimmer_" + info->test_suite_name() + "_" + info->name() + "/";
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
        std::filesystem::copy_file(FixturePath("blocks.png"), mPath + "blocks.png");
    }
    ~TempFontFolder() { std::filesystem::remove_all(mPath); }
    TempFontFolder(const TempFontFolder&) = delete;
    TempFontFolder& operator=(const TempFontFolder&) = delete;

    // Writes text as the file name in the folder; returns its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream out(mPath + name, std::ios::binary | std::ios::trunc);
        out << text;
        return mPath + name;
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

}
