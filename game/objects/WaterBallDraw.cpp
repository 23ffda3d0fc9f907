// Drawing of the orb: the plain and VELD pictures of art sets 0 and 1, and
// the PC families (orb, boss, minion) of sets 2 and above, with the shell,
// the face, the pop, the spawn glow and the boss's hat. Positions are play
// field units times 1.28 on the screen.
#include "objects/WaterBall.h"

#include "PhysDraw.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/AnimationInfo.h"
#include "math/Interpolation.h"
#include "objects/GameObj.h"
#include "objects/Material.h"
#include "play/Board.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

// Play-field units to screen pixels; e.g. x = 100 draws at 128.
constexpr float kScreenScale = 1.28f;
constexpr float kPi = 3.1415927f;

// At least 1 for an image and 0 for none, so DrawCell skips every cell of a missing image.
int Cells(const Image* image)
{
    return image != nullptr ? std::max(1, image->mRows * image->mCols) : 0;
}

// The cell of an idle animation at a time, or -1 without animation data.
int AnimCell(const Image* image, int time)
{
    if (image == nullptr || image->mAnimInfo == nullptr)
        return -1;
    return image->mAnimInfo->GetFrameAt(time);
}

// 0 when there is no image or no animation data.
int AnimLength(const Image* image)
{
    return image != nullptr && image->mAnimInfo != nullptr ? image->mAnimInfo->mTotalAnimTime : 0;
}

// Tilt of the hat at hop update t, shared by both hat drawers so the two art families tilt alike.
float HopAngle(int t)
{
    return InterpolateFloat3(t, 0.0f, 0.17453294f, -0.34906587f, 0.0f, 11, 23, WaterBall::kHopLength);
}

}

// Images of a family have consecutive ids. From the idle picture, offsets are 1 eye cells, 2 far
// look, 3 close look and 4 pop, as DrawArtSet uses them.
Image* WaterBall::FamilyImage(int offset) const
{
    int first = mBoss ? IMAGE_PC_BOSS_IDLE_ID : (mMinion ? IMAGE_PC_ZOMBIE_IDLE_ID : IMAGE_PC_WATERBALL_IDLE_ID);
    return GetImageById(first + offset);
}

void WaterBall::Draw(Graphics* g)
{
    // A hidden orb is drawn only while gShowHiddenObjects is set.
    if (!IsVisible() && !gShowHiddenObjects)
        return;
    if (mPlacedAtUpdate > 0 && mGameObj->GetUpdateCount() - mPlacedAtUpdate > 20)
        mPlacedAtUpdate = 0;
    if (gMaterialSet >= 2)
        DrawArtSet(g);
    else
        DrawBasic(g);
}

// Returns false while a revival is still within its delay, when the orb is not shown. The caller
// must still call EndFrame to close the draw offset. After the delay, the scale is interpolated on
// the updates since the delay. Any scale other than 1 is pushed around the orb's screen center.
bool WaterBall::BeginFrame(Graphics* g, float& scale, bool& pushed)
{
    mGameObj->BeginDrawOffset(g);
    scale = mScale;
    pushed = false;
    if (mReviveTimer.Get() > 0.0f)
    {
        float since = mReviveTimer.Get() - static_cast<float>(mReviveDelay);
        if (since <= 0.0f)
            return false;
        scale *= InterpolateFloat2F(since, 0.1f, 1.5f, 1.0f, 14.0f, 6.0f);
    }
    if (scale != 1.0f)
    {
        g->PushScale(scale, scale, mCenter.x * kScreenScale, mCenter.y * kScreenScale);
        pushed = true;
    }
    return true;
}

void WaterBall::EndFrame(Graphics* g, bool pushed)
{
    g->SetColorizeImages(false);
    if (pushed)
        g->PopTransform();
    mGameObj->EndDrawOffset(g);
}

void WaterBall::DrawCell(Graphics* g, Image* image, float x, float y, int cell)
{
    // Draws the cell centered on (x, y) and skips cells out of range.
    if (image == nullptr || cell < 0 || cell >= Cells(image))
        return;
    Rect src = image->GetCellRect(cell);
    float left = x - static_cast<float>(src.mWidth) / 2.0f;
    float top = y - static_cast<float>(src.mHeight) / 2.0f;
    // Between updates on an accelerated target the orb may stand at a
    // fraction of a pixel.
    if (g->mIs3D && gDrawInterpolation && (GetVelocity().x != 0.0f || GetVelocity().y != 0.0f))
        g->DrawImageFSrc(image, left, top, src);
    else
        g->DrawImageSrc(image, DrawCoord(std::floor(left + 0.5f)), DrawCoord(std::floor(top + 0.5f)), src);
}

