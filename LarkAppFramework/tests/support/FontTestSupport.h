#pragma once

// Helpers of the font tests: the fixture folder, the test's folder with the
// glyph image copied in, and a font host that keeps the errors it is shown.

#include "text/LarkString.h"
#include "graphics/fonts/FontHost.h"
#include "imagecodecs/ImageLoader.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace FontTest
{

inline std::string FixturePath(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/fonts/" + name;
}

// Inputs found by fuzzing, kept as they were found.
inline std::string HostilePath(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/hostile/" + name;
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

// The test's own folder (TestFolder) holding a copy of the glyph image.
class TempFontFolder : public TestFolder
{
public:
    TempFontFolder() { std::filesystem::copy_file(FixturePath("blocks.png"), *this / "blocks.png"); }
};

}
