#pragma once

#include "widgets/ButtonWidget.h"

#include "graphics/Point.h"

namespace Lark
{

// One region of the adventure map's world picture. The button covers the
// whole 1024 x 768 design screen and takes a point only on an opaque pixel
// of its region image or within 26 pixels of the region's centre. The map
// screen draws it (owner-drawn) and fills the region tables.
class WorldMapButton : public ButtonWidget
{
public:
    static constexpr int kRegionCount = 13;
    static constexpr int kCentreRadius = 26;

    // The map screen's coordinate tables: where each region image lies and
    // each region's centre point, design pixels.
    static Point sRegionImagePos[kRegionCount];
    static Point sRegionCentre[kRegionCount];

    int mRegion;           // 0 to 12
    bool mLit = false;
    bool mSubduedOver = false;

    WorldMapButton(ButtonListener* owner, int region);
    ~WorldMapButton() override;

    // IMAGE_MAP_WORLD_STAGE1 + region; null outside 0..12.
    Image* GetRegionImage() const;
    bool IsPointVisible(int32_t x, int32_t y) override;
    void Draw(Graphics* g) override;
};

}
