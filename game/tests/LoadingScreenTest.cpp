/*
 * Drives LoadingScreen update by update against a fake application and checks the events it logs,
 * the pixels it draws and the flags it sets on the application. LoadingApp is both the LarkAppBase
 * whose settings the screen reads and the LoadingScreenHost it calls back. Each callback appends a
 * line stamped with the current update count, so tests compare whole logs. Tests write their
 * settings first, then build the screen and call Resize before any Update or Draw. They then step
 * it with Run while setting the host's loaded, failed and completed flags by hand. ScopedImage and
 * ScopedSound swap global resource slots for a test's own values and put the old ones back when
 * the test ends.
 */
#include "shell/LoadingScreen.h"
#include "common/ResourceIds.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/PNGCodec.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/WorkingFolder.h"
#include "threads/MutexLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A platform whose full-screen display may still be settling.
class SettlingPlatform : public TestPlatform
{
public:
    using TestPlatform::TestPlatform;
    // Returning true reports the display as still settling. The cases below show this delays the
    // loading thread by FSDelay updates, or by 150 when FSDelay is unset.
    bool CheckDisplayState() override { return mSettling; }
    bool mSettling = false;
};

// The game application as the loading screen sees it. Its loading thread
// runs inline (the platform starts no threads) and does nothing; the test
// moves the loading state by hand.
class LoadingApp : public LarkAppBase, public LoadingScreenHost
{
public:
    std::vector<std::string> mLog;
    bool mInitBound = false;
    bool mFailed = false;
    int32_t mUpdate = 0; // updates of the screen so far

    // The factory lambda makes the platform a SettlingPlatform, which is what lets Platform()
    // downcast mPlatform with static_cast.
    LoadingApp() : LarkAppBase([](LarkAppBase* app) { return new SettlingPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
        // Because of this, the "loading thread @N" line is logged during the very Update that
        // starts the thread, N being that update's number.
        Platform().mFailThreads = true;
    }
    SettlingPlatform& Platform() { return *static_cast<SettlingPlatform*>(mPlatform); }

    void PlayMusicTrack(int32_t track, bool restart) override
    {
        mLog.push_back("track " + std::to_string(track) + (restart ? " restart" : "") + " @" +
                       std::to_string(mUpdate));
    }
    void OnLoadingDone() override { mLog.push_back("done @" + std::to_string(mUpdate)); }
    bool IsInitGroupLoaded() const override { return mInitBound; }
    bool HasLoadFailed() const override { return mFailed; }
    void PlaySample(int32_t id) override
    {
        mLog.push_back("sample " + std::to_string(id) + " @" + std::to_string(mUpdate));
    }
    bool DrawFrame(bool force) override
    {
        mLog.push_back(std::string(force ? "draw forced" : "draw") + " @" + std::to_string(mUpdate));
        // Returning true reports the frame as drawn; the log tells forced draws from plain ones.
        return true;
    }
    void LoadingThreadProc() override { mLog.push_back("loading thread @" + std::to_string(mUpdate)); }

    void Run(LoadingScreen& screen, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // Raised before Update, so callbacks made during the Nth call are stamped @N; a fresh
            // app starts at 0, making its first Update number 1.
            ++mUpdate;
            screen.Update();
        }
    }
};

class ScopedImage
{
public:
    // Keeps a reference to a global image slot and restores its previous value on destruction, so
    // the slot must outlive this object.
    ScopedImage(Image*& slot, Image* value) : mSlot(slot), mSaved(slot) { slot = value; }
    ~ScopedImage() { mSlot = mSaved; }

private:
    Image*& mSlot;
    Image* mSaved;
};

class ScopedSound
{
public:
    // Same as ScopedImage for an integer sound id slot.
    ScopedSound(int32_t& slot, int32_t value) : mSlot(slot), mSaved(slot) { slot = value; }
    ~ScopedSound() { mSlot = mSaved; }

private:
    int32_t& mSlot;
    int32_t mSaved;
};

