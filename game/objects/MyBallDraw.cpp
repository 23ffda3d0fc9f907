// The drawing of a game ball: its picture by power-ups and size, the arrow
// that shows a ball above the top of the screen, and the swelling glow of
// a fade-out.
#include "objects/MyBall.h"

#include "PhysDraw.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "math/Matrix3.h"
#include "objects/GameObj.h"
#include "play/Board.h"
#include "play/GameLogic.h"

#include <algorithm>

namespace Lark
{

namespace
{

constexpr float kScale = 1.28f;

Image* PictureFor(bool laser, bool katamari, bool explosive, float radius)
{
    if (laser && !katamari)
        return explosive ? IMAGE_BALL_LASERBOMB : IMAGE_BALL_LASER;
    if (laser)
        return radius < 22.0f ? IMAGE_BALL_BIG1_LASER : radius < 41.0f ? IMAGE_BALL_BIG2_LASER : IMAGE_BALL_BIG3_LASER;
    if (!katamari)
        return explosive ? IMAGE_BALL_BOMB : IMAGE_BALL;
    return radius < 17.0f ? IMAGE_BALL_BIG1 : radius < 32.0f ? IMAGE_BALL_BIG2 : IMAGE_BALL_BIG3;
}

Image* BombSymbolFor(Image* picture)
{
    if (picture == IMAGE_BALL_BIG1)
        return IMAGE_BALL_BIG1_BOMBSYMBOL;
    if (picture == IMAGE_BALL_BIG2)
        return IMAGE_BALL_BIG2_BOMBSYMBOL;
    return IMAGE_BALL_BIG3_BOMBSYMBOL;
}

}

Image* MyBall::GetDefaultImage()
{
    return IMAGE_BALL;
}

void MyBall::DrawWhileHidden(Graphics* g)
{
    mHidden = false;
    Draw(g);
    mHidden = true;
}

void MyBall::Draw(Graphics* g)
{
    if ((!IsVisible() && !gShowHiddenObjects) || mHidden)
        return;
    int alpha = mGameObj->GetFadeAlpha();
    mGameObj->BeginBallDrawOffset(g, mVelocity);
    DrawTopArrow(g, alpha);
    if (mGameObj->GetFadeCounter() >= 1 && !mGameObj->IsFadingIn())
        DrawFading(g);
    else
        DrawBody(g, alpha);
    mGameObj->EndDrawOffset(g);
}

void MyBall::DrawTopArrow(Graphics* g, int alpha)
{
    // The game mode sets the line: 30 in a game, 0 in the tutorial, whose
    // lessons use the top of the screen.
    const float line = static_cast<float>(gOffscreenMarkerLine);
    float top = mPosition.y + mRadius;
    if (top >= line || IMAGE_BALL_ARROW_UP == nullptr)
        return;
    // From y 30 for a ball just above the line up to y 10 for one 300 above.
    float c = (line - top) / 300.0f;
    int k = static_cast<int>(std::min(c, 1.0f) * 20.0f);
    Image* arrow = IMAGE_BALL_ARROW_UP;
    bool colorize = g->GetColorizeImages();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, alpha));
    float left = mPosition.x * kScale - static_cast<float>(arrow->mWidth / 2);
    float y = (30.0f - static_cast<float>(k)) * kScale;
    if (gDrawInterpolation)
        g->DrawImageF(arrow, left, y);
    else
        g->DrawImage(arrow, DrawCoord(left), DrawCoord(y));
    g->SetColorizeImages(colorize);
}

void MyBall::DrawFading(Graphics* g)
{
    int mode = g->GetDrawMode();
    g->SetDrawMode(DRAWMODE_ADDITIVE);
    // The ball swells from 1.0 towards 1.5 while it disappears.
    float s = InterpolateFloat(mGameObj->GetFadeCounter(), 1.5f, 1.0f, mGameObj->GetFadeLength());
    g->PushScale(s, s, mPosition.x * kScale, mPosition.y * kScale);
    DrawBody(g, mGameObj->GetFadeAlpha());
    g->PopTransform();
    g->SetDrawMode(mode);
}

void MyBall::DrawBody(Graphics* g, int alpha)
{
    bool linearBlend = g->GetLinearBlend();
    if (alpha <= 254)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, alpha));
    }
    Image* picture = PictureFor(mLaser, mKatamari, mExplosive, mRadius);
    if (picture != nullptr)
    {
        float x = mPosition.x * kScale;
        float y = mPosition.y * kScale;
        LazyTransform t;
        if (mKatamari && picture->mWidth > 0)
        {
            // The picture's half width becomes the ball's screen radius.
            float scale = mRadius * kScale / (static_cast<float>(picture->mWidth) * 0.5f);
            t.Scale(scale, scale);
            g->SetLinearBlend(true);
        }
        g->DrawImageTransformF(picture, t, x, y);
        if (mKatamari && mExplosive)
        {
            Image* symbol = BombSymbolFor(picture);
            if (symbol != nullptr)
                g->DrawImageTransformF(symbol, t, x, y);
        }
    }
    g->SetColorizeImages(false);
    g->SetLinearBlend(linearBlend);
}

}
