// The paddle's drawing passes: the aiming aids under all objects, the body
// with the tractor beam, markers, held-ball arrows, score text and held
// balls, the guide ribbon after all objects, the shadow on accelerated
// targets, the preview picture and the fly-in of new balls. World points
// become screen points times 1.28.
#include "objects/Paddle.h"

#include "Line.h"
#include "PhysDraw.h"
#include "app/LarkAppBase.h"
#include "common/PowerupBits.h"
#include "common/ResourceIds.h"
#include "common/TiledDrawing.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"
#include "play/Board.h"
#include "text/LarkString.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Lark
{

namespace
{

constexpr float kToScreen = 1.28f;
constexpr float kPi = 3.1415927f;
// Pieces of the base picture: the left cap, the repeated tile, the middle
// and the right cap starting at 142.
constexpr int kCapWidth = 16;
// The middle piece covers x 38 to 120 of the base picture; the right cap runs from x 142 to the
// base picture's right edge, so its width is baseWidth - 142.
constexpr int kTileWidth = 22;
constexpr int kMiddleX = 38;
constexpr int kMiddleWidth = 82;
constexpr int kRightCapX = 142;
const Color kGuideColor(3, 210, 254);

// Only scales, with no offset, so world (100, 50) lands on screen at (128, 64).
Vec2 ToScreen(const Vec2& p)
{
    return Vec2(p.x * kToScreen, p.y * kToScreen);
}

// Packs a screen point with texture coordinates u and v; the two remaining fields are 1.0f and 0
// for every vertex built here.
TriVertex Vertex(const Vec2& p, float u, float v)
{
    return TriVertex{p.x, p.y, u, v, 1.0f, 0};
}

// Turns on image colorizing with one colour for as long as the object lives. The destructor puts
// back only the colorize flag, so the colour it set stays on the Graphics and later drawing must
// set its own.
class ColorizeScope
{
public:
    ColorizeScope(Graphics* g, const Color& color) : mGraphics(g), mColorize(g->GetColorizeImages())
    {
        g->SetColorizeImages(true);
        g->SetColor(color);
    }
    ~ColorizeScope() { mGraphics->SetColorizeImages(mColorize); }

private:
    Graphics* mGraphics;
    bool mColorize;
};

}

// Splits the width that must be tiled, w - baseWidth + 50, into two runs, and gives the odd pixel
// to the second. With w = 201 and baseWidth = 160, rest is 91, so first is 45 and second is 46.
void Paddle::PictureRuns(int w, int baseWidth, int& first, int& second)
{
    int rest = w - baseWidth + 50;
    first = rest / 2;
    second = first + rest % 2;
}

// The tractor-beam picture is used only while a tractor beam is held and has not yet been fired;
// once it is fired the plain picture is used again.
Image* Paddle::ChooseBaseImage() const
{
    return (mTractorBeam && !mBeamFired) ? IMAGE_PADDLE_TRACTORBEAM : IMAGE_PADDLE;
}

// Builds the paddle body at the current radius in screen pixels. It draws the left cap, a tiled
// run, the middle piece, a second tiled run and the right cap, and adds the sticky strip on top
// when the paddle is sticky. A null base gives a null picture.
Image* Paddle::BuildCachedImage(Image* base) const
{
    if (base == nullptr)
        return nullptr;
    int baseWidth = base->mWidth;
    int h = base->mHeight;
    int w = static_cast<int>(static_cast<float>(mRadius) * kToScreen);
    MemoryImage* image = new MemoryImage();
    // The pieces add up to 16 + 82 + (baseWidth - 142) + (w - baseWidth + 50) = w + 6 pixels for
    // any base width. With the 1-pixel shift below, that leaves a border of at least one pixel
    // inside the w + 8 by h + 2 picture.
    image->Create(w + 8, h + 2);
    Graphics g(image);
    g.Translate(1, 1);
    int first;
    int second;
    PictureRuns(w, baseWidth, first, second);
    Rect tile(kCapWidth, 0, kTileWidth, h);
    g.DrawImageSrc(base, 0, 0, Rect(0, 0, kCapWidth, h));
    // Fills from the end of the left cap up to where the middle piece starts, repeating the
    // 22-pixel tile taken from x 16 of the base picture.
    DrawTiledRow(&g, base, kCapWidth, kCapWidth + first, 0, &tile);
    g.DrawImageSrc(base, kCapWidth + first, 0, Rect(kMiddleX, 0, kMiddleWidth, h));
    int secondStart = first + kCapWidth + kMiddleWidth;
    // The second run starts right after the middle piece, so the right cap lands at 16 + first +
    // 82 + second.
    DrawTiledRow(&g, base, secondStart, secondStart + second, 0, &tile);
    g.DrawImageSrc(base, secondStart + second, 0, Rect(kRightCapX, 0, baseWidth - kRightCapX, h));
    Image* sticky = IMAGE_PADDLE_STICKYTILE;
    if (mSticky && sticky != nullptr)
    {
        // The sticky strip is centred on the picture. For example, with StickyCatchWidth() = 52
        // and a picture 208 wide, s = int(50 * 1.28) = 64, so the strip spans x 72 to 136.
        int s = static_cast<int>(static_cast<float>(StickyCatchWidth() - 2) * kToScreen);
        int x1 = (image->mWidth - s) / 2;
        int x2 = x1 + s;
        // On the tractor-beam picture, the strip is cut into its top and bottom halves. The top
        // half is drawn at y -1 and the bottom half at h / 2 + 1, instead of one piece at y 0.
        if (base == IMAGE_PADDLE_TRACTORBEAM)
        {
            int half = sticky->mHeight / 2;
            Rect top(0, 0, sticky->mWidth, half);
            Rect bottom(0, half, sticky->mWidth, sticky->mHeight - half);
            DrawTiledRow(&g, sticky, x1, x2, -1, &top);
            DrawTiledRow(&g, sticky, x1, x2, h / 2 + 1, &bottom);
        }
        else
            DrawTiledRow(&g, sticky, x1, x2, 0, nullptr);
    }
    image->CopyAttributes(*base);
    return image;
}

// Rebuilds only when no cached picture exists, so a change of radius, beam or sticky state shows
// only after mCachedImage has been dropped elsewhere. The base chosen is recorded in
// mCachedImageBase next to the picture.
void Paddle::EnsureCachedImage()
{
    if (mCachedImage != nullptr)
        return;
    DropCachedImages();
    mCachedImageBase = ChooseBaseImage();
    mCachedImage = BuildCachedImage(const_cast<Image*>(mCachedImageBase));
}

// Grow takes priority over the tractor beam, and the beam over bullet time. Grow uses cell 0 while
// its timer runs and 1 otherwise. The beam uses cell 0 once fired and 1 while ready. Bullet time
// always uses cell 1.
Image* Paddle::ChooseIcon(int& cell) const
{
    if (mGrowPaddle)
    {
        cell = mGrowPowerupTime.Get() > 0.0f ? 0 : 1;
        return IMAGE_PADDLE_ICON_GROW;
    }
    if (mTractorBeam)
    {
        cell = mBeamFired ? 0 : 1;
        return IMAGE_PADDLE_ICON_TRACTORBEAM;
    }
    if (mBulletTime)
    {
        cell = 1;
        return IMAGE_PADDLE_ICON_TIMEWARP;
    }
    cell = 0;
    return nullptr;
}

// Draws the body and its extras in a fixed order: shadow (3D only), marker, beam, then the arrows,
// body, score text and held balls, then the marker arrow on top, and finally the collision edges.
void Paddle::Draw(Graphics* g)
{
    if (!IsVisible() && !gShowHiddenObjects)
        return;
    float angle = GetRotation();
    float step = PhysObj::GetAngularVelocity();
    // Backs the angle off by the unfinished part of this update. With an angular velocity of 0.1
    // and a fraction of 0.25, 0.075 is subtracted, so the rotation is drawn between two physics
    // steps.
    if (gDrawInterpolation && step != 0.0f)
        angle -= step * (1.0f - gDrawInterpolationFraction);
    if (g->mIs3D)
        DrawShadow(g);
    EnsureCachedImage();
    DrawMarker(g);
    DrawBeam(g);
    if (gCollisionDisplayMode != 2)
    {
        DrawHeldBallArrows(g);
        DrawBody(g, angle);
        DrawScoreText(g, angle);
        // While a fly-in runs, the held balls are drawn by DrawFlyIn instead, so they are not
        // drawn twice.
        if (mFlyInTimer <= 0)
        {
            for (StickyBall& held : mHeldBalls)
            {
                if (held.mBall)
                    held.mBall->DrawWhileHidden(g);
            }
        }
    }
    DrawMarkerArrow(g);
    // Any nonzero collision display mode outlines every physics edge in pink, converted from world
    // to screen points.
    if (gCollisionDisplayMode != 0)
    {
        g->SetColor(Color(0xFF, 0x88, 0x88, 255));
        for (const RefPtr<Line>& edge : GetEdges())
        {
            Vec2 a = ToScreen(edge->GetStart());
            Vec2 b = ToScreen(edge->GetEnd());
            g->DrawLine(DrawCoord(a.x), DrawCoord(a.y), DrawCoord(b.x), DrawCoord(b.y));
        }
    }
}

// The outline picture is drawn centred on the paddle and turned by mMarkerAngle; a zero angle
// leaves the transform untouched.
void Paddle::DrawMarker(Graphics* g)
{
    if (!mMarkerShown)
        return;
    Vec2 c = ScreenPosition();
    if (IMAGE_PADDLE_OUTLINE != nullptr)
    {
        LazyTransform t;
        if (mMarkerAngle != 0.0f)
            t.RotateRad(mMarkerAngle);
        g->DrawImageTransformF(IMAGE_PADDLE_OUTLINE, t, c.x, c.y);
    }
}

// With a ball on the paddle only one face sends it where the marker aims:
// the arrow shows that face. It lies over the paddle, its hub and the held
// ball, so a paddle lying across it never hides it.
void Paddle::DrawMarkerArrow(Graphics* g)
{
    Image* arrow = IMAGE_ARROW_OUTLINE;
    if (mMarkerShown && HoldsBalls() && arrow != nullptr)
    {
        Vec2 c = ScreenPosition();
        LazyTransform t;
        // Shifts the arrow by half its height plus 6 pixels before the marker's rotation is
        // applied.
        t.Translate(0.0f, -static_cast<float>(arrow->mHeight / 2) - 6.0f);
        t.RotateRad(mMarkerAngle);
        g->DrawImageTransformF(arrow, t, c.x, c.y);
    }
}

// Draws nothing unless the beam timer is running. A boosted beam is a translucent circle around
// the paddle; a plain beam fills the four screen corners that PlainBeamStep stored in mBeamQuad.
void Paddle::DrawBeam(Graphics* g)
{
    if (mBeamTimer <= 0)
        return;
    if (mBoost)
    {
        Image* circle = IMAGE_CIRCLE;
        if (circle == nullptr || circle->mWidth <= 0)
            return;
        // Scales the circle picture so its width matches the boosted reach in screen pixels. With
        // reach 1000, curve 0.5 and a 128-pixel circle, size is 640 and s is 5. A zero curve gives
        // s = 0, and nothing is drawn.
        float size = static_cast<float>(BoostedBeamReach()) * BoostedBeamCurve() * kToScreen;
        float s = size / static_cast<float>(circle->mWidth);
        if (s <= 0.0f)
            return;
        LazyTransform t;
        t.Scale(s, s);
        ColorizeScope colorize(g, Color(0x00, 0xFF, 0xFF, 128));
        Vec2 c = ScreenPosition();
        g->DrawImageTransformF(circle, t, c.x, c.y);
        return;
    }
    g->SetColor(Color(0x00, 0xFF, 0xFF, 102));
    Point quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = Point(mBeamQuad[i][0], mBeamQuad[i][1]);
    g->PolyFill(quad, 4, true);
    // In 3D the filled quad also gets textured bands along its length.
    if (g->mIs3D)
        DrawBeamBands(g);
}

// Walks from the beam's base edge (corners 0 and 1) toward its far corners (3 and 2). On odd turns
// it lays a textured strip from the previous cut to the cut at pos, and stops after the strip that
// reaches the full length.
void Paddle::DrawBeamBands(Graphics* g)
{
    Image* texture = IMAGE_GUIDE_TEXTURE;
    if (texture == nullptr)
        return;
    Vec2 a(static_cast<float>(mBeamQuad[0][0]), static_cast<float>(mBeamQuad[0][1]));
    Vec2 b(static_cast<float>(mBeamQuad[1][0]), static_cast<float>(mBeamQuad[1][1]));
    Vec2 c(static_cast<float>(mBeamQuad[2][0]), static_cast<float>(mBeamQuad[2][1]));
    Vec2 d(static_cast<float>(mBeamQuad[3][0]), static_cast<float>(mBeamQuad[3][1]));
    Vec2 ca = c - a;
    // The fraction of each cut is measured against the distance from corner 0 to corner 2.
    int len = static_cast<int>(std::sqrt(Dot(ca, ca)));
    if (len <= 0)
        return;
    ColorizeScope colorize(g, Color(0x00, 0xFF, 0xFF, 102));
    // Bands grow as they go with 2-pixel gaps between them. pos starts at 12, the first band
    // covers 0 to 12, then 14 to 28, then 30 to 46, each band 2 pixels wider than the one before.
    int pos = static_cast<int>(10.0f * kToScreen);
    int gap = 12;
    Vec2 prevA = a;
    Vec2 prevB = b;
    for (int k = 1;; ++k)
    {
        g->SetColor(Color(0x00, 0xFF, 0xFF, k % 2 == 1 ? 102 : 127));
        float f = std::clamp(static_cast<float>(pos) / static_cast<float>(len), 0.0f, 1.0f);
        Vec2 edgeA = a + (d - a) * f;
        Vec2 edgeB = b + (c - b) * f;
        if (k % 2 == 1)
        {
            TriVertex strip[4] = {Vertex(prevA, 0.0f, 0.0f), Vertex(prevB, 1.0f, 0.0f), Vertex(edgeA, 0.0f, 1.0f),
                                  Vertex(edgeB, 1.0f, 1.0f)};
            g->DrawTrianglesTexStrip(texture, strip, 2);
        }
        if (pos >= len)
            break;
        prevA = edgeA;
        prevB = edgeB;
        int before = gap;
        if (k % 2 == 1)
        {
            gap = before + 2;
            pos += static_cast<int>(2.0f * kToScreen);
        }
        else
            pos += before;
    }
}

// Each resting held ball gets an arrow that shows the direction it will leave in. All of these
// arrows are skipped while a fly-in runs.
void Paddle::DrawHeldBallArrows(Graphics* g)
{
    if (mFlyInTimer >= 1 || IMAGE_ARROW == nullptr)
        return;
    bool linearBlend = g->GetLinearBlend();
    const std::vector<RefPtr<Line>>& edges = GetEdges();
    for (const StickyBall& held : mHeldBalls)
    {
        MyBall* ball = held.mBall.Get();
        // Skips empty slots, balls whose edge index is out of range, balls still being pulled in
        // by the beam, and hidden balls.
        if (ball == nullptr || held.mSegment < 0 || held.mSegment >= static_cast<int>(edges.size()) ||
            held.mPullNormal != StickyBall::kResting || !ball->IsVisible())
            continue;
        Vec2 c = ToScreen(ball->GetPosition());
        Vec2 n = edges[held.mSegment]->GetNormal();
        float r = ball->GetRadius() * kToScreen;
        Image* arrow = IMAGE_ARROW;
        LazyTransform t;
        if (ball->IsKatamari())
        {
            // The arrow is pushed out by the larger katamari radius. For a screen radius of 20, m
            // = min(int(30.72 + 40), 76) = 70, which keeps the normal arrow. At radius 40, m =
            // min(110, 152) = 110, which is over 80 and switches to the big arrow.
            float m = std::min(static_cast<float>(static_cast<int>(24.0f * kToScreen + 2.0f * r)), 3.8f * r);
            if (m > 80.0f && IMAGE_ARROW_BIG != nullptr)
                arrow = IMAGE_ARROW_BIG;
            float height = static_cast<float>(arrow->mHeight);
            t.Translate(0.0f, -static_cast<float>(arrow->mHeight / 2));
            if (m > height - 10.0f)
                t.Translate(0.0f, height - m + (m > 80.0f ? -28.0f : -5.0f));
        }
        else
            t.Translate(0.0f, -static_cast<float>(arrow->mHeight / 2));
        t.Translate(0.0f, r + 6.0f * kToScreen);
        // The rotation comes from the direction of the normal of the edge the ball rests on, so
        // the arrow turns with that face.
        t.RotateRad(-kPi / 2.0f - std::atan2(n.y, n.x));
        int alpha = 255;
        bool colorize = false;
        // New balls fade their arrows in through InterpolateInt on mNewBallFade. A ball that is
        // fading out shows its arrow at 35% of its own fade alpha, so alpha 200 gives 70.
        if (mNewBallFade > 0)
        {
            alpha = InterpolateInt(mNewBallFade, 255, 0, 20);
            colorize = true;
        }
        else if (ball->GetGameObj()->IsFading() && !ball->GetGameObj()->IsFadingIn())
        {
            alpha = static_cast<int>(static_cast<float>(ball->GetGameObj()->GetFadeAlpha()) * 0.35f);
            colorize = true;
        }
        // Only colorized arrows can be fully transparent, and those are skipped rather than drawn.
        if (colorize && alpha <= 0)
            continue;
        // Colorizing is turned off after each arrow, not restored to its earlier value.
        g->SetColorizeImages(colorize);
        g->SetColor(Color(255, 255, 255, alpha));
        g->DrawImageTransformF(arrow, t, c.x, c.y);
        g->SetColorizeImages(false);
    }
    g->SetLinearBlend(linearBlend);
}

// Draws the cached body and its priority icon with one shared transform, then the centre and boost
// icons through DrawIcons. The linear-blend setting is restored afterwards.
void Paddle::DrawBody(Graphics* g, float angle)
{
    if (mCachedImage == nullptr)
        return;
    bool linearBlend = g->GetLinearBlend();
    LazyTransform t;
    // In 2D the rotation pivots half a pixel off the centre; in 3D it turns about the centre
    // itself.
    if (angle != 0.0f)
    {
        if (g->mIs3D)
            t.RotateRad(angle);
        else
        {
            t.Translate(0.5f, 0.5f);
            t.RotateRad(angle);
            t.Translate(-0.5f, -0.5f);
        }
    }
    // Scaled drawing switches on linear blending. The shadow is skipped whenever the scale is not
    // 1.
    if (mDrawScale != 1.0f)
    {
        g->SetLinearBlend(true);
        t.Scale(mDrawScale, mDrawScale);
    }
    Vec2 c = ScreenPosition();
    g->DrawImageTransformF(mCachedImage, t, c.x, c.y);
    int iconCell = 0;
    Image* icon = ChooseIcon(iconCell);
    if (icon != nullptr)
        g->DrawImageTransformFSrc(icon, t, icon->GetCellRect(iconCell), c.x, c.y);
    // DrawIcons scales but never rotates, so the centre and boost icons stay upright while the
    // body turns.
    DrawIcons(g, angle);
    g->SetLinearBlend(linearBlend);
}

// Draws the centre picture, then at most one of the boost icon or the bullet-time middle icon.
void Paddle::DrawIcons(Graphics* g, float angle)
{
    (void)angle;
    LazyTransform t;
    if (mDrawScale != 1.0f)
        t.Scale(mDrawScale, mDrawScale);
    Vec2 c = ScreenPosition();
    if (IMAGE_PADDLE_CENTER != nullptr)
        g->DrawImageTransformF(IMAGE_PADDLE_CENTER, t, c.x, c.y);
    int iconCell = 0;
    Image* icon = ChooseIcon(iconCell);
    int boostCell = -1;
    // With the tractor beam, the boost icon appears only when the boost power-up bit is set and
    // the beam can be rearmed. It uses cell 0 once fired and 1 while ready.
    if (mTractorBeam)
    {
        if ((mGameObj->GetPowerupBits() & kPowerupBoost) != 0 && mBeamRearm)
            boostCell = mBeamFired ? 0 : 1;
    }
    else if (mBoost)
    {
        // Without the beam, boost uses cell 1 when there is no priority icon or the icon's cell is
        // past the first row. With a 2-column icon at cell 1, 1 / 2 = 0, so boost uses cell 0.
        int columns = icon != nullptr ? std::max(1, icon->mCols) : 1;
        boostCell = (icon == nullptr || iconCell / columns != 0) ? 1 : 0;
    }
    Image* boost = IMAGE_PADDLE_ICON_BOOST;
    // The timewarp middle picture is shown only when no boost cell was chosen and bullet time is
    // on but lost the priority icon to grow or the beam.
    if (boostCell >= 0 && boost != nullptr)
        g->DrawImageTransformFSrc(boost, t, boost->GetCellRect(boostCell), c.x, c.y);
    else if (boostCell < 0 && mBulletTime && icon != IMAGE_PADDLE_ICON_TIMEWARP &&
             IMAGE_PADDLE_ICON_TIMEWARP_MIDDLE != nullptr)
        g->DrawImageTransformF(IMAGE_PADDLE_ICON_TIMEWARP_MIDDLE, t, c.x, c.y);
}

// Releases the previous score picture first, so a missing font leaves no text at all.
void Paddle::MakeScoreText(int total)
{
    mScoreText.Release();
    Font* font = FONT_ACME_NORMAL_OUTLINE_PLAIN;
    if (font == nullptr)
        return;
    LarkString text(("+" + std::to_string(total)).c_str());
    MemoryImage* image = new MemoryImage();
    // The text gets 1 pixel of margin on each side; the baseline sits at 1 + ascent.
    image->Create(font->StringWidth(text) + 2, font->GetHeight() + 2);
    Graphics g(image);
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawString(text, 1, 1 + font->GetAscent());
    // mScoreText takes the new picture with mOwnsImage set, so the picture's lifetime follows
    // mScoreText rather than this function.
    mScoreText.AssignImage(image);
    mScoreText.mOwnsImage = true;
}

// mScoreTextAge runs from 1 to 99 under ScoreTextAgeStep. The text fades in over ages 1 to 9 and
// fades out from 91 on.
void Paddle::DrawScoreText(Graphics* g, float angle)
{
    Image* text = mScoreText.GetImage();
    int age = mScoreTextAge;
    if (age <= 0 || text == nullptr || age * 255 < 10)
        return;
    // For example, age 5 gives alpha 127, age 50 gives 255 and age 95 gives (100 - 95) * 255 / 10
    // = 127.
    int alpha = 255;
    if (age < 10)
        alpha = age * 255 / 10;
    else if (age >= 91)
        alpha = (100 - age) * 255 / 10;
    bool colorize = g->GetColorizeImages();
    if (alpha < 255)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, std::max(alpha, 0)));
    }
    float h = static_cast<float>(text->mHeight / 2);
    // mScoreTextBack picks the face. The flipped text gets an extra half turn, so the sign of the
    // offset swaps with the flip to keep the text on the chosen face.
    float y = mScoreTextBack == mScoreTextFlipped ? -h - 14.0f : h + 14.0f;
    LazyTransform t;
    t.Translate(-5.0f, y);
    // Adds a half turn when the paddle was turned more than a quarter turn as the text was made,
    // so the text does not read upside down.
    t.RotateRad(angle + (mScoreTextFlipped ? kPi : 0.0f));
    Vec2 c = ScreenPosition();
    g->DrawImageTransformF(text, t, c.x, c.y);
    // Only the colorize flag is restored; the colour set above stays on the Graphics.
    g->SetColorizeImages(colorize);
}

