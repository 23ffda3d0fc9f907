/*
 * Tests the application services of LarkAppBase: counted muting, HSL colour conversion, opening
 * links, developer keys and overlays, the image memory report, the demo playback time and the
 * clipboard. Every test drives a TraceApp whose TestPlatform supplies a clock advanced by hand,
 * the mouse position, the clipboard, opened links and shown boxes. Input reaches the app only
 * through QueueAppEvent followed by ProcessEventQueue, which the key helpers wrap. Recording
 * doubles stand in for the sound back ends, the font and the accelerated device, so the tests can
 * read what the app asked of them.
 */
#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/x3d/X3DSettings.h"
#include "platform/Platform.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"
#include "tests/support/CodecTestFiles.h"
#include "tests/support/FixedFont.h"
#include "tests/support/TraceApp.h"
#include "tests/X3DTestDevice.h"
#include "widgets/WidgetManager.h"

#include "files/PathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace Lark;

namespace
{
// Keeps the last volume applied and counts pauses and resumes. A volume of -1 means none was ever
// set.
class RecordingMusic : public MusicInterface
{
public:
    void SetVolume(double volume) override { mVolume = volume; }
    void PauseAllMusic() override { ++mPauses; }
    void ResumeAllMusic() override { ++mResumes; }
    double mVolume = -1;
    int mPauses = 0;
    int mResumes = 0;
};

// Keeps only the last effects volume the app applied.
class RecordingSounds : public SoundManager
{
public:
    void SetVolume(double volume) override { mVolume = volume; }
    double mVolume = -1;
};

// An application with recording sound back ends, owned by it.
struct SoundApp
{
    TraceApp mApp;
    RecordingMusic* mMusic = new RecordingMusic();
    RecordingSounds* mSounds = new RecordingSounds();
    // mPauseMusicOnMute is on so that muting must also pause the music. The raw pointers stay in
    // the struct so the tests can read the recorded calls.
    SoundApp()
    {
        mApp.mMusicInterface = mMusic;
        mApp.mSoundManager = mSounds;
        mApp.mPauseMusicOnMute = true;
    }
};

// The colour formula once more, written from its description: a value and
// a minimum, a ramp between them across each sixth of the hue circle.
uint32_t ReferenceHSL(int h, int s, int l)
{
    // Lightness up to 127 scales the saturation, while above 127 it blends toward white. For
    // example, h 0, s 255, l 128 gives value 128 + 255 - 128 = 255 and minimum 2 x 128 - 255 = 1.
    int value = (l <= 127) ? (l * (s + 255)) / 255 : l + s - (s * l) / 255;
    int minimum = 2 * l - value;
    // Picks one of six hue segments; h 85 gives 510 / 256 = 1.
    int sixth = h * 6 / 256;
    // How far h lies into its segment, scaled to value - minimum. For h 85, (85 - 42) x 6 x 254 /
    // 255 is about 257, so falling clamps to 0.
    double ramp = double((h - sixth * 256 / 6) * 6) * double(value - minimum) / 255.0;
    int rising = std::min(int(minimum + ramp), 255);
    int falling = std::max(int(value - ramp), 0);
    // One row per hue segment, giving red, green and blue in that order.
    const int table[6][3] = {{value, rising, minimum},   {falling, value, minimum}, {minimum, value, rising},
                             {minimum, falling, value},  {rising, minimum, value},  {value, minimum, falling}};
    return 0xFF000000u | uint32_t(table[sixth][0]) << 16 | uint32_t(table[sixth][1]) << 8 | uint32_t(table[sixth][2]);
}

// Queues and processes the event at once, so each key change is handled before the next helper
// call.
void SendKeyDown(LarkAppBase& app, int key)
{
    app.QueueAppEvent(LarkAppBase::EVENT_KEY_DOWN, key, 0, 0, nullptr);
    app.ProcessEventQueue(false);
}

void SendKeyUp(LarkAppBase& app, int key)
{
    app.QueueAppEvent(LarkAppBase::EVENT_KEY_UP, key, 0, 0, nullptr);
    app.ProcessEventQueue(false);
}

// A fixed font whose copies (the overlay keeps one) write into one shared
// record of drawn texts.
class LoggingFont : public FixedFont
{
public:
    // Copies share mLog, so text drawn through the overlay's duplicate still lands in the caller's
    // record.
    explicit LoggingFont(std::shared_ptr<std::vector<Call>> log) : mLog(std::move(log)) {}
    void DrawString(Graphics*, int x, int y, const LarkString& text, const Color& color, const Rect&) override
    {
        mLog->push_back({x, y, text.ToStdString(), color});
    }
    Font* Duplicate() override { return new LoggingFont(*this); }

