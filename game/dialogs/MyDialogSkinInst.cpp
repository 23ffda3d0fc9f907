/*
 * Draws a dialog's background, then, on a dialog at least kCornerMinWidth by kCornerMinHeight, one
 * ornament in each corner: 8 pixels in from the sides, 3 down from the top and 12 up from the
 * bottom edge. A corner whose picture is not bound is skipped.
 */
#include "dialogs/MyDialogSkinInst.h"

#include "dialogs/MyDialogSkin.h"
#include "common/ResourceIds.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/SimpleDialog.h"

namespace Lark
{

MyDialogSkinInst::MyDialogSkinInst(SimpleDialog* dialog) : mDialog(dialog)
{
}

MyDialogSkinInst::~MyDialogSkinInst() = default;

void MyDialogSkinInst::DrawBefore(Graphics* g)
{
    mDialog->DrawBackground(g);
    const int32_t w = mDialog->mWidth;
    const int32_t h = mDialog->mHeight;
    if (w < MyDialogSkin::kCornerMinWidth || h < MyDialogSkin::kCornerMinHeight)
        return;
    if (Image* nw = IMAGE_UI_DIALOG_CORNER_NW)
        g->DrawImage(nw, 8, 3);
    if (Image* sw = IMAGE_UI_DIALOG_CORNER_SW)
        g->DrawImage(sw, 8, h - sw->GetHeight() - 12);
    if (Image* ne = IMAGE_UI_DIALOG_CORNER_NE)
        g->DrawImage(ne, w - ne->GetWidth() - 8, 3);
    if (Image* se = IMAGE_UI_DIALOG_CORNER_SE)
        g->DrawImage(se, w - se->GetWidth() - 8, h - se->GetHeight() - 12);
}

}
