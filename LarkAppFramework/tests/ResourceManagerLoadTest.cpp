// Loading resource groups, on the main thread and on the loading thread,
// the getters, and what failed loads report.
#include "resources/ResourceManager.h"

#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "imagecodecs/ImageLoadParams.h"
#include "platform/Platform.h"
#include "resources/ResourceGroupLoading.h"
#include "tests/support/ResourceTestSupport.h"
#include "tests/support/WorkingFolder.h"

#include "threads/MutexLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Lark;
using ResourceTest::FixturePath;
using ResourceTest::LoadStepCount;
using ResourceTest::ResourceApp;
using ResourceTest::TempFolder;
using Lark::TestPlatform;

namespace
{

// Runs the call and returns the message of a ResourceManagerException it throws, or "(nothing
// thrown)" so a missing throw shows up as a text mismatch. Other exception types are not caught.
std::string ThrownText(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ResourceManagerException& e)
    {
        return e.mMessage.ToStdString();
    }
    return "(nothing thrown)";
}

// Checks what the data set's groups hold once loaded.
void ExpectDataSetLoaded(ResourceManager& manager, ResourceApp& app)
{
    MemoryImage* orb = manager.GetImageThrow("IMAGE_ORB").GetMemoryImage();
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(orb->GetWidth(), 16);
    EXPECT_TRUE(orb->mHasTransparentPixels); // alpha flags updated on load
    EXPECT_EQ(manager.GetImageThrow("IMAGE_BACKGROUND")->GetWidth(), 32); // found without its extension
    // The blocks sheet is 32 pixels wide (see BLOCKS2 below), so 4 columns give cells 8 wide.
    Image* blocks = manager.GetImageThrow("IMAGE_BLOCKS").GetImage();
    EXPECT_EQ(blocks->mRows, 2);
    EXPECT_EQ(blocks->mCols, 4);
    EXPECT_EQ(blocks->GetCellWidth(), 8);
    ASSERT_NE(blocks->mAnimInfo, nullptr);
    EXPECT_EQ(blocks->mAnimInfo->mAnimType, AnimationInfo::ANIM_LOOP);
    EXPECT_EQ(manager.GetImageThrow("IMAGE_PADDLE")->GetHeight(), 6);

    // The id indexes the test sound host's per-id tables of loaded paths and volumes.
    int32_t click = manager.GetSoundThrow("SOUND_CLICK");
    ASSERT_GE(click, 0);
    EXPECT_EQ(app.mSounds->mLoaded[click], "sounds/click.wav");
    EXPECT_DOUBLE_EQ(app.mSounds->mVolumes[click], 0.5);

    ImageFont* tiny = dynamic_cast<ImageFont*>(manager.GetFontThrow("FONT_TINY"));
    ASSERT_NE(tiny, nullptr);
    EXPECT_TRUE(tiny->IsLoaded());
    EXPECT_EQ(tiny->StringWidth("AB"), 8);
    // The shadow entry is a separate font object from the plain one and only it carries the SHADOW
    // tag.
    ImageFont* shadow = dynamic_cast<ImageFont*>(manager.GetFontThrow("FONT_TINY_SHADOW"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_NE(shadow, tiny);
    EXPECT_TRUE(shadow->HasTag("SHADOW"));
    EXPECT_FALSE(tiny->HasTag("SHADOW"));
    EXPECT_NE(manager.GetFontThrow("FONT_SYSTEM"), nullptr);
    EXPECT_FALSE(manager.HadError());
}

// Loads the data set's groups on the application's loading thread, one
// record per step: each step waits until the main thread has seen it.
class LoaderApp : public ResourceApp
{
public:
    // Loads both groups with no cancel check. After each record, the step callback spins until the
    // main thread has stored that step count in mSeen, so each step can be observed; if the main
    // thread never stores mSeen, the loader never finishes.
    void LoadingThreadProc() override
    {
        mLoaded = LoadResourceGroups(*mResourceManager, {"Init", "LoadingThread"}, mLoadingTotal, mLoadingDone,
                                     std::function<bool()>(), [this]() {
                                         const int32_t step = mLoadingDone.load();
                                         while (mSeen.load() < step)
                                             std::this_thread::yield();
                                     });
    }

    // The highest step count the main thread has acknowledged; the loader waits on it.
    std::atomic<int32_t> mSeen{0};
    bool mLoaded = false; // written by the loading thread before mLoadingThreadDone
};

}

TEST(ResourceManagerLoad, DataSetGroupsLoadCompletely)
{
    WorkingFolder data(FixturePath("dataset"));
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml")) << manager.GetErrorText().ToStdString();
    EXPECT_EQ(manager.GetNumResources("Init"), 3);
    EXPECT_EQ(manager.GetNumResources("LoadingThread"), 5); // the "!program" image is not counted

    EXPECT_TRUE(manager.LoadResources("Init")) << manager.GetErrorText().ToStdString();
    EXPECT_TRUE(manager.LoadResources("LoadingThread")) << manager.GetErrorText().ToStdString();
    // The lower-case "init" still finds the Init group, so group names are matched without regard
    // to case.
    EXPECT_TRUE(manager.IsGroupLoaded("init"));
    EXPECT_TRUE(manager.IsGroupLoaded("LoadingThread"));
    ExpectDataSetLoaded(manager, app);

    // Loaded already: a second load loads nothing and still counts.
    EXPECT_EQ(LoadStepCount(manager, "Init"), 0);
    EXPECT_TRUE(manager.LoadResources("Init"));
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
}

TEST(ResourceManagerLoad, GroupsLoadOnTheLoadingThreadWithProgress)
{
    WorkingFolder data(FixturePath("dataset"));
    LoaderApp app;
    ASSERT_TRUE(app.mResourceManager->ParseResourcesFile("properties/resources.xml"));
    app.StartLoadingThread();

    // The main thread reads only the atomic counters while the thread runs.
    std::vector<double> progress;
    // For each step, waits until the loader reports it or the thread ends. If the thread ended
    // short of the step, no more steps come. Otherwise it records the progress and stores the step
    // in mSeen to let the loader continue.
    for (int32_t step = 1;; ++step)
    {
        while (app.mLoadingDone.load() < step && !app.mLoadingThreadDone.load(std::memory_order_acquire))
            std::this_thread::yield();
        if (app.mLoadingDone.load() < step)
            break;
        EXPECT_EQ(app.mLoadingDone.load(), step);
        progress.push_back(app.GetLoadingThreadProgress());
        app.mSeen.store(step);
    }
    // The thread is joined before mLoaded and the loaded resources are read.
    app.GetTestPlatform().JoinAllThreads();
    ASSERT_TRUE(app.mLoadingThreadDone.load(std::memory_order_acquire));

    ASSERT_TRUE(app.mLoaded) << app.mResourceManager->GetErrorText().ToStdString();
    // 8 records: 3 in Init plus 5 counted in LoadingThread.
    EXPECT_EQ(app.mLoadingTotal.load(), 8);
    ASSERT_EQ(progress.size(), 8u);
    for (size_t i = 0; i < progress.size(); ++i)
        EXPECT_NEAR(progress[i], double(i + 1) / 8.0, 1e-9);
    EXPECT_TRUE(app.mResourceManager->IsGroupLoaded("Init"));
    EXPECT_TRUE(app.mResourceManager->IsGroupLoaded("LoadingThread"));
    ExpectDataSetLoaded(*app.mResourceManager, app);
}

TEST(ResourceManagerLoad, GroupsLoadWhileTheMainLoopRuns)
{
    WorkingFolder data(FixturePath("dataset"));
    LoaderApp app;
    ASSERT_TRUE(app.mResourceManager->ParseResourcesFile("properties/resources.xml"));
    TestPlatform& platform = app.GetTestPlatform();
    std::vector<int32_t> seen;
    // Each pump of the loop lets the loader take one more step; the loop
    // quits once its update gate has seen the loader finish.
    platform.mOnPump = [&]() {
        // Each distinct done count is noted once, however many pumps see the same value.
        const int32_t done = app.mLoadingDone.load();
        if (seen.empty() || seen.back() != done)
            seen.push_back(done);
        app.mSeen.store(done);
        // The quit event is queued once, when the loader has completed and no quit has been
        // requested yet.
        if (app.mLoadingThreadCompleted && !app.mQuitRequested)
            app.QueueAppEvent(LarkAppBase::EVENT_QUIT, 0, 0, 0, nullptr);
    };
    app.Start();
    ASSERT_TRUE(app.mLoadingThreadCompleted);
    ASSERT_TRUE(app.mLoaded) << app.mResourceManager->GetErrorText().ToStdString();
    EXPECT_GT(app.mUpdateCount, 0);
    // The loop saw the progress grow a record at a time.
    std::vector<int32_t> expected{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // If the loader took its first step before the first pump, the pumps start at 1, so 0 is not
    // expected.
    if (!seen.empty() && seen.front() == 1)
        expected.erase(expected.begin()); // the first record was in before the first pump
    EXPECT_EQ(seen, expected);
    ExpectDataSetLoaded(*app.mResourceManager, app);
}

TEST(ResourceManagerLoad, LoadingStopsWhenAskedTo)
{
    WorkingFolder data(FixturePath("dataset"));
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml"));
    std::atomic<int32_t> total{0};
    std::atomic<int32_t> done{0};
    EXPECT_FALSE(LoadResourceGroups(manager, {"Init", "LoadingThread"}, total, done,
                                    [&done]() { return done.load() == 2; }));
    EXPECT_EQ(total.load(), 8);
    EXPECT_EQ(done.load(), 2);
    EXPECT_FALSE(manager.IsGroupLoaded("Init"));
}

TEST(ResourceManagerLoad, ProgressCountsAGroupNamedInAnotherCase)
{
    WorkingFolder data(FixturePath("dataset"));
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml"));
    std::atomic<int32_t> total{0};
    std::atomic<int32_t> done{0};
    std::vector<int32_t> steps;
    ASSERT_TRUE(LoadResourceGroups(manager, {"init", "LOADINGTHREAD"}, total, done, std::function<bool()>(),
                                   [&]() { steps.push_back(done.load()); }))
        << manager.GetErrorText().ToStdString();
    // The bar moves one step per record and ends full.
    EXPECT_EQ(total.load(), 8);
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
    ExpectDataSetLoaded(manager, app);
}

TEST(ResourceManagerLoad, GettersOfMissingAndProgramResources)
{
    WorkingFolder data(FixturePath("dataset"));
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml"));

    // Defined but not loaded yet: the getters never load.
    EXPECT_EQ(ThrownText([&]() { manager.GetImageThrow("IMAGE_ORB"); }), "Image resource not found: IMAGE_ORB");
    EXPECT_TRUE(manager.HadError());
    EXPECT_EQ(manager.GetErrorText().ToStdString(), "Image resource not found: IMAGE_ORB");
    EXPECT_EQ(ThrownText([&]() { manager.GetSoundThrow("NOPE"); }), "Sound resource not found: NOPE");
    // Font ids are looked up by exact case here: "font_tiny" does not match FONT_TINY.
    EXPECT_EQ(ThrownText([&]() { manager.GetFontThrow("font_tiny"); }), "Font resource not found: font_tiny");
    EXPECT_TRUE(manager.GetImage("IMAGE_ORB").IsNull());
    EXPECT_EQ(manager.GetFontNoLoad("FONT_TINY"), nullptr);
    EXPECT_EQ(manager.GetSoundIdNoLoad("SOUND_CLICK"), -1);

    // The loading forms load on demand.
    EXPECT_FALSE(manager.LoadImageRef("IMAGE_ORB").IsNull());
    EXPECT_NE(manager.LoadFont("FONT_TINY"), nullptr);
    EXPECT_GE(manager.LoadSoundId("SOUND_CLICK"), 0);
    // An id with no record gives a null reference instead of throwing.
    EXPECT_TRUE(manager.LoadImageRef("IMAGE_MISSING").IsNull());

    // A "!program" image is never loaded; the program stores it.
    EXPECT_TRUE(manager.LoadImageRef("IMAGE_LOGO").IsNull());
    EXPECT_EQ(ThrownText([&]() { manager.GetImageThrow("IMAGE_LOGO"); }), "Image resource not found: IMAGE_LOGO");
    // With missing program resources allowed, the throwing getter returns a null reference for the
    // unset "!program" image.
    manager.SetAllowMissingProgramResources(true);
    EXPECT_TRUE(manager.GetImageThrow("IMAGE_LOGO").IsNull());
    MemoryImage* logo = new MemoryImage();
    logo->Create(3, 2);
    // ReplaceImage binds the program's own image to the "!program" id, and the getter then returns
    // that pointer.
    ASSERT_TRUE(manager.ReplaceImage("IMAGE_LOGO", logo));
    EXPECT_EQ(manager.GetImageThrow("IMAGE_LOGO").GetImage(), logo);
}

TEST(ResourceManagerLoad, ProgramOnlyGroupAndEmptyRecords)
{
    TempFolder folder;
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile(folder.Write("resources.xml",
                                                        "<ResourceManifest>\n"
                                                        "<Resources id=\"program\">\n"
                                                        "<Image id=\"A\" path=\"!program\"/>\n"
                                                        "<Sound id=\"B\" path=\"!program\"/>\n"
                                                        "</Resources>\n"
                                                        "<Resources id=\"empty\">\n"
                                                        "<Image id=\"E\" path=\"!empty\"/>\n"
                                                        "<Sound id=\"Q\" path=\"!empty\"/>\n"
                                                        "</Resources>\n"
                                                        "</ResourceManifest>\n")));
    // A group that holds only "!program" records has nothing to load: the first step returns false
    // and sets no error.
    manager.StartLoadResources("program");
    EXPECT_FALSE(manager.LoadNextResource());
    EXPECT_FALSE(manager.HadError());
    EXPECT_TRUE(manager.LoadResources("empty"));
    // An "!empty" sound gets id -2, while an "!empty" image gets a 1 by 1 placeholder.
    EXPECT_EQ(manager.GetSoundThrow("Q"), -2);
    Image* empty = manager.GetImageThrow("E").GetImage();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetWidth(), 1);
    EXPECT_EQ(empty->GetHeight(), 1);
    // Loading the group again keeps the placeholder it made.
    EXPECT_TRUE(manager.LoadResources("empty"));
    EXPECT_EQ(manager.GetImageThrow("E").GetImage(), empty);
}

