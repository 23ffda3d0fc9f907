/*
 * Tests how the application keeps its settings in a file-backed registry. Each test makes its own
 * RegistryFolder and builds a SettingsApp, whose platform is a QuestionPlatform. The tests then
 * drive ReadFromRegistry, WriteToRegistry and the app's typed Registry* helpers. StoredInteger and
 * StoreInteger reach the registry directly under kKey, so a test can plant a value before the
 * application reads it, or check what it wrote without going through the application's own reads.
 * RegistryFolder::Restart saves and reloads the file to stand for the next run, and the folder's
 * constructor and destructor release the registry around each test.
 */
#include "app/LarkAppBase.h"

#include "graphics/NativeDisplay.h"
#include "platform/Platform.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"

#include "streams/Buffer.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// The full key the application's values land under. SettingsApp sets mRegistryKey without the
// "SOFTWARE\\" part, and KeyPathAndSubkeys and RegistryKeyComesFromTheStringTable show that prefix
// being added.
const char* const kKey = "SOFTWARE\\Morvi\\Glimmerfall";

// The test's own folder holding the registry file, loaded as the platform
// loads it at start-up. Restart saves the file and loads it again, as the
// next run of the program would.
class RegistryFolder
{
public:
    RegistryFolder()
    {
        // Drops whatever registry another test left loaded before loading this folder's file, so
        // values planted elsewhere are not read here.
        RegistryRelease();
        RegistryLoad(RegistryFile());
    }
    // The registry lets go of its file before the folder is removed.
    ~RegistryFolder() { RegistryRelease(); }
    // Copying is deleted because a copy's destructor would release the registry while the original
    // still relies on it.
    RegistryFolder(const RegistryFolder&) = delete;
    RegistryFolder& operator=(const RegistryFolder&) = delete;

    // Restart checks that the save produced exactly this path.
    std::string RegistryFile() const { return mFolder.Path("registry.bin"); }
    std::string Path(const std::string& name) const { return mFolder.Path(name); }

    // ASSERT_TRUE in a void method only returns from Restart, so a failed save skips the release
    // and reload; gtest still marks the test failed.
    void Restart()
    {
        ASSERT_TRUE(RegistrySave());
        ASSERT_TRUE(std::filesystem::exists(RegistryFile()));
        // The release comes before the load, so the reload sees only what reached the file, not
        // values still held in memory.
        RegistryRelease();
        RegistryLoad(RegistryFile());
    }

private:
    TestFolder mFolder;
};

// Logs the title and button set of every box to the trace, which outlives
// the application, so that what its destructor asks can be checked.
class QuestionPlatform : public TestPlatform
{
public:
    using TestPlatform::TestPlatform;

    // The logged form "Box(title|buttons)" is what AccelerationSwitchedOnIsKeptOrAskedAtExit
    // searches the trace for. The answer still comes from TestPlatform, which a test primes
    // through mBoxAnswers.
    int MsgBox(const LarkString& text, const LarkString& title, int buttons, int flag) override
    {
        Log("Box(" + title.ToStdString() + "|" + std::to_string(buttons) + ")");
        return TestPlatform::MsgBox(text, title, buttons, flag);
    }
};

class SettingsApp : public LarkAppBase
{
public:
    // With no trace given, the platform gets a null one; only tests that inspect the trace pass
    // their own.
    explicit SettingsApp(std::shared_ptr<CallTrace> trace = nullptr)
        : LarkAppBase([trace](LarkAppBase* app) { return new QuestionPlatform(app, trace); })
    {
        // Given without "SOFTWARE\\"; the tests find the values under kKey, so the application
        // adds that part itself.
        mRegistryKey = "Morvi\\Glimmerfall";
        mDisplayName = "Glimmerfall";
    }

    // The cast relies on mPlatform being the QuestionPlatform built by the factory passed in the
    // constructor.
    TestPlatform& Platform() { return *static_cast<TestPlatform*>(mPlatform); }
};

// A value as the registry holds it, read around the application.
bool StoredInteger(const std::string& key, const std::string& name, int& value)
{
    int type = 0;
    uint8_t bytes[4] = {};
    // length starts as the capacity of bytes.
    int length = 4;
    // A missing value or a type other than 4 returns false and leaves value untouched, which the
    // write checks rely on when they start value at -99.
    if (!RegistryReadValue(key, name, &type, bytes, &length) || type != 4)
        return false;
    // Bytes are joined low byte first. For example, bytes 0x84, 0x03, 0, 0 give 0x0384 = 900.
    value = int(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                uint32_t(bytes[3]) << 24);
    return true;
}