    std::shared_ptr<std::vector<Call>> mLog;
};

// Presses F8 with the modifiers held, and lets go of them all.
void PressF8With(LarkAppBase& app, std::initializer_list<int> modifiers)
{
    // Modifiers are pressed first and released last, so F8 is seen with all of them held.
    constexpr int kF8 = 119;
    for (int key : modifiers)
        SendKeyDown(app, key);
    SendKeyDown(app, kF8);
    SendKeyUp(app, kF8);
    for (int key : modifiers)
        SendKeyUp(app, key);
}

bool HasEntry(TraceApp& app, const std::string& entry)
{
    // Matches a whole trace entry exactly, so a name does not match a longer entry that contains
    // it.
    std::vector<std::string> entries = app.mTrace->Entries();
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}
}

TEST(LarkAppBaseServices, MutingIsCounted)
{
    enum Op
    {
        MUTE,
        MUTE_AUTO,
        UNMUTE,
        UNMUTE_AUTO,
        SET_MUSIC_07
    };
    struct Step
    {
        Op mOp;
        int mMuteCount;
        int mAutoCount;
        double mMusicApplied;
        double mSfxApplied;
        int mPauses;
        int mResumes;
    };
    // Each row gives one call and the state expected after it. Every mute adds to mMuteCount and
    // auto ones also add to mAutoCount. The volumes reach the back ends only when the count
    // returns to zero.
    const Step steps[] = {
        {MUTE, 1, 0, 0.0, 0.0, 1, 0},         // the first mute pauses the music
        {MUTE_AUTO, 2, 1, 0.0, 0.0, 1, 0},    // a second one does not again
        {UNMUTE, 1, 1, 0.0, 0.0, 1, 0},       // still silent
        {SET_MUSIC_07, 1, 1, 0.0, 0.0, 1, 0}, // stored, not heard
        {UNMUTE_AUTO, 0, 0, 0.7, 0.85, 1, 1}, // the last unmute applies and resumes
        {UNMUTE, 0, 0, 0.7, 0.85, 1, 1},      // nothing to unmute
    };
    SoundApp sound;
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        switch (step.mOp)
        {
        case MUTE: sound.mApp.Mute(false); break;
        case MUTE_AUTO: sound.mApp.Mute(true); break;
        case UNMUTE: sound.mApp.Unmute(false); break;
        case UNMUTE_AUTO: sound.mApp.Unmute(true); break;
        case SET_MUSIC_07: sound.mApp.SetMusicVolume(0.7); break;
        }
        EXPECT_EQ(sound.mApp.mMuteCount, step.mMuteCount);
        EXPECT_EQ(sound.mApp.mAutoMuteCount, step.mAutoCount);
        EXPECT_EQ(sound.mApp.IsMuted(), step.mMuteCount > 0);
        // The back ends get 0.0 while muted, whatever volume has been set.
        EXPECT_NEAR(sound.mMusic->mVolume, step.mMusicApplied, 1e-9);
        EXPECT_NEAR(sound.mSounds->mVolume, step.mSfxApplied, 1e-9);
        EXPECT_EQ(sound.mMusic->mPauses, step.mPauses);
        EXPECT_EQ(sound.mMusic->mResumes, step.mResumes);
    }
    // The volume set while muted is kept, not lost to the muting.
    EXPECT_NEAR(sound.mApp.GetMusicVolume(), 0.7, 1e-9);
}

