/*
 * Maps each power-up bit to its button picture and tooltip text base through a lookup table,
 * falling back to the time-warp picture and text for bits not in the table. A button built for a
 * bit sizes itself to one cell of that picture. It gives its tooltip a title, body and footer from
 * three consecutive text ids. It draws one cell chosen by its selected, disabled-look, pressed,
 * hover and fade state. Each time its tooltip is drawn as an overlay, the button asks the owning
 * row's profile for the power-up's precedence and shows cell 1 or 2 of IMAGE_MOUSE as a badge in
 * the tip.
 */
#include "dialogs/PowerupButton.h"

#include "common/GameDrawing.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "dialogs/GameButtonLook.h"
#include "dialogs/PowerupWidget.h"
#include "progress/BulwarkProfile.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Lark
{

namespace
{
// Pairs a power-up bit with a pointer to its global image slot, read at lookup time, and the first
// of its three consecutive tooltip text ids.
struct PowerupLook
{
    PowerupBits mBit;
    Image** mImage;
    int mTextId;
};

const PowerupLook kLooks[] = {
    {kPowerupGuide, &IMAGE_PW_BUTTON_TARGETSIGHT, 254},   {kPowerupBulletTime, &IMAGE_PW_BUTTON_TIMEWARP, 248},
    {kPowerupStickyPaddle, &IMAGE_PW_BUTTON_STICKYPADDLE, 272}, {kPowerupExplosiveBall, &IMAGE_PW_BUTTON_BOMBBALL, 260},
    {kPowerupKatamariBall, &IMAGE_PW_BUTTON_GROWBALL, 257}, {kPowerupLaserBall, &IMAGE_PW_BUTTON_LASERBALL, 269},
    {kPowerupMultiBall, &IMAGE_PW_BUTTON_MULTIBALL, 263},   {kPowerupTractorBeam, &IMAGE_PW_BUTTON_TRACTORBEAM, 275},
    {kPowerupGrowPaddle, &IMAGE_PW_BUTTON_GROWPADDLE, 266}, {kPowerupBorder, &IMAGE_PW_BUTTON_FORCEFIELD, 251},
    {kPowerupBoost, &IMAGE_PW_BUTTON_BOOST, 278},           {kPowerupShuffle, &IMAGE_PW_BUTTON_SHUFFLE, 246},
    // The level list offers these in the row too: each has its own picture
    // and texts, so that no two buttons of a row look alike.
    {kPowerupDoOver, &IMAGE_PW_BUTTON_DOOVER, 1264},        {kPowerupBonusBall, &IMAGE_PW_BUTTON_BONUSBALL, 1267},
};

// Linear search that returns the first entry whose bit matches, or null when the bit is not in the
// table; both public lookups below depend on that null.
const PowerupLook* FindLook(PowerupBits bit)
{
    for (const PowerupLook& look : kLooks)
        if (look.mBit == bit)
            return &look;
    return nullptr;
}
}

Image* PowerupButton::GetPowerupImage(PowerupBits bit)
{
    const PowerupLook* look = FindLook(bit);
    // Dereferences the slot on each call, so the image current at that moment is returned; an
    // unlisted bit gets the same picture as the bullet-time entry.
    return look != nullptr ? *look->mImage : IMAGE_PW_BUTTON_TIMEWARP;
}

int PowerupButton::GetTextId(PowerupBits bit)
{
    const PowerupLook* look = FindLook(bit);
    // The fallback equals the bullet-time entry's text id, so an unlisted bit gets that entry's
    // texts as well as its picture.
    return look != nullptr ? look->mTextId : 248;
}

// The disabled look shares over cell 3 with the plain unselected state, so hovering a
// disabled-looking button looks like an ordinary hover; selected wins over disabled when both are
// set.
void PowerupButton::GetCells(bool selected, bool disabledLook, int& normal, int& over, int& pressed)
{
    if (selected)
    {
        normal = 1;
        over = 0;
        pressed = 2;
    }
    else if (disabledLook)
    {
        normal = 6;
        over = 3;
        pressed = 7;
    }
    else
    {
        normal = 4;
        over = 3;
        pressed = 5;
    }
}

PowerupButton::PowerupButton(int32_t id, PowerupWidget* owner, PowerupBits bit)
    : ButtonWidget(id, owner), mBit(bit), mOwner(owner), mTextIdBase(GetTextId(bit))
{
    ApplyGameButtonLook(this);
    Image* image = GetPowerupImage(bit);
    mNormalImage = image;
    if (image != nullptr)
    {
        // Sized from cell 2. On a one-cell picture, Cell falls back to cell 0, so the button takes
        // the whole picture's size; without a picture the widget keeps its base size.
        Rect size = Cell(2);
        Resize(mX, mY, size.mWidth, size.mHeight);
    }
    RefPtr<ToolTipHelper> tip(new ToolTipHelper(this));
    // The tooltip reads the base id and the two ids after it: for example, a base of 260 gives
    // title 260, body 261 and footer 262.
    tip->mTitleTextId = mTextIdBase;
    tip->mTextId = mTextIdBase + 1;
    tip->mFooterTextId = mTextIdBase + 2;
    tip->SetPicture(image, 0);
    mToolTip = tip.Get();
}

PowerupButton::~PowerupButton() = default;

// A picture with fewer cells than the grid needs (the plain data set's
// one-cell icons) shows its first cell rather than reading past its end.
Rect PowerupButton::Cell(int n) const
{
    Image* image = mNormalImage;
    // Rows or columns of zero or less count as one, so the product is at least 1. For example, a
    // 1x1 icon asked for cell 5 gets cell 0.
    const int cells = (image->mCols > 0 ? image->mCols : 1) * (image->mRows > 0 ? image->mRows : 1);
    return image->GetCellRect(n < cells ? n : 0);
}

ToolTipHelper* PowerupButton::GetToolTip() const
{
    return static_cast<ToolTipHelper*>(mToolTip.Get());
}

void PowerupButton::SetDisabled(bool disabled)
{
    // Only changes the look flag and requests a redraw, without calling the base class, so presses
    // keep reaching the button.
    mDisabledLook = disabled;
    MarkDirty();
}

void PowerupButton::DrawButton(Graphics* g)
{
    Image* image = mNormalImage;
    if (image == nullptr)
        return;
    int normal = 0;
    int over = 0;
    int pressed = 0;
    GetCells(mSelected, mDisabledLook, normal, over, pressed);
    // Checks in this order: pressed, then suppressed highlight, then hover fade, then plain hover,
    // so a press always shows the pressed cell even during a fade.
    if (IsButtonDown())
    {
        DrawButtonImage(g, image, Cell(pressed), 0, 0);
        return;
    }
    if (mSuppressHighlight)
    {
        DrawButtonImage(g, image, Cell(normal), 0, 0);
        return;
    }
    if (mOverAlpha > 0)
    {
        bool colorize = g->GetColorizeImages();
        // Below full strength the normal cell is drawn first and the over cell is blended on top.
        // For example, mOverAlpha 0.5 gives alpha 127. At 1 or more, only the over cell is drawn.
        if (mOverAlpha < 1)
            DrawButtonImage(g, image, Cell(normal), 0, 0);
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255)));
        DrawButtonImage(g, image, Cell(over), 0, 0);
        // Restores the caller's colorize setting so later drawing on the same Graphics is not
        // tinted.
        g->SetColorizeImages(colorize);
        return;
    }
    DrawButtonImage(g, image, Cell(mHovered ? over : normal), 0, 0);
}

