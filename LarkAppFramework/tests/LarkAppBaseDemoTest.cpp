/*
 * Tests LarkAppBase's demo recording and playback: command-line parsing of the demo options,
 * checks on demo files, the bit stream of commands, replay of outside answers (file reads,
 * settings, value names, strings) and the playback keys. DemoApp replaces the base widget manager
 * with LogWidgetManager, which stamps every input it gets with the update number into a Log the
 * app owns. ScriptedApp feeds events through the platform's pump hook at chosen update counts and
 * reads files during updates. RunScripted runs such an app to its quit, first recording and then
 * playing back, so the two logs can be compared. The death tests expect bad input to end the
 * process with status 1 and a message.
 */
#include "app/LarkAppBase.h"

#include "app/DemoFile.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TraceApp.h"
#include "widgets/WidgetManager.h"

#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "math/MersenneTwister.h"
#include "files/PathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

using namespace Lark;

namespace
{
using Log = std::vector<std::string>;

// Notes each display it makes to the application, as the SDL platform does.
class DemoPlatform : public TestPlatform
{
public:
    using TestPlatform::TestPlatform;
    // Calls the base first and reports the display to the demo logic only when it was made,
    // passing 60 as it stands; a failed display is never noted.
    int MakeDisplay(bool recreate) override
    {
        int result = TestPlatform::MakeDisplay(recreate);
        if (result == RESULT_OK)
            mApp->DemoNoteDisplay(60);
        return result;
    }
};

// Logs the input the widgets receive, stamped with the update number, and
// lets the application act at the start of each update.
class LogWidgetManager : public WidgetManager
{
public:
    // The log is held by reference, so it must outlive this manager; DemoApp keeps both as members
    // of one object.
    LogWidgetManager(LarkAppBase* app, Log& log, std::function<void()> onUpdate)
        : WidgetManager(app), mLog(log), mOnUpdate(std::move(onUpdate))
    {
    }

    // Prefixes the update count as "u<n> ", so key 65 at update 12 is logged as "u12 keydown 65",
    // the form the expected entries in PlaybackRepeatsARecordedRun use.
    void Note(const std::string& text) { mLog.push_back("u" + std::to_string(mApp->mUpdateCount) + " " + text); }

    // Widgets see positions; a repeated position is no news to them.
    void MouseMove(int32_t x, int32_t y) override
    {
        // The filter starts from 0,0, so a first move to 0,0 would not be logged; every call is
        // still forwarded to the base.
        if (x != mSeenX || y != mSeenY)
            Note("move " + std::to_string(x) + "," + std::to_string(y));
        mSeenX = x;
        mSeenY = y;
        WidgetManager::MouseMove(x, y);
    }
    void MouseDown(int32_t x, int32_t y, int32_t code) override
    {
        Note("down " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(code));
        WidgetManager::MouseDown(x, y, code);
    }
    void MouseUp(int32_t x, int32_t y, int32_t code) override
    {
        Note("up " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(code));
        WidgetManager::MouseUp(x, y, code);
    }
    // Not forwarded to the base. The logged steps are what the widgets receive: the script posts
    // 240 and -120 and the recording expects "wheel 2" and "wheel -1".
    void MouseWheel(int32_t steps) override { Note("wheel " + std::to_string(steps)); }
    bool KeyDown(int32_t key) override
    {
        Note("keydown " + std::to_string(key));
        // Runs before the base handles the key, so the hook acts in the middle of event handling,
        // where ScriptedApp does a file read on key 65.
        if (mOnKey)
            mOnKey(key);
        return WidgetManager::KeyDown(key);
    }
    bool KeyUp(int32_t key) override
    {
        Note("keyup " + std::to_string(key));
        return WidgetManager::KeyUp(key);
    }
    bool KeyChar(uint32_t c) override
    {
        Note("char " + std::to_string(c));
        return WidgetManager::KeyChar(c);
    }
    void GotAppFocus() override
    {
        Note("focus");
        WidgetManager::GotAppFocus();
    }
    void LostAppFocus() override
    {
        Note("unfocus");
        WidgetManager::LostAppFocus();
    }
    bool UpdateFrame() override
    {
        // Runs before the base update, so the app's per-update actions see mUpdateCount as it is
        // at the start of that update.
        mOnUpdate();
        return WidgetManager::UpdateFrame();
    }

