/*
 * Fills the screen with copies of an orb picture, a few more each update, as a child of
 * StoryScreen. The constructor builds a shuffled grid of positions in mToShow; Update moves them
 * from its back into mShown, and Draw paints every shown point. When the last point moves over, a
 * non-debug attack calls the screen's OpenEndDialog once; the debug form draws on black and waits
 * 100 updates before starting.
 */
#include "screens/StoryScreenOrbAttack.h"

#include "common/ResourceIds.h"
#include "screens/StoryScreen.h"

#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <cstdlib>
#include <utility>

namespace Lark
{

StoryScreenOrbAttack::StoryScreenOrbAttack(StoryScreen* screen, bool debug) : mScreen(screen), mDebug(debug)
{
    Resize(0, 0, 1024, 768);
    mPriority = 1;
    mHasTransparency = true;
    Image* orb = IMAGE_PC_WATERBALL_IDLE;
    if (orb != nullptr)
        mToShow = MakePoints(orb->GetWidth(), orb->GetHeight(), orb->GetCellWidth(), orb->GetCellHeight());
    mShown.reserve(mToShow.size());
    if (gLarkApp != nullptr)
        gLarkApp->ClearUpdateBacklog(false);
}

StoryScreenOrbAttack::~StoryScreenOrbAttack() = default;

std::vector<StoryScreenOrbAttack::Point2> StoryScreenOrbAttack::MakePoints(int imageWidth, int imageHeight,
                                                                           int cellWidth, int cellHeight)
{
    std::vector<Point2> points;
    // The grid steps by half a cell each way, starting one image size before the top-left corner,
    // and each point is jittered by 0 to 20 px. A zero step gives an empty grid, so Update returns
    // at once and no dialog opens.
    const int sx = int(cellWidth * 0.5);
    const int sy = int(cellHeight * 0.5);
    if (sx <= 0 || sy <= 0)
        return points;
    for (int x = -imageWidth; x < 1024; x += sx)
        for (int y = 10 - imageHeight; y - 10 < 768; y += sy)
            points.push_back({x + 10 + std::rand() % 21, y + std::rand() % 21});
    // Swaps each point with a random point at or before it, a Fisher–Yates shuffle drawn from rand
    // modulo i + 1.
    for (size_t i = 1; i < points.size(); ++i)
        std::swap(points[i], points[size_t(std::rand()) % (i + 1)]);
    return points;
}

void StoryScreenOrbAttack::Update()
{
    Widget::Update();
    if (mToShow.empty() || (mDebug && mUpdateCount < 100))
        return;
    for (int i = 0; i < kPerUpdate && !mToShow.empty(); ++i)
    {
        mShown.push_back(mToShow.back());
        mToShow.pop_back();
    }
    MarkDirty();
    if (mToShow.empty() && !mDebug)
        mScreen->OpenEndDialog();
}

void StoryScreenOrbAttack::Draw(Graphics* g)
{
    if (mDebug)
    {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, 1024, 768);
    }
    Image* orb = IMAGE_PC_WATERBALL_IDLE;
    if (orb == nullptr)
        return;
    // Points with odd y use the first cell of the middle row, and others use cell 0. Example: 4
    // rows of 3 give cell 6.
    const int odd = std::max(1, orb->mRows) / 2;
    for (const Point2& p : mShown)
        g->DrawImageCell(orb, p.mX, p.mY, (p.mY & 1) != 0 ? odd * std::max(1, orb->mCols) : 0);
}

}
