/*
 * A boxed icon button that draws itself. DrawContents paints the box cell (cell 1 while pressed or
 * toggled) and the centred icon, which moves one pixel right and down when pressed. Draw either
 * shows the whole contents or, while mVisibleWidth is below the width, shifts them toward the
 * nearer screen edge so only part shows. Update also lets high-priority buttons give up a
 * rightward-widened hit area while the power-up dialog is the top dialog, and take it back once it
 * is gone.
 */
#include "dialogs/TouchControlButton.h"

#include "common/ResourceIds.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/Dialog.h"
#include "widgets/DialogSkin.h"
#include "widgets/ModalFlags.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

TouchControlButton::TouchControlButton(Image* icon, int32_t id, Board* board)
    : ButtonWidget(id, nullptr), mBox(IMAGE_TOUCH_CONTROL_BUTTON), mIcon(icon), mBoard(board)
{
    // Clicks use the dialog skin's sound when a skin is set; otherwise the button's own sound id
    // stays.
    if (gDialogSkin)
        mSoundId = gDialogSkin->mClickSoundId;
    // The size comes from one box cell; without the box image the size stays as it is.
    if (mBox != nullptr)
        Resize(mX, mY, mBox->GetCellWidth(), mBox->GetCellHeight());
}

TouchControlButton::~TouchControlButton() = default;

void TouchControlButton::Draw(Graphics* g)
{
    if ((mFlagsRemove & FlagDraw) != 0)
        return;
    // A negative visible width, or one at least the full width, means no slide.
    if (mVisibleWidth < 0 || mVisibleWidth >= mWidth)
    {
        DrawContents(g);
        return;
    }
    // Slides from the nearer screen edge: only mVisibleWidth shows.
    const bool fromLeft = mX + mWidth / 2 < 512;
    // With width 100 and 40 visible, the contents move 60 left when sliding from the left and 60
    // right when sliding from the right.
    const int32_t shift = fromLeft ? mVisibleWidth - mWidth : mWidth - mVisibleWidth;
    g->PushState();
    g->Translate(shift, 0);
    DrawContents(g);
    g->PopState();
    if (mDrawBox)
    {
        g->SetColor(Color(0, 0, 0));
        if (fromLeft)
            g->FillRect(0, 0, mWidth - mVisibleWidth, mHeight);
        else
            g->FillRect(mVisibleWidth, 0, mWidth - mVisibleWidth, mHeight);
    }
}

void TouchControlButton::DrawContents(Graphics* g)
{
    g->ClearClipRect();
    const bool down = IsButtonDown() || mToggled;
    const int32_t shift = down ? 1 : 0;
    if (mDrawBox && mBox != nullptr)
        g->DrawImageBox(mBox->GetCellRect(down ? 1 : 0), Rect(0, 0, mWidth, mHeight), mBox);
    if (mIcon != nullptr)
    {
        Rect cell = mIcon->GetCellRect(0);
        g->DrawImageSrc(mIcon, (mWidth - cell.mWidth) / 2 + shift, (mHeight - cell.mHeight) / 2 + shift, cell);
    }
}

void TouchControlButton::Update()
{
    ButtonWidget::Update();
    // Only buttons at priority 500 or more track the power-up dialog.
    if (mPriority >= kFollowPriority)
        FollowPowerupDialog();
}

// While the power-up dialog is on top, a hit area widened to the right
// gives way to it; the widening comes back when the dialog goes.
void TouchControlButton::FollowPowerupDialog()
{
    LarkAppBase* app = gLarkApp;
    const bool dialogOnTop =
        app != nullptr && !app->mDialogList.empty() && app->mDialogList.back()->mId == kPowerupDialogId;
    // The kept flag makes the restore happen once, and only for insets that were saved here.
    if (dialogOnTop && mInsets.mRight < 0)
    {
        mKeptInsets = mInsets;
        mInsetsKept = true;
        mInsets.mRight = 0;
    }
    else if (!dialogOnTop && mInsetsKept && mKeptInsets.mRight < 0)
    {
        mInsets = mKeptInsets;
        mInsetsKept = false;
    }
}

}