    // Optional hook for each key press; when empty, KeyDown only logs and forwards.
    std::function<void(int32_t)> mOnKey;

private:
    Log& mLog;
    std::function<void()> mOnUpdate;
    // Last position seen by MouseMove, used only to drop repeats from the log.
    int32_t mSeenX = 0;
    int32_t mSeenY = 0;
};

// Records into its stream and leaves no demo file behind.
struct RecordingApp : TraceApp
{
    // Sets the flag directly, so the DemoRecord and DemoSync calls write to mDemoBuffer without
    // any command-line parsing or Init.
    RecordingApp() { mRecording = true; }
    ~RecordingApp() override
    {
        // Done in the derived destructor, which runs before the base destructor, so the base sees
        // recording off and an empty buffer.
        mRecording = false;
        mDemoBuffer.Clear();
    }
};

// A whole-file read as the application's file operations make it.
std::string ReadThroughDemo(LarkAppBase& app, const std::string& path)
{
    Buffer data;
    // While recording, the lambda reads the disk and the result goes into the stream. During
    // playback the stream gives the answer, so later changes on disk do not show.
    bool found = app.DemoSyncFileRead(data, [&path](Buffer& out) { return ReadFileToBuffer(path, out); });
    if (!found)
        return "<missing>";
    return std::string(reinterpret_cast<const char*>(data.GetDataPtr()), size_t(data.GetDataLen()));
}

// An application on the demo platform whose widget root logs its input.
class DemoApp : public LarkAppBase
{
public:
    // The platform factory makes a DemoPlatform, which is what lets GetPlatform cast to
    // TestPlatform. The command line is stored here so Init can parse it.
    explicit DemoApp(const std::string& commandLine = "prog")
        : LarkAppBase([](LarkAppBase* app) { return new DemoPlatform(app); })
    {
        GetPlatform().mCommandLine = commandLine;
        // The base's widget manager is deleted and replaced. The update hook calls the virtual
        // OnUpdate only later, once construction has finished, so a ScriptedApp override is
        // reached.
        delete mWidgetManager;
        mLogRoot = new LogWidgetManager(this, mLog, [this]() { OnUpdate(); });
        mWidgetManager = mLogRoot;
    }

    TestPlatform& GetPlatform() { return *static_cast<TestPlatform*>(mPlatform); }
    void Note(const std::string& text) { mLogRoot->Note(text); }
    // Logs one draw from the generator after Init has set the seed, so equal logs from a recording
    // and its playback also show that both runs used the same seed.
    void InitHook() override { Note("random " + std::to_string(RandomIntBelow(1000000))); }
    virtual void OnUpdate() {}

    Log mLog;
    LogWidgetManager* mLogRoot;
};

// The scripted run: input posted at given updates, file reads and a file
// test during updates and inside a key handler, in folder (ending in '/').
class ScriptedApp : public DemoApp
{
public:
    ScriptedApp(const std::string& commandLine, const std::string& folder, bool postInput)
        : DemoApp(commandLine), mFolder(folder)
    {
        // Key 65 makes a file read inside key handling, so the stream must replay an outside
        // answer between input events of the same update.
        mLogRoot->mOnKey = [this](int32_t key) {
            if (key == 65)
                Note("read in key " + ReadThroughDemo(*this, mFolder + "data.txt"));
        };
        // The playback run passes false, so its events come only from the demo stream.
        if (postInput)
            Script();
        // A guard against a playback that never ends: a live quit.
        GetPlatform().mOnPump = [this]() {
            // After 20000 pumps a quit is queued whatever the script says, so a run cannot go on
            // for ever.
            if (++mPumps > 20000)
                QueueAppEvent(EVENT_QUIT, 0, 0, 0, nullptr);
            auto due = mScript.find(mUpdateCount);
            if (due == mScript.end())
                return;
            for (const QueuedEvent& e : due->second)
                QueueAppEvent(e.mKind, e.mKey, e.mX, e.mY, nullptr);
            // Each update's events are erased once they are queued, so they are posted once even
            // when the pump runs several times during that update.
            mScript.erase(due);
        };
    }

    void OnUpdate() override
    {
        // The playback run changes data.txt and removes flag.txt before it starts, so equal logs
        // show that these answers came from the stream and not from the disk.
        if (mUpdateCount == 10 || mUpdateCount == 40)
            Note("read " + ReadThroughDemo(*this, mFolder + "data.txt"));
        if (mUpdateCount == 20)
            Note(std::string("exists ") + (FileExists(mFolder + "flag.txt", true) ? "yes" : "no"));
    }

    // Events for the same update are appended in order and queued in that order by the pump hook.
    void Post(int32_t update, int32_t kind, int32_t key, int32_t x = 0, int32_t y = 0)
    {
        QueuedEvent e;
        e.mKind = kind;
        e.mKey = key;
        e.mX = x;
        e.mY = y;
        mScript[update].push_back(e);
    }

    void Script()
    {
        // The down and up at 5 come at the position of the move at 3, so the logging manager
        // writes no extra move for them.
        Post(2, EVENT_MOUSE_MOVE, 0, 100, 100);
        Post(3, EVENT_MOUSE_MOVE, 0, 110, 95);
        // The expected log shows left down as code 1, right up as -1 and middle down as 3, so the
        // button kind reaches the widgets as its code.
        Post(5, EVENT_LBUTTON_DOWN, 1, 110, 95);
        Post(5, EVENT_LBUTTON_UP, 0, 110, 95);
        Post(8, EVENT_RBUTTON_DOWN, 1, 400, 300);
        Post(8, EVENT_RBUTTON_UP, 0, 400, 300);
        Post(9, EVENT_MOUSE_MOVE, 0, 369, 331); // exactly 31 back on both axes
        Post(12, EVENT_KEY_DOWN, 65);
        Post(12, EVENT_CHAR, 'a');
        Post(12, EVENT_KEY_UP, 65);
        Post(13, EVENT_CHAR, 0x263A);
        Post(30, EVENT_WHEEL, 240);
        Post(30, EVENT_WHEEL, -120);
        Post(35, EVENT_FOCUS, 1);
        Post(36, EVENT_FOCUS, 0);
        Post(60, EVENT_MBUTTON_DOWN, 1, -20, 5); // left of the screen
        Post(60, EVENT_MBUTTON_UP, 0, -20, 5);
        // The quit at 77 ends Start; PlaybackRepeatsARecordedRun expects both runs to end at
        // update 77.
        Post(77, EVENT_QUIT, 0);
    }