TEST(ResourceManagerLoad, FailedLoadsGiveTheirErrorAndTheProgramGoesOn)
{
    struct Case
    {
        const char* name;
        const char* resource;
        const char* error;
    };
    // Each case adds one failing record to the "bad" group. The expected error is compared as a
    // prefix, so texts with a trailing reason, such as the missing alpha file's, still match.
    const Case cases[] = {
        {"missing image", "<Image id=\"I\" path=\"images/none.png\"/>", "Failed to load image: images/none.png"},
        {"image that is no picture", "<Image id=\"I\" path=\"images/broken.png\"/>",
         "Failed to load image: images/broken.png"},
        {"missing alpha file", "<Image id=\"I\" path=\"images/orb.png\" alphaimage=\"images/none_alpha.png\"/>",
         "Failed to load image: images/orb.png\r\n\r\nReason: "},
        {"missing font", "<Font id=\"F\" path=\"fonts/none.txt\"/>", "Failed to load font: fonts/none.txt"},
        {"font descriptor of bad commands", "<Font id=\"F\" path=\"fonts/broken.txt\"/>",
         "Failed to load font: fonts/broken.txt"},
        {"font on a missing image", "<Font id=\"F\" path=\"fonts/widths.txt\" image=\"fonts/none.png\"/>",
         "Failed to load image: fonts/none.png"},
        {"font reference loaded later", "<Font id=\"COPY\" path=\"!ref:TINY\"/><Font id=\"TINY\" path=\"fonts/tiny.txt\"/>",
         "Ref font not found: TINY"},
        {"missing sound", "<Sound id=\"S\" path=\"sounds/none.wav\"/>", "Failed to load sound: sounds/none.wav"},
        {"sound reference to nothing", "<Sound id=\"S\" path=\"!ref:NONE\"/>", "Ref sound not found: NONE"},
    };
    TempFolder folder(true);
    folder.Write("images/broken.png", "this is not a picture");
    folder.Write("fonts/broken.txt", "NoSuchCommand 1 2 3;\n");
    WorkingFolder data(folder.Path());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResourceApp app;
        ResourceManager& manager = *app.mResourceManager;
        // Each manifest pairs the failing group with a "good" group holding one image that loads.
        ASSERT_TRUE(manager.ParseResourcesFile(
            folder.Write("bad.xml", std::string("<ResourceManifest><Resources id=\"bad\">") + c.resource +
                                        "</Resources><Resources id=\"good\"><Image id=\"ORB\" path=\"images/orb.png\"/>"
                                        "</Resources></ResourceManifest>")));
        EXPECT_FALSE(manager.LoadResources("bad"));
        EXPECT_TRUE(manager.HadError());
        // Only the leading part of the error, as long as the expected text, is compared.
        EXPECT_EQ(manager.GetErrorText().ToStdString().substr(0, std::string(c.error).size()), c.error);
        EXPECT_FALSE(manager.IsGroupLoaded("bad"));
        // A second attempt fails the same way: the group never counts as
        // loaded while a record of it fails.
        EXPECT_FALSE(manager.LoadResources("bad"));
        EXPECT_FALSE(manager.IsGroupLoaded("bad"));
        // The program goes on: other groups load.
        EXPECT_TRUE(manager.LoadResources("good"));
        EXPECT_FALSE(manager.GetImageThrow("ORB").IsNull());
    }
}