// A black copy of the body at 153/255 opacity, 2 pixels down and right. It uses the current
// rotation without the interpolation that Draw applies, and is skipped for hidden, scaled, or
// collision-mode-2 paddles.
void Paddle::DrawShadow(Graphics* g)
{
    if (!IsVisible() || gCollisionDisplayMode == 2 || mDrawScale != 1.0f)
        return;
    EnsureCachedImage();
    if (mCachedImage == nullptr)
        return;
    LazyTransform t;
    if (GetRotation() != 0.0f)
        t.RotateRad(GetRotation());
    ColorizeScope colorize(g, Color(0, 0, 0, 153));
    Vec2 c = ScreenPosition();
    g->DrawImageTransformF(mCachedImage, t, c.x + 2.0f, c.y + 2.0f);
}

// Draws the thumbnail picture centred on the paddle with no rotation or scale.
void Paddle::DrawOverlay(Graphics* g)
{
    if (IMAGE_THUMBNAIL_PADDLE == nullptr)
        return;
    Vec2 c = ScreenPosition();
    g->DrawImageTransformF(IMAGE_THUMBNAIL_PADDLE, LazyTransform(), c.x, c.y);
}

// During a fly-in, each held ball is drawn at its fly-in position, shrinking or growing from half
// its picture width toward its on-screen size.
void Paddle::DrawFlyIn(Graphics* g)
{
    if (mFlyInTimer < 1)
        return;
    // t is the progress of the fly-in: a timer of 40 gives 0, a timer of 10 gives 0.75, and the
    // last step, at timer 1, gives 0.975.
    float t = 1.0f - static_cast<float>(mFlyInTimer) / 40.0f;
    for (const StickyBall& held : mHeldBalls)
    {
        MyBall* ball = held.mBall.Get();
        if (ball == nullptr)
            continue;
        Image* image = ball->IsKatamari() ? IMAGE_BALL_BIG1 : IMAGE_BALL;
        if (image == nullptr || image->mWidth <= 0)
            continue;
        float hw = static_cast<float>(image->mWidth) * 0.5f;
        // A 32-pixel ball picture starts at hw = 16 and moves toward radius * 1.28. The picture is
        // scaled only when the two differ.
        float s = InterpolateFloatF(t, hw, ball->GetRadius() * kToScreen, 1.0f);
        LazyTransform transform;
        if (s != hw)
            transform.Scale(s / hw, s / hw);
        Vec2 p = ToScreen(GetFlyInPosition(held));
        g->DrawImageTransformF(image, transform, p.x, p.y);
    }
}

