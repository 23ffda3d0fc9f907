// The in-game display drawn in software with the data set's own pictures
// (the build's data folder): a mission meter of ten slots with its bands,
// sockets, balls, pace marks and bonus meter. The picture is written as a
// PNG file (GLIMMER_SNAPSHOT_DIR keeps it); the balls left and the used
// sockets stand where the layout put them.
#include "DisplayBench.h"
#include "common/ResourceIds.h"
#include "dialogs/DoOverButton.h"
#include "graphics/Graphics.h"
#include "graphics/ImageReloadRequest.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/ImageLoader.h"
#include "play/InterfaceMgr.h"
#include "tests/support/PixelCompare.h"
#include "support/LayoutChecks.h"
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

namespace
{

// The mean colour of a rectangle of one of the data set's pictures.
uint32_t MeanOf(Image* image, const Rect& r)
{
    auto* memory = static_cast<MemoryImage*>(image);
    return GameTest::MeanOpaqueColour(memory->GetBits(), memory->GetWidth(), memory->GetHeight(), r);
}

}

// The duel's name boxes: the names' colours (green for the player at turn,
// grey for the other, gold for one who cleared the level, white for the
// winner) stand out at least 3:1 from the box under them.
TEST(DisplayArt, DuelNamesReadOnTheirBoxes)
{
    ImageLib::InstallDefaultReaders();
    DataSetArt art;
    Image* box = nullptr;
    ASSERT_TRUE(art.Load(box, "int_duel_player_box"));
    const struct
    {
        int cell;
        uint32_t name;
    } cases[] = {{0, 0x00FF00}, {0, 0xFFCC00}, {0, 0xFFFFFF}, {1, 0x888888}, {1, 0xFFCC00}, {1, 0xFFFFFF}};
    for (const auto& c : cases)
    {
        const Rect cell = box->GetCellRect(c.cell);
        // The names sit on the baseline 22 of a 40-high box, in its middle part.
        const uint32_t ground = MeanOf(box, Rect(cell.mX + 24, cell.mY + 10, 19, 16));
        EXPECT_GE(GameTest::ContrastRatio(c.name, ground), 3.0)
            << "cell " << c.cell << std::hex << " name " << c.name << " on " << ground;
    }
}

// What the board shows over the play field (the network chat) starts at
// the top bar's bottom: the ball bar and the name boxes end there, and the
// winner's check mark, drawn with its picture's bottom at y 45 under a
// name, paints nothing below it.
TEST(DisplayArt, TheTopBarsPicturesEndAtItsBottom)
{
    ImageLib::InstallDefaultReaders();
    DataSetArt art;
    Image* bar = nullptr;
    Image* box = nullptr;
    Image* check = nullptr;
    ASSERT_TRUE(art.Load(bar, "int_ballbar"));
    ASSERT_TRUE(art.Load(box, "int_duel_player_box"));
    ASSERT_TRUE(art.Load(check, "checkmark"));
    box->mRows = 2; // highlighted and not, one above the other (the manifest's grid)
    EXPECT_LE(bar->GetHeight(), InterfaceMgr::kTopBarBottom);
    EXPECT_LE(box->GetCellRect(0).mHeight, InterfaceMgr::kTopBarBottom);
    auto* picture = static_cast<MemoryImage*>(check);
    int lastPainted = -1;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            if ((picture->GetBits()[size_t(y) * size_t(picture->GetWidth()) + size_t(x)] >> 24) >= 32)
                lastPainted = y;
    ASSERT_GE(lastPainted, 0);
    EXPECT_LT(45 - check->GetHeight() + lastPainted, InterfaceMgr::kTopBarBottom);
}