TEST(ResourceManagerLoad, NoFreeSoundIdLeft)
{
    TempFolder folder(true);
    WorkingFolder data(folder.Path());
    ResourceApp app;
    // With no free sound ids, the error is about ids rather than the missing file, so the id check
    // comes before the file is read.
    app.mSounds->mFreeIds = 0;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile(folder.Write(
        "s.xml", "<ResourceManifest><Resources id=\"g\"><Sound id=\"S\" path=\"sounds/none.wav\"/></Resources>"
                 "</ResourceManifest>")));
    EXPECT_FALSE(manager.LoadResources("g"));
    EXPECT_EQ(manager.GetErrorText().ToStdString(), "Out of free sound ids");
}

// The release pass deletes unheld images with their textures, which is the
// main thread's work: an image that fails for its alpha file on the loading
// thread leaves its entry, and every other unheld one, to the main loop.
TEST(ResourceManagerLoad, AFailedAlphaOnTheLoadingThreadLeavesTheReleasePassToTheMainThread)
{
    TempFolder folder(true);
    WorkingFolder data(folder.Path());
    ResourceApp app;
    // Marks the test's own thread as the main thread, so the std::thread below counts as a loading
    // thread.
    app.mMainThreadId = app.mPlatform->GetCurrentThreadId();
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile(folder.Write(
        "alpha.xml", "<ResourceManifest><Resources id=\"bad\">"
                     "<Image id=\"I\" path=\"images/orb.png\" alphaimage=\"images/none_alpha.png\"/>"
                     "</Resources></ResourceManifest>")));
    // Reads the size of the shared image table while holding mCritSect, as the loading side does.
    auto tableSize = [&app]() {
        MutexLock lock(app.mCritSect);
        return app.mSharedImages.size();
    };
    // A picture the main thread let go of, waiting for the next pass.
    ImageLoadParams request("images/paddle.png");
    SharedImageRef ref = app.GetSharedImage(request);
    MemoryImage* paddle = ref.GetMemoryImage();
    ASSERT_NE(paddle, nullptr);
    // Releasing the last reference leaves the paddle's entry unheld, waiting for a release pass.
    ref.Release();

    bool loaded = true;
    std::thread loader([&]() { loaded = manager.LoadResources("bad"); });
    loader.join();
    EXPECT_FALSE(loaded);
    EXPECT_NE(manager.GetErrorText().ToStdString().find("\r\n\r\nReason: "), std::string::npos);
    // Both the unheld paddle entry and the failed orb entry are still in the table after the load
    // on the other thread.
    EXPECT_EQ(tableSize(), 2u);
    {
        MutexLock lock(app.mCritSect);
        EXPECT_EQ(app.mImageSet.count(paddle), 1u); // not deleted off the main thread
    }

    // A release pass on the main thread removes both entries.
    app.ReleaseQueuedImages();
    EXPECT_EQ(tableSize(), 0u);
    // On the main thread the failed entry goes at once.
    EXPECT_FALSE(manager.LoadResources("bad"));
    EXPECT_EQ(tableSize(), 0u);
}