TEST(LarkAppBaseServices, HSLToRGBFollowsTheIntegerFormula)
{
    struct Case
    {
        int mH, mS, mL;
        uint32_t mRGB;
    };
    // The first row traced: l 128 is above 127, so value is 128 + 255 - 255 = 255, minimum is 256
    // - 255 = 1, and sixth and ramp are 0. That gives red 255, green 1 and blue 1.
    const Case cases[] = {
        {0, 255, 128, 0xFFFF0101},  // v 255, m 1: red
        {0, 255, 127, 0xFFFE0000},  // v = 127 x 510 / 255
        {85, 255, 128, 0xFF00FF01}, // second sixth: red falls to 0
        {170, 255, 128, 0xFF0103FF}, // fourth sixth: green falls
        {40, 200, 100, 0xFFB2A816},
        {255, 255, 255, 0xFFFFFFFF},
        {0, 0, 0, 0xFF000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LarkAppBase::HSLToRGB(c.mH, c.mS, c.mL), c.mRGB) << c.mH << " " << c.mS << " " << c.mL;
    // Compares HSLToRGB with the reference on a coarse grid of hue, saturation and lightness, then
    // on every lightness at zero saturation.
    for (int h = 0; h < 256; h += 3)
    {
        for (int s = 0; s < 256; s += 17)
        {
            for (int l = 0; l < 256; l += 5)
                ASSERT_EQ(LarkAppBase::HSLToRGB(h, s, l), ReferenceHSL(h, s, l)) << h << " " << s << " " << l;
        }
        // No saturation: grey of the lightness, whatever the hue.
        for (int l = 0; l < 256; ++l)
            ASSERT_EQ(LarkAppBase::HSLToRGB(h, 0, l), 0xFF000000u | uint32_t(l) * 0x010101u) << h << " " << l;
    }
    // Values outside 0-255 are taken at the nearest end.
    EXPECT_EQ(LarkAppBase::HSLToRGB(300, 255, 128), LarkAppBase::HSLToRGB(255, 255, 128));
    // Negative hue and saturation count as 0, and a lightness of 999 counts as 255.
    EXPECT_EQ(LarkAppBase::HSLToRGB(-4, -1, 999), LarkAppBase::HSLToRGB(0, 0, 255));
}

TEST(LarkAppBaseServices, OpeningAPendingLinkAgainOpensItOnce)
{
    TraceApp app;
    TestPlatform& platform = app.GetTestPlatform();
    // While a link is pending, the same link is not passed to the platform again; a different one
    // is.
    EXPECT_TRUE(app.OpenURL("https://glimmerfall.example/news", false));
    EXPECT_TRUE(app.OpenURL("https://glimmerfall.example/news", false));
    EXPECT_EQ(platform.mOpenedUrls.size(), 1u);
    EXPECT_TRUE(app.mUrlOpenPending);
    EXPECT_TRUE(app.OpenURL("https://glimmerfall.example/help", false));
    EXPECT_EQ(platform.mOpenedUrls.size(), 2u);

    // A platform failure makes OpenURL return false and clears the pending state.
    platform.mOpenUrlResult = false;
    EXPECT_FALSE(app.OpenURL("https://glimmerfall.example/gone", false));
    EXPECT_FALSE(app.mUrlOpenPending);
}

TEST(LarkAppBaseServices, LosingTheFocusMeansTheLinkOpened)
{
    TraceApp app;
    // The app holds the focus first, so that losing it afterwards can be read as the link having
    // opened.
    app.QueueAppEvent(LarkAppBase::EVENT_FOCUS, 1, 0, 0, nullptr);
    app.ProcessEventQueue(false);
    // The true argument asks the app to quit once the link opens, as the expected shutdown shows.
    ASSERT_TRUE(app.OpenURL("https://glimmerfall.example/", true));
    app.QueueAppEvent(LarkAppBase::EVENT_FOCUS, 0, 0, 0, nullptr);
    app.ProcessEventQueue(false);
    EXPECT_FALSE(app.mUrlOpenPending);
    EXPECT_TRUE(app.mShuttingDown); // asked to quit once the link opened
}

TEST(LarkAppBaseServices, KeepingTheFocusMeansTheLinkFailed)
{
    TraceApp app;
    TestPlatform& platform = app.GetTestPlatform();
    app.mIdleTimerOn = true;
    app.QueueAppEvent(LarkAppBase::EVENT_FOCUS, 1, 0, 0, nullptr);
    app.ProcessEventQueue(false);
    ASSERT_TRUE(app.OpenURL("https://glimmerfall.example/", true));
    int ticks = 0;
    // Idle ticks every 100 ms with the focus kept: still pending at 12 s,
    // failed after it.
    while (app.mUrlOpenPending && ticks < 200)
    {
        platform.Advance(100);
        app.QueueAppEvent(LarkAppBase::EVENT_TICK, 0, 0, 0, nullptr);
        app.ProcessEventQueue(false);
        ++ticks;
    }
    EXPECT_FALSE(app.mUrlOpenPending);
    // At 100 ms a tick, 120 ticks reach 12 s, so the loop must end after exactly 121 ticks.
    EXPECT_GT(ticks, 120);
    EXPECT_LE(ticks, 121);
    EXPECT_FALSE(app.mShuttingDown); // a failed link does not quit
}

TEST(LarkAppBaseServices, DebugKeysActOnlyWhenSwitchedOn)
{
    constexpr int kF3 = 114, kF8 = 119, kF11 = 122, kAlt = 18, kShift = 16, kControl = 17;
    TraceApp app;
    // With mDebugKeys off these presses do nothing, and the keys stay down.
    SendKeyDown(app, kF8);
    SendKeyDown(app, kF11);
    SendKeyDown(app, kF3);
    EXPECT_FALSE(HasEntry(app, "DebugActionC"));
    EXPECT_FALSE(HasEntry(app, "DebugActionA"));
    EXPECT_FALSE(app.mShowFPS);

    app.mDebugKeys = true;
    // Each key is released before it is pressed again, because it is still held from the press
    // above.
    SendKeyUp(app, kF8);
    SendKeyDown(app, kF8);
    EXPECT_TRUE(HasEntry(app, "DebugActionC"));
    SendKeyUp(app, kF11);
    SendKeyDown(app, kF11);
    EXPECT_TRUE(HasEntry(app, "DebugActionA"));
    SendKeyUp(app, kF3);
    SendKeyDown(app, kF3);
    EXPECT_TRUE(app.mShowFPS);

    // Modifiers pick the action.
    SendKeyDown(app, kControl);
    SendKeyUp(app, kF8);
    SendKeyDown(app, kF8);
    // Control with F8 steps instead of running DebugActionC.
    EXPECT_TRUE(HasEntry(app, "DebugStep(1)"));
    SendKeyUp(app, kControl);
    SendKeyDown(app, kShift);
    SendKeyUp(app, kF11);
    SendKeyDown(app, kF11);
    EXPECT_TRUE(HasEntry(app, "DebugActionB"));
    SendKeyUp(app, kF3);
    SendKeyDown(app, kF3); // stays on with Shift held, and moves to the next overlay
    EXPECT_TRUE(app.mShowFPS);
    EXPECT_EQ(app.mFpsMode, 1);
    SendKeyUp(app, kShift);
    SendKeyDown(app, kAlt);
    SendKeyUp(app, kF8);
    SendKeyDown(app, kF8);
    // Alt with F8 toggles shared textures and reports the change in a box titled SharedTextures.
    ASSERT_EQ(app.GetTestPlatform().mBoxes.size(), 1u);
    EXPECT_EQ(app.GetTestPlatform().mBoxes[0].mTitle.ToStdString(), "SharedTextures");
    SendKeyDown(app, kAlt); // the box let go of every held key
    SendKeyUp(app, kF8);
    SendKeyDown(app, kF8); // back as it was
    // A second Alt+F8 toggles the setting back and shows a second box.
    EXPECT_EQ(app.GetTestPlatform().mBoxes.size(), 2u);
}

TEST(LarkAppBaseServices, ImageMemoryReportGoesToTheUserDataFolder)
{
    TestFolder folder;
    const std::string userData = folder.Path("user");
    // Sends the report into the user data folder. The folder is reset to empty once the app is
    // gone, so later tests are not affected.
    SetBaseFolder(userData);
    {
        TraceApp app;
        MemoryImage big;
        big.mFilePath = "images/big";
        big.Create(20, 10);
        big.GetBits();
        MemoryImage small;
        small.mFilePath = "images/small";
        small.Create(2, 3);
        small.GetBits();
        MemoryImage indexed;
        indexed.mFilePath = "images/indexed";
        indexed.Create(4, 4);
        indexed.GetBits();
        // Palettizing moves this image into the already-palletted group of the report.
        ASSERT_TRUE(indexed.Palettize());
        app.WriteImageMemoryReport();
    }
    SetBaseFolder("");
    std::ifstream in(userData + "/_pal.txt");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string rule(58, '-');
    // Each line gives path, bytes and dimensions: 600 is 20 x 10 x 3, 18 is 2 x 3 x 3, and the
    // palletted 16 is 4 x 4. The total of 840 is 16 plus 824.
    const std::string expected = "Pal Mem: 16\nNot Pal Mem: 824\nTotal Mem: 840\n\n" + rule + "\n\n" +
                                 "images/big\t600\t\tdim=(20 10)\n" + "images/small\t18\t\tdim=(2 3)\n" + rule +
                                 "\n--------------------Already palletted---------------------\n" + rule + "\n\n" +
                                 "images/indexed\t16\t\tdim=(4 4)\n";
    EXPECT_EQ(text.str(), expected);
    // Nothing is written to the working folder.
    EXPECT_FALSE(std::filesystem::exists("_pal.txt"));
}

TEST(LarkAppBaseServices, DebugOverlayTextsFollowTheMode)
{
    TraceApp app;
    TestPlatform& platform = app.GetTestPlatform();
    app.DrawDebugOverlay(nullptr);
    EXPECT_TRUE(app.GetDebugOverlayText(0).IsEmpty()); // off until F3

    app.mShowFPS = true;
    app.DrawDebugOverlay(nullptr);
    EXPECT_EQ(app.GetDebugOverlayText(0).ToStdString(), "FPS: 0"); // nothing measured yet
    // Frames every 40 ms: the rate is taken once a second has passed.
    for (int frame = 0; frame < 25; ++frame)
    {
        platform.Advance(40);
        app.DrawDebugOverlay(nullptr);
    }
    // 26 equals the number of overlay draws with the overlay on: one before the loop and 25 in it,
    // spanning 1000 ms.
    EXPECT_EQ(app.GetDebugOverlayText(0).ToStdString(), "FPS: 26");
    // Mode 0 uses only the first text line.
    EXPECT_TRUE(app.GetDebugOverlayText(1).IsEmpty());

    app.mFpsMode = 1;
    // Mode 1 shows the platform's mouse position as x,y.
    platform.mMousePosition = Point(12, 34);
    app.DrawDebugOverlay(nullptr);
    EXPECT_EQ(app.GetDebugOverlayText(0).ToStdString(), "12,34");

    app.mFpsMode = 2;
    // 3,702,784 bytes is 3.53125 MB, shown with two decimals as "3 . 53".
    app.mMemoryInUse = 3 * (1 << 20) + (1 << 19) + (1 << 15); // 3.53 MB
    app.DrawDebugOverlay(nullptr);
    EXPECT_EQ(app.GetDebugOverlayText(0).ToStdString(), "0 . 00");
    EXPECT_EQ(app.GetDebugOverlayText(1).ToStdString(), "3 . 53");
}

TEST(LarkAppBaseServices, DebugOverlayIsDrawnAtTheLowerRight)
{
    TraceApp app;
    FixedFont font; // height 14: boxes of 50 x 18
    app.SetDebugFont(&font);
    app.mShowFPS = true;
    app.mFpsMode = 2;
    MemoryImage screen;
    screen.Create(app.GetRealWidth(), app.GetRealHeight());
    Graphics g(&screen);
    // Mode 2 draws both overlay lines, stacked upward from a 10-pixel margin at the lower right.
    app.DrawDebugOverlay(&g);
    const uint32_t* bits = screen.GetBits();
    auto at = [&](int x, int y) { return bits[size_t(y) * size_t(screen.mWidth) + size_t(x)]; };
    const int right = app.GetRealWidth() - 10;
    const int bottom = app.GetRealHeight() - 10;
    // The lower box spans right - 50 to right - 1 and bottom - 18 to bottom - 1. The upper box
    // continues up to bottom - 36, so bottom - 37 and right - 51 lie outside both.
    EXPECT_EQ(at(right - 1, bottom - 1), 0xFF000000u);      // the lower box
    EXPECT_EQ(at(right - 50, bottom - 36), 0xFF000000u);    // the box above it
    EXPECT_EQ(at(right, bottom), 0u);                       // the margin stays
    EXPECT_EQ(at(right - 51, bottom - 1), 0u);
    EXPECT_EQ(at(right - 1, bottom - 37), 0u);
}

TEST(LarkAppBaseServices, DemoPlaybackFrameShowsTheTimeLeft)
{
    TraceApp app;
    TestPlatform& platform = app.GetTestPlatform();
    auto drawn = std::make_shared<std::vector<FixedFont::Call>>();
    LoggingFont font(drawn); // height 14: boxes of 50 x 18
    app.SetDebugFont(&font);
    MemoryImage screen;
    screen.Create(app.GetRealWidth(), app.GetRealHeight());
    app.mWidgetManager->mScreenImage = &screen;
    app.mPlayback = true;
    app.mUpdateCount = 1000;
    // 372,345 updates at 10 ms make 3723.45 s, which is one hour, two minutes and 3.45 s, shown
    // truncated as 01:02:03.
    app.mDemoEndUpdate = 1000 + 372345; // 3723.45 s at 10 ms an update

    ASSERT_TRUE(app.DrawFrame(true));
    const int right = app.GetRealWidth() - 10;
    const int bottom = app.GetRealHeight() - 10;
    ASSERT_EQ(drawn->size(), 1u); // the developer overlay is off: only the time left
    EXPECT_EQ(drawn->back().mText, "01:02:03");
    // The left edge of the box plus a 2-pixel inset.
    EXPECT_EQ(drawn->back().mX, right - 50 + 2);
    EXPECT_EQ(drawn->back().mY, bottom - 18 - 18 - 5 + 2 + 10); // above the lower box, 5 higher
    const uint32_t* bits = screen.GetBits();
    auto at = [&](int x, int y) { return bits[size_t(y) * size_t(screen.mWidth) + size_t(x)]; };
    // The time box spans bottom - 41 to bottom - 24. That is the lower box's place, raised by its
    // own height plus 5 pixels.
    EXPECT_EQ(at(right - 1, bottom - 24), 0xFF000000u); // the box of the time left
    EXPECT_EQ(at(right - 50, bottom - 41), 0xFF000000u);
    EXPECT_EQ(at(right - 1, bottom - 23), 0u);           // the 5 pixels above the lower box
    EXPECT_EQ(at(right - 1, bottom - 1), 0u);            // no lower box

    struct Step
    {
        double mSpeed;
        int32_t mUpdates; // played since the last frame
        uint32_t mMs;     // clock since the last frame
        const char* mShown;
    };
    // In the second row, 100 updates have passed in 1000 ms, so 372,245 remain: 3722.45 s, shown
    // as 01:02:02. At speed 4 the refresh waits only 250 ms, and 500 updates in all leave 371,845,
    // which is 3718.45 s, shown as 01:01:58.
    const Step steps[] = {
        {1.0, 99, 999, "01:02:03"}, // refreshed once a second
        {1.0, 1, 1, "01:02:02"},
        {4.0, 400, 249, "01:02:02"}, // four times as fast: every 250 ms
        {4.0, 0, 1, "01:01:58"},
        {4.0, 372345, 250, "00:00:00"}, // past the recorded end: nothing left
    };
    for (const Step& step : steps)
    {
        app.mSpeed = step.mSpeed;
        app.mUpdateCount += step.mUpdates;
        platform.Advance(step.mMs);
        drawn->clear();
        ASSERT_TRUE(app.DrawFrame(true));
        ASSERT_EQ(drawn->size(), 1u);
        EXPECT_EQ(drawn->back().mText, step.mShown) << step.mSpeed << " " << step.mMs;
    }

    // With the developer overlay on, the lower box shows its figure.
    app.mShowFPS = true;
    drawn->clear();
    ASSERT_TRUE(app.DrawFrame(true));
    ASSERT_EQ(drawn->size(), 2u);
    // The FPS line is drawn first, then the time left.
    EXPECT_EQ((*drawn)[0].mText, "FPS: 0");
    EXPECT_EQ((*drawn)[1].mText, "00:00:00");
    // Cleared before the local screen image is destroyed, so the widget manager keeps no pointer
    // to it.
    app.mWidgetManager->mScreenImage = nullptr;
}

TEST(LarkAppBaseServices, OverlayCountsTheBatchesOfTheAcceleratedInterface)
{
    TraceApp app;
    app.mShowFPS = true;
    app.mFpsMode = 3;
    // With no accelerated interface the batch count is 0.
    app.DrawDebugOverlay(nullptr);
    EXPECT_EQ(app.GetDebugOverlayText(0).ToStdString(), "P: 0"); // drawing in software

    // A display is made first so that the recording device has somewhere to attach.
    ASSERT_EQ(app.mPlatform->MakeDisplay(false), 0);
    X3DRecordingDevice* device = new X3DRecordingDevice(app.mDisplay);
    app.mDisplay->m3DInterface = device; // the display owns it
    ASSERT_TRUE(device->BeginScene());
    device->FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    device->FillRect(Rect(4, 0, 4, 4), Color::White, 1); // another blend mode draws the batch so far
    device->FillRect(Rect(8, 0, 4, 4), Color::White, 0); // and again
    app.DrawDebugOverlay(nullptr);
    // The count is 2, one batch for each blend-mode change.
    EXPECT_EQ(app.GetDebugOverlayText(0).ToStdString(), "P: 2");
    device->EndScene();
}

TEST(LarkAppBaseServices, F8SwitchesTheAcceleratedInterface)
{
    constexpr int kAlt = 18, kShift = 16, kControl = 17;
    TraceApp app;
    app.mDebugKeys = true;
    std::vector<TestPlatform::ShownBox>& boxes = app.GetTestPlatform().mBoxes;
    // Drawing in software there is no lag prevention or accumulation.
    PressF8With(app, {kAlt, kControl});
    PressF8With(app, {kAlt, kShift});
    EXPECT_TRUE(boxes.empty());

    ASSERT_EQ(app.mPlatform->MakeDisplay(false), 0);
    X3DRecordingDevice* device = new X3DRecordingDevice(app.mDisplay);
    app.mDisplay->m3DInterface = device; // the display owns it
    device->mPreventLag = true;
    // Alt+Control switches lag prevention, Alt+Shift switches accumulation, and Alt alone switches
    // the shared-texture wish; each change is reported in a box.
    PressF8With(app, {kAlt, kControl});
    EXPECT_FALSE(device->mPreventLag);
    PressF8With(app, {kAlt, kShift});
    EXPECT_FALSE(device->mBatching);
    const bool sharedBefore = gX3DSharedTexturesWanted;
    PressF8With(app, {kAlt});
    EXPECT_NE(gX3DSharedTexturesWanted, sharedBefore); // what the next interface starts with
    // The global is restored so that later tests see the value they started with.
    gX3DSharedTexturesWanted = sharedBefore;
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].mTitle.ToStdString(), "Prevent Lag");
    EXPECT_EQ(boxes[0].mText.ToStdString(), "Prevent Lag: off");
    EXPECT_EQ(boxes[1].mTitle.ToStdString(), "DrawPrimAccum");
    EXPECT_EQ(boxes[1].mText.ToStdString(), "DrawPrimAccum: off");
    EXPECT_EQ(boxes[2].mTitle.ToStdString(), "SharedTextures");
    EXPECT_EQ(boxes[2].mText.ToStdString(), std::string("SharedTextures: ") + (sharedBefore ? "off" : "on"));

    // Without accumulation every drawing reaches the device at once.
    ASSERT_TRUE(device->BeginScene());
    device->mCalls.clear();
    device->FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    // With accumulation off, one FillRect gives one device draw straight away.
    EXPECT_EQ(device->Draws().size(), 1u);
    device->EndScene();
    PressF8With(app, {kAlt, kControl}); // and back
    EXPECT_TRUE(device->mPreventLag);

    // Shift switches 3D on, allowing it on the display first.
    ASSERT_FALSE(app.mDisplay->mIs3D);
    ASSERT_FALSE(app.mDisplay->Is3DAllowed());
    // Shift alone with F8 allows 3D on the display and switches to it, reported in a Mode Switch
    // box.
    PressF8With(app, {kShift});
    EXPECT_TRUE(app.mDisplay->Is3DAllowed());
    EXPECT_TRUE(app.mDisplay->mIs3D);
    EXPECT_EQ(boxes.back().mTitle.ToStdString(), "Mode Switch");
    EXPECT_EQ(boxes.back().mText.ToStdString(), "3D-Mode: ON");
}

TEST(LarkAppBaseServices, TheClipboardGoesThroughThePlatform)
{
    TraceApp app;
    TestPlatform& platform = app.GetTestPlatform();
    // A text built from wide characters checks that CopyToClipboard hands it to the platform
    // unchanged.
    const LarkString text = LarkString::LarkStringFromWideCString(U"Glimmer \u2603");
    app.CopyToClipboard(text);
    EXPECT_TRUE(platform.mClipboard == text);
    // Text placed on the platform's clipboard is what GetClipboard returns.
    platform.mClipboard = "from the desktop";
    EXPECT_EQ(app.GetClipboard().ToStdString(), "from the desktop");
}
