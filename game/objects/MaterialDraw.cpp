// The drawing of a material's picture strip: plain cells, flowing lava, the
// pulsing force field and its border posts, and the shrinking vine.
#include "objects/Material.h"

#include "common/DisplayMode.h"
#include "common/ResourceIds.h"
#include "common/RotatedImage.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"
#include "math/LazyTransform.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "play/Board.h"
#include "PhysObj.h"

#include <cmath>

namespace Lark
{

namespace
{

constexpr float kScale = 1.28f;
constexpr int kSetIdStride = 19;
constexpr float kShrinkDuration = 20.0f;

// Picks the border-post image for the current art set: sets below 3 use the base id, and set s
// from 3 up shifts it by 19 × (s − 3), so set 4 gives the base id + 19.
Image* EmitterImage()
{
    int id = IMAGE_PC_FORCEFIELD_EMITTER_ID;
    if (gMaterialSet >= 3)
        id += kSetIdStride * (gMaterialSet - 3);
    return GetImageById(id);
}

// A cell index counts as valid from 0 up to rows × columns, with zero columns counted as one; 4
// rows and 0 columns allow cells 0 to 3.
bool HasCell(Image* image, int cell)
{
    return cell >= 0 && cell < image->mRows * (image->mCols > 0 ? image->mCols : 1);
}

// Restores the linear-blend flag and switches colourising off at the end of
// a drawing variant.
class BlendScope
{
public:
    // Captures the linear-blend flag before ApplyRotation may change it. On exit it turns
    // colourising off whatever it was before, so a variant can leave it on.
    explicit BlendScope(Graphics* g) : mG(g), mLinearBlend(g->GetLinearBlend()) {}
    ~BlendScope()
    {
        mG->SetLinearBlend(mLinearBlend);
        mG->SetColorizeImages(false);
    }

private:
    Graphics* mG;
    bool mLinearBlend;
};

}

// Orb shells are shifted by the per-kind offset from LoadImageParams; any other owner draws at its
// own position.
void Material::GetDrawPosition(float& x, float& y) const
{
    Vec2 p = mOwner->GetPosition();
    x = p.x;
    y = p.y;
    if (IsOrbOwner())
    {
        x += gOrbMaterialOffsetTable[mKind][0];
        y += gOrbMaterialOffsetTable[mKind][1];
    }
}

// Only polygon owners turn. A zero angle leaves both the transform and the blend flag untouched.
// Otherwise the blend flag comes from IsAngleOffMultipleOf45, and the caller restores it.
void Material::ApplyRotation(Graphics* g, LazyTransform& t)
{
    if (mOwner->GetShapeKind() != kShapePoly)
        return;
    float angle = mOwner->GetRotation();
    if (angle == 0.0f)
        return;
    g->SetLinearBlend(IsAngleOffMultipleOf45(angle));
    t.RotateRad(angle);
}

// Nothing is drawn without a strip or when the frame lies past its last row. Border posts take
// their own path with no rotation or fade setup. The fade colour is applied before the variant, so
// a variant that sets a colour replaces it. Force field and lava are chosen by kind before the
// shrink check, so only other kinds shrink.
void Material::Draw(Graphics* g)
{
    Image* image = GetImage();
    if (image == nullptr || mFrame >= image->mRows)
        return;
    if (mKind == kMaterialForceField && BlockRect::IsBorderEmitter(mOwner))
    {
        DrawEmitter(g);
        return;
    }
    BlendScope scope(g);
    LazyTransform t;
    ApplyRotation(g, t);
    if (mGameObj != nullptr)
        mGameObj->ApplyFadeColor(g);
    if (mKind == kMaterialForceField)
        DrawForceField(g, image, t);
    else if (mKind == kMaterialLava)
        DrawLava(g, image, t);
    else if (mShrinkTimer.Get() > 0.0f)
        DrawShrinking(g, image, t);
    else
        DrawPlain(g, image, t);
}

// Frames below GetDefaultHealth(mKind) share cache slot 0. Frames from there on are drawn uncached
// (slot -1).
void Material::DrawPlain(Graphics* g, Image* image, LazyTransform& t)
{
    float x;
    float y;
    GetDrawPosition(x, y);
    int slot = mFrame < GetDefaultHealth(mKind) ? 0 : -1;
    DrawCell(g, image, t, image->GetCellRect(mFrame), x, y, slot);
}

// While alive, a flowing base cell goes under when health is below 9, then cell 17 − health goes
// on top; health 5 gives cell 12. After health reaches 0, only frames up to 7 are drawn, uncached.
// Each cached cell uses its own index as its slot.
void Material::DrawLava(Graphics* g, Image* image, LazyTransform& t)
{
    float x;
    float y;
    GetDrawPosition(x, y);
    if (mHealth > 0)
    {
        if (mHealth < 9)
        {
            // The flow runs 0, 1, 2, 1 at 20 updates a cell.
            int c = static_cast<int>(mCycleTimer.Get() / 20.0f) % 4;
            if (c == 3)
                c = 1;
            if (HasCell(image, c))
                DrawCell(g, image, t, image->GetCellRect(c), x, y, c);
        }
        // Health 9 gives cell 8 and health 1 gives cell 16; the row check drops cells past the
        // strip.
        int cell = 17 - mHealth;
        if (cell < image->mRows && HasCell(image, cell))
            DrawCell(g, image, t, image->GetCellRect(cell), x, y, cell);
    }
    else if (mFrame <= 7)
    {
        DrawCell(g, image, t, image->GetCellRect(mFrame), x, y, -1);
    }
}

// Alpha is the owner's fade, or 255 without a GameObj. Sets 3 and up cycle five cells, 20 updates
// each, tinted with that alpha. Other sets add a glow from the last row, then one of the first two
// cells.
void Material::DrawForceField(Graphics* g, Image* image, LazyTransform& t)
{
    float x;
    float y;
    GetDrawPosition(x, y);
    int alpha = mGameObj != nullptr ? mGameObj->GetFadeAlpha() : 255;
    if (gMaterialSet >= 3)
    {
        int cell = static_cast<int>(mCycleTimer.Get() / 20.0f) % 5;
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, alpha));
        if (HasCell(image, cell))
            DrawCell(g, image, t, image->GetCellRect(cell), x, y, cell);
        return;
    }
    // A glow that rises to 128 over 30 updates and falls back over 30.
    int position = static_cast<int>(mCycleTimer.Get()) % 60;
    // Position 15 gives 15 × 128 / 30 = 64, position 30 gives 128, and position 45 gives 64 again.
    int v = position < 30 ? position * 128 / 30 : (60 - position) * 128 / 30;
    // The glow is only dimmed while partly faded; at alpha 128 a glow of 64 becomes 64 × 128 / 255
    // = 32.
    if (alpha <= 254)
        v = v * alpha / 255;
    // The mode is saved and restored so that only the glow is drawn additively.
    int mode = g->GetDrawMode();
    g->SetDrawMode(DRAWMODE_ADDITIVE);
    g->SetColorizeImages(true);
    g->SetColor(Color(v, v, v, 255));
    // The glow uses slot 2, apart from the cell slots 0 and 1.
    DrawCell(g, image, t, image->GetCellRect(image->mRows - 1), x, y, 2);
    g->SetDrawMode(mode);
    g->SetColor(Color(255, 255, 255, alpha));
    int cell = static_cast<int>(mCycleTimer.Get() / 20.0f) % 2;
    if (HasCell(image, cell))
        DrawCell(g, image, t, image->GetCellRect(cell), x, y, cell);
}

