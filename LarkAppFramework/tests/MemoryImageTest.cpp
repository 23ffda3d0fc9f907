/*
 * Tests how MemoryImage stores and keeps a picture: as 32-bit bits, as palette plus indices, as a
 * premultiplied native copy, or as a reload request. It also covers purging and reloading,
 * palettizing, derived tables, logical versus pixel size, copying, index sharing, size limits and
 * host registration. Most pictures come from TestReloadRequest, whose decoded 4 x 2 picture Loaded
 * passes to SetFromDecodedImage with the request; CopyBits makes images with no way back to a
 * file. Forms names the buffers present, so each state is checked as one string. Tests that set
 * gGraphicsHost or gDrawUpdateCount reset them before ending.
 */
#include "graphics/MemoryImage.h"

#include "core/OakException.h"
#include "app/ImageFileReloadRequest.h"
#include "graphics/GraphicsHost.h"
#include "graphics/ImageReloadRequest.h"
#include "imagecodecs/ImageLoader.h"
#include "tests/support/CodecTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A picture of 4 x 2 pixels in three colours, one of them half transparent.
const std::vector<uint32_t> kPicture = {0xFF0000FF, 0xFF00FF00, 0x80FF0000, 0xFF0000FF,
                                        0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0x80FF0000};

// Loads kPicture (or a 2 x 2 one from "small.png") and counts the loads.
// The file it finds is shared by all its copies, like a file on disk that
// another art resolution may replace.
class TestReloadRequest : public ImageReloadRequest
{
public:
    // Shared so every clone counts into one total and sees one file name; tests read loads and
    // change the file through the original request.
    std::shared_ptr<int> mLoads = std::make_shared<int>(0);
    std::shared_ptr<std::string> mFile = std::make_shared<std::string>("images/picture.png");
    int mPrepared = 0;
    std::string mLoadedPath;
    bool mFail = false;
    int32_t mLogicalWidth = 0; // carried by the decoded picture
    int32_t mLogicalHeight = 0;

    // Copies the shared pointers, not their targets, so the image's clone still reports to this
    // request's counters.
    std::unique_ptr<ImageReloadRequest> Clone() const override
    {
        return std::unique_ptr<ImageReloadRequest>(new TestReloadRequest(*this));
    }
    bool Load(DecodedImage& out) override
    {
        // A failing load returns before counting and leaves out untouched.
        if (mFail)
            return false;
        ++*mLoads;
        const std::string path = *mFile;
        const bool small = path == "small.png";
        out.mWidth = small ? 2 : 4;
        out.mHeight = 2;
        out.mBits.reset(new uint32_t[size_t(out.mWidth) * 2 + 1]);
        // The small picture is kPicture's first four words, its top row, read as 2 x 2.
        std::copy(kPicture.begin(), kPicture.begin() + out.mWidth * 2, out.mBits.get());
        // The path gains a directory, yet the image's mFileName later holds just picture.png.
        out.mFilePath = "/data/" + path;
        out.mLogicalWidth = mLogicalWidth;
        out.mLogicalHeight = mLogicalHeight;
        mLoadedPath = path;
        return true;
    }
    void PrepareReload() override { ++mPrepared; }
    std::string GetLoadedPath() const override { return mLoadedPath; }
    void SetLoadedPath(const std::string& path) override { mLoadedPath = path; }
};

// Loads the picture into a new image the way the application's loading does.
std::unique_ptr<MemoryImage> Loaded(TestReloadRequest& request)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    DecodedImage decoded;
    EXPECT_TRUE(request.Load(decoded));
    // After this the image works from its own request, which tests reach through mReloadRequest.
    image->SetFromDecodedImage(decoded, &request);
    return image;
}

std::vector<uint32_t> Pixels(MemoryImage& image)
{
    const uint32_t* bits = image.GetBits();
    // GetPixelCount counts stored pixels, not logical units; GetBits may reload or expand the
    // picture, so reading can change the image's forms.
    return std::vector<uint32_t>(bits, bits + image.GetPixelCount());
}

