// The board's previews and the pictures of levels for the level-select
// and map screens.
#include "play/Board.h"
#include "common/AutoResImageSwap.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "math/Matrix3.h"
#include "play/GameLogic.h"
#include "scenery/BackgroundMgr.h"

namespace Lark
{

int gThumbnailWidth = 0;
Board* gAppBoard = nullptr;

namespace
{

// The preview width of a width of 0.
constexpr int kDefaultPreviewWidth = 256;
// The ground of previews drawn by the thumbnail tool's mode 3.
const Color kFlatGround(0x86, 0xC4, 0xFF);

class ThumbnailWidthScope
{
public:
    explicit ThumbnailWidthScope(int width) : mSaved(gThumbnailWidth) { gThumbnailWidth = width; }
    ~ThumbnailWidthScope() { gThumbnailWidth = mSaved; }
    ThumbnailWidthScope(const ThumbnailWidthScope&) = delete;
    ThumbnailWidthScope& operator=(const ThumbnailWidthScope&) = delete;

private:
    int mSaved;
};

Matrix3 ScaleAndMove(float scaleX, float scaleY, float x, float y)
{
    Matrix3 m;
    m.LoadIdentity();
    m.m00 = scaleX;
    m.m11 = scaleY;
    m.m02 = x;
    m.m12 = y;
    return m;
}

}

void Board::UpdatePreview()
{
    AutoResImageSwap swap(true, kDefaultPreviewWidth);
    if (mLogic)
        mLogic->UpdatePreview();
}

void Board::RenderThumbnail(Graphics* g, int x, int y, int width, int first, int second)
{
    if (!mLogic || g == nullptr)
        return;
    AutoResImageSwap swap(true, width);
    ThumbnailWidthScope thumbnailWidth(width);
    // Composed block pictures are made again once after the size changed.
    mRefreshImages = mThumbnailSizeClass != -1 && gThumbnailSizeClass != mThumbnailSizeClass;
    mThumbnailSizeClass = gThumbnailSizeClass;

    const float savedX = g->mTransX;
    const float savedY = g->mTransY;
    const bool savedBlend = g->GetLinearBlend();
    g->mTransX = 0.0f;
    g->mTransY = 0.0f;
    g->SetLinearBlend(true);
    const int stripOffset = (width * 768 / 1024) * (first - 1);
    const float scale = static_cast<float>(width) / 1024.0f;
    g->PushTransform(ScaleAndMove(scale, scale, static_cast<float>(x) + savedX,
                                  static_cast<float>(y + stripOffset) + savedY));
    mLogic->DrawPreview(g, first, second);
    g->PopTransform();
    g->SetLinearBlend(savedBlend);
    g->mTransX = savedX;
    g->mTransY = savedY;
}

void RenderLevelThumbnailHeadless(Board* board, LevelInfo* info, int width)
{
    if (board == nullptr || info == nullptr)
        return;
    // A relax game of the level stands behind the picture; the board's own
    // game is not touched.
    RefPtr<GameLogic> preview(new GameLogic(board));
    preview->ResetState(true);
    preview->RenderLevelPreview(info, width, nullptr);
}

void RenderLevelPreviewImage(GameLogic& logic, LevelInfo* info, int width, LevelInstance* level)
{
    if (info == nullptr || info->GetThumbnailImage() != nullptr)
        return;
    // The image set of the width as asked, 0 included.
    AutoResImageSwap swap(true, width);
    if (width <= 0)
        width = kDefaultPreviewWidth;
    const int height = width * 768 / 1024;
    auto* image = new MemoryImage();
    image->Create(width, height);

    RefPtr<LevelInstance> loaded;
    if (level == nullptr)
    {
        loaded = new LevelInstance(&logic);
        if (!loaded->Load(info->GetFilePath()))
        {
            // An empty picture stands for a level that cannot be read.
            info->SetThumbnail(image);
            return;
        }
        level = loaded.Get();
    }
    {
        Graphics g(image);
        g.PushTransform(ScaleAndMove(static_cast<float>(width) / 1024.0f, static_cast<float>(height) / 768.0f, 0, 0));
        if (gThumbnailMode == 3)
        {
            g.SetColor(kFlatGround);
            g.FillRect(0, 0, 1024, 768);
        }
        else if (logic.GetBackground() != nullptr)
            logic.GetBackground()->DrawPreview(&g);
        // The objects, then their overlays: a picture of the overlays
        // alone would show an empty field.
        if (gThumbnailMode != 4)
        {
            level->Draw(&g);
            level->DrawOverlays(&g);
        }
        g.PopTransform();
    }
    info->SetThumbnail(image);
    info->WriteThumbnailPNG();
    if (loaded)
        loaded->Clear();
}

}