// Returns a width x height image filled with one ARGB colour; BitsChanged is called after the
// pixels are written directly through GetBits.
std::unique_ptr<MemoryImage> Canvas(int width, int height, uint32_t colour)
{
    auto image = std::make_unique<MemoryImage>(static_cast<GraphicsHost*>(nullptr));
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = colour;
    image->BitsChanged();
    return image;
}

uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    // Row-major lookup: pixel (x, y) sits at y * width + x, and callers must keep x and y inside
    // the image.
    return image.GetBits()[y * image.GetWidth() + x];
}

std::unique_ptr<MemoryImage> DrawScreen(LoadingScreen& screen)
{
    // The grey fill differs from the black the screen draws while waiting, so a black pixel proves
    // the screen drew it.
    auto dest = Canvas(1024, 768, 0xFF808080);
    Graphics g(dest.get());
    screen.Draw(&g);
    return dest;
}

// Writes a picture of one colour as a PNG file.
void WritePicture(const std::string& path, int width, int height, uint32_t colour)
{
    // The folder in the path, such as properties/, may not exist yet, so it is created before
    // writing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ImageLib::Image picture(width, height, false);
    for (int i = 0; i < width * height; ++i)
        picture.mBits[i] = colour;
    ASSERT_TRUE(ImageLib::WritePNGImage(path, &picture)) << path;
}

}

TEST(LoadingScreen, EntriesFromTheParameters)
{
    // Fixed ids make the expected "sample 21" and "sample 22" lines independent of the real sound
    // ids.
    ScopedSound whoosh(SOUND_MORVI_WHOOSH, 21);
    ScopedSound boing(SOUND_MORVI_BOING, 22);
    TestFolder folder;
    WritePicture(folder.Path("properties/logo.png"), 8, 6, 0xFFFF0000);
    // Makes the test folder the working folder, so the screen finds properties/logo.png from it.
    WorkingFolder inFolder(folder.Path(""));

    struct Case
    {
        const char* name;
        std::vector<std::string> entries; // PartnerImage1, 2, ...
        bool settling;
        int fsDelay; // -1: not set
        int threadStartsOn;
        std::vector<std::string> log; // before the thread starts
    };
    // A settling display waits FSDelay (30) or, if unset, 150 updates, so the thread starts on 31
    // or 151. Entries run one after another and stop at the first empty one. A picture lasts 200
    // updates when its length is 0 or absent, even if its file is missing. "_MORVI" and "_morvi"
    // both give the maker logo, whose samples and track are timed from its own start. So in
    // "picture and logo" the logo starts at 50 and plays at 60, 90, 110 and 150, and the thread
    // starts on 50 + 120 + 1 = 171.
    const Case cases[] = {
        {"none", {}, false, -1, 1, {}},
        {"none, windowed with a delay set", {}, false, 30, 1, {}},
        {"none, settling full screen", {}, true, 30, 31, {}},
        {"settling, default delay", {}, true, -1, 151, {}},
        {"maker logo", {"_MORVI,300"}, false, -1, 301,
         {"sample 21 @10", "sample 21 @40", "sample 22 @60", "track 1 @100"}},
        {"picture, time 0", {"logo.png,0"}, false, -1, 201, {}},
        {"picture and logo", {"logo.png,50", "_morvi,120", ""}, false, -1, 171,
         {"sample 21 @60", "sample 21 @90", "sample 22 @110", "track 1 @150"}},
        {"missing picture", {"nothere.png"}, false, -1, 201, {}},
        {"stops at the first empty entry", {"", "_morvi,300"}, false, -1, 1, {}},
    };
    for (const Case& c : cases)
    {
        LoadingApp app;
        app.Platform().mSettling = c.settling;
        // Only a non-negative delay is written, so the -1 cases test the default.
        if (c.fsDelay >= 0)
            app.SetInteger("FSDelay", c.fsDelay);
        for (size_t i = 0; i < c.entries.size(); ++i)
            app.SetString("PartnerImage" + std::to_string(i + 1), LarkString(c.entries[i]));
        // The cast hands the screen the app as a LoadingScreenHost; the last test shows it also
        // accepts an object of an unrelated class.
        LoadingScreen screen(static_cast<LoadingScreenHost*>(&app));
        screen.Resize(0, 0, 1024, 768);
        EXPECT_FALSE(app.mStartLoadingThreadAtStart) << c.name;
        // One update short of the expected start the thread must not have started, and the next
        // update must start it.
        app.Run(screen, c.threadStartsOn - 1);
        EXPECT_FALSE(app.mLoadingThreadStarted) << c.name;
        app.Run(screen, 1);
        EXPECT_TRUE(app.mLoadingThreadStarted) << c.name;
        // Yielding to the thread is not switched on in the update that starts it;
        // BlackUntilInitThenBackgroundThenBar shows it comes once the bar has slid in.
        EXPECT_FALSE(app.mYieldToLoadingThread) << c.name;
        // The whole log is compared, so any extra sample, track, draw or done call before the
        // thread starts fails the case.
        std::vector<std::string> expected = c.log;
        expected.push_back("loading thread @" + std::to_string(c.threadStartsOn));
        EXPECT_EQ(app.mLog, expected) << c.name;
    }
}