    const std::string mFolder;
    std::map<int32_t, std::vector<QueuedEvent>> mScript;
    int mPumps = 0;
};

struct RunResult
{
    Log mLog;
    uint32_t mSeed = 0;
    int32_t mEndUpdate = 0;
};

// The clock differs between the two calls, so an equal seed in playback shows that the seed comes
// from the demo file and not from the time. Start returns once a quit is handled, and the results
// are copied out before the app is destroyed.
RunResult RunScripted(const std::string& commandLine, const std::string& folder, bool postInput,
                      int64_t timeSeconds)
{
    ScriptedApp app(commandLine, folder, postInput);
    app.GetPlatform().mTimeSeconds = timeSeconds;
    app.Init();
    app.Start();
    RunResult result;
    result.mLog = app.mLog;
    result.mSeed = app.mRandomSeed;
    result.mEndUpdate = app.mUpdateCount;
    return result;
}

bool Contains(const Log& log, const std::string& entry)
{
    // Matches whole entries only; a partial string is not found.
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Reads the headers of a recorded stream as (delta, short form, id).
std::vector<std::array<int32_t, 3>> Headers(Buffer stream, int count)
{
    stream.SeekFront();
    std::vector<std::array<int32_t, 3>> headers;
    for (int i = 0; i < count; ++i)
    {
        int32_t delta = stream.ReadNumBits(4, false);
        int32_t shortForm = stream.ReadNumBits(1, false);
        int32_t id = stream.ReadNumBits(shortForm ? 1 : 5, false);
        headers.push_back({delta, shortForm, id});
    }
    return headers;
}

// A demo file for this test program holding the given stream.
std::vector<uint8_t> DemoBytes(const Buffer& stream, int32_t endUpdate)
{
    DemoFile file;
    // This is the identity the test program expects; BadDemoFilesEndWithStatusOne changes one byte
    // of it to get a program mismatch.
    file.mIdentity = "1.0-test";
    file.mSeed = 1234;
    file.mEndUpdate = endUpdate;
    // An empty stream leaves mStream empty, and the copy is skipped.
    if (stream.GetDataLen() > 0)
        file.mStream.assign(stream.GetDataPtr(), stream.GetDataPtr() + stream.GetDataLen());
    return file.Serialise();
}
}

// One scripted run is recorded to a file, the files it reads are changed, and then it is replayed
// from that file. The replay must give the same log, seed and end update.
TEST(LarkAppBaseDemo, PlaybackRepeatsARecordedRun)
{
    TestFolder root;
    // A space in the folder's name: the demo file option is quoted.
    const std::string folder = root.Path("recorded run/");
    root.Write("recorded run/data.txt", "first contents");
    root.Write("recorded run/flag.txt", "x");
    // The quotes wrap the whole option so that the space in the folder does not split it.
    std::string demoOption = "\"-demofile=" + (folder + "run.dmo") + "\"";

    RunResult recorded = RunScripted("prog -record " + demoOption, folder, true, 1700000000);
    ASSERT_TRUE(FileExists(folder + "run.dmo"));

    // The world changes between the runs; the replay must not see it.
    root.Write("recorded run/data.txt", "changed");
    RemoveFile(folder + "flag.txt");
    // The program path is quoted and contains a space, so splitting must skip it as one token.
    RunResult played = RunScripted("\"/opt/my game/prog\" -play " + demoOption, folder, false, 1800000000);

    EXPECT_EQ(played.mSeed, recorded.mSeed);
    EXPECT_EQ(played.mEndUpdate, recorded.mEndUpdate);
    EXPECT_EQ(recorded.mEndUpdate, 77);
    EXPECT_EQ(played.mLog, recorded.mLog);
    // The recording itself saw what was scripted.
    for (const char* entry : {"u2 move 100,100", "u5 down 110,95 1", "u8 up 400,300 -1", "u9 move 369,331",
                              "u10 read first contents", "u12 keydown 65", "u12 read in key first contents",
                              "u12 char 97", "u13 char 9786", "u20 exists yes", "u30 wheel 2", "u30 wheel -1",
                              "u35 focus", "u36 unfocus", "u40 read first contents", "u60 down -20,5 3"})
        EXPECT_TRUE(Contains(recorded.mLog, entry)) << entry;
}

TEST(LarkAppBaseDemo, CommandLineOptions)
{
    // Relative demo file names are placed in this data folder. In the table a leading '@' stands
    // for that folder.
    DataFolderScope dataFolder("/home/player/.local/share/Morvi/Glimmerfall");
    struct Case
    {
        const char* line;
        bool playback;
        bool recording;
        int32_t playNumber;
        int32_t recordNumber;
        const char* demoFile;
        const char* startDir;
        bool screenSaver;
    };
    const std::string data = "/home/player/.local/share/Morvi/Glimmerfall/";
    const Case cases[] = {
        {"-play", true, false, -1, -1, "larkapp.dmo", "", false},
        {"-playnum=3", true, false, 2, -1, "larkapp.dmo", "", false},
        {"-playnum=0", true, false, 0, -1, "larkapp.dmo", "", false},
        {"-playnum=-7", true, false, 0, -1, "larkapp.dmo", "", false},
        {"-playnum=99999999999", true, false, INT32_MAX - 1, -1, "larkapp.dmo", "", false},
        {"-record", false, true, -1, -1, "larkapp.dmo", "", false},
        {"-recnum=5", false, true, -1, 4, "larkapp.dmo", "", false},
        {"-play -record", false, true, -1, -1, "larkapp.dmo", "", false},
        {"-record -play", true, false, -1, -1, "larkapp.dmo", "", false},
        {"-demofile=mine.dmo", false, false, -1, -1, "@mine.dmo", "", false},
        {"-demofile=/tmp/a.dmo", false, false, -1, -1, "/tmp/a.dmo", "", false},
        {"\"-demofile=/tmp/with space/a=b.dmo\"", false, false, -1, -1, "/tmp/with space/a=b.dmo", "", false},
        {"-demofile=\"../up.dmo\"", false, false, -1, -1, "@../up.dmo", "", false},
        {"-changedir=/srv/game;rm -screensaver", false, false, -1, -1, "larkapp.dmo", "/srv/game;rm", true},
        {"-changedir=\"/srv/my game/$(x)\"", false, false, -1, -1, "larkapp.dmo", "/srv/my game/$(x)", false},
        {"-crash", false, false, -1, -1, "larkapp.dmo", "", false},
        {"", false, false, -1, -1, "larkapp.dmo", "", false},
    };
    for (const Case& c : cases)
    {
        TraceApp app;
        // Cleared so that each case's start directory comes only from the parse.
        app.mStartDir.clear();
        app.ParseCommandLineString(c.line);
        // For example, "@mine.dmo" becomes the data folder followed by "mine.dmo", and
        // "/tmp/a.dmo" is used as it is.
        std::string expectedFile = c.demoFile[0] == '@' ? data + (c.demoFile + 1) : c.demoFile;
        EXPECT_EQ(app.mPlayback, c.playback) << c.line;
        EXPECT_EQ(app.mRecording, c.recording) << c.line;
        EXPECT_EQ(app.mPlayNumber, c.playNumber) << c.line;
        EXPECT_EQ(app.mRecordNumber, c.recordNumber) << c.line;
        EXPECT_EQ(app.mDemoFileName, expectedFile) << c.line;
        EXPECT_EQ(app.mStartDir, c.startDir) << c.line;
        EXPECT_EQ(app.mScreenSaverMode, c.screenSaver) << c.line;
        // The flag is reset before the destructor, because the "-record" cases set it.
        app.mRecording = false; // no demo file at exit
    }
}

TEST(LarkAppBaseDemo, CommandLineSplitsIntoPairs)
{
    struct PairApp : TraceApp
    {
        std::vector<std::pair<std::string, std::string>> mPairs;
        // Records each name and value it is given and does not call the base, so unknown options
        // do not end the test.
        void HandleCmdLineParam(const std::string& name, const std::string& value) override
        {
            mPairs.emplace_back(name, value);
        }
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case
    {
        const char* line;
        Pairs pairs;
    };
    const Case cases[] = {
        {"prog -a=1 -b", {{"-a", "1"}, {"-b", ""}}},
        {"prog  -a=\"x y\"  -b=2", {{"-a", "x y"}, {"-b", "2"}}},
        {"prog \"-quoted name\"=v", {{"-quoted name", ""}}},
        {"prog \"-quoted name=v\" -c", {{"-quoted name", "v"}, {"-c", ""}}},
        {"\"/opt/my game/prog\" -x=1", {{"-x", "1"}}},
        {"\"/opt/unclosed -x=1", {}},
        {"prog", {}},
        {"prog -e=", {{"-e", ""}}},
        {"prog =v", {}},
    };
    for (const Case& c : cases)
    {
        PairApp app;
        app.GetTestPlatform().mCommandLine = c.line;
        app.ParseCommandLine();
        // Set even when no pairs are found.
        EXPECT_TRUE(app.mCommandLineParsed);
        EXPECT_EQ(app.mPairs, c.pairs) << c.line;
    }
}

TEST(LarkAppBaseDemo, InvalidOptionEndsWithStatusOne)
{
    // With the threadsafe style the child runs the test again from the start, and EXPECT_EXIT
    // matches its pattern against the child's standard error.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // -play is accepted, so the exit comes from -bogus; the message names only the option and not
    // its value.
    EXPECT_EXIT(
        {
            TraceApp app;
            app.GetTestPlatform().mEchoBoxes = true;
            app.GetTestPlatform().mCommandLine = "prog -play -bogus=1";
            app.Init();
        },
        testing::ExitedWithCode(1), "Invalid command line parameter: -bogus");
}

TEST(LarkAppBaseDemo, AnOptionWithoutItsValueNamesItsForm)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* line;
        const char* message;
    };
    // A value given after a space instead of '=' leaves the option without one, and the message
    // shows the option's full form.
    const Case cases[] = {
        {"prog -changedir build/data", "needs its value after '=': -changedir=<folder>"},
        {"prog -demofile", "needs its value after '=': -demofile=<file>"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                TraceApp app;
                app.GetTestPlatform().mEchoBoxes = true;
                app.GetTestPlatform().mCommandLine = c.line;
                app.Init();
            },
            testing::ExitedWithCode(1), c.message)
            << c.line;
}