// Draws the aiming aids under the paddle: a control ring whose look depends on the control scheme,
// then an aim arrow for schemes 6 and 8 or when the tractor beam is ready.
void Paddle::DrawUnderlay(Graphics* g)
{
    if (!IsVisible())
        return;
    int scheme = mGameObj->GetControlScheme();
    Vec2 c = ScreenPosition();
    int mx = 0;
    int my = 0;
    mGameObj->GetMousePosition(mx, my);
    // The ring and cursor dot are hidden while any dialog is open; the aim arrow below is not.
    bool dialogOpen = gLarkApp != nullptr && gLarkApp->GetDialogCount() > 0;
    Image* ring = IMAGE_RING;
    if (!dialogOpen && ring != nullptr)
    {
        int left = DrawCoord(c.x) - ring->mWidth / 2;
        int top = DrawCoord(c.y) - ring->mHeight / 2;
        if (scheme == 8 || scheme == 9)
        {
            {
                ColorizeScope colorize(g, Color(0x05, 0xB8, 0xF7, 40));
                g->DrawImage(ring, left, top);
            }
            if (scheme == 8)
            {
                g->SetColor(Color(0x00, 0xFF, 0xFF, 255));
                // Scheme 8 draws the cursor dot at the paddle plus the mouse position less (512,
                // 384), not at the mouse itself.
                g->FillRect(DrawCoord(c.x + static_cast<float>(mx - 512) - 2.0f),
                            DrawCoord(c.y + static_cast<float>(my - 384) - 2.0f), 4, 4);
            }
        }
        else if (scheme == 6 || scheme == 7)
        {
            float dx = static_cast<float>(mx) - c.x;
            float dy = static_cast<float>(my) - c.y;
            float d = std::sqrt(dx * dx + dy * dy);
            // The ring is at full strength within 140 pixels of the mouse and fades linearly to
            // nothing at 160. At a distance of 150, strength is 0.5 and the ring alpha is 20.
            float strength = d <= 140.0f ? 1.0f : std::max(0.0f, (160.0f - d) / 20.0f);
            if (strength > 0.0f)
            {
                ColorizeScope colorize(g, Color(0x05, 0xB8, 0xF7, static_cast<int>(40.0f * strength)));
                g->DrawImage(ring, left, top);
            }
            if (scheme == 6 && d < 160.0f)
            {
                g->SetColor(Color(0x00, 0xFF, 0xFF, 255));
                g->FillRect(mx - 2, my - 2, 4, 4);
            }
        }
    }
    // The beam counts as ready only when it is held and not yet fired, no fly-in runs, and the
    // level flag is clear.
    bool beamReady = mTractorBeam && !mBeamFired && mFlyInTimer == 0 && !mGameObj->GetLevelFlag();
    // The aim arrow never shows while the beam is out.
    if (!(scheme == 6 || scheme == 8 || beamReady) || mBeamTimer >= 1)
        return;
    // When balls sit on the paddle, their own arrows do the aiming. mNewBallFade is also reset
    // here, so this draw pass changes state.
    if (HoldsBalls() && mFlyInTimer <= 0)
    {
        mNewBallFade = 0;
        return;
    }
    Image* arrow = beamReady ? IMAGE_ARROW_TRACTOR : IMAGE_ARROW;
    if (arrow == nullptr)
        return;
    LazyTransform t;
    // The tractor arrow sits 6 pixels further out than the plain arrow.
    t.Translate(0.0f, -static_cast<float>(arrow->mHeight / 2) - (beamReady ? 6.0f : 0.0f));
    t.RotateRad(GetRotation());
    ColorizeScope colorize(g, Color(255, 255, 255, 100));
    g->DrawImageTransformF(arrow, t, c.x, c.y);
}