void StoreInteger(const std::string& name, int value)
{
    // Splits value low byte first to match StoredInteger. For example, -5 becomes FB FF FF FF,
    // which is how the PreferredX case plants a negative number. A failed write's ASSERT returns
    // only from this helper.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    ASSERT_TRUE(RegistryWriteValue(kKey, name, 4, bytes, 4));
}
}

// Writes every framework setting in one run and restarts. The next run must read them back, with
// mCleanExit true because this run's WriteToRegistry cleared the in-progress mark that its
// ReadFromRegistry set.
TEST(LarkAppBaseSettings, SettingsSurviveARestart)
{
    RegistryFolder folder;
    {
        SettingsApp app;
        // Reads first, as a real run does, so the in-progress mark is set before WriteToRegistry
        // clears it.
        app.ReadFromRegistry();
        app.mMusicVolume = 0.4;
        app.mSfxVolume = 0.57;
        app.mWindowed = false;
        app.mWidescreenStretch = true;
        app.mPreferredX = 40;
        app.mPreferredY = 30;
        app.mPreferredWidth = 1280;
        app.mPreferredHeight = 960;
        app.mCustomCursors = true;
        app.mWaitForVSync = true;
        app.WriteToRegistry();
        EXPECT_TRUE(app.RegistryWriteString("Player\\Name", "Ada"));
    }
    // The first app is gone by now, so the reload sees only what that run left in the registry.
    folder.Restart();
    SettingsApp app;
    app.ReadFromRegistry();
    EXPECT_NEAR(app.mMusicVolume, 0.4, 1e-9);
    EXPECT_NEAR(app.mSfxVolume, 0.57, 1e-9);
    EXPECT_FALSE(app.mWindowed);
    EXPECT_TRUE(app.mWidescreenStretch);
    EXPECT_EQ(app.mPreferredX, 40);
    EXPECT_EQ(app.mPreferredY, 30);
    EXPECT_EQ(app.mPreferredWidth, 1280);
    EXPECT_EQ(app.mPreferredHeight, 960);
    EXPECT_TRUE(app.mCustomCursors);
    EXPECT_TRUE(app.mWaitForVSync);
    EXPECT_TRUE(app.mCleanExit);
    std::string name;
    EXPECT_TRUE(app.RegistryReadString("Player\\Name", name));
    EXPECT_EQ(name, "Ada");
    // mWindowed false is stored as ScreenMode 1; FrameworkKeysReadAsStored shows that a nonzero
    // mode such as 2 reads back as full screen.
    int screenMode = -1;
    EXPECT_TRUE(StoredInteger(kKey, "ScreenMode", screenMode));
    EXPECT_EQ(screenMode, 1);
}

TEST(LarkAppBaseSettings, InProgressReportsAnUncleanPreviousRun)
{
    RegistryFolder folder;
    {
        SettingsApp app;
        app.ReadFromRegistry();
        EXPECT_TRUE(app.mCleanExit) << "a first run";
        // The process dies here: nothing after this reaches the file.
        RegistryRelease();
    }
    // Loads the file again as a fresh process would; the next run must find the unclean first run.
    RegistryLoad(folder.RegistryFile());
    {
        SettingsApp app;
        app.ReadFromRegistry();
        EXPECT_FALSE(app.mCleanExit);
        // Clears the mark, so the run after the restart reads a clean exit again.
        app.WriteToRegistry();
    }
    folder.Restart();
    {
        SettingsApp app;
        app.mScreenSaverMode = true; // a screen-saver run does not mark the run
        app.ReadFromRegistry();
        EXPECT_TRUE(app.mCleanExit);
    }
    // The screen-saver run set no mark, so the following normal run also reads a clean exit.
    folder.Restart();
    SettingsApp app;
    app.ReadFromRegistry();
    EXPECT_TRUE(app.mCleanExit);
}