TEST(LoadingScreen, PartnerPictureFromProperties)
{
    TestFolder folder;
    WritePicture(folder.Path("properties/logo.png"), 8, 6, 0xFFFFFFFF);
    WritePicture(folder.Path("outside.png"), 8, 6, 0xFFFFFFFF);
    WorkingFolder inFolder(folder.Path(""));

    struct Case
    {
        const char* entry;
        const char* path; // "" when nothing is shown
        int length;
    };
    // Paths are looked up under properties/, and a length of 0 or below, or none, becomes 200. An
    // entry whose file is missing, or that reaches outside properties/ with ../ or an absolute
    // path, shows nothing yet keeps its length. "logo,-5" still yields a picture, reported as
    // properties/logo.
    const Case cases[] = {
        {"logo.png,0", "properties/logo.png", 200},
        {"logo,-5", "properties/logo", 200},
        {"logo.png,75", "properties/logo.png", 75},
        {"nothere.png", "", 200},
        {"../outside.png,50", "", 50},
        {"/etc/passwd", "", 200},
    };
    for (const Case& c : cases)
    {
        LoadingApp app;
        app.SetString("PartnerImage1", LarkString(c.entry));
        LoadingScreen screen(static_cast<LoadingScreenHost*>(&app));
        screen.Resize(0, 0, 1024, 768);
        EXPECT_EQ(screen.GetEntryLength(), c.length) << c.entry;
        // A picture entry must not be taken for the maker logo.
        EXPECT_FALSE(screen.IsMakerLogo()) << c.entry;
        EXPECT_EQ(screen.GetPartnerPath(), c.path) << c.entry;
        // An image is loaded exactly when a path is reported.
        EXPECT_EQ(screen.GetPartnerImage() != nullptr, c.path[0] != 0) << c.entry;

        // Fading in over 30 updates: black at the start, the picture
        // (scaled to the screen) half way, and black for a missing one.
        auto start = DrawScreen(screen);
        // On the first draw, before any update, the centre is black whether or not a picture
        // exists.
        EXPECT_EQ(PixelAt(*start, 512, 384), 0xFF000000u) << c.entry;
        // 40 updates are past the end of the 30-update fade, so a white picture shows at full
        // brightness in the blue channel checked next.
        app.Run(screen, 40);
        auto shown = DrawScreen(screen);
        const uint32_t centre = PixelAt(*shown, 512, 384) & 0xFF;
        if (c.path[0] != 0)
            EXPECT_GT(centre, 250u) << c.entry;
        else
            EXPECT_EQ(PixelAt(*shown, 512, 384), 0xFF000000u) << c.entry;
    }
}