TEST(LarkAppBaseDemo, NumberedDemoFilesLiveInTheDataFolder)
{
    DataFolderScope dataFolder("/data/");
    TraceApp app;
    // Parsing and selecting are separate steps: the parse stores the number (here 3 gives 2), and
    // SelectPlaybackDemoFile builds the name from it inside the data folder.
    app.ParseCommandLineString("-playnum=3");
    app.SelectPlaybackDemoFile(app.mPlayNumber);
    EXPECT_EQ(app.mDemoFileName, "/data/larkapp-2.dmo");
    app.ParseCommandLineString("-recnum=5");
    app.SelectRecordDemoFile(app.mRecordNumber);
    EXPECT_EQ(app.mDemoFileName, "/data/larkapp1.dmo");
}

TEST(LarkAppBaseDemo, BadDemoFilesEndWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death tests' children run this body again in the same folder.
    TestFolder folder(FileTestFolder::Owner::kSharedWithDeathTestChild);
    // A valid file with an empty stream and end update 5; each case below changes one part of it.
    std::vector<uint8_t> good = DemoBytes(Buffer(), 5);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] ^= 0xFF;
    std::vector<uint8_t> version3 = good;
    // The test relies on the version being at byte 4.
    version3[4] = 3;
    // The first 10 bytes end before the header does.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 10);
    std::vector<uint8_t> hugeIdentity = good;
    // Bytes 12 and 13 are set as a length that is far larger than the file, so reading runs out
    // inside the program identity.
    hugeIdentity[12] = 0xFF;
    hugeIdentity[13] = 0xFF;
    std::vector<uint8_t> otherProgram = good;
    // The identity text starts at byte 14, so its fifth character is at 14 + 4.
    otherProgram[14 + 4] = 'X'; // "1.0-Xest"
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* bytes; // null: no file at all
        const char* message;
    };
    // The message names the file, then says what is wrong with it.
    const Case cases[] = {
        {"missing.dmo", nullptr, "Demo file not found: .*missing\\.dmo"},
        {"magic.dmo", &badMagic, "Invalid demo file\\. .*magic\\.dmo: it does not start with the demo file mark"},
        {"version3.dmo", &version3, "Invalid demo file\\. .*version3\\.dmo: version 3 is not one"},
        {"truncated.dmo", &truncated, "Invalid demo file\\. .*truncated\\.dmo: the file ends inside its header"},
        {"identity.dmo", &hugeIdentity, "Invalid demo file\\. .*identity\\.dmo: the file ends inside the program"},
        {"other.dmo", &otherProgram, "This demo file appears to be for '1\\.0-Xest' .*other\\.dmo"},
    };
    for (const Case& c : cases)
    {
        std::string path = folder.Path(c.name);
        // For the first case no file is written, so "not found" is what gets checked.
        if (c.bytes != nullptr)
            folder.Write(c.name, *c.bytes);
        EXPECT_EXIT(
            {
                TraceApp app;
                app.GetTestPlatform().mEchoBoxes = true;
                app.GetTestPlatform().mCommandLine = "prog -play -demofile=" + path;
                app.Init();
            },
            testing::ExitedWithCode(1), c.message)
            << c.name;
    }
    // A directory is no demo file either.
    EXPECT_EXIT(
        {
            TraceApp app;
            app.GetTestPlatform().mEchoBoxes = true;
            app.GetTestPlatform().mCommandLine = "prog -play -demofile=" + folder.Path() + "/";
            app.Init();
        },
        testing::ExitedWithCode(1), "Demo file cannot be read: ");
}