void WaterBall::DrawCellWithGlow(Graphics* g, Image* image, float x, float y, int cell)
{
    DrawCell(g, image, x, y, cell);
    // The glow shows only after the first 20 updates of a glowing spawn. A second, additive pass
    // has a brightness that cycles every 20 updates through (time - 20) % 20. The saved draw mode,
    // colorize flag and color are restored afterwards.
    if (mSpawnTime <= 0 || !mSpawnGlow || mSpawnTime <= 20)
        return;
    int mode = g->GetDrawMode();
    bool colorize = g->GetColorizeImages();
    Color color = g->GetColor();
    g->SetDrawMode(DRAWMODE_ADDITIVE);
    g->SetColorizeImages(true);
    int e = InterpolateInt2((mSpawnTime - 20) % 20, 0, 255, 0, 10, 10);
    g->SetColor(Color(e, e, e, 255));
    DrawCell(g, image, x, y, cell);
    g->SetDrawMode(mode);
    g->SetColorizeImages(colorize);
    g->SetColor(color);
}

// Draws art sets 0 and 1. p is the pop cell, one cell per 5 updates, so a pop timer of 12 shows
// cell 2.
void WaterBall::DrawBasic(Graphics* g)
{
    float scale;
    bool pushed;
    if (!BeginFrame(g, scale, pushed))
    {
        EndFrame(g, pushed);
        return;
    }
    float x = mCenter.x * kScreenScale;
    float y = mCenter.y * kScreenScale;
    if (mMaterial->GetType() != kMaterialNone && mMaterial->IsVisible())
        mMaterial->Draw(g);
    mGameObj->ApplyFadeColor(g);
    int p = mPopTimer.Get() > 0.0f ? static_cast<int>(mPopTimer.Get() / 5.0f) : 0;
    int n = LookCount();
    // In set 1, non-boss orbs that are not popping use the VELD pictures. The idle cell is the eye
    // cell, or else 3 or 0 by facing. A look uses the close picture while hurt or when a bare orb
    // looks close.
    if (gMaterialSet == 1 && !mBoss && p == 0)
    {
        if (mLookIndex < 0 || mLookIndex >= n)
        {
            int cell = mEyeCell >= 0 ? mEyeCell : (mFacing == 1 ? 3 : 0);
            DrawCell(g, IMAGE_VELD_WATERBALL_IDLE, x, y, cell);
        }
        else
        {
            bool close = mHurtTimer > 0 || (mCloseLook && !HasIntactShell());
            DrawCell(g, close ? IMAGE_VELD_WATERBALL_LOOK_CLOSE : IMAGE_VELD_WATERBALL_LOOK_FAR, x, y, mLookIndex);
        }
        EndFrame(g, pushed);
        return;
    }
    DrawCell(g, (mBoss || mOnGuidePath) ? IMAGE_WATERBALL2 : IMAGE_WATERBALL, x, y, p);
    // A popped orb shows the burst face at the same pop cell as the body.
    if (!IsCollidable())
        DrawCell(g, IMAGE_FACE_BURST, x, y, p);
    else if (mLookIndex >= 0 && mLookIndex < Cells(IMAGE_FACE_WATCH))
        DrawCell(g, IMAGE_FACE_WATCH, x, y, mLookIndex);
    else
    {
        Image* face = mFacing == 1 ? IMAGE_FACE2 : IMAGE_FACE1;
        int length = AnimLength(face);
        int cell = 0;
        // Shows the frame at length - mIdleTimer; an idle timer at or past the length shows cell
        // 0.
        if (mIdleTimer < length)
            cell = std::max(0, AnimCell(face, length - mIdleTimer));
        DrawCell(g, face, x, y, cell);
    }
    DrawBasicHat(g, x, y, scale);
    EndFrame(g, pushed);
}