TEST(LoadingScreen, BlackUntilInitThenBackgroundThenBar)
{
    // The 200-wide left part and the 824-wide background together span the 1024-pixel screen, each
    // in its own colour so the edge at x 200 can be checked.
    auto background = Canvas(824, 768, 0xFF00FF00);
    auto left = Canvas(200, 768, 0xFF0000FF);
    auto bar = Canvas(300, 50, 0xFFFF0000);
    auto fill = Canvas(10, 12, 0xFFFFFFFF);
    ScopedImage b1(IMAGE_MM_BACKGROUND, background.get());
    ScopedImage b2(IMAGE_MM_BACKGROUND_LEFT, left.get());
    ScopedImage b3(IMAGE_LOADING_LOADINGBAR, bar.get());
    ScopedImage b4(IMAGE_LOADING_LOADINGBAR_FILL, fill.get());
    Font* noFont = nullptr;
    // The huge outline font slot is emptied for the test and swapped back at its end, so the
    // screen must draw with it null.
    std::swap(noFont, FONT_HUGE_OUTLINE);

    LoadingApp app;
    LoadingScreen screen(static_cast<LoadingScreenHost*>(&app));
    screen.Resize(0, 0, 1024, 768);
    // The thread runs, "Init" is not bound yet: black.
    app.Run(screen, 5);
    // While Init is unbound the progress counter stays at 0.
    EXPECT_EQ(screen.GetProgressCounter(), 0);
    auto waiting = DrawScreen(screen);
    EXPECT_EQ(PixelAt(*waiting, 10, 10), 0xFF000000u);
    EXPECT_EQ(PixelAt(*waiting, 600, 300), 0xFF000000u);

    // Bound: the background fades in over 20 updates.
    app.mInitBound = true;
    // At 10 of the 20 fade updates, green is near half of 255 (about 128), hence the 110 to 145
    // window.
    app.Run(screen, 10);
    auto half = DrawScreen(screen);
    const uint32_t green = (PixelAt(*half, 600, 300) >> 8) & 0xFF;
    EXPECT_GT(green, 110u);
    EXPECT_LT(green, 145u);
    app.Run(screen, 10);
    auto full = DrawScreen(screen);
    EXPECT_EQ((PixelAt(*full, 600, 300) >> 16) & 0xFF, 0u);
    EXPECT_GE((PixelAt(*full, 600, 300) >> 8) & 0xFF, 0xFEu) << "the background from x = 200";
    EXPECT_GE(PixelAt(*full, 100, 300) & 0xFF, 0xFEu) << "the left part, right edge at 200";

    // The bar slides in from the right over the next 20 updates.
    app.Run(screen, 10);
    auto sliding = DrawScreen(screen);
    // t = 10: x half way from 1024 to 362.
    EXPECT_GE((PixelAt(*sliding, 700, 720) >> 16) & 0xFF, 0xFEu);
    EXPECT_LT((PixelAt(*sliding, 400, 720) >> 16) & 0xFF, 0x10u);
    EXPECT_FALSE(app.mYieldToLoadingThread);
    // By 21 updates into the 20-update slide the flag must be set.
    app.Run(screen, 11);
    EXPECT_TRUE(app.mYieldToLoadingThread) << "the loop gives the thread time once the bar is in";

    // All loaded: the fill is 275 pixels wide at (x + 16, 727).
    app.mLoadingTotal = 40;
    app.mLoadingDone = 40;
    auto filled = DrawScreen(screen);
    // The bar is centred: (1024 - 300) / 2 = 362.
    const int x = (1024 - 300) / 2;
    EXPECT_GE(PixelAt(*filled, x + 16, 727) & 0xFF, 0xFEu);
    // The fill spans x + 16 to x + 16 + 274 and y 727 to 738; the pixels just outside on each side
    // must not be white.
    EXPECT_GE(PixelAt(*filled, x + 16 + 274, 738) & 0xFF, 0xFEu);
    EXPECT_LT(PixelAt(*filled, x + 16 + 275, 727) & 0xFF, 0x10u) << "red bar beyond the fill";
    EXPECT_LT(PixelAt(*filled, x + 15, 727) & 0xFF, 0x10u);
    EXPECT_LT(PixelAt(*filled, x + 16, 739) & 0xFF, 0x10u);
    // Half loaded: half the fill.
    app.mLoadingDone = 20;
    auto halfFilled = DrawScreen(screen);
    // 20 of 40 done gives about 137 of the 275 pixels, so x + 16 + 136 is filled and x + 16 + 138
    // is not.
    EXPECT_GE(PixelAt(*halfFilled, x + 16 + 136, 730) & 0xFF, 0xFEu);
    EXPECT_LT(PixelAt(*halfFilled, x + 16 + 138, 730) & 0xFF, 0x10u);
    std::swap(noFont, FONT_HUGE_OUTLINE);
}