// A guide marked dirty is computed here, right before drawing. The ribbon is drawn as two ranges,
// one for the first ball's leg and one for the rest.
void Paddle::DrawGuide(Graphics* g)
{
    if (mGuideDirty)
        GuideUpdate(true);
    int n = static_cast<int>(mGuidePath.size());
    int visible = GuideVisibleLength();
    if (n == 0 || visible < 1)
        return;
    // The ribbon fades as mGuideFade rises. With a visible length of 90 and a fade of 30, alpha is
    // 255 - 85 = 170.
    int alpha = 255 - mGuideFade * 255 / visible;
    if (alpha <= 0)
        return;
    // While new balls fade in, their fade sets the alpha instead.
    if (HoldsBalls() && mNewBallFade > 0)
    {
        alpha = InterpolateInt(mNewBallFade, 255, 0, 20);
        if (alpha <= 0)
            return;
    }
    Color color = kGuideColor;
    color.mAlpha = alpha;
    ColorizeScope colorize(g, color);
    // Each range starts mGuideFade points later, so the ribbon also shortens from its start while
    // fading. The first range ends at index f - 1 because the second leg begins at f.
    int f = std::min(mGuideFirstLeg, n);
    DrawGuideRange(g, mGuideFade, f - 1);
    DrawGuideRange(g, f + mGuideFade, n - 1);
}

