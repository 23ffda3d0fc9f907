#include "ThumbnailRenderer.h"

#include "common/GameHelpers.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/ImageLibImage.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "scenery/BackgroundMgr.h"

#include <cstring>

using namespace Lark;

namespace
{

// The thumbnail tool's modes (LevelParser::CreateThumbnails): 1 the relax
// pictures; 0 is normal play, in which the scenery is loaded as a mission
// game loads it and the replay browser draws a level over its part of the
// mission's picture.
constexpr int kPlayMode = 0;
constexpr int kRelaxMode = 1;
// The relax preview's own width (256 x 192).
constexpr int kRelaxWidth = 0;
// A row of the mission's picture: the screen made 350 pixels wide.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kRowWidth = 350;
constexpr int kRowHeight = kRowWidth * kScreenHeight / kScreenWidth;

// The game-wide state of one drawing, for the life of the scope: the
// tool's mode, the application's board (through which a level renders its
// preview) and the picture drawn behind a level instead of its scenery.
class DrawingScope
{
public:
    DrawingScope(int mode, Board* board, Image* ground = nullptr, const Rect& part = Rect())
        : mMode(gThumbnailMode), mBoard(gAppBoard), mGround(gThumbnailBackground),
          mPart(gThumbnailBackgroundRect)
    {
        gThumbnailMode = mode;
        gAppBoard = board;
        gThumbnailBackground = ground;
        gThumbnailBackgroundRect = part;
    }
    ~DrawingScope()
    {
        gThumbnailMode = mMode;
        gAppBoard = mBoard;
        gThumbnailBackground = mGround;
        gThumbnailBackgroundRect = mPart;
    }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    int mMode;
    Board* mBoard;
    Image* mGround;
    Rect mPart;
};

// A fresh definition of the level, so that the list's own keeps nothing.
RefPtr<LevelInfo> CopyLevel(const LevelInfo& level)
{
    RefPtr<LevelInfo> copy(new LevelInfo());
    copy->SetPath(level.GetPath());
    return copy;
}

// The scenery as the game shows it behind a level, at the scroll in effect:
// its elements drawn as the scenery draws its cached screen, scaled down to
// a row of the mission's picture. The caller owns the picture.
MemoryImage* DrawRow(BackgroundMgr& background)
{
    MemoryImage* row = new MemoryImage();
    row->Create(kRowWidth, kRowHeight);
    Graphics g(row);
    g.SetLinearBlend(true);
    g.PushScale(static_cast<float>(kRowWidth) / kScreenWidth, static_cast<float>(kRowHeight) / kScreenHeight,
                0.0f, 0.0f);
    background.DrawVisibleElements(&g);
    g.PopTransform();
    return row;
}

}

ThumbnailRenderer::ThumbnailRenderer(Sink sink) : mSink(std::move(sink)), mBoard(new Board(nullptr))
{
}

ThumbnailRenderer::~ThumbnailRenderer() = default;

const ThumbnailRenderer::Scenery& ThumbnailRenderer::DrawScenery(MissionInfo& mission)
{
    const std::string key = mission.GetBackground() + "/" + std::to_string(mission.GetLevelCount());
    auto found = mScenery.find(key);
    if (found != mScenery.end())
        return found->second;
    Scenery& scenery = mScenery[key];
    DrawingScope drawing(kPlayMode, mBoard.get());
    BackgroundMgr background(nullptr);
    if (!background.LoadFile(GetBackgroundPath(mission.GetBackground())))
        return scenery;
    // Round i of a mission is played with the scenery scrolled i screens
    // on; each row is that screen.
    const float scroll = BackgroundMgr::GetScrollY();
    mission.ClearLevelThumbnails();
    for (int i = 0; i < mission.GetLevelCount(); ++i)
    {
        BackgroundMgr::SetScrollY(static_cast<float>(i));
        LevelInfo& level = *mission.GetLevel(i);
        level.SetThumbnail(DrawRow(background));
        scenery.mParts.push_back(WrappedImageRef(level.GetThumbnail()));
    }
    BackgroundMgr::SetScrollY(scroll);
    scenery.mPicture = mission.StackLevelThumbnails();
    mission.ClearLevelThumbnails();
    return scenery;
}

void ThumbnailRenderer::Take(const std::string& path, MemoryImage* image)
{
    uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits == nullptr)
    {
        mSink(path, nullptr);
        return;
    }
    // Read in place: the level keeps its picture meanwhile.
    std::unique_ptr<ImageLib::Image> pixels(
        ImageLib::Image::ImageFromBits(bits, image->GetWidth(), image->GetHeight(), false));
    mSink(path, pixels.get());
}

void ThumbnailRenderer::RenderMission(MissionInfo& mission, bool levels)
{
    const Scenery& scenery = DrawScenery(mission);
    mSink(mission.GetThumbnailArtPath() + ".jpg", scenery.mPicture.get());
    if (!levels)
        return;
    for (int i = 0; i < mission.GetLevelCount(); ++i)
    {
        LevelInfo& level = *mission.GetLevel(i);
        // No parts when the scenery did not load.
        const size_t index = static_cast<size_t>(i);
        MemoryImage* ground =
            index < scenery.mParts.size() && scenery.mParts[index] ? scenery.mParts[index]->Get() : nullptr;
        // The mission's id is part of the picture's name.
        level.SetRelaxVariant(false);
        level.NeedsThumbnail(mission.GetId());
        if (ground == nullptr)
        {
            mSink(level.GetThumbnailArtPath(), nullptr);
        }
        else
        {
            DrawingScope drawing(kPlayMode, mBoard.get(), ground,
                                 Rect(0, 0, ground->GetWidth(), ground->GetHeight()));
            RefPtr<LevelInfo> copy = CopyLevel(level);
            copy->RenderThumbnail(ground->GetWidth());
            Take(level.GetThumbnailArtPath(), copy->GetThumbnailImage());
        }

        DrawingScope drawing(kRelaxMode, mBoard.get());
        RefPtr<LevelInfo> relax = CopyLevel(level);
        relax->RenderThumbnail(kRelaxWidth);
        Take(relax->GetThumbnailArtPath(), relax->GetThumbnailImage());
    }
}