// Found by fuzzing: a manifest font whose "scale" (1e30) overflowed the
// scaled metrics. The manifest is refused with its file and line, before any
// font is made; a scale in range still loads.
TEST(ResourceManagerLoad, FontScaleOutOfRangeIsRefused)
{
    const std::string hostile =
        std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/hostile/resourceload-font-scale-float-to-int-overflow.xml";
    TempFolder folder(true);
    const std::string fine = folder.Write(
        "fine.xml", "<ResourceManifest><Resources id=\"Init\"><SetDefaults path=\"fonts\" idprefix=\"FONT_\"/>"
                    "<Font id=\"TINY\" path=\"tiny.txt\" scale=\"100\"/></Resources></ResourceManifest>");
    WorkingFolder data(folder.Path());
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    EXPECT_FALSE(manager.ParseResourcesFile(hostile));
    EXPECT_EQ(manager.GetErrorText().ToStdString(), "scale must be above 0 and at most 100 (" + hostile + ":1)");
    EXPECT_EQ(manager.GetFontNoLoad("FONT_TINY"), nullptr);

    // A fresh manager on the same app, with no state from the refused parse.
    ResourceManager again(&app);
    ASSERT_TRUE(again.ParseResourcesFile(fine));
    ASSERT_TRUE(again.LoadResources("Init")) << again.GetErrorText().ToStdString();
    // At scale 100, the 8 pixels that "AB" measured unscaled above become 800.
    EXPECT_EQ(again.GetFontThrow("FONT_TINY")->StringWidth("AB"), 800);
}