TEST(LarkAppBaseSettings, FrameworkKeysReadAsStored)
{
    struct Case
    {
        const char* mName;
        int mValue;
        std::function<bool(SettingsApp&)> mCheck;
    };
    // Volumes are stored as percents and clamped on reading: 85 gives 0.85, 150 gives 1.0 and -20
    // gives 0.0. Any nonzero flag reads as true, as CustomCursors 7 shows.
    const Case cases[] = {
        {"MusicVolume", 85, [](SettingsApp& a) { return a.mMusicVolume == 0.85; }},
        {"MusicVolume", 150, [](SettingsApp& a) { return a.mMusicVolume == 1.0; }},
        {"SfxVolume", -20, [](SettingsApp& a) { return a.mSfxVolume == 0.0; }},
        {"SfxVolume", 0, [](SettingsApp& a) { return a.mSfxVolume == 0.0; }},
        {"ScreenMode", 2, [](SettingsApp& a) { return !a.mWindowed; }},
        {"ScreenMode", 0, [](SettingsApp& a) { return a.mWindowed; }},
        {"WSStretch", 1, [](SettingsApp& a) { return a.mWidescreenStretch; }},
        {"PreferredX", -5, [](SettingsApp& a) { return a.mPreferredX == -5; }},
        {"PreferredHeight", 900, [](SettingsApp& a) { return a.mPreferredHeight == 900; }},
        {"CustomCursors", 7, [](SettingsApp& a) { return a.mCustomCursors; }},
        {"WaitForVSync", 1, [](SettingsApp& a) { return a.mWaitForVSync; }},
        {"InProgress", 1, [](SettingsApp& a) { return !a.mCleanExit; }},
        {"Muted", 1, [](SettingsApp& a) { return a.mMuteCount == 0; }}, // only while remembering mutes
    };
    // Each case gets a fresh folder, so only its one value is stored when the app reads.
    for (const Case& c : cases)
    {
        RegistryFolder folder;
        StoreInteger(c.mName, c.mValue);
        SettingsApp app;
        app.ReadFromRegistry();
        EXPECT_TRUE(c.mCheck(app)) << c.mName << " = " << c.mValue;
    }

    // A second pass with several keys at once, with mute remembering switched on.
    RegistryFolder folder;
    StoreInteger("Muted", 1);
    // One percent: the read must give 0.01.
    StoreInteger("MusicVolume", 1);
    // A value of the wrong type is not read.
    ASSERT_TRUE(RegistryWriteValue(kKey, "SfxVolume", 1, "50", 2));
    SettingsApp app;
    // Muted is read into mMuteCount only when mRememberMute is set before the read; the Muted case
    // above, without it, expects 0.
    app.mRememberMute = true;
    app.ReadFromRegistry();
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.01);
    // The text value of type 1 is skipped, so SfxVolume keeps the 0.85 the app holds when nothing
    // usable is stored.
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.85);
}

TEST(LarkAppBaseSettings, FrameworkKeysWriteAsStored)
{
    RegistryFolder folder;
    SettingsApp app;
    // Volumes are stored as whole percents: the expectations take 0.857 to 85 and 0.57 to 57.
    app.mMusicVolume = 0.857;
    app.mSfxVolume = 0.57;
    app.mRememberMute = true;
    // With 2 mutes of which 1 is automatic, one mute the player chose remains, so Muted is stored
    // as 1.
    app.mMuteCount = 2;
    app.mAutoMuteCount = 1;
    app.WriteToRegistry();
    struct Case
    {
        const char* mName;
        int mExpected;
    };
    // Untouched fields show what a fresh SettingsApp writes, such as PreferredX -1 and
    // PreferredWidth 0. InProgress 0 shows that WriteToRegistry clears the run mark.
    const Case cases[] = {{"MusicVolume", 85},   {"SfxVolume", 57},    {"Muted", 1},
                          {"ScreenMode", 0},     {"WSStretch", 0},     {"PreferredX", -1},
                          {"PreferredWidth", 0}, {"CustomCursors", 0}, {"InProgress", 0},
                          {"WaitForVSync", 0}};
    for (const Case& c : cases)
    {
        int value = -99;
        EXPECT_TRUE(StoredInteger(kKey, c.mName, value)) << c.mName;
        EXPECT_EQ(value, c.mExpected) << c.mName;
    }
    // 1 mute with 1 automatic leaves none the player chose, so Muted drops to 0.
    app.mMuteCount = 1; // muted only by minimizing
    app.WriteToRegistry();
    int muted = -1;
    EXPECT_TRUE(StoredInteger(kKey, "Muted", muted));
    EXPECT_EQ(muted, 0);
}

