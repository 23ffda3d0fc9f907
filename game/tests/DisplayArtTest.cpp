// The in-game display drawn in software with the data set's own pictures
// (the build's data folder): a mission meter of ten slots with its bands,
// sockets, balls, pace marks and bonus meter. The picture is written as a
// PNG file (GLIMMER_SNAPSHOT_DIR keeps it); the balls left and the used
// sockets stand where the layout put them.
#include "DisplayBench.h"
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/ImageReloadRequest.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/ImageLoader.h"
#include "play/InterfaceMgr.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// Binds resource image globals to pictures of the data set for the scope.
class DataSetArt
{
public:
    ~DataSetArt()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            *it->first = it->second;
    }
    bool Load(Image*& global, const char* name)
    {
        ImageLoadParams params(std::string(GLIMMER_DATA_SET_DIR) + "/images/" + name + ".png", false);
        DecodedImage decoded;
        if (!ImageLib::LoadDecodedImage(params, decoded))
            return false;
        auto* image = new MemoryImage();
        image->SetFromDecodedImage(decoded, nullptr);
        mImages.emplace_back(image);
        mSaved.emplace_back(&global, global);
        global = image;
        return true;
    }

private:
    std::vector<std::unique_ptr<MemoryImage>> mImages;
    std::vector<std::pair<Image**, Image*>> mSaved;
};

}

TEST(DisplayArt, MeterWithTheDataSetsPictures)
{
    ImageLib::InstallDefaultReaders();
    DataSetArt art;
    struct Picture
    {
        Image*& global;
        const char* name;
    };
    Picture pictures[] = {
        {IMAGE_INT_BALLBAR, "int_ballbar"},
        {IMAGE_INT_BALL, "int_ball"},
        {IMAGE_INT_SOCKET_GOLD, "int_socket_gold"},
        {IMAGE_INT_SOCKET_SILVER, "int_socket_silver"},
        {IMAGE_INT_SOCKET_BRONZE, "int_socket_bronze"},
        {IMAGE_INT_SOCKET_NORMAL, "int_socket_normal"},
        {IMAGE_INT_SLOT_GOLD, "int_slot_gold"},
        {IMAGE_INT_SLOT_SILVER, "int_slot_silver"},
        {IMAGE_INT_SLOT_NORMAL, "int_slot_normal"},
        {IMAGE_INT_BACKGROUND_GOLD, "int_background_gold"},
        {IMAGE_INT_BACKGROUND_SILVER, "int_background_silver"},
        {IMAGE_INT_BACKGROUND_BRONZE, "int_background_bronze"},
        {IMAGE_INT_PACEBAR_GOLD, "int_pacebar_gold"},
        {IMAGE_INT_PACEBAR_SILVER, "int_pacebar_silver"},
        {IMAGE_INT_BONUSBAR_BACK, "int_bonusbar_back"},
        {IMAGE_INT_BONUSBAR, "int_bonusbar"},
    };
    for (Picture& picture : pictures)
        ASSERT_TRUE(art.Load(picture.global, picture.name)) << picture.name;
    // The meter's pictures fit its layout: balls of 18 in sockets of 22.
    EXPECT_EQ(IMAGE_INT_BALL->GetWidth(), 18);
    EXPECT_EQ(IMAGE_INT_SOCKET_GOLD->GetWidth(), 22);

    MissionBench bench(GameLogic::kModeMission);
    bench.mLogic->SetMission(3, 5, 10, {2, 2, 2});
    bench.mLogic->BuildRounds({120, 120, 120});
    bench.mLogic->mShots = 4;
    auto* display = new InterfaceMgr(bench.mLogic.Get());
    bench.mLogic->SetDisplay(display);
    display->SetShowMarks(true);
    display->SetShowPace(true);
    display->UpdateTargets();

    constexpr int kWidth = 1024;
    constexpr int kHeight = 64;
    std::unique_ptr<MemoryImage> picture(new MemoryImage(nullptr));
    picture->Create(kWidth, kHeight);
    // Twice: the second draw comes from the cached meter.
    for (int pass = 0; pass < 2; ++pass)
    {
        Graphics g(picture.get());
        g.SetColor(Color::ColorFromInt(0xFF102030));
        g.FillRect(0, 0, kWidth, kHeight);
        display->Draw(&g);
    }
    EXPECT_TRUE(display->HasCachedMeter());
    TestFolder folder;
    const char* keep = std::getenv("GLIMMER_SNAPSHOT_DIR");
    std::string path =
        keep && keep[0] ? std::string(keep) + "/display_dataset.png" : folder.Path("display_dataset.png");
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*picture, path));

    // A ball's middle where balls are left; a used slot shows no ball.
    const uint32_t* pixels = picture->GetBits();
    auto* ball = static_cast<MemoryImage*>(IMAGE_INT_BALL);
    const uint32_t ballMiddle = ball->GetBits()[9 * 18 + 9];
    const auto& slots = display->GetSlots();
    auto at = [&](const InterfaceMgr::SlotPos& slot)
    { return pixels[size_t(slot.y + 9) * kWidth + size_t(slot.x + 9)]; };
    // (The cached meter's blend may lower a channel by a level.)
    EXPECT_LE(ColourDistance(at(slots[4]) | 0xFF000000u, ballMiddle | 0xFF000000u), 2);
    EXPECT_LE(ColourDistance(at(slots[9]) | 0xFF000000u, ballMiddle | 0xFF000000u), 2);
    EXPECT_GT(ColourDistance(at(slots[0]) | 0xFF000000u, ballMiddle | 0xFF000000u), 2);
}
