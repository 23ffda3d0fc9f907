/*
 * Builds an image button whose picture is a one-column strip of state cells, with an overlay icon
 * centred over whichever cell is showing. The constructor points the normal, over and down images
 * at the same strip, and ChooseCells picks each state's cell from mToggled and the strip's row
 * count. SetToggled re-runs ChooseCells at once, or leaves it to Update when the button is held.
 * Draw lets ButtonWidget draw the cells and ask for the tip pass, then adds the overlay; DrawFaded
 * skips the state cells and draws cell 0.
 */
#include "dialogs/IconButton.h"

#include "common/ToolTipHelper.h"
#include "dialogs/GameButtonLook.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ModalFlags.h"

namespace Lark
{

IconButton::IconButton(Image* overlay, int32_t id, ButtonListener* listener, Image* buttonImage)
    : ButtonWidget(id, listener), mButtonImage(buttonImage), mOverlay(overlay)
{
    ApplyGameButtonLook(this);
    mNormalImage = mOverImage = mDownImage = buttonImage;
    ChooseCells();
    if (buttonImage != nullptr)
        Resize(mX, mY, buttonImage->GetCellWidth(), buttonImage->GetCellHeight());
}

IconButton::~IconButton() = default;

// Untoggled uses rows 0, 1 and 2. Toggled swaps normal and pressed, and hovers on row 3 only in a
// strip of four or more rows, so toggled with 3 rows gives 2, 1, 0.
void IconButton::GetCells(bool toggled, int rows, int& normal, int& over, int& pressed)
{
    if (!toggled)
    {
        normal = 0;
        over = 1;
        pressed = 2;
        return;
    }
    normal = 2;
    over = rows > 3 ? 3 : 1;
    pressed = 0;
}

void IconButton::ChooseCells()
{
    if (mButtonImage == nullptr)
        return;
    int normal = 0;
    int over = 0;
    int pressed = 0;
    // A strip that reports zero rows counts as one, so every state falls back to cell 0.
    const int rows = mButtonImage->mRows > 0 ? mButtonImage->mRows : 1;
    GetCells(mToggled, rows, normal, over, pressed);
    // A strip with fewer rows than a state needs shows its first cell
    // rather than reading below the picture.
    auto cell = [this, rows](int n) { return mButtonImage->GetCellRect(n < rows ? n : 0); };
    mNormalRect = cell(normal);
    mOverRect = cell(over);
    mDownRect = cell(pressed);
}

bool IconButton::IsOwnerDrawn() const
{
    return (mFlagsRemove & FlagDraw) != 0;
}

void IconButton::DrawOverlayImage(Graphics* g)
{
    // Integer centring: a 40-wide button with a 25-wide overlay puts the overlay at x 7.
    if (mOverlay != nullptr)
        g->DrawImage(mOverlay, (mWidth - mOverlay->mWidth) / 2, (mHeight - mOverlay->mHeight) / 2);
}

void IconButton::Draw(Graphics* g)
{
    if (IsOwnerDrawn())
        return;
    ButtonWidget::Draw(g); // the state cells; asks for the tip's overlay pass
    DrawOverlayImage(g);
}

void IconButton::DrawFaded(Graphics* g, int alpha)
{
    // Full opacity takes the normal path, with its state cells and tip pass.
    if (alpha >= 255)
    {
        Draw(g);
        return;
    }
    bool colorize = g->GetColorizeImages();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, alpha));
    if (mButtonImage != nullptr)
        DrawButtonImage(g, mButtonImage, mButtonImage->GetCellRect(0), 0, 0);
    DrawOverlayImage(g);
    g->SetColorizeImages(colorize);
}

void IconButton::SetToolTip(int textId, int secondTextId)
{
    RefPtr<ToolTipHelper> tip(new ToolTipHelper(this));
    tip->mTitleTextId = textId;
    tip->mTextId = secondTextId;
    if (mOverlay != nullptr)
        tip->SetPicture(mOverlay, 0);
    else if (mButtonImage != nullptr)
        tip->SetPicture(mButtonImage, 0);
    mToolTip = tip.Get();
}

ToolTipHelper* IconButton::GetToolTip() const
{
    return static_cast<ToolTipHelper*>(mToolTip.Get());
}

void IconButton::SetToggled(bool toggled)
{
    if (toggled == mToggled)
        return;
    mToggled = toggled;
    // Toggling on while held keeps the current cells until release; Update then picks them.
    if (mPressed && toggled)
        mDeferredRefresh = true;
    else
        ChooseCells();
    MarkDirty();
}

bool IconButton::Toggle()
{
    SetToggled(!mToggled);
    return mToggled;
}

void IconButton::Update()
{
    ButtonWidget::Update();
    if (mDeferredRefresh && !mPressed)
    {
        mDeferredRefresh = false;
        // Once the press ends, a hovered button gets its over highlight at full strength at once.
        if (mHovered)
            mOverAlpha = 1.0;
        ChooseCells();
        MarkDirty();
    }
}

void IconButton::DrawOverlayPriority(Graphics* g, int32_t priority)
{
    if (!mToolTipSuppressed)
        ButtonWidget::DrawOverlayPriority(g, priority);
}

void IconButton::MouseLeave()
{
    ButtonWidget::MouseLeave();
    // Leaving clears the suppression, so the tip can show on the next hover.
    mToolTipSuppressed = false;
}

}