TEST(LarkAppBaseSettings, EmptyRegistryKeyStoresNothing)
{
    RegistryFolder folder;
    SettingsApp app;
    // With an empty key, every typed helper answers false, and ReadFromRegistry and
    // WriteToRegistry create nothing under SOFTWARE.
    app.mRegistryKey.clear();
    EXPECT_FALSE(app.RegistryWriteInteger("Volume", 3));
    int value = 0;
    EXPECT_FALSE(app.RegistryReadInteger("Volume", value));
    std::vector<std::string> names;
    EXPECT_FALSE(RegistryGetValueNames("SOFTWARE", names)) << "no key was created";
    app.ReadFromRegistry();
    app.WriteToRegistry();
    EXPECT_FALSE(RegistryGetValueNames("SOFTWARE", names));
}

TEST(LarkAppBaseSettings, KeyPathAndSubkeys)
{
    RegistryFolder folder;
    SettingsApp app;
    app.mRegistryKey = "Morvi\\Glimmerfall\\"; // one trailing separator is dropped
    EXPECT_TRUE(app.RegistryWriteInteger("Level", 4));
    // Backslashes in a value name split off subkeys: the last part is the value name and the rest
    // is placed under the app's key, as the direct read under kKey\\Profiles\\Ada confirms.
    EXPECT_TRUE(app.RegistryWriteInteger("Profiles\\Ada\\Level", 12));
    int value = 0;
    EXPECT_TRUE(StoredInteger(kKey, "Level", value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(StoredInteger(std::string(kKey) + "\\Profiles\\Ada", "Level", value));
    EXPECT_EQ(value, 12);

    std::vector<std::string> names;
    // A trailing separator on a subkey path is accepted here too.
    EXPECT_TRUE(app.RegistryGetValueNames("Profiles\\Ada\\", names));
    EXPECT_EQ(names, std::vector<std::string>{"Level"});

    app.RegistryEraseValue("Profiles\\Ada\\Level");
    EXPECT_FALSE(app.RegistryReadInteger("Profiles\\Ada\\Level", value));
    EXPECT_TRUE(app.RegistryWriteInteger("Profiles\\Ada\\Stars", 3));
    // Erasing a key removes its subkeys and values. A second erase answers false because nothing
    // is left, while the parent's own Level survives.
    EXPECT_TRUE(app.RegistryEraseKey("Profiles"));
    EXPECT_FALSE(app.RegistryReadInteger("Profiles\\Ada\\Stars", value));
    EXPECT_FALSE(app.RegistryEraseKey("Profiles"));
    EXPECT_TRUE(app.RegistryReadInteger("Level", value));
}

TEST(LarkAppBaseSettings, TypedValuesKeepTheirTypes)
{
    RegistryFolder folder;
    SettingsApp app;
    std::string text;
    EXPECT_TRUE(app.RegistryWriteString("Fits", std::string(1022, 'x')));
    EXPECT_TRUE(app.RegistryReadString("Fits", text));
    EXPECT_EQ(text.size(), 1022u);
    // The write of 1023 characters still answers true, yet reading it back answers false, while
    // 1022 round-trips.
    EXPECT_TRUE(app.RegistryWriteString("TooLong", std::string(1023, 'x')));
    EXPECT_FALSE(app.RegistryReadString("TooLong", text));

    // Wide text is stored as UTF-16 units and comes back wide.
    LarkString wide = LarkString::LarkStringFromWideCString(U"\u0416\u00e9");
    ASSERT_TRUE(wide.IsWide());
    EXPECT_TRUE(app.RegistryWriteLarkString("Wide", wide));
    uint8_t bytes[16];
    uint32_t length = sizeof(bytes);
    EXPECT_TRUE(app.RegistryReadData("Wide", bytes, &length));
    // Two UTF-16 units take 4 bytes, low byte first: U+0416 gives 0x16 then 0x04.
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(bytes[0], 0x16);
    EXPECT_EQ(bytes[1], 0x04);
    LarkString back;
    EXPECT_TRUE(app.RegistryReadLarkString("Wide", back));
    EXPECT_TRUE(back.IsWide());
    EXPECT_TRUE(back.Equals(wide));

    // A narrow LarkString is stored as plain text, so RegistryReadString reads it and it comes
    // back narrow.
    EXPECT_TRUE(app.RegistryWriteLarkString("Narrow", "Glimmer"));
    EXPECT_TRUE(app.RegistryReadString("Narrow", text));
    EXPECT_EQ(text, "Glimmer");
    EXPECT_TRUE(app.RegistryReadLarkString("Narrow", back));
    EXPECT_FALSE(back.IsWide());
    EXPECT_TRUE(back.EqualsCString("Glimmer"));

    // A read of another type answers false and leaves the value.
    int number = 77;
    EXPECT_FALSE(app.RegistryReadInteger("Narrow", number));
    EXPECT_EQ(number, 77);
    EXPECT_TRUE(app.RegistryWriteBoolean("Flag", true));
    bool flag = false;
    EXPECT_TRUE(app.RegistryReadBoolean("Flag", flag));
    EXPECT_TRUE(flag);
    length = sizeof(bytes);
    // A boolean reads neither as data nor as a string; each typed read checks the stored type.
    EXPECT_FALSE(app.RegistryReadData("Flag", bytes, &length));
    EXPECT_FALSE(app.RegistryReadLarkString("Flag", back));
    const uint8_t blob[3] = {1, 2, 3};
    EXPECT_TRUE(app.RegistryWriteData("Blob", blob, 3));
    length = sizeof(bytes);
    EXPECT_TRUE(app.RegistryReadData("Blob", bytes, &length));
    EXPECT_EQ(length, 3u);
    EXPECT_FALSE(app.RegistryReadString("Missing", text));
}

TEST(LarkAppBaseSettings, RegistryKeyComesFromTheStringTable)
{
    RegistryFolder folder;
    SettingsApp app;
    // A "RegistryKey" string set before ReadFromRegistry replaces mRegistryKey for this run.
    app.SetString("RegistryKey", "Morvi\\Glimmerfall Deluxe");
    app.ReadFromRegistry();
    EXPECT_EQ(app.mRegistryKey, "Morvi\\Glimmerfall Deluxe");
    int inProgress = 0;
    EXPECT_TRUE(StoredInteger("SOFTWARE\\Morvi\\Glimmerfall Deluxe", "InProgress", inProgress));
    // The in-progress mark lands under the new key, so every later access uses it.
    EXPECT_EQ(inProgress, 1);
}

TEST(LarkAppBaseSettings, AccelerationSwitchedOnIsKeptOrAskedAtExit)
{
    struct Case
    {
        const char* mName;
        int mStored; // -1: no "Is3D" stored
        bool mRecommend;
        bool mSwitchOn; // true: on during the run, false: switched off
        int mAnswer;
        bool mAsked;
        int mStoredAfter; // -1: none
        bool mQueried;    // the platform's Query3DOnExit
    };
    // Without a recommendation or stored choice, switching on leads to a box at exit: yes stores 1
    // and no stores nothing. A recommendation or a stored choice skips the box, calls
    // Query3DOnExit and stores 1. Switching off does neither.
    const Case cases[] = {
        {"switched on, player keeps it", -1, false, true, Platform::ANSWER_YES, true, 1, false},
        {"switched on, player declines", -1, false, true, Platform::ANSWER_NO, true, -1, false},
        {"the display recommends it", -1, true, true, 0, false, 1, true},
        {"a stored choice is updated", 0, false, true, 0, false, 1, true},
        {"switched off", -1, false, false, 0, false, -1, false},
    };
    for (const Case& c : cases)
    {
        RegistryFolder folder;
        if (c.mStored >= 0)
            StoreInteger("Is3D", c.mStored);
        auto trace = std::make_shared<CallTrace>();
        {
            SettingsApp app(trace);
            app.Platform().mRecommend3D = c.mRecommend;
            app.Platform().mBoxAnswers = {c.mAnswer};
            // mDefault3D starts opposite to the switch so the call is a change, unless a planted
            // value sets it to match the stored choice.
            app.mDefault3D = !c.mSwitchOn;
            if (c.mStored >= 0)
                app.mDefault3D = c.mStored != 0;
            app.MakeWindow();
            app.Set3DAcceleration(c.mSwitchOn, true);
        }
        // The app is destroyed by now, so the shared trace holds what its exit asked.
        std::vector<std::string> entries = trace->Entries();
        bool asked = std::find(entries.begin(), entries.end(),
                               "Box(Glimmerfall Hardware Acceleration Confirmation|36)") != entries.end();
        bool queried = std::find(entries.begin(), entries.end(), "Query3DOnExit") != entries.end();
        EXPECT_EQ(asked, c.mAsked) << c.mName;
        EXPECT_EQ(queried, c.mQueried) << c.mName;
        int stored = -1;
        StoredInteger(kKey, "Is3D", stored);
        // Where the case expects no new value (-1), the planted value must remain, or stay absent
        // as -1.
        EXPECT_EQ(stored, c.mStoredAfter >= 0 ? c.mStoredAfter : c.mStored) << c.mName;
    }
}

TEST(LarkAppBaseSettings, StoredAccelerationChoosesTheFirstDisplay)
{
    RegistryFolder folder;
    // A stored 1 must make MakeWindow start accelerated without any call to Set3DAcceleration.
    StoreInteger("Is3D", 1);
    SettingsApp app;
    app.MakeWindow();
    EXPECT_TRUE(app.Is3DAccelerated());
}

TEST(LarkAppBaseSettings, WholeFilesAreWrittenAndRead)
{
    RegistryFolder folder;
    SettingsApp app;
    // The folders in this path do not exist yet; the write must still succeed.
    const std::string path = folder.Path("saves/slot 1/game.dat");
    const char data[] = "level 12";
    EXPECT_TRUE(app.WriteBytesToFile(path, data, 8, false));
    Buffer buffer;
    EXPECT_TRUE(app.ReadBufferFromFile(path, buffer, false));
    // ASSERT rather than EXPECT, because the next line reads 8 bytes from the buffer.
    ASSERT_EQ(buffer.GetDataLen(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), 8), "level 12");

    Buffer other;
    other.WriteString("two");
    EXPECT_TRUE(app.WriteBufferToFile(folder.Path("other.dat"), other));
    Buffer back;
    EXPECT_TRUE(app.ReadBufferFromFile(folder.Path("other.dat"), back, true));
    EXPECT_EQ(back.ReadString(), "two");

    // Nothing to write still makes the file, but does not count as written;
    // an empty or missing file reads as missing.
    EXPECT_FALSE(app.WriteBytesToFile(folder.Path("empty.dat"), data, 0, false));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("empty.dat")));
    EXPECT_FALSE(app.ReadBufferFromFile(folder.Path("empty.dat"), back, false));
    EXPECT_FALSE(app.ReadBufferFromFile(folder.Path("missing.dat"), back, false));
}