// Only bosses get a hat in these sets. r is divided by scale because BeginFrame's pushed scale
// enlarges it again.
void WaterBall::DrawBasicHat(Graphics* g, float x, float y, float scale)
{
    Image* hat = IMAGE_WATERBALL_HAT;
    if (!mBoss || hat == nullptr)
        return;
    float w = static_cast<float>(hat->mWidth);
    float h = static_cast<float>(hat->mHeight);
    float r = mRadius * kScreenScale / scale;
    int t = mHopTimer;
    float lift;
    float angle = 0.0f;
    // With no hop, the hat sits at the radius, and a popped orb shows none.
    if (t < 1)
    {
        if (!IsCollidable())
            return;
        lift = r;
    }
    else if (IsCollidable())
    {
        float r0 = static_cast<float>(mHopRadius) * kScreenScale / scale;
        // The peak is at least 38.4 pixels above the current radius.
        float top = std::max(r0, 30.0f * kScreenScale + r);
        if (t < 18)
        {
            // q is 1 at t = 0 and t = 35 and 0 at t = 17.5. The lift is interpolated on q² between
            // the peak and the current radius (t < 18) or the radius at the hit (t ≥ 18).
            float q = (17.5f - static_cast<float>(t)) / 17.5f;
            lift = InterpolateFloatF(q * q, top, r, 1.0f);
        }
        else
        {
            float q = (static_cast<float>(t) - 17.5f) / 17.5f;
            lift = InterpolateFloatF(q * q, top, r0, 1.0f);
        }
        angle = HopAngle(t);
    }
    else
    {
        // A popped orb's hat flies off while it turns. Below t = 15 it fades with alpha t × 17,
        // e.g. 170 at t = 10.
        lift = InterpolateFloat(t, 70.0f * kScreenScale + r, r, kHopLength);
        angle = InterpolateFloat(t, kPi, 0.0f, kHopLength);
        if (t < 15)
        {
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, t * 17));
        }
    }
    int left = DrawCoord(x - w / 2.0f);
    int top = DrawCoord(y - lift - h + 25.0f * kScreenScale);
    g->DrawImageRotated(hat, left, top, angle);
}

void WaterBall::DrawArtSet(Graphics* g)
{
    // In 3D the shadow goes first, outside the scale pushed for the orb.
    if (g->mIs3D)
        DrawShadow(g);
    float scale;
    bool pushed;
    if (!BeginFrame(g, scale, pushed))
    {
        EndFrame(g, pushed);
        return;
    }
    float x = mCenter.x * kScreenScale;
    float y = mCenter.y * kScreenScale;
    if (mMaterial->GetType() != kMaterialNone && mMaterial->IsVisible())
    {
        // During a spawn the shell shows only in its last 20 updates, at an interpolated scale
        // around the center.
        if (mSpawnTime <= 0)
            mMaterial->Draw(g);
        else if (mSpawnLength - mSpawnTime <= 19)
        {
            float s = InterpolateFloat2(mSpawnLength - mSpawnTime, 1.0f, 1.1f, 0.0f, 5, 15);
            g->PushScale(s, s, x, y);
            mMaterial->Draw(g);
            g->PopTransform();
        }
    }
    mGameObj->ApplyFadeColor(g);
    int n = LookCount();
    // The pop has priority, then the eye cell, then a look, then the idle picture.
    if (mPopTimer.Get() > 0.0f)
    {
        Image* pop = FamilyImage(4);
        int cell = AnimCell(pop, static_cast<int>(mPopTimer.Get()));
        // Without animation data, the pop shows one cell per 5 updates.
        if (cell < 0)
            cell = static_cast<int>(mPopTimer.Get() / 5.0f);
        DrawCellWithGlow(g, pop, x, y, cell);
    }
    else if (mEyeCell >= 0)
        DrawCellWithGlow(g, FamilyImage(1), x, y, mEyeCell);
    else if (mLookIndex >= 0 && mLookIndex < n)
    {
        bool close = mHurtTimer > 0 || (mCloseLook && !HasIntactShell());
        DrawCellWithGlow(g, FamilyImage(close ? 3 : 2), x, y, mLookIndex);
    }
    else
    {
        Image* idle = FamilyImage(0);
        // Facing 1 uses the second half of the idle sheet; e.g. 16 cells start at cell 8.
        int cell = mFacing == 1 ? Cells(idle) / 2 : 0;
        int length = AnimLength(idle);
        if (length > 0 && mIdleTimer > 0 && mIdleTimer < length)
            cell += std::max(0, AnimCell(idle, length - mIdleTimer));
        DrawCellWithGlow(g, idle, x, y, cell);
    }
    if (mBoss || (mMinion && gMinionHats))
        DrawArtHat(g, x, y);
    EndFrame(g, pushed);
}

