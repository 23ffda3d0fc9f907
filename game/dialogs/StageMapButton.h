#pragma once

#include "widgets/ButtonWidget.h"

#include "graphics/Point.h"

namespace Lark
{

class Image;

// A stage marker on the adventure map: its icon (cell 0 normal, 1 lit) and
// highlight follow the stage's status; it draws outside its rectangle.
// Status: -3 perfect (read back as 0 once applied), -2 locked, -1 open,
// 0 gold, 1 silver, 2 completed (others as 2), 3 as open.
class StageMapButton : public ButtonWidget
{
public:
    static constexpr int kIdBase = 100;
    static constexpr int kStatusPerfect = -3;
    static constexpr int kStatusLocked = -2;

    int mStage;
    int mStatus = -1;
    Image* mIcon = nullptr;      // not owned
    Image* mHighlight = nullptr; // not owned
    bool mHighlighted = false;   // set by the map screen

    // owner: the map screen, which hears the clicks.
    StageMapButton(ButtonListener* owner, int stage);
    ~StageMapButton() override;

    // The icon and highlight of a status.
    static void PickImages(int status, bool boss, Image*& icon, Image*& highlight);
    // Picks the images and centres the button on the map point at one icon
    // cell's size.
    void SetStatus(const Point& mapPoint, int status, bool boss);
    // Paints the marker into the map picture (grey while locked).
    void DrawOnMap(Graphics* g);
    void Draw(Graphics* g) override;
};

}
