/*
 * An owner-drawn region button of the world map. It covers the whole screen and hit-tests a point
 * by its distance from the region's centre and by the alpha of the region image's pixel there. It
 * draws the region image brightened additively. The region index selects both the image and its
 * entries in the static position and centre tables, which the map screen fills before hit tests or
 * drawing rely on them.
 */
#include "dialogs/WorldMapButton.h"

#include "common/ResourceIds.h"
#include "dialogs/GameButtonLook.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ModalFlags.h"

namespace Lark
{

Point WorldMapButton::sRegionImagePos[WorldMapButton::kRegionCount];
Point WorldMapButton::sRegionCentre[WorldMapButton::kRegionCount];

namespace
{
Image** RegionImageRef(int region)
{
    // These are the addresses of the global image pointers, so each call reads whatever image the
    // global holds at that moment.
    Image** images[WorldMapButton::kRegionCount] = {
        &IMAGE_MAP_WORLD_STAGE1,  &IMAGE_MAP_WORLD_STAGE2,  &IMAGE_MAP_WORLD_STAGE3,  &IMAGE_MAP_WORLD_STAGE4,
        &IMAGE_MAP_WORLD_STAGE5,  &IMAGE_MAP_WORLD_STAGE6,  &IMAGE_MAP_WORLD_STAGE7,  &IMAGE_MAP_WORLD_STAGE8,
        &IMAGE_MAP_WORLD_STAGE9,  &IMAGE_MAP_WORLD_STAGE10, &IMAGE_MAP_WORLD_STAGE11, &IMAGE_MAP_WORLD_STAGE12,
        &IMAGE_MAP_WORLD_STAGE13};
    // Regions outside 0..12 give null, so such a button neither draws nor takes points.
    return region >= 0 && region < WorldMapButton::kRegionCount ? images[region] : nullptr;
}
}

WorldMapButton::WorldMapButton(ButtonListener* owner, int region) : ButtonWidget(region, owner), mRegion(region)
{
    ApplyGameButtonLook(this);
    Resize(0, 0, 1024, 768);
    // With FlagDraw removed, the drawing is left to the owning map screen.
    mFlagsRemove |= FlagDraw;
}

WorldMapButton::~WorldMapButton() = default;

Image* WorldMapButton::GetRegionImage() const
{
    Image** ref = RegionImageRef(mRegion);
    return ref != nullptr ? *ref : nullptr;
}

bool WorldMapButton::IsPointVisible(int32_t x, int32_t y)
{
    if (mRegion < 0 || mRegion >= kRegionCount)
        return false;
    const Point& centre = sRegionCentre[mRegion];
    const int32_t dx = x - centre.mX;
    const int32_t dy = y - centre.mY;
    // Points within 26 pixels of the centre count as hits: dx 20 and dy 15 give 625, which is
    // below 676.
    if (dx * dx + dy * dy < kCentreRadius * kCentreRadius)
        return true;
    auto* image = dynamic_cast<MemoryImage*>(GetRegionImage());
    if (image == nullptr)
        return false;
    const int32_t px = x - sRegionImagePos[mRegion].mX;
    const int32_t py = y - sRegionImagePos[mRegion].mY;
    // Points outside the region image miss.
    if (px < 0 || py < 0 || px >= image->mWidth || py >= image->mHeight)
        return false;
    const uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return false;
    // The pixels may be held at another size than the logical one.
    const int32_t pw = image->mPixelWidth > 0 ? image->mPixelWidth : image->mWidth;
    const int32_t ph = image->mPixelHeight > 0 ? image->mPixelHeight : image->mHeight;
    // Logical coordinates are scaled to stored pixels: a 200-wide image held at 400 pixels maps
    // column 50 to column 100.
    const int64_t sx = int64_t(px) * pw / image->mWidth;
    const int64_t sy = int64_t(py) * ph / image->mHeight;
    // The pixel's top byte is its alpha, and any nonzero alpha takes the point.
    return (bits[sy * pw + sx] >> 24) != 0;
}

void WorldMapButton::Draw(Graphics* g)
{
    Image* image = GetRegionImage();
    if (image == nullptr)
        return;
    const double t = mOverAlpha;
    int brightness = 0;
    // Lit regions glow from 50 to 70 with the hover fade (t 0.5 gives 60). Unlit regions draw only
    // while hovered, reaching up to 20 when subdued and otherwise up to 51.
    if (mLit)
        brightness = int(t * 20 + 50);
    else if (t == 0)
        return;
    else
        brightness = mSubduedOver ? int(t * 20) : int(t * 255 * 0.2);
    bool colorize = g->GetColorizeImages();
    int mode = g->GetDrawMode();
    // Additive mode with a grey tint brightens the map beneath; the caller's draw mode and
    // colorize setting are restored afterwards.
    g->SetDrawMode(DRAWMODE_ADDITIVE);
    g->SetColorizeImages(true);
    g->SetColor(Color(brightness, brightness, brightness));
    g->DrawImage(image, sRegionImagePos[mRegion].mX, sRegionImagePos[mRegion].mY);
    g->SetColorizeImages(colorize);
    g->SetDrawMode(mode);
}

}
