// The board's previews and the pictures of levels for the level-select
// and map screens.
#include "play/Board.h"
#include "common/AutoResImageSwap.h"
#include "graphics/Graphics.h"
#include "levels/LevelInfo.h"
#include "math/Matrix3.h"
#include "play/GameLogic.h"
#include "play/RelaxLogic.h"

namespace Lark
{

int gThumbnailWidth = 0;
Board* gAppBoard = nullptr;

namespace
{

// The preview width of a width of 0.
constexpr int kDefaultPreviewWidth = 256;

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

void Board::StartRelaxPreview(LevelInfo* level)
{
    RefPtr<RelaxLogic> preview(new RelaxLogic(this));
    preview->LoadPreviewLevel(level);
    mPreviewAnimated = preview->HasAnimatedPreview();
    // The previous preview goes with it: this board never updates.
    SetLogic(preview.Get());
    mRetiredLogic = nullptr;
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
    RefPtr<GameLogic> preview(new RelaxLogic(board));
    preview->ResetState(true);
    preview->RenderLevelPreview(info, width, nullptr);
}

}