std::string Forms(const MemoryImage& image)
{
    std::string forms;
    // Each name ends in a space, so expected strings read like 'bits reload '.
    forms += image.mBits ? "bits " : "";
    forms += image.mPalette ? "palette " : "";
    forms += image.mNativeAlphaData ? "native " : "";
    forms += image.mReloadRequest ? "reload " : "";
    return forms;
}

class CountingHost : public GraphicsHost
{
public:
    // Records registrations so tests can see that construction and copying register an image and
    // destruction removes it.
    std::set<MemoryImage*> mImages;
    void AddMemoryImage(MemoryImage* image) override { mImages.insert(image); }
    void RemoveMemoryImage(MemoryImage* image) override { mImages.erase(image); }
};

}

TEST(MemoryImage, FormAndPurgeStates)
{
    TestReloadRequest request;
    std::unique_ptr<MemoryImage> image = Loaded(request);
    struct Step
    {
        const char* name;
        std::function<void(MemoryImage&)> action;
        const char* forms;
        int loads;
    };
    // Loading gives bits plus a reload request. ReleaseBuffers drops the reloadable bits, and
    // GetBits loads them again (loads 2). Palettize replaces the bits, and EnsureBitsLoaded(true)
    // reloads and palettizes again (loads 3). PurgeBits adds a native copy, from which GetBits
    // rebuilds 32 bits with no load. Drawing drops the reload request, so from then on
    // ReleaseBuffers keeps the bits.
    const Step steps[] = {
        {"loaded", [](MemoryImage&) {}, "bits reload ", 1},
        {"purged by the memory purge", [](MemoryImage& i) { i.ReleaseBuffers(); }, "reload ", 1},
        {"reloaded on use", [](MemoryImage& i) { i.GetBits(); }, "bits reload ", 2},
        {"palettized", [](MemoryImage& i) { EXPECT_TRUE(i.Palettize()); }, "palette reload ", 2},
        {"purged again", [](MemoryImage& i) { i.ReleaseBuffers(); }, "reload ", 2},
        {"reload palettizes again", [](MemoryImage& i) { i.EnsureBitsLoaded(true); }, "palette reload ", 3},
        {"purge keeps a native copy", [](MemoryImage& i) { i.PurgeBits(); }, "palette native reload ", 3},
        {"back to 32 bits", [](MemoryImage& i) { i.GetBits(); }, "bits reload ", 3},
        {"drawn into: no reload any more", [](MemoryImage& i) { i.FillRect(Rect(0, 0, 1, 1), Color::White, 0); },
         "bits ", 3},
        {"its bits are no longer purged", [](MemoryImage& i) { i.ReleaseBuffers(); }, "bits ", 3},
    };
    for (const Step& step : steps)
    {
        step.action(*image);
        EXPECT_EQ(Forms(*image), step.forms) << step.name;
        EXPECT_EQ(*request.mLoads, step.loads) << step.name;
    }
    // After drawing, automatic purging is off even though mPurgeAfterLoad is still set from the
    // load.
    EXPECT_FALSE(image->GetPurgeBits());
    EXPECT_TRUE(image->mPurgeAfterLoad);
    EXPECT_EQ(image->mFileName, "picture.png");
}