// Health 10 and up applies the fade colour and is reduced mod 10, so 12 acts as 2. With boost the
// cell equals that health; without it, cell 3 while health is above 0, else cell 0. A post is
// centred on its scaled position. A post not at 10 or more and partly faded gets cell 0 laid over
// it at the inverse alpha. Only the colourise flag is restored afterwards.
void Material::DrawEmitter(Graphics* g)
{
    Image* image = EmitterImage();
    if (image == nullptr)
        return;
    bool colorize = g->GetColorizeImages();
    int health = mHealth;
    bool switchingOff = health >= 10;
    if (switchingOff)
    {
        if (mGameObj != nullptr)
            mGameObj->ApplyFadeColor(g);
        health %= 10;
    }
    bool boost = mGameObj != nullptr && mGameObj->HasBoost();
    int cell = boost ? health : (health > 0 ? 3 : 0);
    if (HasCell(image, cell))
    {
        Rect src = image->GetCellRect(cell);
        Vec2 p = mOwner->GetPosition();
        int left = DrawCoord(p.x * kScale - static_cast<float>(src.mWidth) / 2.0f);
        int top = DrawCoord(p.y * kScale - static_cast<float>(src.mHeight) / 2.0f);
        // Posts whose left edge lies past x 400 are drawn flipped.
        bool mirror = left > 400;
        g->DrawImageMirrorSrc(image, left, top, src, mirror);
        int alpha = mGameObj != nullptr ? mGameObj->GetFadeAlpha() : 255;
        if (!switchingOff && alpha <= 254)
        {
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, 255 - alpha));
            g->DrawImageMirrorSrc(image, left, top, image->GetCellRect(0), mirror);
        }
    }
    g->SetColorizeImages(colorize);
}