TEST(LoadingScreen, HandsOverOnceLoaded)
{
    LoadingApp app;
    LoadingScreen screen(static_cast<LoadingScreenHost*>(&app));
    screen.Resize(0, 0, 1024, 768);
    app.Run(screen, 3);
    app.mInitBound = true;
    app.mLoadingThreadCompleted = true;
    app.Run(screen, 1);
    // Updates 2 and 3 draw nothing while Init is unbound. On update 4 the screen draws one
    // unforced frame and only then calls OnLoadingDone.
    EXPECT_EQ(app.mLog, (std::vector<std::string>{"loading thread @1", "draw @4", "done @4"}));
}

TEST(LoadingScreen, ALoadingFailureIsShownAndEndsTheRun)
{
    // The threadsafe style runs the death test in a newly started copy of the program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The error text is set under mCritSect, the lock the shared error text is read under. With
    // mEchoBoxes set, the test expects that text on stderr and exit code 1 during the second Run,
    // before std::exit(0) can report success.
    EXPECT_EXIT(
        {
            LoadingApp app;
            app.Platform().mEchoBoxes = true;
            LoadingScreen screen(static_cast<LoadingScreenHost*>(&app));
            screen.Resize(0, 0, 1024, 768);
            app.Run(screen, 1);
            {
                MutexLock lock(app.mCritSect);
                app.mThreadErrorText = "Failed to load image: images/ui/bar.png";
            }
            app.mFailed = true;
            app.mLoadingThreadCompleted = true;
            app.Run(screen, 1);
            // Never reached: the bar does not wait for ever.
            std::exit(0);
        },
        testing::ExitedWithCode(1), "Failed to load image: images/ui/bar.png");
}

TEST(LoadingScreen, AFailureAlreadyEndingTheRunIsLeftToIt)
{
    LoadingApp app;
    LoadingScreen screen(static_cast<LoadingScreenHost*>(&app));
    screen.Resize(0, 0, 1024, 768);
    app.Run(screen, 1);
    // With the run already shutting down from the loading thread, the screen must show no box,
    // draw nothing and not call OnLoadingDone.
    app.mShutdownFromThread = true;
    app.mFailed = true;
    app.mLoadingThreadCompleted = true;
    app.Run(screen, 3);
    EXPECT_TRUE(app.Platform().mBoxes.empty());
    EXPECT_EQ(app.mLog, (std::vector<std::string>{"loading thread @1"}));
    app.mShutdownFromThread = false;
}

TEST(LoadingScreen, TakesTheApplicationItself)
{
    // An application class that is no LoadingScreenHost.
    struct Shell
    {
        std::vector<std::string> mLog;
        // Shell has the host's callbacks by name only, with no PlayMusicTrack restart marker
        // beyond "!".
        void PlayMusicTrack(int track, bool restart) { mLog.push_back("track " + std::to_string(track) + (restart ? "!" : "")); }
        void OnLoadingDone() { mLog.push_back("done"); }
        bool IsInitGroupLoaded() const { return true; }
        bool HasLoadFailed() const { return false; }
    };
    LoadingApp app;
    // The setting is written on app, not on shell, yet the screen built from shell still follows
    // it.
    app.SetString("PartnerImage1", "_morvi,100");
    Shell shell;
    LoadingScreen screen(&shell);
    screen.Resize(0, 0, 1024, 768);
    app.Run(screen, 101);
    // After the 100-update logo entry the counter has moved to 1.
    EXPECT_EQ(screen.GetProgressCounter(), 1);
    app.mLoadingThreadCompleted = true;
    app.Run(screen, 1);
    // Only the logo's track, without restart, and OnLoadingDone reach shell, which has no
    // PlaySample or DrawFrame to log.
    EXPECT_EQ(shell.mLog, (std::vector<std::string>{"track 1", "done"}));
}
