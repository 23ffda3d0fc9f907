/*
 * Tests that a TraceApp acts as the global font host while it exists. Font glyph images go into
 * the same shared-image table as resource images, so both kinds of request for one path get one
 * image. An entry leaves the table only after every holder drops it and ReleaseQueuedImages runs.
 * Fonts are built on a separate thread while StepUntil drives the main loop. Load errors on that
 * thread end up as a message box that the main loop shows.
 */
#include "app/AppFontHost.h"

#include "app/LarkAppBase.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "imagecodecs/ImageLoadParams.h"
#include "tests/support/RepeatUntil.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TraceApp.h"

#include "threads/MutexLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

using namespace Lark;

namespace
{
std::string FontFixture(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/fonts/" + name;
}

// Reads the table under the application's lock, since the loader threads in these tests reach the
// same table.
size_t SharedEntries(LarkAppBase& app)
{
    MutexLock lock(app.mCritSect);
    return app.mSharedImages.size();
}
}

TEST(AppFontHost, TheApplicationIsTheFontsHostForItsLifetime)
{
    // Requires that no earlier test left a host installed.
    ASSERT_EQ(gFontHost, nullptr);
    {
        TraceApp app;
        EXPECT_NE(dynamic_cast<AppFontHost*>(gFontHost), nullptr);
    }
    EXPECT_EQ(gFontHost, nullptr);
}

TEST(AppFontHost, GlyphImagesAreSharedThroughTheApplicationsTable)
{
    TraceApp app;
    const std::string path = FontFixture("blocks.png");
    bool newlyLoaded = false;
    FontImageRef first = gFontHost->GetSharedImage(path, newlyLoaded);
    ASSERT_TRUE(first);
    ASSERT_NE(first->Get(), nullptr);
    // newlyLoaded is an out flag: true on the first load, then false once the image is in the
    // table.
    EXPECT_TRUE(newlyLoaded);
    FontImageRef second = gFontHost->GetSharedImage(path, newlyLoaded);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Get(), first->Get());
    EXPECT_FALSE(newlyLoaded);
    // A resource naming the same picture gets the same image.
    ImageLoadParams request(path);
    SharedImageRef resource = app.GetSharedImage(request);
    EXPECT_EQ(resource.GetMemoryImage(), first->Get());
    resource.Release();

    // The table keeps the image as long as a font holds it.
    first = nullptr;
    // Dropping one of two holders and flushing the queue leaves the entry in place, because the
    // second reference still holds it.
    app.ReleaseQueuedImages();
    EXPECT_EQ(SharedEntries(app), 1u);
    second = nullptr;
    app.ReleaseQueuedImages();
    EXPECT_EQ(SharedEntries(app), 0u);

    // A file that cannot be read gives an empty reference and clears newlyLoaded.
    FontImageRef missing = gFontHost->GetSharedImage(FontFixture("missing.png"), newlyLoaded);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(newlyLoaded);
}

TEST(AppFontHost, AFontLoadsOnTheLoadingThreadWhileTheLoopRuns)
{
    TraceApp app;
    app.Init();
    std::unique_ptr<ImageFont> font;
    std::atomic<bool> done{false};
    std::thread loader(
        [&]()
        {
            font.reset(new ImageFont(gFontHost, FontFixture("blocks.txt"), false));
            done = true;
        });
    // The main loop must keep stepping while the loader works; join only after stepping stops,
    // whether or not the wait succeeded.
    const bool finished = StepUntil(app, [&] { return done.load(); });
    loader.join();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(font->IsLoaded());
    // Both layers name the same picture: one shared image.
    EXPECT_EQ(SharedEntries(app), 1u);
    // No message box means the font loaded without errors.
    EXPECT_TRUE(app.GetTestPlatform().mBoxes.empty());
    font.reset();
    app.ReleaseQueuedImages();
    EXPECT_EQ(SharedEntries(app), 0u);
}

TEST(AppFontHost, DescriptorErrorsOfTheLoadingThreadAreShownByTheMainLoop)
{
    TestFolder folder;
    const std::string descriptor =
        folder.Write("broken.txt", std::string("CreateLayer Main;\nLayerSetImage Main 'missing.png';\n"));
    TraceApp app;
    app.Init();
    std::atomic<bool> done{false};
    // Starts true, so a false afterwards can only come from IsLoaded.
    bool loaded = true;
    std::thread loader(
        [&]()
        {
            ImageFont font(gFontHost, descriptor, false);
            loaded = font.IsLoaded();
            done = true;
        });
    const bool finished = StepUntil(app, [&] { return done.load(); });
    loader.join();
    ASSERT_TRUE(finished) << "the main loop never showed the error";
    EXPECT_FALSE(loaded);
    // The broken descriptor names a picture that does not exist, so exactly one box is expected.
    ASSERT_EQ(app.GetTestPlatform().mBoxes.size(), 1u);
    const std::string text = app.GetTestPlatform().mBoxes[0].mText.ToStdString();
    EXPECT_NE(text.find("Failed to Load Image"), std::string::npos) << text;
}