TEST(LarkAppBaseDemo, ReadDemoFileTakesSeedMarksAndStream)
{
    TestFolder folder;
    DemoFile file;
    file.mIdentity = "1.0-test";
    file.mSeed = 4242;
    file.mEndUpdate = 321;
    file.mMarks.emplace_back("boss", 100);
    file.mStream = {0x5A};
    // The mark and the one-byte stream check that ReadDemoFile keeps everything after the header.
    std::vector<uint8_t> bytes = file.Serialise();
    const std::string path = folder.Write("a.dmo", bytes);

    TraceApp app;
    app.mDemoFileName = path;
    std::string error;
    ASSERT_TRUE(app.ReadDemoFile(error)) << error;
    EXPECT_EQ(app.mRandomSeed, 4242u);
    EXPECT_EQ(app.mDemoEndUpdate, 321);
    ASSERT_EQ(app.mDemoMarks.size(), 1u);
    EXPECT_EQ(app.mDemoMarks.front(), DemoFile::Mark("boss", 100));
    EXPECT_EQ(app.mDemoBuffer.GetDataLen(), 1);
    // The stream is ready to play from its first bit.
    EXPECT_EQ(app.mDemoBuffer.GetReadBitPos(), 0);
    SeedRandom(4242);
    uint32_t expected = RandomIntBelow(1000);
    // The generator is moved on by one draw and then read the file again; the next draw equals the
    // first one after SeedRandom(4242), so reading reseeds the generator.
    app.ReadDemoFile(error);
    EXPECT_EQ(RandomIntBelow(1000), expected) << "the file's seed seeds the generator";
}