void PowerupButton::Draw(Graphics* g)
{
    // Drawn crisp: on the screen's pixels, never smoothed.
    SetImageFlag10000(mNormalImage, false);
    SetImageFlag20000(mNormalImage, true);
    DrawButton(g);
    if (mToolTip)
        mToolTip->RequestOverlay();
}

void PowerupButton::UpdateBadge()
{
    ToolTipHelper* tip = GetToolTip();
    BulwarkProfile* profile = mOwner != nullptr ? mOwner->GetProfile() : nullptr;
    if (tip == nullptr || profile == nullptr)
        return;
    // Only precedence 1 or 2 becomes a badge cell; any other value, such as 3 or 0, maps to cell
    // 0, which means no badge.
    int precedence = profile->GetPowerupPrecedence(mBit, profile->GetSelectedPowerups());
    int cell = precedence == 1 || precedence == 2 ? precedence : 0;
    // This runs on every overlay draw, so returning when unchanged keeps the tip from being
    // rewritten and re-laid out each frame.
    if (cell == mBadgeCell)
        return;
    mBadgeCell = cell;
    tip->mSecondPicture = cell != 0 ? IMAGE_MOUSE : nullptr;
    if (IMAGE_MOUSE != nullptr)
        tip->mSecondPictureRect = IMAGE_MOUSE->GetCellRect(cell);
    tip->mSecondPictureX = 20;
    tip->mSecondPictureY = 0;
    // The layout is reset only the first time a badge appears; later badge changes reuse that
    // layout.
    if (cell != 0 && !mBadgeLayoutReset)
    {
        // Measured again with the badge.
        mBadgeLayoutReset = true;
        tip->SetDefaultLayout();
    }
}

void PowerupButton::DrawOverlayPriority(Graphics* g, int32_t priority)
{
    // Refreshing the badge before the base draws the overlay makes the tip show the current
    // selection's precedence in the same frame.
    UpdateBadge();
    ButtonWidget::DrawOverlayPriority(g, priority);
}

void PowerupButton::MouseLeave()
{
    ButtonWidget::MouseLeave();
    if (mSuppressHighlight)
    {
        // Clearing the fade with the suppression means the next hover starts its fade from zero
        // rather than jumping to full.
        mSuppressHighlight = false;
        mOverAlpha = 0;
    }
}

}
