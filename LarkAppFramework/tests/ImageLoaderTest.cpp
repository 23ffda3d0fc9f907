#include "imagecodecs/ImageLoader.h"

#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/PNGCodec.h"
#include "support/CodecTestFiles.h"
#include "support/WorkingFolder.h"

#include "graphics/ImageReloadRequest.h"
#include "graphics/MemoryImage.h"

#include "files/LarkFileTable.h"
#include "files/LarkFileTableInfo.h"
#include "files/PakFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace CodecTest;
using ImageLib::Image;
using Lark::ImageLoadParams;

namespace
{

// Every test starts from the application's reader set and the default
// settings, in a fresh folder, and leaves them so.
class ImageLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ImageLib::RemoveAllReaders();
        ImageLib::InstallDefaultReaders();
        ResetSettings();
    }
    void TearDown() override
    {
        Lark::ClosePakFile();
        ResetSettings();
        ImageLib::RemoveAllReaders();
    }
    static void ResetSettings()
    {
        Lark::SetImageFolderPrefix("");
        Lark::SetImageAltFolder("");
        Lark::SetImageTryUnderscoreAlpha(true);
        Lark::gImageOnlyListedFiles = true;
        Lark::gImageUseFolderPrefix = true;
    }

    // Writes a 32-bit PNG whose pixel i is colour(i).
    std::string WritePng(const std::string& name, int width, int height, uint32_t (*color)(int))
    {
        Image image(width, height, false);
        for (int i = 0; i < width * height; ++i)
            image.mBits[i] = color(i);
        const std::string path = mFolder.Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(ImageLib::WritePNGImage(path, &image));
        return path;
    }
    std::string Copy(const std::string& fixture, const std::string& name)
    {
        return mFolder.Write(name, ReadFixture(fixture));
    }
    std::unique_ptr<Image> Load(ImageLoadParams& params)
    {
        return std::unique_ptr<Image>(ImageLib::GetImage(params));
    }
    std::unique_ptr<Image> Load(const std::string& name, bool findAlpha = false)
    {
        ImageLoadParams params(name, findAlpha);
        return Load(params);
    }

    TestFolder mFolder;
};

uint32_t Red(int)
{
    return 0xFFFF0000;
}

// Grey levels 0, 10, 20, ... in the blue byte (and the others).
uint32_t GreyRamp(int i)
{
    return 0xFF000000u | uint32_t(i * 10 % 256) * 0x010101u;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}