TEST(LarkAppBaseSettings, PlaybackReplaysRecordedAnswers)
{
    RegistryFolder folder;
    const std::string path = folder.Path("notes.txt");
    // Written through a throwaway app before recording, so "first" is the content the recording
    // sees.
    ASSERT_TRUE(SettingsApp().WriteBytesToFile(path, "first", 5, true));
    StoreInteger("Level", 4);
    Buffer stream;
    {
        SettingsApp app;
        app.mDemoFileName = folder.Path("recorded.dmo");
        // While recording, the registry and file answers below go into mDemoBuffer, which is
        // copied before the app is destroyed.
        app.mRecording = true;
        int level = 0;
        EXPECT_TRUE(app.RegistryReadInteger("Level", level));
        EXPECT_TRUE(app.RegistryWriteInteger("Stars", 9));
        Buffer file;
        EXPECT_TRUE(app.ReadBufferFromFile(path, file, false));
        Buffer empty;
        EXPECT_FALSE(app.ReadBufferFromFile(folder.Path("missing.txt"), empty, false));
        stream = app.mDemoBuffer;
    }

    // The run that is replayed sees what the recorded run saw.
    StoreInteger("Level", 40);
    ASSERT_TRUE(SettingsApp().WriteBytesToFile(path, "second", 6, true));
    SettingsApp app;
    app.mDemoFileName = folder.Path("played.dmo");
    app.mPlayback = true;
    app.mDemoBuffer = stream;
    // Rewinds the copy so playback reads from the start. The calls below repeat the recorded ones
    // in the same order: read Level, write Stars, read the file, read the missing file.
    app.mDemoBuffer.SeekFront();
    int level = 0;
    EXPECT_TRUE(app.RegistryReadInteger("Level", level));
    EXPECT_EQ(level, 4);
    EXPECT_TRUE(app.RegistryWriteInteger("Stars", 1));
    Buffer file;
    EXPECT_TRUE(app.ReadBufferFromFile(path, file, false));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetDataPtr()), size_t(file.GetDataLen())),
              "first");
    Buffer empty;
    EXPECT_FALSE(app.ReadBufferFromFile(folder.Path("missing.txt"), empty, false));
    int stars = 0;
    EXPECT_TRUE(StoredInteger(kKey, "Stars", stars));
    EXPECT_EQ(stars, 9) << "playback does not write the registry";
}
