/*
 * Builds and draws the do-over dialog's picture button. The constructor cuts the dialog-button
 * frame into its three state rows, sets the label, font and colours, and sizes the button around
 * the thumbnail. Draw then paints the thumbnail over the framed, labelled button.
 */
#include "dialogs/DoOverButton.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/GameButtonLook.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Lark
{

DoOverButton::DoOverButton(int32_t id, ButtonListener* listener, Image* thumbnail, int labelTextId)
    : DialogButton(IMAGE_UI_DIALOG_BUTTON, id, listener), mThumbnail(thumbnail)
{
    ApplyGameButtonLook(this);
    Image* frame = IMAGE_UI_DIALOG_BUTTON;
    if (frame != nullptr)
    {
        // Each state takes a third of the frame's height, so a 300-pixel frame gives rows starting
        // at 0, 100 and 200.
        const int32_t third = frame->mHeight / 3;
        mNormalImage = mOverImage = mDownImage = frame;
        mNormalRect = Rect(0, 0, frame->mWidth, third);
        mOverRect = Rect(0, third, frame->mWidth, third);
        mDownRect = Rect(0, 2 * third, frame->mWidth, third);
    }
    mLabel = GetLocString(labelTextId);
    if (FONT_ACME_NORMAL != nullptr)
        SetFont(FONT_ACME_NORMAL);
    // Dark blue on the light face, white while pressed.
    const int colours[][3] = {{0x07, 0x13, 0x39}, {0x07, 0x13, 0x39}, {0, 0, 0}, {0, 0, 0},
                              {0, 0, 0},          {0, 0, 0},          {255, 255, 255}};
    SetColorsRGB(colours, 7);
    // The thumbnail gets 10 pixels on each side and 40 pixels more height for the label, so a 200
    // x 150 thumbnail gives 220 x 190, the same size as a button without one.
    int32_t w = thumbnail != nullptr ? thumbnail->mWidth + 20 : kPlainWidth;
    int32_t h = thumbnail != nullptr ? thumbnail->mHeight + 40 : kPlainHeight;
    Resize(mX, mY, w, h);
    // The label stands at the bottom, below the picture or its place.
    mTextOffsetY = h / 2 - 14;
}

DoOverButton::~DoOverButton() = default;

void DoOverButton::Draw(Graphics* g)
{
    DialogButton::Draw(g);
    // The base draw has already painted the frame and the label; the thumbnail goes on top,
    // centred across the width.
    if (mThumbnail != nullptr)
        g->DrawImage(mThumbnail, (mWidth - mThumbnail->mWidth) / 2, 5);
}

}