// The world map's progress box, at the places the map draws it: the
// numbers stand on the visible parts of their glass panes, the labels on
// the box between them, dark numbers and white labels each readable; at the
// start of the world overview the panes hide wholly behind the box.
TEST(DisplayArt, TheProgressBoxHoldsItsNumbersAndLabels)
{
    ImageLib::InstallDefaultReaders();
    DataSetArt art;
    Image *left = nullptr, *right = nullptr, *top = nullptr, *box = nullptr;
    ASSERT_TRUE(art.Load(left, "map_statsglass_left"));
    ASSERT_TRUE(art.Load(right, "map_statsglass_right"));
    ASSERT_TRUE(art.Load(top, "map_statsglass_top"));
    ASSERT_TRUE(art.Load(box, "map_statsbox"));
    const Rect boxRect(505, 642, box->GetWidth(), box->GetHeight());
    const Rect leftRect(409, 655, left->GetWidth(), left->GetHeight());
    const Rect rightRect(779, 655, right->GetWidth(), right->GetHeight());
    const Rect topRect(544, 610, top->GetWidth(), top->GetHeight());
    constexpr int kHalfNumber = 20; // half of a number of up to four digits
    // Numbers centred at x 457 (left) and 932 (right), baselines 678 and 708.
    EXPECT_LE(leftRect.mX, 457 - kHalfNumber);
    EXPECT_LE(457 + kHalfNumber, boxRect.mX) << "the left numbers left of the box";
    EXPECT_GE(rightRect.mX + rightRect.mWidth, 932 + kHalfNumber);
    EXPECT_GE(932 - kHalfNumber, boxRect.mX + boxRect.mWidth) << "the right numbers right of the box";
    for (const Rect* pane : {&leftRect, &rightRect})
    {
        EXPECT_LE(pane->mY, 678 - 16);
        EXPECT_GE(pane->mY + pane->mHeight, 708 + 4);
    }
    // Labels centred at x 611 and 790 on the box, baselines 677 and 707.
    EXPECT_LE(boxRect.mX, 611 - 40);
    EXPECT_GE(boxRect.mX + boxRect.mWidth, 790 + 40);
    EXPECT_GE(boxRect.mY + boxRect.mHeight, 707 + 4);
    // The total score over the box, centred on it.
    EXPECT_EQ(topRect.mX + topRect.mWidth / 2, boxRect.mX + boxRect.mWidth / 2);
    EXPECT_LT(topRect.mY + 30 - 16, boxRect.mY);
    EXPECT_GE(topRect.mY + topRect.mHeight, boxRect.mY) << "the top pane tucks under the box";
    // Where the overview starts them: behind the box.
    const Rect hidden[] = {Rect(409 + 120, 655, leftRect.mWidth, leftRect.mHeight),
                           Rect(779 - 120, 655, rightRect.mWidth, rightRect.mHeight),
                           Rect(544, 610 + 50, topRect.mWidth, topRect.mHeight)};
    for (const Rect& r : hidden)
        EXPECT_TRUE(GameTest::RectInside(r, boxRect)) << GameTest::DescribeRect(r);
    // Readable: dark numbers on the panes, white labels on the box.
    for (Image* pane : {left, right, top})
        EXPECT_GE(GameTest::ContrastRatio(0x021A1A, MeanOf(pane, Rect(0, 0, pane->GetWidth(), pane->GetHeight()))),
                  3.0);
    EXPECT_GE(GameTest::ContrastRatio(0xFFFFFF, MeanOf(box, Rect(0, 0, box->GetWidth(), box->GetHeight()))), 3.0);
}

// The do-over buttons' labels stand out from the skin's button face in each
// state the button draws (normal, mouse over, pressed), and so do the
// skin's own labels (white, pale green while pressed) on the same face.
TEST(DisplayArt, DoOverLabelsReadOnTheButtonFace)
{
    ImageLib::InstallDefaultReaders();
    DataSetArt art;
    ASSERT_TRUE(art.Load(IMAGE_UI_DIALOG_BUTTON, "ui_dialog_button"));
    DoOverButton button(0, nullptr, nullptr, 352);
    const Image* face = IMAGE_UI_DIALOG_BUTTON;
    const int third = face->GetHeight() / 3;
    const struct
    {
        int colour, row;
    } states[] = {{0, 0}, {1, 1}, {6, 2}};
    for (const auto& state : states)
    {
        const uint32_t label = button.GetColor(state.colour).ToInt() & 0xFFFFFF;
        const uint32_t ground = MeanOf(IMAGE_UI_DIALOG_BUTTON, Rect(0, state.row * third, face->GetWidth(), third));
        EXPECT_GE(GameTest::ContrastRatio(label, ground), 3.0) << "state " << state.row;
        const uint32_t skinLabel = state.row == 2 ? 0xBDD1C9 : 0xFFFFFF;
        EXPECT_GE(GameTest::ContrastRatio(skinLabel, ground), 3.0) << "skin label, state " << state.row;
    }
}
