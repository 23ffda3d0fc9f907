#pragma once

#include "widgets/Widget.h"

#include <vector>

namespace Lark
{

class Image;
class StoryScreen;

// The end of the introduction: orbs fill the screen, five more each update,
// in a shuffled grid; when the last is shown the screen opens its end
// dialog. The debug form draws on black, waits 100 updates and opens no
// dialog. 1024 x 768, above the screen's buttons.
class StoryScreenOrbAttack : public Widget
{
public:
    struct Point2
    {
        int mX;
        int mY;
    };
    static constexpr int kPerUpdate = 5;

    StoryScreenOrbAttack(StoryScreen* screen, bool debug);
    ~StoryScreenOrbAttack() override;

    // The grid for an orb picture of that size and cell size, shuffled with
    // the C library's rand.
    static std::vector<Point2> MakePoints(int imageWidth, int imageHeight, int cellWidth, int cellHeight);

    void Update() override;
    void Draw(Graphics* g) override;

    std::vector<Point2> mToShow;
    std::vector<Point2> mShown;
    StoryScreen* mScreen; // not owned
    bool mDebug;
};

}