// Pictures and fonts loaded ahead on worker threads come out as a load one
// record at a time gives them, and a failure stops the group at the same
// record.
TEST(ResourceManagerLoad, LoadingAheadOnWorkersGivesTheSameResult)
{
    // The same groups are loaded with one and with three prefetch workers, and each run must match
    // the one-record-at-a-time result.
    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkingFolder data(FixturePath("dataset"));
        ResourceApp app;
        ResourceManager& manager = *app.mResourceManager;
        ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml"));
        for (const char* group : {"Init", "LoadingThread"})
        {
            manager.StartLoadResources(group);
            manager.PrefetchCurrentGroup(workers);
            // Each LoadNextResource binds one record and returns false when the group ends or a
            // record fails.
            while (manager.LoadNextResource())
            {
            }
            ASSERT_FALSE(manager.HadError()) << manager.GetErrorText().ToStdString();
        }
        ExpectDataSetLoaded(manager, app);
    }

    TempFolder folder(true);
    WorkingFolder data(folder.Path());
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile(folder.Write(
        "ahead.xml", "<ResourceManifest><Resources id=\"G\">"
                     "<Image id=\"ORB\" path=\"images/orb.png\"/><Image id=\"NONE\" path=\"images/none.png\"/>"
                     "<Font id=\"TINY\" path=\"fonts/tiny.txt\"/><Image id=\"PADDLE\" path=\"images/paddle.png\"/>"
                     "</Resources></ResourceManifest>")));
    manager.StartLoadResources("G");
    manager.PrefetchCurrentGroup(3);
    // ORB loads; the next step, NONE, fails and stops the group even though the workers may have
    // loaded later records.
    EXPECT_TRUE(manager.LoadNextResource());
    EXPECT_FALSE(manager.LoadNextResource());
    EXPECT_EQ(manager.GetErrorText().ToStdString(), "Failed to load image: images/none.png");
    // What the workers made past the failure is dropped, not bound.
    EXPECT_EQ(manager.GetFontNoLoad("TINY"), nullptr);
    EXPECT_TRUE(manager.GetImage("PADDLE").IsNull());

    // Stopped after one record, the group loads the rest in order.
    ASSERT_TRUE(manager.ParseResourcesFile(folder.Write(
        "ahead2.xml", "<ResourceManifest><Resources id=\"H\">"
                      "<Image id=\"ORB2\" path=\"images/orb.png\"/><Font id=\"TINY2\" path=\"fonts/tiny.txt\"/>"
                      "<Image id=\"BLOCKS2\" path=\"images/blocks.png\"/></Resources></ResourceManifest>")));
    manager.StartLoadResources("H");
    manager.PrefetchCurrentGroup(3);
    EXPECT_TRUE(manager.LoadNextResource());
    // StopPrefetch ends the workers after one record. LoadResources then loads the remaining
    // records of H one at a time in order.
    manager.StopPrefetch();
    EXPECT_TRUE(manager.LoadResources("H")) << manager.GetErrorText().ToStdString();
    EXPECT_NE(manager.GetFontNoLoad("TINY2"), nullptr);
    // BLOCKS2, the last record, loaded with its 32 pixel width.
    EXPECT_EQ(manager.GetImageThrow("BLOCKS2")->GetWidth(), 32);
}
