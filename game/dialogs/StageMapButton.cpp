/*
 * A map marker button whose look follows a stage status. SetStatus picks the icon and highlight
 * through PickImages, keeps the status (perfect stored as gold) and centres the button on the map
 * point at one icon cell's size. DrawOnMap paints the plain cell into the map picture, greyed
 * while locked. Draw adds the highlight and the lit cell on top while the marker is highlighted or
 * hovered. Clipping is off, so the highlight may spill past the button.
 */
#include "dialogs/StageMapButton.h"

#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "dialogs/GameButtonLook.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>

namespace Lark
{

// Ids are offset by kIdBase, so stage 3 clicks as id 103.
StageMapButton::StageMapButton(ButtonListener* owner, int stage) : ButtonWidget(stage + kIdBase, owner), mStage(stage)
{
    ApplyGameButtonLook(this);
    mClip = false;
}

StageMapButton::~StageMapButton() = default;

void StageMapButton::PickImages(int status, bool boss, Image*& icon, Image*& highlight)
{
    switch (status)
    {
    case -3:
        icon = boss ? IMAGE_MAP_CITYPIP_BOSS_PERFECT : IMAGE_MAP_CITYPIP_GOLD_PERFECT;
        highlight = IMAGE_MAP_CITYPIP_HIGHLIGHT_GOLD;
        return;
    case 0:
        icon = boss ? IMAGE_MAP_CITYPIP_BOSS_GOLD : IMAGE_MAP_CITYPIP_GOLD;
        highlight = IMAGE_MAP_CITYPIP_HIGHLIGHT_GOLD;
        return;
    case 1:
        icon = boss ? IMAGE_MAP_CITYPIP_BOSS_SILVER : IMAGE_MAP_CITYPIP_SILVER;
        highlight = IMAGE_MAP_CITYPIP_HIGHLIGHT_SILVER;
        return;
    case -2:
    case -1:
    case 3:
        icon = boss ? IMAGE_MAP_CITYPIP_BOSS : IMAGE_MAP_CITYPIP_INFECTED;
        highlight = boss ? IMAGE_MAP_CITYPIP_HIGHLIGHT_BOSS : IMAGE_MAP_CITYPIP_HIGHLIGHT_INFECTED;
        return;
    default:
        icon = boss ? IMAGE_MAP_CITYPIP_BOSS_BRONZE : IMAGE_MAP_CITYPIP_COMPLETE;
        highlight = IMAGE_MAP_CITYPIP_HIGHLIGHT_COMPLETE;
        return;
    }
}

void StageMapButton::SetStatus(const Point& mapPoint, int status, bool boss)
{
    PickImages(status, boss, mIcon, mHighlight);
    // A perfect stage reads back as gold afterwards, so DrawOnMap and callers see 0, never -3.
    mStatus = status == kStatusPerfect ? 0 : status;
    int32_t w = mIcon != nullptr ? mIcon->GetCellWidth() : 0;
    int32_t h = mIcon != nullptr ? mIcon->GetCellHeight() : 0;
    // The button is centred on the point: a 40 x 30 cell at (200, 100) gives the rectangle (180,
    // 85, 40, 30). Without an icon it shrinks to zero size at the point.
    Resize(mapPoint.mX - w / 2, mapPoint.mY - h / 2, w, h);
    if (IsTouchInterface())
        SetTouchArea(std::max(w, h) + 20, 1);
}

void StageMapButton::DrawOnMap(Graphics* g)
{
    if (mIcon == nullptr)
        return;
    // The caller's colorize setting is kept and restored after the grey tint.
    bool colorize = g->GetColorizeImages();
    if (mStatus == kStatusLocked)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(0x80, 0x80, 0x80));
    }
    g->DrawImageSrc(mIcon, mX, mY, mIcon->GetCellRect(0));
    g->SetColorizeImages(colorize);
}

void StageMapButton::Draw(Graphics* g)
{
    // Nothing draws unless the marker is highlighted or hovered, because the plain cell is already
    // painted into the map picture by DrawOnMap.
    if (mIcon == nullptr || (!mHighlighted && mOverAlpha <= 0))
        return;
    if (mHighlighted && mHighlight != nullptr)
        g->DrawImage(mHighlight, (mWidth - mHighlight->mWidth) / 2, (mHeight - mHighlight->mHeight) / 2);
    // Partway through the hover fade, cell 0 is drawn and cell 1 is laid over it at mOverAlpha, so
    // 0.5 gives alpha 127. At full hover only cell 1 is drawn.
    if (mOverAlpha < 1)
    {
        g->DrawImageSrc(mIcon, 0, 0, mIcon->GetCellRect(0));
        bool colorize = g->GetColorizeImages();
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255)));
        g->DrawImageSrc(mIcon, 0, 0, mIcon->GetCellRect(1));
        g->SetColorizeImages(colorize);
    }
    else
    {
        g->DrawImageSrc(mIcon, 0, 0, mIcon->GetCellRect(1));
    }
}

}
