/*
 * Draws a widget tree once into a throwaway PrecacheImage, offset to the widget's own position.
 */
#include "widgets/PrecacheWidget.h"

#include "graphics/Graphics.h"
#include "graphics/PrecacheImage.h"
#include "widgets/ModalFlags.h"
#include "widgets/Widget.h"

namespace Lark
{

void PrecacheWidget(Widget* widget)
{
    if (widget == nullptr)
        return;
    PrecacheImage image;
    Graphics g(&image);
    PrecacheImage::PrepareGraphics(&g);
    // Fast stretching is used only when the image is not precaching, and linear blending only when
    // it is.
    g.SetFastStretch(!image.mPrecaching);
    g.SetLinearBlend(image.mPrecaching);
    g.Translate(widget->mX, widget->mY);
    // Drawn and clipped both above and below the modal widget.
    ModalFlags flags;
    flags.mAboveModalFlags = FlagDraw | FlagClip;
    flags.mBelowModalFlags = FlagDraw | FlagClip;
    flags.mAboveModal = false;
    widget->DrawAll(flags, &g);
}

}