void Material::DrawShrinking(Graphics* g, Image* image, LazyTransform& t)
{
    if (!IsBlockOwner())
        return;
    BlockRect* block = static_cast<BlockRect*>(mOwner);
    float grow = mShrinkTimer.Get() / kShrinkDuration;
    Rect cell = image->GetCellRect(mFrame);
    int leftWidth = block->GetLeftCapWidth();
    int rightWidth = block->GetRightCapWidth();
    int middle = cell.mWidth - leftWidth - rightWidth;
    // Caps wider than the cell leave no middle rather than a negative width.
    if (middle < 0)
        middle = 0;
    int cut = static_cast<int>(static_cast<float>(middle) * grow);
    if (grow < 0.5f)
        g->SetColor(Color(255, 255, 255, static_cast<int>(grow * 255.0f * 2.0f)));
    float x;
    float y;
    GetDrawPosition(x, y);
    float angle = mOwner->GetRotation();
    // Offsets along the block's own x axis, turned with the block.
    float ax = std::cos(angle) / kScale;
    float ay = -std::sin(angle) / kScale;
    // The source starts (middle − cut) / 2 into the middle, so the visible slice stays centred in
    // the picture.
    Rect mid(cell.mX + leftWidth + (middle - cut) / 2, cell.mY, cut, cell.mHeight);
    if (cut > 0)
        DrawCell(g, image, t, mid, x, y, -1);
    float leftShift = -(static_cast<float>(cut) / 2.0f + static_cast<float>(leftWidth) / 2.0f);
    float rightShift = static_cast<float>(cut) / 2.0f + static_cast<float>(rightWidth) / 2.0f;
    if (leftWidth > 0)
        DrawCell(g, image, t, Rect(cell.mX, cell.mY, leftWidth, cell.mHeight), x + ax * leftShift,
                 y + ay * leftShift, -1);
    if (rightWidth > 0)
        DrawCell(g, image, t, Rect(cell.mX + cell.mWidth - rightWidth, cell.mY, rightWidth, cell.mHeight),
                 x + ax * rightShift, y + ay * rightShift, -1);
}

// The cached path is only for settled blocks with a board cache, outside 3D, when the block is
// turned or the display mode is not 1. The vector grows on demand to hold the slot. FindCurrent
// reuses a copy that matches the image, transform and cell; otherwise GetRotatedImage builds one
// under the block's image key. A copy already carries the turn, so it is drawn with an identity
// transform. Without a copy, the F variant is used when turned, or when the owner moves with
// interpolation on in 3D.
void Material::DrawCell(Graphics* g, Image* image, LazyTransform& t, const Rect& cell, float x, float y, int cacheSlot)
{
    float sx = x * kScale;
    float sy = y * kScale;
    bool rotated = t.GetAngle() != 0.0f;
    if (cacheSlot >= 0 && !g->mIs3D && (rotated || GetDisplayMode() != 1) && IsBlockOwner() && mGameObj != nullptr)
    {
        BlockRect* block = static_cast<BlockRect*>(mOwner);
        ImageMgr* cache = mGameObj->GetBoardImageCache();
        if (block->IsSettled() && cache != nullptr)
        {
            if (mImageCache.size() < static_cast<size_t>(cacheSlot) + 1)
                mImageCache.resize(static_cast<size_t>(cacheSlot) + 1);
            if (!mImageCache[cacheSlot])
                mImageCache[cacheSlot] = std::make_unique<RotatedImage>();
            RotatedImage* slot = mImageCache[cacheSlot].get();
            Image* copy = slot->FindCurrent(image, t, cell);
            if (copy == nullptr)
                copy = slot->GetRotatedImage(g, image, t, cell, cache, block->GetImageKey());
            if (copy != nullptr)
            {
                LazyTransform identity;
                g->DrawImageTransform(copy, identity, sx, sy);
                return;
            }
        }
    }
    bool interpolated = gDrawInterpolation && (mOwner->GetVelocity().x != 0.0f || mOwner->GetVelocity().y != 0.0f);
    if (rotated || (interpolated && g->mIs3D))
        g->DrawImageTransformFSrc(image, t, cell, sx, sy);
    else
        g->DrawImageTransformSrc(image, t, cell, sx, sy);
}

// Draws cell 0, or cell 8 for lava when the strip has at least two rows and that cell. It uses no
// fade and no cache, and it restores only the linear-blend flag.
void Material::DrawIntact(Graphics* g)
{
    Image* image = GetImage();
    if (image == nullptr)
        return;
    int cell = 0;
    if (mKind == kMaterialLava && image->mRows >= 2 && HasCell(image, 8))
        cell = 8;
    bool linearBlend = g->GetLinearBlend();
    LazyTransform t;
    ApplyRotation(g, t);
    Vec2 p = mOwner->GetPosition();
    float sx = p.x * kScale;
    float sy = p.y * kScale;
    if (t.GetAngle() != 0.0f || g->mIs3D)
        g->DrawImageTransformFSrc(image, t, image->GetCellRect(cell), sx, sy);
    else
        g->DrawImageTransformSrc(image, t, image->GetCellRect(cell), sx, sy);
    g->SetLinearBlend(linearBlend);
}

}