TEST(LarkAppBaseDemo, GapsAreFilledWithEmptyCommands)
{
    RecordingApp app;
    app.mUpdateCount = 40;
    // With the next update at 0, a command at 40 needs a delta of 40, but only 4 bits are
    // available. So 40 = 15 + 15 + 10: two headers with delta 15 and id 31, then the command with
    // delta 10. The next command at 55 has delta 15.
    app.DemoRecordCommand(LarkAppBase::DEMO_LOADING_DONE);
    app.mUpdateCount = 55;
    app.DemoRecordCommand(LarkAppBase::DEMO_MOUSE_ENTER);
    using H = std::array<int32_t, 3>;
    EXPECT_EQ(Headers(app.mDemoBuffer, 4),
              (std::vector<H>{{15, 0, 31}, {15, 0, 31}, {10, 0, 9}, {15, 0, 7}}));
    // The count includes the two filler commands.
    EXPECT_EQ(app.mDemoCommandCount, 4);
    EXPECT_EQ(app.mDemoNextUpdate, 55);
}

TEST(LarkAppBaseDemo, MouseMovesUpTo31PixelsUseTheShortForm)
{
    struct Case
    {
        int32_t x, y;
        int32_t shortForm;
    };
    // From 100,100: a move of 31 on either axis, or both, uses the short form, and 32 does not.
    const Case cases[] = {{131, 100, 1}, {100, 69, 1}, {132, 100, 0}, {100, 68, 0}, {131, 131, 1}};
    for (const Case& c : cases)
    {
        RecordingApp app;
        app.mDemoMouseX = 100;
        app.mDemoMouseY = 100;
        LarkAppBase::QueuedEvent move;
        move.mKind = LarkAppBase::EVENT_MOUSE_MOVE;
        move.mX = c.x;
        move.mY = c.y;
        app.DemoRecordEvent(move);
        EXPECT_EQ(Headers(app.mDemoBuffer, 1)[0][1], c.shortForm) << c.x << "," << c.y;
        // The tracked position is updated whichever form is written.
        EXPECT_EQ(app.mDemoMouseX, c.x);
    }
}

