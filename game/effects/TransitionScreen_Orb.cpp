/*
 * Draws the orb screen transition, 50 updates long and fully covered from update 19 to 31, with
 * the orb-in sound and no out sound. Each draw darkens the window by the coverage and scales the
 * orb with it.
 */
#include "effects/TransitionScreen_Orb.h"

#include "effects/TransitionHost.h"
#include "common/ResourceIds.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "math/LazyTransform.h"

#include <utility>

namespace Lark
{

TransitionScreen_Orb::TransitionScreen_Orb(TransitionHost* app, Callback nextScreen, bool soundFlag)
    : TransitionScreen(app, std::move(nextScreen), soundFlag, 50, 19, 31, SOUND_SCREENWIPE_ORB_IN, -1)
{
}

void TransitionScreen_Orb::Draw(Graphics* g)
{
    mApp->OnTransitionDraw();
    const float coverage = GetCoverage();
    if (coverage <= 0.0f)
        return;
    // Black fill whose alpha is the coverage: 0.5 gives alpha 127.
    g->SetColor(Color(0, 0, 0, int32_t(coverage * 255.0f)));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color::White);
    Image* orb = IMAGE_SW_BIGORB;
    if (orb == nullptr)
        return;
    const float cx = float(mWidth) / 2.0f;
    const float cy = float(mHeight) / 2.0f;
    // At full coverage the orb is drawn unscaled and centred directly. Otherwise it is scaled by
    // the coverage at the window centre, so 0.5 draws it at half size.
    if (coverage == 1.0f)
    {
        g->DrawImage(orb, int32_t(cx) - orb->GetWidth() / 2, int32_t(cy) - orb->GetHeight() / 2);
        return;
    }
    LazyTransform scale;
    scale.Scale(coverage, coverage);
    g->DrawImageTransformF(orb, scale, cx, cy);
}

}