TEST(MemoryImage, PurgeModes)
{
    struct Case
    {
        const char* name;
        int mode;          // -1 automatic, 0 never, 1 always
        bool withRequest;
        bool purgeAllowed;
        bool keepsBitsAfterRelease;
        bool pictureComesBack;
        bool keepsBitsAfterPurgeBits;
    };
    // GetPurgeBits predicts ReleaseBuffers: bits go exactly when it returns true. Automatic mode
    // purges only a loaded picture, since one made in memory has no request to restore it; mode 1
    // drops it anyway and it reads back as zeros. With mPurgeAllowed false ReleaseBuffers still
    // purges, but PurgeBits keeps the bits.
    const Case cases[] = {
        {"automatic, loaded", -1, true, true, false, true, false},
        {"automatic, made in memory", -1, false, true, true, true, false},
        {"never", 0, true, true, true, true, false},
        // An explicit "always" drops even a picture that cannot be reloaded.
        {"always, made in memory", 1, false, true, false, false, false},
        {"purge not allowed", -1, true, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        TestReloadRequest request;
        std::unique_ptr<MemoryImage> image;
        if (c.withRequest)
            image = Loaded(request);
        else
        {
            image.reset(new MemoryImage(nullptr));
            image->CopyBits(kPicture.data(), 4, 2, true);
        }
        image->mPurgeBitsMode = c.mode;
        image->mPurgeAllowed = c.purgeAllowed;
        EXPECT_EQ(image->GetPurgeBits(), !c.keepsBitsAfterRelease) << c.name;
        image->ReleaseBuffers();
        EXPECT_EQ(image->mBits != nullptr, c.keepsBitsAfterRelease) << c.name;
        // Reading after the release restores the picture through the request, or gives zeros when
        // nothing can restore it.
        EXPECT_EQ(Pixels(*image), c.pictureComesBack ? kPicture : std::vector<uint32_t>(8, 0u)) << c.name;
        image->PurgeBits();
        EXPECT_EQ(image->mBits != nullptr, c.keepsBitsAfterPurgeBits) << c.name;
        EXPECT_TRUE(image->HasPixelData()) << c.name; // the native copy holds it
    }
}

TEST(MemoryImage, FailedReloadGivesTransparentBlack)
{
    TestReloadRequest request;
    std::unique_ptr<MemoryImage> image = Loaded(request);
    image->ReleaseBuffers();
    // The image's own request, not the local one, must fail for the reload to fail.
    static_cast<TestReloadRequest*>(image->mReloadRequest.get())->mFail = true;
    // EnsureBitsLoaded reports the failure but still leaves bits, all zero, so later reads have
    // pixels.
    EXPECT_FALSE(image->EnsureBitsLoaded(false));
    EXPECT_EQ(Pixels(*image), std::vector<uint32_t>(8, 0u));
    EXPECT_TRUE(image->mBits != nullptr);
}

TEST(MemoryImage, PurgedPicturesReloadIdenticallyFromTheirFiles)
{
    // Registers the real decoders so ImageFileReloadRequest can read the fixtures written below.
    ImageLib::InstallDefaultReaders();
    TestFolder folder;
    struct Case
    {
        const char* file;
        const char* forms; // as loaded, and again after the reload
    };
    const Case cases[] = {
        {"png_rgba.png", "bits reload "},
        {"png_palette_trns.png", "palette reload "},
        {"gif_transparent.gif", "palette reload "},
        {"jpeg_rgb.jpg", "bits reload "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The fixture is written to a temporary folder so the reload reads it from disk.
        folder.Write(c.file, CodecTest::ReadFixture(c.file));
        ImageLoadParams params(folder.Path(c.file), false);
        ImageFileReloadRequest request(params);
        DecodedImage decoded;
        ASSERT_TRUE(request.Load(decoded));
        MemoryImage image(nullptr);
        image.SetFromDecodedImage(decoded, &request);
        EXPECT_EQ(Forms(image), c.forms);
        MemoryImage loaded(image); // the copy keeps the picture to compare with
        const std::vector<uint32_t> expected = Pixels(loaded);

        image.ReleaseBuffers();
        // A released loaded picture has no pixel data until EnsureBitsLoaded reads the file again,
        // and it must return in the same form with identical pixels.
        EXPECT_FALSE(image.HasPixelData());
        ASSERT_TRUE(image.EnsureBitsLoaded(true));
        EXPECT_EQ(Forms(image), c.forms);
        EXPECT_EQ(Pixels(image), expected);
    }
}

TEST(MemoryImage, PalettizeAt256And257Colours)
{
    // 256 distinct colours fit a palette; with 257 Palettize must refuse and keep the 32-bit bits.
    for (int colours : {256, 257})
    {
        std::vector<uint32_t> pixels;
        for (int i = 0; i < colours; ++i)
            pixels.push_back(0xFF000000u | uint32_t(i));
        pixels.push_back(0xFF000000u); // a repeat does not count
        MemoryImage image(nullptr);
        // One row, colours + 1 wide because of the repeated first colour.
        image.CopyBits(pixels.data(), int(pixels.size()), 1, true);
        const bool palettized = image.Palettize();
        EXPECT_EQ(palettized, colours == 256);
        EXPECT_EQ(image.mPalettizeOnReload, colours == 256);
        EXPECT_EQ(image.mBits == nullptr, colours == 256);
        // Either way, reading back gives the original pixels.
        EXPECT_EQ(Pixels(image), pixels) << colours;
    }
}

TEST(MemoryImage, AlphaFlagsOfPalettizedImagesReadOnlyUsedEntries)
{
    MemoryImage image(nullptr);
    // A 2 x 2 image using only palette entries 0 and 1.
    uint8_t* indices = new uint8_t[4]{0, 1, 1, 0};
    uint32_t* palette = new uint32_t[256](); // entries 2-255 transparent, unused
    palette[0] = 0xFF112233;
    palette[1] = 0xFF445566;
    image.SetPalettizedBits(indices, 2, 2, palette);
    // Only entries the indices use are scanned, so the 254 zero entries, transparent but unused,
    // raise no flag.
    image.UpdateAlphaFlags();
    EXPECT_FALSE(image.mHasTransparentPixels);
    EXPECT_FALSE(image.mHasTranslucentPixels);

    image.mPalette[1] = 0x7F445566;
    // BitsChanged before UpdateAlphaFlags lets the rescan see entry 1's new alpha 0x7F, which is
    // translucent.
    image.BitsChanged();
    image.UpdateAlphaFlags();
    EXPECT_TRUE(image.mHasTranslucentPixels);

    image.SetAlphaFlags(true, false); // fixed by hand: the scan leaves them
    image.BitsChanged();
    image.UpdateAlphaFlags();
    EXPECT_TRUE(image.mHasTransparentPixels);
    EXPECT_FALSE(image.mHasTranslucentPixels);
}

TEST(MemoryImage, RunLengthTables)
{
    MemoryImage column(nullptr);
    std::vector<uint32_t> pixels = {0xFF000000, 0xFF000000, 0, 0x80000000};
    column.CopyBits(pixels.data(), 1, 4, true);
    // A column one pixel wide: every row is its own run of one, whatever its alpha.
    const uint8_t* runs = column.GetRunLengthAlphaData();
    EXPECT_EQ(std::vector<uint8_t>(runs, runs + 4), std::vector<uint8_t>(4, 1));

    MemoryImage row(nullptr);
    std::vector<uint32_t> wide(300, 0x00FFFFFF); // one transparent run of 300
    wide.push_back(0xFF000000);
    wide.push_back(0x80000000);
    wide.push_back(0x81000000); // translucent pixels are one class
    row.CopyBits(wide.data(), int(wide.size()), 1, true);
    runs = row.GetRunLengthAlphaData();
    // Each byte holds the pixels left in its run, capped at 255. The first 46 of the 300
    // transparent pixels have 255 or more ahead (300 - 45 = 255), then counts run from 254 down to
    // 1. The opaque pixel follows alone, then the two translucent pixels of different alpha form
    // one run of 2.
    std::vector<uint8_t> expected(46, 255);
    for (int n = 254; n >= 1; --n)
        expected.push_back(uint8_t(n));
    expected.push_back(1);
    expected.push_back(2);
    expected.push_back(1);
    EXPECT_EQ(std::vector<uint8_t>(runs, runs + wide.size()), expected);

    // Additive runs: pixels that add nothing (black, whatever their alpha) or not.
    MemoryImage additive(nullptr);
    std::vector<uint32_t> glow = {0xFF000000, 0x00000000, 0xFF010000, 0x80FFFFFF};
    additive.CopyBits(glow.data(), 4, 1, true);
    // Black pixels form one class whatever their alpha (0xFF000000 and 0x00000000 run together),
    // and every non-black pixel the other, even faint red 0x010000.
    const uint8_t* addRuns = additive.GetRunLengthAdditiveData(PixelFormat());
    EXPECT_EQ(std::vector<uint8_t>(addRuns, addRuns + 4), (std::vector<uint8_t>{2, 1, 2, 1}));
}

TEST(MemoryImage, NativeAlphaDataIsPremultiplied)
{
    MemoryImage image(nullptr);
    std::vector<uint32_t> pixels = {0x80FF8040, 0xFFFFFFFF, 0x00FFFFFF};
    image.CopyBits(pixels.data(), 3, 1, true);
    // Premultiplied: 0x80FF8040 becomes 0x80804020 (0xFF * 0x80 / 0xFF = 0x80, 0x80 to 0x40, 0x40
    // to 0x20), and transparent white becomes 0.
    const uint32_t* native = image.GetNativeAlphaData(PixelFormat());
    EXPECT_EQ(native[0], 0x80804020u);
    EXPECT_EQ(native[1], 0xFFFFFFFFu);
    EXPECT_EQ(native[2], 0x00000000u);
    // Purged without acceleration, the picture lives on in native form and
    // comes back from it (un-premultiplied, within rounding).
    image.PurgeBits();
    EXPECT_FALSE(image.mBits);
    std::vector<uint32_t> back = Pixels(image);
    EXPECT_EQ(back[1], 0xFFFFFFFFu);
    EXPECT_EQ(back[0] >> 24, 0x80u);
    // Dividing the premultiplied components back by alpha 0x80 can land one off, hence the
    // tolerance.
    EXPECT_NEAR(int((back[0] >> 16) & 0xFF), 0xFF, 1);
    EXPECT_NEAR(int((back[0] >> 8) & 0xFF), 0x80, 1);
    EXPECT_NEAR(int(back[0] & 0xFF), 0x40, 1);
}

TEST(MemoryImage, LogicalSizeAndMappings)
{
    MemoryImage image(nullptr);
    image.Create(50, 40);
    image.SetLogicalSize(50, 40); // its own size: nothing
    EXPECT_FALSE(image.HasPixelSize());
    image.SetLogicalSize(100, 80);
    image.SetLogicalSize(200, 160); // the first pixel size is kept
    EXPECT_EQ(image.mPixelWidth, 50);
    EXPECT_EQ(image.mPixelHeight, 40);
    // GetWidth reports the logical size, while mPixelWidth keeps the stored pixel width.
    EXPECT_EQ(image.GetWidth(), 200);
    // Back to a 2:1 scale for the mappings below.
    image.SetLogicalSize(100, 80);

    // At scale 2, logical 11 maps to pixel 6: 5.5 goes up.
    EXPECT_EQ(image.MapPointToReal(Point(11, 11)), Point(6, 6));
    EXPECT_EQ(image.MapRectToReal(Rect(10, 10, 30, 30)), Rect(5, 5, 15, 15));
    EXPECT_EQ(image.MapRectToReal(Rect(90, 70, 30, 30)), Rect(45, 35, 5, 5)); // clamped to the pixels
    EXPECT_EQ(image.MapRectToLogical(Rect(5, 5, 15, 15)), Rect(10, 10, 30, 30));
    // The count follows the 50 x 40 pixels, not the 100 x 80 logical size.
    EXPECT_EQ(image.GetPixelCount(), 2000);
    EXPECT_EQ(Pixels(image).size(), 2000u);

    MemoryImage plain(nullptr);
    plain.Create(10, 10);
    // With no pixel size set, mapping is the identity.
    EXPECT_EQ(plain.MapRectToReal(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
}

TEST(MemoryImage, CopiesAtAPixelSizeOtherThanTheLogicalSize)
{
    CountingHost host;
    TestReloadRequest request;
    request.mLogicalWidth = 8;
    request.mLogicalHeight = 4;
    // The request sets a logical size of 8 x 4 while the decoded picture is 4 x 2 pixels.
    MemoryImage source(&host);
    DecodedImage decoded;
    ASSERT_TRUE(request.Load(decoded));
    source.SetFromDecodedImage(decoded, &request);
    EXPECT_EQ(source.GetWidth(), 8);
    EXPECT_EQ(source.mPixelWidth, 4);
    // Every derived form is built first so the copy's handling of each can be checked.
    ASSERT_TRUE(source.Palettize());
    source.GetRunLengthAlphaData();
    source.GetNativeAlphaData(PixelFormat());

    MemoryImage copy(source);
    // The copy registered with the same host, so two images are tracked.
    EXPECT_EQ(host.mImages.size(), 2u);
    EXPECT_EQ(copy.GetWidth(), 8);
    EXPECT_EQ(copy.mPixelWidth, 4);
    EXPECT_EQ(copy.mPixelHeight, 2);
    EXPECT_TRUE(copy.mTextureData == nullptr);
    ASSERT_TRUE(copy.mColorIndices);
    EXPECT_NE(copy.mColorIndices.get(), source.mColorIndices.get());
    // Eight indices, one per pixel of the 4 x 2 picture, equal but in a separate buffer.
    EXPECT_TRUE(std::equal(copy.mColorIndices.get(), copy.mColorIndices.get() + 8, source.mColorIndices.get()));
    EXPECT_TRUE(std::equal(copy.mPalette.get(), copy.mPalette.get() + 256, source.mPalette.get()));
    EXPECT_TRUE(std::equal(copy.mRunLengthAlphaData.get(), copy.mRunLengthAlphaData.get() + 8,
                           source.mRunLengthAlphaData.get()));
    EXPECT_EQ(copy.mNativeAlphaCount, 256);
    EXPECT_TRUE(copy.mReloadRequest != nullptr);
    EXPECT_EQ(Pixels(copy), kPicture);

    // A source that holds only a native copy keeps its form.
    MemoryImage nativeOnly(nullptr);
    nativeOnly.CopyBits(kPicture.data(), 4, 2, true);
    // After PurgeBits the source holds only its native copy.
    nativeOnly.PurgeBits();
    ASSERT_FALSE(nativeOnly.mBits);
    // The copy rebuilds 32-bit bits for itself without expanding the source.
    MemoryImage fromNative(nativeOnly);
    EXPECT_FALSE(nativeOnly.mBits);
    EXPECT_TRUE(fromNative.mBits != nullptr);
}

TEST(MemoryImage, DuplicatesShareIndicesSafely)
{
    MemoryImage plain(nullptr);
    plain.CopyBits(kPicture.data(), 4, 2, true);
    // Only a palettized image can share indices; a 32-bit one gives null.
    EXPECT_EQ(MemoryImage::DuplicateSharingIndices(&plain), nullptr);

    MemoryImage source(nullptr);
    source.CopyBits(kPicture.data(), 4, 2, true);
    ASSERT_TRUE(source.Palettize());
    std::unique_ptr<MemoryImage> recoloured(MemoryImage::DuplicateSharingIndices(&source));
    ASSERT_TRUE(recoloured);
    EXPECT_EQ(recoloured->mColorIndices.get(), source.mColorIndices.get());
    EXPECT_FALSE(recoloured->mOwnsIndices);
    // The write goes to the duplicate's own palette.
    recoloured->mPalette[0] = 0xFFFFFFFF;
    EXPECT_EQ(recoloured->GetMemSize(), 1024); // the shared indices count for the source
    recoloured.reset();
    ASSERT_TRUE(source.mColorIndices);
    // Pixel 2 still holds index 2, the third distinct colour of kPicture.
    EXPECT_EQ(source.mColorIndices[2], 2); // intact after the duplicate went

    // The other way round: the duplicate survives its source turning into 32 bits.
    std::unique_ptr<MemoryImage> second(MemoryImage::DuplicateSharingIndices(&source));
    // GetBits expands the source to 32 bits and drops its indices; the duplicate, which did not
    // own them, must still read the full picture.
    source.GetBits();
    EXPECT_FALSE(source.mColorIndices);
    std::vector<uint32_t> expected = kPicture;
    EXPECT_EQ(Pixels(*second), expected);
}

TEST(MemoryImage, OversizedImagesAreRefusedAndLeftEmpty)
{
    struct Case
    {
        int width, height;
    };
    // 100000 x 1 is refused although its pixel count is far below the accepted 8192 x 8192, so
    // each side has a limit of its own; negative sides are refused too.
    const Case cases[] = {{100000, 1}, {1, 100000}, {16384, 16384}, {-1, 5}, {5, -1}};
    for (const Case& c : cases)
    {
        MemoryImage image(nullptr);
        image.Create(4, 4);
        // The image gets real bits first, showing that a refused Create leaves it empty rather
        // than keeping the old picture.
        image.GetBits();
        EXPECT_THROW(image.Create(c.width, c.height), OakException) << c.width << "x" << c.height;
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_FALSE(image.HasPixelData());
        EXPECT_EQ(image.GetPixelCount(), 0);
    }
    MemoryImage image(nullptr);
    // SetBits applies the same limits: 70000 * 70000 is about 4.9 billion pixels.
    EXPECT_THROW(image.SetBits(new uint32_t[2], 70000, 70000), OakException);
    EXPECT_EQ(image.GetWidth(), 0);
    image.Create(8192, 8192); // the largest accepted picture
    EXPECT_EQ(image.GetPixelCount(), int64_t(8192) * 8192);
}

TEST(MemoryImage, ReloadPicksUpAChangedFile)
{
    TestReloadRequest request;
    std::unique_ptr<MemoryImage> image = Loaded(request);
    EXPECT_FALSE(image->ReloadBits()); // the same file: nothing changes

    *request.mFile = "small.png";
    // Once the shared file name changes, ReloadBits reports a change and takes the new 2 x 2 size.
    // It defers decoding until the pixels are read.
    EXPECT_TRUE(image->ReloadBits());
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_FALSE(image->HasPixelData()); // loaded on demand
    EXPECT_EQ(image->mReloadRequest->GetLoadedPath(), "small.png");
    EXPECT_EQ(Pixels(*image).size(), 4u);

    MemoryImage memory(nullptr);
    // Without a reload request there is nothing to reload.
    EXPECT_FALSE(memory.ReloadBits());
}

TEST(MemoryImage, MemorySizeAndRegistration)
{
    CountingHost host;
    // A default-constructed MemoryImage registers with this global host, so it is set before
    // construction and cleared at the end, before the local host goes away.
    gGraphicsHost = &host;
    {
        MemoryImage image;
        EXPECT_EQ(host.mImages.count(&image), 1u);
        image.CopyBits(kPicture.data(), 4, 2, true);
        // 4 x 2 words of 4 bytes is 32. Palettized, it is a 256-entry palette (1024 bytes) plus 8
        // one-byte indices, and the run-length table adds a byte per pixel.
        EXPECT_EQ(image.GetMemSize(), 32);
        ASSERT_TRUE(image.Palettize());
        EXPECT_EQ(image.GetMemSize(), 1024 + 8);
        image.GetRunLengthAlphaData();
        EXPECT_EQ(image.GetMemSize(), 1024 + 8 + 8);
        image.Clear();
        EXPECT_EQ(Pixels(image), std::vector<uint32_t>(8, 0u));
    }
    // Leaving the scope destroyed the image, which unregistered it.
    EXPECT_TRUE(host.mImages.empty());
    gGraphicsHost = nullptr;
}

TEST(MemoryImage, PurgeOffersOnlyImagesNotDrawnThisFrame)
{
    TestReloadRequest request;
    // The image takes the current draw count when its picture is set, and becomes a candidate only
    // after the count moves on.
    gDrawUpdateCount = 10;
    std::unique_ptr<MemoryImage> image = Loaded(request); // stamped 10 when its picture was set
    EXPECT_FALSE(image->IsPurgeCandidate());
    gDrawUpdateCount = 11;
    EXPECT_TRUE(image->IsPurgeCandidate());
    // PurgeCallback returns the bytes it freed: 4 x 2 pixels at 4 bytes each.
    EXPECT_EQ(MemoryImage::PurgeCallback(image.get()), 32); // the 4 x 2 bits
    EXPECT_FALSE(image->IsPurgeCandidate());                // nothing left to purge
    EXPECT_EQ(MemoryImage::PurgeCallback(image.get()), 0);
    // The global is reset so later tests start from zero.
    gDrawUpdateCount = 0;
}