// A registry value name may run to 65535 bytes, the stream's string field
// holds 32767: the recording ends there, and the caller still gets the names.
TEST(LarkAppBaseDemo, AValueNameTooLongForTheStreamEndsTheRecording)
{
    // The trace file goes to the user data folder: this test's folder.
    TestFolder folder;
    // The trace file is closed first, so the next trace line opens a new file in the data folder
    // set below, which is checked as trace1.txt.
    CloseTraceFile();
    DataFolderScope dataFolder(folder.Path(""));
    {
        RecordingApp app;
        // 40000 bytes is above 32767, so this name cannot be written to the stream.
        const std::string longName(40000, 'n');
        std::vector<std::string> names;
        EXPECT_TRUE(app.DemoSyncValueNames(
            names, [&](std::vector<std::string>& n) { n = {"Short", longName}; return true; }, true));
        EXPECT_EQ(names, (std::vector<std::string>{"Short", longName}));
        EXPECT_FALSE(app.mRecording);
    }
    CloseTraceFile();
    std::ifstream traceFile(folder.Path("trace1.txt"));
    const std::string trace((std::istreambuf_iterator<char>(traceFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(trace.find("a value name is too long"), std::string::npos);
}

TEST(LarkAppBaseDemo, OutsideResultsReplayFromTheStream)
{
    TestFolder folder;
    const std::string here = folder.Write("here.txt", "x");
    std::vector<uint8_t> stream;
    {
        RecordingApp app;
        EXPECT_TRUE(app.DemoSyncResult(LarkAppBase::DEMO_SETTING_WRITE, [] { return true; }, false));
        uint32_t type = 0;
        std::vector<uint8_t> value;
        EXPECT_TRUE(app.DemoSyncSettingRead(type, value, [](uint32_t& t, std::vector<uint8_t>& v) {
            t = 4;
            v = {1, 2, 3, 4};
            return true;
        }));
        // A failed read is recorded too, and playback gives false again.
        EXPECT_FALSE(app.DemoSyncSettingRead(type, value, [](uint32_t&, std::vector<uint8_t>&) { return false; }));
        std::vector<std::string> names;
        EXPECT_TRUE(app.DemoSyncValueNames(
            names, [](std::vector<std::string>& n) { n = {"Alpha", "", "Beta"}; return true; }, true));
        // Both runs do the read and the file test at update 3, so the recorded deltas match in
        // playback.
        app.mUpdateCount = 3;
        EXPECT_EQ(ReadThroughDemo(app, here), "x");
        EXPECT_TRUE(app.FileExists(here, true));
        // One narrow string with a byte above 127 and one wide string; playback must give back
        // each string's kind as well as its text.
        LarkString narrow("caf\xe9");
        app.DemoSyncLarkString(narrow);
        LarkString wide = LarkString::LarkStringFromWideCString(U"\u263A ok");
        app.DemoSyncLarkString(wide);
        stream.assign(app.mDemoBuffer.GetDataPtr(), app.mDemoBuffer.GetDataPtr() + app.mDemoBuffer.GetDataLen());
    }
    // Removing the file means the playback's "x" and "exists" answers can only come from the
    // stream.
    RemoveFile(here);

    TraceApp app;
    app.mPlayback = true;
    app.mDemoBuffer.SetDataBytes(stream.data(), stream.size());
    auto never = [] {
        ADD_FAILURE() << "the system was asked during playback";
        return false;
    };
    EXPECT_TRUE(app.DemoSyncResult(LarkAppBase::DEMO_SETTING_WRITE, never, false));
    uint32_t type = 0;
    std::vector<uint8_t> value;
    auto neverValue = [](uint32_t&, std::vector<uint8_t>&) {
        ADD_FAILURE() << "the registry was read during playback";
        return false;
    };
    EXPECT_TRUE(app.DemoSyncSettingRead(type, value, neverValue));
    EXPECT_EQ(type, 4u);
    EXPECT_EQ(value, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(app.DemoSyncSettingRead(type, value, neverValue));
    std::vector<std::string> names;
    EXPECT_TRUE(app.DemoSyncValueNames(names, [](std::vector<std::string>&) { return false; }, false));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "", "Beta"}));
    app.mUpdateCount = 3;
    EXPECT_EQ(ReadThroughDemo(app, here), "x");
    EXPECT_TRUE(app.FileExists(here, true));
    EXPECT_FALSE(app.FileExists(here, false)) << "outside the demo the disk answers";
    LarkString text;
    app.DemoSyncLarkString(text);
    EXPECT_EQ(text.ToStdString(), "caf\xe9");
    EXPECT_FALSE(text.IsWide());
    app.DemoSyncLarkString(text);
    EXPECT_TRUE(text.IsWide());
    // Four characters: U+263A, a space, 'o' and 'k'.
    EXPECT_EQ(text.Length(), 4);
    EXPECT_EQ(text.CharAt(0), 0x263Au);

    // Past the end of the stream the demo has ended: the given answers.
    EXPECT_TRUE(app.DemoSyncResult(LarkAppBase::DEMO_FILE_WRITE, never, true));
    EXPECT_FALSE(app.DemoSyncSettingRead(type, value, neverValue));
}

TEST(LarkAppBaseDemo, AQuitInPlaybackEndsTheDemoForOutsideReads)
{
    TraceApp app;
    app.mPlayback = true;
    // With a quit requested, playback no longer asks the stream or the system: the file read gives
    // not found, and the other calls give fixed answers.
    app.mQuitRequested = true;
    Buffer data;
    EXPECT_FALSE(app.DemoSyncFileRead(data, [](Buffer&) { return true; }));
    EXPECT_TRUE(app.DemoSyncResult(LarkAppBase::DEMO_FILE_WRITE, [] { return false; }, true));
    EXPECT_TRUE(app.FileExists("/no/such/file", true));
    // True even though the path does not exist, because nothing is removed during playback.
    EXPECT_TRUE(app.RemoveFile("/no/such/file")) << "playback removes nothing";
}

TEST(LarkAppBaseDemo, AStreamOutOfStepEndsWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A key press at update 0 where a settings write is asked for.
    Buffer keyFirst;
    {
        RecordingApp app;
        LarkAppBase::QueuedEvent key;
        key.mKind = LarkAppBase::EVENT_KEY_DOWN;
        key.mKey = 65;
        // Recorded at update 0. The first playback call below asks for a settings write, so the
        // ids differ: the message shows 12 expected and 3 found.
        app.DemoRecordEvent(key);
        keyFirst = app.mDemoBuffer;
    }
    // A file read whose recorded length runs far past the stream.
    Buffer hugeLength;
    {
        RecordingApp app;
        app.DemoSyncFileRead(hugeLength, [](Buffer& b) {
            b.WriteBytes("abcd", 4);
            return true;
        });
        hugeLength = app.mDemoBuffer;
        std::vector<uint8_t> bytes(hugeLength.GetDataPtr(), hugeLength.GetDataPtr() + hugeLength.GetDataLen());
        // Header 10 bits and the found bit: the length starts at bit 11.
        for (int bit = 11 + 20; bit < 11 + 32; ++bit)
            bytes[size_t(bit / 8)] |= uint8_t(1 << (bit % 8));
        hugeLength.Clear();
        hugeLength.SetDataBytes(bytes.data(), bytes.size());
    }
    auto play = [](const Buffer& stream) {
        TraceApp app;
        app.GetTestPlatform().mEchoBoxes = true;
        app.mPlayback = true;
        app.mDemoBuffer = stream;
        app.mDemoBuffer.SeekFront();
        // Exit happens at the first call, so the file read is not reached.
        return app.DemoSyncResult(LarkAppBase::DEMO_SETTING_WRITE, [] { return true; }, true) &&
               ReadThroughDemo(app, "/nothing").empty();
    };
    EXPECT_EXIT(play(keyFirst), testing::ExitedWithCode(1), "out of step at update 0.*expected command 12, found command 3");

    auto playRead = [](const Buffer& stream) {
        TraceApp app;
        app.GetTestPlatform().mEchoBoxes = true;
        app.mPlayback = true;
        app.mDemoBuffer = stream;
        app.mDemoBuffer.SeekFront();
        Buffer data;
        // The lambda's false is never used: the recorded length is checked against the stream
        // first.
        app.DemoSyncFileRead(data, [](Buffer&) { return false; });
    };
    EXPECT_EXIT(playRead(hugeLength), testing::ExitedWithCode(1), "runs past the end of the stream");
}

TEST(LarkAppBaseDemo, PlaybackKeys)
{
    struct Case
    {
        char key;
        int32_t target;
        double speed;
        bool fastForward;
        bool stepDraw;
        bool hold;
    };
    // End update 100000, now 50, 10 ms updates.
    const Case cases[] = {
        {'+', 0, 1.5, false, false, false},  {'-', 0, 1.0 / 1.5, false, false, false},
        {'=', 0, 1.0, false, false, false},  {'0', 100000, 1.0, false, false, false},
        {'4', 88000, 1.0, false, false, false}, {'5', 91000, 1.0, false, false, false},
        {'8', 99000, 1.0, false, false, false}, {'9', 99500, 1.0, false, false, false},
        {'m', 0, 1.0, true, false, false},   {'N', 51, 1.0, false, true, false},
        {'p', 0, 1.0, false, false, true},   {'x', 0, 1.0, false, false, false},
    };
    for (const Case& c : cases)
    {
        TraceApp app;
        app.mPlayback = true;
        app.mDemoEndUpdate = 100000;
        app.mUpdateCount = 50;
        app.mTimeAccum = 30;
        app.DemoPlaybackKey(c.key);
        EXPECT_EQ(app.mDemoTargetUpdate, c.target) << c.key;
        EXPECT_NEAR(app.mSpeed, c.speed, 1e-12) << c.key;
        EXPECT_EQ(app.mDemoFastForward, c.fastForward) << c.key;
        EXPECT_EQ(app.mDemoStepDraw, c.stepDraw) << c.key;
        EXPECT_EQ(app.mDemoHold, c.hold) << c.key;
        if (c.hold)
        {
            EXPECT_EQ(app.mTimeAccum, 0.0);
        }
    }
}

TEST(LarkAppBaseDemo, SoundKeyTogglesBothVolumes)
{
    TraceApp app;
    app.mPlayback = true;
    app.SetMusicVolume(0.6);
    app.SetSfxVolume(0.4);
    // The second press restores 0.6 and 0.4, so muting keeps the volumes from before.
    app.DemoPlaybackKey('s');
    EXPECT_EQ(app.GetMusicVolume(), 0.0);
    EXPECT_EQ(app.GetSfxVolume(), 0.0);
    app.DemoPlaybackKey('S');
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.6);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.4);
}

