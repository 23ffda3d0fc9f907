/*
 * Tests the tuning tables set up by LoadTweakVariables and the named-colour table. Loading fills
 * global curve tables and a trophy debug list, and it succeeds without opening any file. A
 * FileAccessRecorder installs a file layer and a whole-file hook that log every requested path,
 * and the test expects that log to stay empty. Loading twice gives the same tables, replacing
 * whatever they held. ApplyColorNameTable replaces any names already known to Graphics.
 */
#include "common/TuningTables.h"

#include "core/AppFileHooks.h"
#include "debug/DebugVars.h"
#include "files/PakInterface.h"
#include "graphics/Graphics.h"
#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
// A file layer that opens nothing and remembers every path it was asked for.
class RecordingPak : public PakInterface
{
public:
    // Every open fails; the path is kept for the test to read.
    PFILE* FOpen(const std::string& path, const char*, bool) override
    {
        mPaths.push_back(path);
        return nullptr;
    }
    int64_t GetFileTime(const std::string& path) override
    {
        mPaths.push_back(path);
        return 0;
    }
    int64_t QueryInt64(int) override { return 0; }
    bool GetFileLocation(const std::string& path, std::string&, int64_t&, int64_t&) override
    {
        mPaths.push_back(path);
        return false;
    }

    std::vector<std::string> mPaths;
};

// Installs the recording layer and a recording whole-file hook for one
// test, and puts back what was there.
class FileAccessRecorder
{
public:
    // The previous global file layer is saved first and put back in the destructor.
    FileAccessRecorder() : mSaved(gPakInterface)
    {
        gPakInterface = &mPak;
        // The whole-file hook logs the path and reports failure. The second hook is left unset.
        SetAppFileHooks(
            [this](const std::string& path, Buffer&)
            {
                mPak.mPaths.push_back(path);
                return false;
            },
            nullptr);
    }
    ~FileAccessRecorder()
    {
        // Both hooks are cleared rather than restored.
        SetAppFileHooks(nullptr, nullptr);
        gPakInterface = mSaved;
    }
    const std::vector<std::string>& Paths() const { return mPak.mPaths; }

private:
    RecordingPak mPak;
    PakInterface* mSaved;
};

using Floats = std::vector<float>;
}

TEST(TuningTables, LoadingBuildsTheSameTablesEveryTime)
{
    // Tables are seeded with values of the wrong size, so equality after loading shows that their
    // contents were replaced, not appended to.
    gAimCurveInput = {9.0f};
    gContrastCurveB.assign(40, 1.0f);
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE(LoadTweakVariables("properties/vars.xml", false));
        EXPECT_EQ(gAimCurveInput, (Floats{0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 1000.0f})) << round;
        EXPECT_EQ(gAimCurveSpeed, (Floats{0.0f, 1.0f, 2.0f, 4.0f, 8.0f, 1000.0f})) << round;
        EXPECT_EQ(gContrastCurveA, (Floats{0.0f, -0.1f, 0.15f, 0.25f, 0.28f})) << round;
        EXPECT_EQ(gContrastCurveB, (Floats{0.0f, 0.1f, 1.0f, 2.0f, 3.0f})) << round;
    }
    EXPECT_EQ(gTrophyDebugList, "120,117,6,7,8,9,10");
}

TEST(TuningTables, TheTweakFileIsNeverOpened)
{
    FileAccessRecorder recorder;
    EXPECT_TRUE(LoadTweakVariables("properties/vars.xml", false));
    EXPECT_TRUE(LoadTweakVariables("properties/vars.xml", true));
    // gtest evaluates the streamed message only when the check fails, so front() is called only on
    // a non-empty list.
    EXPECT_TRUE(recorder.Paths().empty()) << recorder.Paths().front();
    EXPECT_EQ(gAimCurveInput.size(), 6u);
    std::vector<float> unused;
    // Loading puts nothing under AimCurveInput in the debug variable store.
    EXPECT_FALSE(gDebugVars.GetFloatVecOpt("AimCurveInput", unused)) << "the store stays empty";
}

TEST(TuningTables, ColorNamesReplaceTheDrawingLayersNames)
{
    // A name set beforehand must vanish once the table is applied.
    Graphics::SetColorName(LarkString("stale"), 0x123456);
    ApplyColorNameTable();
    struct Case
    {
        const char* name;
        int value;
    };
    // Lookup ignores case ("SILVER"); -1 is the default that GetNamedColor returns for an unknown
    // name.
    const Case cases[] = {
        {"gold", 0xffcc44},   {"SILVER", 0xbbbbbb},  {"bronze", 0xff4444},    {"red", 0xff0000},
        {"hilite", 0x88ff00}, {"hilite2", 0x44ffff}, {"tuthilite", 0x88ff00}, {"chathilite", 0xffff00},
        {"stale", -1},        {"blue", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Graphics::GetNamedColor(LarkString(c.name), -1), c.value) << c.name;
    // Clears the names so later tests start with none.
    Graphics::ClearColorNames();
}