TEST_F(ImageLoaderTest, ExtensionsAreTriedInOrder)
{
    Copy("jpeg_rgb.jpg", "sprite.jpg");
    Copy("png_rgb.png", "sprite.png");
    Copy("tga_32.tga", "sprite.tga");
    std::unique_ptr<Image> image = Load(mFolder.Path("sprite"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(EndsWith(image->mPath, "sprite.jpg")) << image->mPath;

    image = Load(mFolder.Path("sprite.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(7, image->mWidth);
    EXPECT_EQ(mFolder.Path("sprite.png"), image->mPath);

    // The given extension matches without regard to case.
    image = Load(mFolder.Path("sprite.PNG"));
    ASSERT_TRUE(image);
    EXPECT_EQ(mFolder.Path("sprite.png"), image->mPath);

    // TGA is found only once its reader is installed; a disabled JPEG
    // reader lets the PNG through.
    EXPECT_FALSE(Load(mFolder.Path("sprite.tga")));
    ImageLib::InstallTGAReader();
    EXPECT_TRUE(Load(mFolder.Path("sprite.tga")));
    ImageLib::DisableJPEGReader();
    image = Load(mFolder.Path("sprite"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(EndsWith(image->mPath, "sprite.png"));
    EXPECT_FALSE(Load(mFolder.Path("nothing")));

    // PNG before GIF; a GIF alone is found too.
    Copy("gif_4bit.gif", "anim.gif");
    Copy("png_grey.png", "both.png");
    Copy("gif_4bit.gif", "both.gif");
    EXPECT_TRUE(EndsWith(Load(mFolder.Path("anim"))->mPath, "anim.gif"));
    EXPECT_TRUE(EndsWith(Load(mFolder.Path("both"))->mPath, "both.png"));
}

TEST_F(ImageLoaderTest, AlternativeFolderComesFirst)
{
    WritePng("alt/pic.png", 2, 2, &Red);
    WritePng("pic.png", 7, 5, &Red);
    WorkingFolder here(mFolder.Path());
    Lark::SetImageAltFolder("alt/");
    ImageLoadParams params("pic", false);
    std::unique_ptr<Image> image = Load(params);
    ASSERT_TRUE(image);
    EXPECT_EQ(2, image->mWidth);
    EXPECT_EQ("alt/pic", params.mFoundPath);
    // A request may skip it.
    ImageLoadParams direct("pic", false);
    direct.mUseAltFolder = false;
    EXPECT_EQ(7, Load(direct)->mWidth);
}

TEST_F(ImageLoaderTest, SeparateAlphaNames)
{
    WritePng("a/b/pic.png", 7, 5, &Red);
    WritePng("a/b/pic_.png", 7, 5, &GreyRamp);
    WritePng("a/b/_other_.png", 7, 5, &GreyRamp); // never looked for
    WritePng("a/b/other.png", 7, 5, &Red);
    WritePng("a/b/_other.png", 7, 5, &GreyRamp);

    std::unique_ptr<Image> pic = Load(mFolder.Path("a/b/pic"), true);
    ASSERT_TRUE(pic && pic->mBits != nullptr);
    EXPECT_EQ(0x1EFF0000u, pic->mBits[3]);
    EXPECT_EQ(mFolder.Path("a/b/pic_.png"), pic->mAlphaPath);

    // Without "other_", "_other" is the alpha picture...
    std::unique_ptr<Image> other = Load(mFolder.Path("a/b/other.png"), true);
    ASSERT_TRUE(other);
    EXPECT_EQ(mFolder.Path("a/b/_other.png"), other->mAlphaPath);
    EXPECT_EQ(0x14u, other->mBits[2] >> 24);
    // ...unless the game switched that form off.
    Lark::SetImageTryUnderscoreAlpha(false);
    other = Load(mFolder.Path("a/b/other"), true);
    ASSERT_TRUE(other);
    EXPECT_EQ("", other->mAlphaPath);
    EXPECT_EQ(0xFFu, other->mBits[2] >> 24);
    // No search asked for: no alpha.
    EXPECT_EQ(0xFFu, Load(mFolder.Path("a/b/pic"), false)->GetBits()[3] >> 24);
}

TEST_F(ImageLoaderTest, ExplicitAlphaAndItsErrors)
{
    const std::string color = mFolder.Path("c");
    WritePng("c.png", 7, 5, &Red);
    WritePng("alpha.png", 7, 5, &GreyRamp);
    WritePng("small.png", 3, 5, &GreyRamp);

    ImageLoadParams params(color, false);
    params.mAlphaName = mFolder.Path("alpha");
    std::unique_ptr<Image> image = Load(params);
    ASSERT_TRUE(image);
    EXPECT_EQ("", params.mError);
    EXPECT_EQ(0x28FF0000u, image->mBits[4]);

    struct ErrorCase
    {
        const char* mAlpha;
        std::string mError;
    };
    const ErrorCase cases[] = {
        {"missing", "Alpha image not found: " + mFolder.Path("missing")},
        {"small", "AlphaImage size mismatch between " + color + " and " + mFolder.Path("small")},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.mAlpha);
        ImageLoadParams request(color, false);
        request.mAlphaName = mFolder.Path(c.mAlpha);
        std::unique_ptr<Image> result = Load(request);
        ASSERT_TRUE(result);
        EXPECT_EQ(c.mError, request.mError);
        EXPECT_EQ(0xFFFF0000u, result->mBits[4]); // unchanged
    }
}

TEST_F(ImageLoaderTest, GridAlpha)
{
    WritePng("sheet.png", 6, 4, &Red);
    WritePng("odd.png", 7, 4, &Red);
    WritePng("cell.png", 3, 2, &GreyRamp);

    ImageLoadParams params(mFolder.Path("sheet"), false);
    params.mAlphaName = mFolder.Path("cell");
    params.mGridColumns = 2;
    params.mGridRows = 2;
    std::unique_ptr<Image> sheet = Load(params);
    ASSERT_TRUE(sheet);
    EXPECT_EQ("", params.mError);
    EXPECT_EQ(0x32u, sheet->mBits[3 * 6 + 5] >> 24); // cell pixel (2, 1) = 5 x 10

    ImageLoadParams odd(mFolder.Path("odd"), false);
    odd.mAlphaName = mFolder.Path("cell");
    odd.mGridColumns = 2;
    std::unique_ptr<Image> result = Load(odd);
    ASSERT_TRUE(result);
    EXPECT_EQ("GridAlphaImage size mismatch between " + mFolder.Path("odd") + " and " + mFolder.Path("cell"),
              odd.mError);
}

TEST_F(ImageLoaderTest, AlphaAloneBecomesAMask)
{
    Copy("png_grey.png", "mask_.png");
    ImageLoadParams params(mFolder.Path("mask"), true);
    params.mAlphaColor = 0x123456;
    std::unique_ptr<Image> mask = Load(params);
    ASSERT_TRUE(mask && mask->IsPalettized());
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ((i << 24) | 0x123456u, mask->mPalette[i]);

    // A size-only request answers the alpha picture's size.
    ImageLoadParams size(mFolder.Path("mask"), true);
    size.mSizeOnly = true;
    std::unique_ptr<Image> answer = Load(size);
    ASSERT_TRUE(answer);
    EXPECT_EQ(7, answer->mWidth);
    EXPECT_FALSE(answer->HasPixels());

    // Only an explicit alpha picture: a mask of the default white.
    ImageLoadParams named("", false);
    named.mAlphaName = mFolder.Path("mask_");
    std::unique_ptr<Image> white = Load(named);
    ASSERT_TRUE(white && white->IsPalettized());
    EXPECT_EQ(0x80FFFFFFu, white->mPalette[0x80]);
}

TEST_F(ImageLoaderTest, ArtResolutionFolderGivesTheLogicalSize)
{
    WritePng("hi/pic.png", 14, 10, &Red);
    WritePng("pic.png", 7, 5, &Red);
    WritePng("hi/orphan.png", 4, 4, &Red);
    WritePng("base.png", 3, 3, &Red);
    // Picture names are relative to the data folder: work from this one.
    WorkingFolder here(mFolder.Path());
    Lark::SetImageFolderPrefix("hi");
    EXPECT_EQ("hi/", Lark::GetImageFolderPrefix());

    ImageLoadParams params("pic", false);
    std::unique_ptr<Image> pic = Load(params);
    ASSERT_TRUE(pic);
    EXPECT_EQ(14, pic->mWidth);
    EXPECT_EQ(7, pic->mLogicalWidth);
    EXPECT_EQ(5, pic->mLogicalHeight);
    EXPECT_EQ("hi/pic", params.mFoundPath);
    EXPECT_EQ("hi/pic.png", pic->mPath);

    // A name that already carries the prefix (built from the art folder)
    // is the prefixed picture, sized by the picture without it.
    ImageLoadParams named("hi/pic", false);
    std::unique_ptr<Image> again = Load(named);
    ASSERT_TRUE(again);
    EXPECT_EQ(14, again->mWidth);
    EXPECT_EQ(7, again->mLogicalWidth);
    EXPECT_EQ("hi/pic", named.mFoundPath);

    // A prefixed picture without a base picture is not used at all.
    EXPECT_FALSE(Load("orphan"));
    EXPECT_FALSE(Load("hi/orphan"));
    // Without a prefixed picture the base one is read as it is.
    ImageLoadParams base("base", false);
    std::unique_ptr<Image> plain = Load(base);
    ASSERT_TRUE(plain);
    EXPECT_EQ(0, plain->mLogicalWidth);
    EXPECT_EQ("", base.mFoundPath);
    // The step can be switched off.
    Lark::gImageUseFolderPrefix = false;
    EXPECT_EQ(7, Load("pic")->mWidth);
}

TEST_F(ImageLoaderTest, PackTableListsTheFilesThatExist)
{
    // A pack holding a good PNG (recorded as 33 x 44 to tell the table's
    // answer from the file's) and a damaged one; a PNG on the disk is not
    // listed.
    const std::vector<uint8_t> good = ReadFixture("png_rgb.png");
    const std::vector<uint8_t> broken(good.begin(), good.begin() + 40);
    Lark::LarkFileTable table;
    table.SetHasData(true);
    Lark::LarkFileTableInfo info;
    info.mInPack = 1;
    info.mFileTime = 1000;
    info.mLength = uint32_t(broken.size());
    info.mWidth = 7;
    info.mHeight = 5;
    table.SetEntry("img/broken.png", info);
    info.mLength = uint32_t(good.size());
    info.mWidth = 33;
    info.mHeight = 44;
    table.SetEntry("img/listed.png", info);
    std::vector<uint8_t> pack = table.WriteTable(true);
    pack.insert(pack.end(), broken.begin(), broken.end()); // "img/broken.png" sorts first
    pack.insert(pack.end(), good.begin(), good.end());
    const std::string packPath = mFolder.Write("data.pak", pack);
    const std::string loose = Copy("png_rgb.png", "loose.png");
    ASSERT_TRUE(Lark::OpenPakFile(packPath, 0));

    std::unique_ptr<Image> listed = Load("img/listed");
    ASSERT_TRUE(listed);
    EXPECT_EQ(7, listed->mWidth);
    EXPECT_EQ("img/listed.png", listed->mPath);
    EXPECT_EQ(ReadFixture("png_rgb.rgba"), ToRGBA(*listed));

    ImageLoadParams size("img/LISTED", false);
    size.mSizeOnly = true;
    std::unique_ptr<Image> answer = Load(size);
    ASSERT_TRUE(answer);
    EXPECT_EQ(33, answer->mWidth);
    EXPECT_EQ(44, answer->mHeight);
    EXPECT_FALSE(answer->HasPixels());

    // A listed file that cannot be read is a failed load.
    EXPECT_FALSE(Load("img/broken"));
    // A file on the disk that the table does not list is not found...
    EXPECT_FALSE(Load(mFolder.Path("loose")));
    // ...until the loading screen lets unlisted files through.
    Lark::gImageOnlyListedFiles = false;
    EXPECT_TRUE(Load(mFolder.Path("loose")));
}

TEST_F(ImageLoaderTest, HandsPicturesToMemoryImage)
{
    WritePng("pic.png", 7, 5, &GreyRamp);
    ImageLoadParams params(mFolder.Path("pic"), false);
    Lark::DecodedImage decoded;
    ASSERT_TRUE(ImageLib::LoadDecodedImage(params, decoded));
    EXPECT_EQ(7, decoded.mWidth);
    EXPECT_EQ(mFolder.Path("pic.png"), decoded.mFilePath);
    ASSERT_TRUE(decoded.mBits);

    Lark::MemoryImage image(nullptr);
    image.SetFromDecodedImage(decoded, nullptr);
    EXPECT_EQ(7, image.mWidth);
    EXPECT_EQ(5, image.mHeight);
    EXPECT_EQ(GreyRamp(12), image.GetBits()[12]);

    // A palettized picture goes over as indices and palette; a borrowed
    // buffer is copied.
    uint8_t indices[4] = {0, 1, 1, 0};
    uint32_t palette[256] = {0xFF00FF00, 0x80FFFFFF};
    Image borrowed;
    borrowed.SetIndices(indices, 2, 2, false);
    borrowed.SetPalette(palette, false);
    Lark::DecodedImage fromBorrowed;
    ASSERT_TRUE(ImageLib::MoveToDecodedImage(borrowed, fromBorrowed));
    EXPECT_FALSE(borrowed.HasPixels());
    ASSERT_TRUE(fromBorrowed.mColorIndices && fromBorrowed.mPalette);
    EXPECT_EQ(1, fromBorrowed.mColorIndices[2]);
    EXPECT_EQ(0x80FFFFFFu, fromBorrowed.mPalette[1]);
    Image empty;
    EXPECT_FALSE(ImageLib::MoveToDecodedImage(empty, fromBorrowed));
}