TEST(LarkAppBaseDemo, PlaybackStopsAtTheRecordedEnd)
{
    // A stream of one key press at update 3, recorded until update 9, with
    // no quit: the replay runs to update 9 and no further.
    TestFolder folder;
    Buffer stream;
    {
        RecordingApp app;
        // The key is recorded at update 3, and DemoBytes then gives the file end update 9.
        app.mUpdateCount = 3;
        LarkAppBase::QueuedEvent key;
        key.mKind = LarkAppBase::EVENT_KEY_DOWN;
        key.mKey = 70;
        app.DemoRecordEvent(key);
        stream = app.mDemoBuffer;
    }
    DemoApp app("prog -play -demofile=" + folder.Write("end.dmo", DemoBytes(stream, 9)));
    // Start runs without the loading thread.
    app.mStartLoadingThreadAtStart = false;
    int pumps = 0;
    // The guard queues a quit after 5000 pumps. The final EXPECT_LT shows the playback stopped at
    // its recorded end before the guard was needed.
    app.GetPlatform().mOnPump = [&]() {
        if (++pumps > 5000)
            app.QueueAppEvent(LarkAppBase::EVENT_QUIT, 0, 0, 0, nullptr);
    };
    app.Init();
    app.Start();
    EXPECT_EQ(app.mUpdateCount, 9);
    EXPECT_TRUE(Contains(app.mLog, "u3 keydown 70"));
    EXPECT_LT(pumps, 5000);
}