// Each path segment becomes a textured band made of two triangles. Ranges with fewer than two
// points draw nothing.
void Paddle::DrawGuideRange(Graphics* g, int start, int end)
{
    Image* texture = IMAGE_GUIDE_TEXTURE;
    if (texture == nullptr || start < 0 || end - start < 1)
        return;
    // The taper covers the last h segments, 10% of the range clamped to 3 to 10. A range of 50
    // segments tapers over its last 5.
    int h = std::clamp(static_cast<int>(0.1f * static_cast<float>(end - start)), 3, 10);
    for (int i = start; i < end; ++i)
    {
        Vec2 a = mGuidePath[i];
        Vec2 b = mGuidePath[i + 1];
        Vec2 ab = b - a;
        float len = std::sqrt(Dot(ab, ab));
        if (len <= 0.0f)
            continue;
        int remaining = end - (i + 1);
        // The half-width is 3 world units and narrows toward 1 over the taper, so the ribbon thins
        // to its end.
        float w = remaining < h ? InterpolateFloat(remaining, 1.0f, 3.0f, h) : 3.0f;
        Vec2 d = ab * (1.0f / len);
        // The offset is perpendicular to the segment, in world units, before conversion to the
        // screen.
        Vec2 p = Vec2(-d.y, d.x) * w;
        Vec2 a0 = ToScreen(a - p);
        Vec2 a1 = ToScreen(a + p);
        Vec2 b0 = ToScreen(b - p);
        Vec2 b1 = ToScreen(b + p);
        g->DrawTriangleTex(texture, Vertex(a0, 0.0f, 0.0f), Vertex(a1, 0.0f, 1.0f), Vertex(b0, 1.0f, 0.0f));
        g->DrawTriangleTex(texture, Vertex(a1, 0.0f, 1.0f), Vertex(b0, 1.0f, 0.0f), Vertex(b1, 1.0f, 1.0f));
    }
}

}