// A minion that is not a boss wears the second hat.
void WaterBall::DrawArtHat(Graphics* g, float x, float y)
{
    Image* hat = mMinion && !mBoss ? IMAGE_PC_BOSS_HAT2 : IMAGE_PC_BOSS_HAT;
    if (hat == nullptr)
        return;
    int cell = GetHatCell(hat);
    if (cell < 0 || cell >= Cells(hat))
        return;
    Rect src = hat->GetCellRect(cell);
    float w = static_cast<float>(src.mWidth);
    float h = static_cast<float>(src.mHeight);
    int t = mHopTimer;
    float lift = 35.0f;
    float angle = 0.0f;
    // While a live orb hops, the lift runs between 35 and 75 on q² as in DrawBasicHat. It is saved
    // in mHopLift so a pop during the hop throws the hat from that height.
    if (t >= 1 && IsCollidable())
    {
        float q = t < 18 ? (17.5f - static_cast<float>(t)) / 17.5f : (static_cast<float>(t) - 17.5f) / 17.5f;
        lift = InterpolateFloatF(q * q, 75.0f, 35.0f, 1.0f);
        mHopLift = lift;
        angle = HopAngle(t);
    }
    else if (t >= 1)
    {
        float base = mHopLift != 0.0f ? mHopLift : 35.0f;
        lift = InterpolateFloat(t, base + 90.0f, base, kHopLength);
        angle = InterpolateFloat(t, kPi, 0.0f, kHopLength);
        int alpha = InterpolateInt(t - 10, 0, 255, 15);
        if (alpha <= 0)
            return;
        if (alpha <= 254)
        {
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, alpha));
        }
    }
    else if (!IsCollidable() && !(mMinion && mReviveTimer.Get() > 0.0f))
        return;
    int left = DrawCoord(x - w / 2.0f);
    int top = DrawCoord(y - lift - h + 25.0f);
    g->DrawImageRotated(hat, left, top, angle, &src);
}

void WaterBall::DrawShadow(Graphics* g)
{
    // A hidden or reviving orb casts no shadow.
    if (!IsVisible() || mReviveTimer.Get() > 0.0f)
        return;
    Image* picture = IMAGE_PC_WATERBALL_IDLE;
    // An intact shell that is not spawning casts its own picture as the shadow, and none while it
    // animates.
    if (HasIntactShell() && mMaterial->IsVisible() && !IsSpawning())
        picture = mMaterial->IsAnimating() ? nullptr : mMaterial->GetImage();
    if (picture == nullptr)
        return;
    int alpha = 102;
    // During a pop the shadow fades from alpha 102 to 0 over the first 10 updates.
    if (mPopTimer.Get() > 0.0f)
        alpha = InterpolateInt(static_cast<int>(mPopTimer.Get()), 102, 0, 10);
    if (alpha <= 0)
        return;
    bool colorize = g->GetColorizeImages();
    g->SetColorizeImages(true);
    g->SetColor(Color(0, 0, 0, alpha));
    // The shadow sits 2 pixels down and right of the orb.
    DrawCell(g, picture, mCenter.x * kScreenScale + 2.0f, mCenter.y * kScreenScale + 2.0f, 0);
    g->SetColorizeImages(colorize);
}

// Draws the idle cell picked by facing, the intact shell, and for bosses the hat cell of the same
// index at its resting lift of 35.
void WaterBall::DrawOverlay(Graphics* g)
{
    float x = mCenter.x * kScreenScale;
    float y = mCenter.y * kScreenScale;
    Image* idle = mBoss ? IMAGE_PC_BOSS_IDLE : IMAGE_PC_WATERBALL_IDLE;
    DrawCell(g, idle, x, y, mFacing == 1 ? 1 : 0);
    if (mMaterial->GetType() != kMaterialNone)
        mMaterial->DrawIntact(g);
    Image* hat = IMAGE_PC_BOSS_HAT;
    if (!mBoss || hat == nullptr || mFacing >= Cells(hat))
        return;
    Rect src = hat->GetCellRect(mFacing);
    g->DrawImageSrc(hat, DrawCoord(x - static_cast<float>(src.mWidth) / 2.0f),
                    DrawCoord(y - 35.0f - static_cast<float>(src.mHeight) + 25.0f), src);
}

}
