/*
 * Implements the message-box widget. The constructor builds up to two DialogButtons from the
 * button mode and the caption table. The dialog then carries those buttons along as separate
 * widgets of its manager, adding, removing, showing, recolouring, reordering and placing them
 * whenever it changes itself. Button events return through the ButtonListener methods, which
 * filter ids, forward them to the DialogListener and record a release as the result. WaitForResult
 * pumps the application loop while reading a shared Watch record that the destructor, the manager
 * callbacks and ButtonDepress keep current, so a wait can end after the dialog is deleted.
 * TextHeight measures the header and body with the same fonts and gaps that Draw uses.
 */
#include "widgets/Dialog.h"

#include "widgets/DialogButton.h"
#include "widgets/DialogListener.h"
#include "widgets/WidgetImageDraw.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetSysFont.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/KeyCodes.h"

#include <algorithm>

namespace Lark
{

namespace
{
const char* const kDialogFace = "Arial Unicode MS";
const int kHeaderPointSize = 14;
const int kLinesPointSize = 12;
const int32_t kDefaultButtonHeight = 24;
const int32_t kTextGap = 8;
const int32_t kGrabMargin = 8;
const int32_t kCursorArrow = 0;
const int32_t kCursorDrag = 2;

// The default colours of every dialog; never changed.
const int kDialogColors[][3] = {{255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255},
                                {255, 255, 255}, {80, 80, 80},  {255, 255, 255}};

// Indexed by the kCaption values and shared by every dialog; a dialog reads it only when it builds
// its buttons.
LarkString gCaptions[4] = {"Yes", "No", "Ok", "Cancel"};

// Expects an index from 0 to 3; GetButtonCaption maps anything else to the Ok entry before calling
// here.
const LarkString& Caption(int index)
{
    return gCaptions[index];
}

// The button reports to listener (here always the dialog that makes it), and the caller owns the
// returned button.
DialogButton* MakeButton(Image* image, int32_t id, const LarkString& caption, ButtonListener* listener)
{
    auto* button = new DialogButton(image, id, listener);
    button->mLabel = caption;
    return button;
}
}

void Dialog::SetButtonCaptions(const LarkString& yes, const LarkString& no, const LarkString& ok,
                               const LarkString& cancel)
{
    gCaptions[kCaptionYes] = yes;
    gCaptions[kCaptionNo] = no;
    gCaptions[kCaptionOk] = ok;
    gCaptions[kCaptionCancel] = cancel;
}

const LarkString& Dialog::GetButtonCaption(int index)
{
    // Out-of-range indexes fall back to Ok, so -1 and 7 both return gCaptions[2].
    return Caption(index < 0 || index > kCaptionCancel ? kCaptionOk : index);
}

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int32_t dialogId, bool isModal,
               const LarkString& header, const LarkString& lines, const LarkString& footer, int32_t buttonMode)
    : mDialogListener(gLarkApp), mComponentImage(componentImage), mHeader(header), mFooter(footer), mLines(lines),
      mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage != nullptr ? buttonComponentImage->GetHeight() : kDefaultButtonHeight),
      mId(dialogId), mIsModal(isModal), mWatch(std::make_shared<Watch>())
{
    mHasTransparency = true;
    mOverlayLevel = 1;
    if (buttonMode == BUTTONS_YES_NO || buttonMode == BUTTONS_OK_CANCEL)
    {
        // Yes/No takes captions 0 and 1, Ok/Cancel takes 2 and 3; the first becomes button 1000,
        // the second 1001.
        int first = buttonMode == BUTTONS_YES_NO ? 0 : 2;
        mYesButton = MakeButton(buttonComponentImage, kFirstButtonId, Caption(first), this);
        mNoButton = MakeButton(buttonComponentImage, kSecondButtonId, Caption(first + 1), this);
    }
    else if (buttonMode == BUTTONS_FOOTER)
    {
        // The footer text becomes the single button's caption, which is why Draw and
        // GetPreferredHeight skip the footer line in this mode.
        mYesButton = MakeButton(buttonComponentImage, kFirstButtonId, footer, this);
    }
    // Loads the seven default colours, one per COLOR_ index.
    SetColorsRGB(kDialogColors, 7);
    // Light captions would not show on the plain grey buttons drawn without
    // a button image; this dialog's own colours change, not the defaults of
    // later dialogs.
    if (buttonComponentImage == nullptr)
    {
        SetColor(COLOR_BUTTON_TEXT, Color(0, 0, 0));
        SetColor(COLOR_BUTTON_TEXT_HILITE, Color(0, 0, 0));
    }
}

Dialog::~Dialog()
{
    // Hands the final result to the shared watch and flags it, so a WaitForResult still running on
    // the stack can return without touching this object.
    mWatch->mResult = mResult;
    mWatch->mDestroyed = true;
    for (DialogButton* button : {mYesButton, mNoButton})
    {
        if (button == nullptr)
            continue;
        // A dialog deleted while its buttons are still shown takes them away first.
        if (button->mParent != nullptr)
            button->mParent->RemoveWidget(button);
        delete button;
    }
    // Either font may still be null if it was never made.
    delete mHeaderFont;
    delete mLinesFont;
}

void Dialog::SetButtonFont(Font* font)
{
    // The font goes straight to each button; the dialog keeps no copy of this one.
    if (mYesButton != nullptr)
        mYesButton->SetFont(font);
    if (mNoButton != nullptr)
        mNoButton->SetFont(font);
}

void Dialog::SetHeaderFont(Font* font)
{
    // Frees the previous copy first; null leaves the slot empty so EnsureFonts makes the default
    // font on next need.
    delete mHeaderFont;
    mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font)
{
    delete mLinesFont;
    mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

// TextHeight and Draw both call this first, so they never measure or draw with a null font:
// 14-point header and 12-point lines unless set.
void Dialog::EnsureFonts()
{
    if (mHeaderFont == nullptr)
        mHeaderFont = CreateWidgetSysFont(kDialogFace, kHeaderPointSize);
    if (mLinesFont == nullptr)
        mLinesFont = CreateWidgetSysFont(kDialogFace, kLinesPointSize);
}

// Header and body, as they are drawn.
int32_t Dialog::TextHeight(int32_t width, bool& anyText)
{
    EnsureFonts();
    const BoxMargins& b = mBackgroundInsets;
    const BoxMargins& c = mContentInsets;
    int32_t height = 0;
    // anyText tells the caller whether a gap is needed before the footer and buttons.
    anyText = false;
    if (!mHeader.IsEmpty())
    {
        // The header counts its font height less the ascent padding, matching where Draw starts
        // the next line.
        height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        anyText = true;
    }
    if (!mLines.IsEmpty())
    {
        // The body sits mSpacing below a header, or mUntitledTopGap below the top when there is no
        // header.
        height += anyText ? mSpacing : mUntitledTopGap;
        // This Graphics only carries the lines font for the wrap measurement.
        Graphics measure;
        measure.SetFont(mLinesFont);
        // The same width Draw gives mTextRect; e.g. width 400 with zero background insets and
        // 24-pixel content insets wraps in 400-24-24-4 = 348 pixels.
        int32_t textWidth = width - c.mLeft - c.mRight - b.mLeft - b.mRight - 4;
        height += GetWordWrappedHeight(&measure, textWidth, mLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset);
        anyText = true;
    }
    return height;
}

int32_t Dialog::GetTextBottom(int32_t width)
{
    bool anyText = false;
    // The top insets plus the text height; the bottom insets are not included.
    return mBackgroundInsets.mTop + mContentInsets.mTop + TextHeight(width, anyText);
}

int32_t Dialog::GetPreferredHeight(int32_t width)
{
    const BoxMargins& b = mBackgroundInsets;
    const BoxMargins& c = mContentInsets;
    bool anyText = false;
    // Starts from all four vertical insets plus the text. Example: text 100, content insets 24,
    // one button of height 24, no footer: 48+100 = 148, then 24+0+8+8 = 40 for the buttons, 188 in
    // all.
    int32_t height = c.mTop + c.mBottom + b.mTop + b.mBottom + TextHeight(width, anyText);
    if (!mFooter.IsEmpty() && mButtonMode != BUTTONS_FOOTER)
    {
        if (anyText)
            height += kTextGap;
        // The footer is drawn in the header font, so its line spacing is what is reserved.
        height += mHeaderFont->GetLineSpacing();
        anyText = true;
    }
    if (mYesButton != nullptr)
        height += mButtonHeight + mExtraButtonSpace + (anyText ? kTextGap : 0) + kTextGap;
    return height;
}

bool Dialog::IsModal()
{
    return mIsModal;
}

int32_t Dialog::WaitForResult(bool kill)
{
    // Prefers the manager's application and falls back to the global one.
    LarkAppBase* app = mManager != nullptr && mManager->mApp != nullptr ? mManager->mApp : gLarkApp;
    // A local reference keeps the watch alive even if the loop deletes the dialog.
    std::shared_ptr<Watch> watch = mWatch;
    // Copied now because the dialog may be gone by the time the kill check runs.
    const int32_t id = mId;
    watch->mResult = mResult;
    // mDestroyed is tested first, so mResult is read only while the dialog exists; the loop also
    // ends on removal from the manager or when an update step returns false.
    while (app != nullptr && !watch->mDestroyed && watch->mInTree && mResult == kNoResult)
    {
        if (!app->UpdateAppStep(nullptr))
            break;
    }
    // From here on this dialog may be gone: only the watch is read.
    if (!watch->mDestroyed)
        watch->mResult = mResult;
    // Kills only if the application still lists this very dialog under the id, so another dialog
    // with the same id is left alone.
    if (kill && app != nullptr && !watch->mDestroyed && app->GetDialog(id) == this)
        app->KillDialog(id);
    // kNoResult when the loop stopped without a click.
    return watch->mResult;
}

bool Dialog::IsReported(int id) const
{
    // Ids 1000, 1001 and 1002 pass by default; mPassAllButtons lets every id through.
    return mPassAllButtons || (id >= kFirstButtonId && id <= kFirstButtonId + 2);
}

void Dialog::ButtonPress(int id)
{
    if (IsReported(id) && mDialogListener != nullptr)
        mDialogListener->DialogButtonPress(mId, id);
}

void Dialog::ButtonDepress(int id)
{
    if (!IsReported(id))
        return;
    // Both the member and the watch get the id, so the wait loop stops at its next check and the
    // result survives deletion.
    mResult = id;
    mWatch->mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(mId, id);
}

// Held-down repeats are ignored.
void Dialog::ButtonDownTick(int) {}

void Dialog::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // WaitForResult loops only while this flag is set.
    mWatch->mInTree = true;
    for (DialogButton* button : {mYesButton, mNoButton})
    {
        if (button == nullptr)
            continue;
        button->mPriority = std::max(button->mPriority, mPriority);
        // The buttons join the manager as top-level widgets, each with a priority raised to at
        // least the dialog's.
        manager->AddWidget(button);
    }
}

void Dialog::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    // Clearing the flag ends any WaitForResult loop at its next check.
    mWatch->mInTree = false;
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button != nullptr)
            manager->RemoveWidget(button);
}

void Dialog::OrderChanged()
{
    if (mManager == nullptr)
        return;
    // Places each button directly in front of the dialog after any reorder.
    for (DialogButton* button : {mNoButton, mYesButton})
        if (button != nullptr)
            mManager->PutInFront(button, this);
}

void Dialog::SetVisible(bool visible)
{
    // Returns early when nothing changes, so the buttons are not touched either.
    if (visible == mVisible)
        return;
    Widget::SetVisible(visible);
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button != nullptr)
            button->SetVisible(visible);
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    // Only the two button-text colours are passed on, as the buttons' colour indexes 0 and 1.
    int buttonIndex = index == COLOR_BUTTON_TEXT ? 0 : index == COLOR_BUTTON_TEXT_HILITE ? 1 : -1;
    if (buttonIndex < 0)
        return;
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button != nullptr)
            button->SetColor(buttonIndex, color);
}

void Dialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    // The buttons live in manager coordinates, so every resize has to move them too.
    LayoutButtons();
}

void Dialog::LayoutButtons()
{
    if (mYesButton == nullptr)
        return;
    const int32_t left = mBackgroundInsets.mLeft + mContentInsets.mLeft;
    const int32_t right = mBackgroundInsets.mRight + mContentInsets.mRight;
    // The row sits on the inner bottom edge, offset by mY because the buttons are not children.
    const int32_t y = mY + mHeight - mButtonHeight - mContentInsets.mBottom - mBackgroundInsets.mBottom;
    if (mNoButton != nullptr)
    {
        // Two buttons split the inner width evenly. Example: width 400, insets 24 each side, side
        // inset 0, gap 8: (400-48-8)/2 = 172 each, the second starting 180 right of the first.
        int32_t bw = (mWidth - left - right - 2 * mButtonSideInset - mButtonGap) / 2;
        int32_t firstX = mX + left + mButtonSideInset;
        mYesButton->Resize(firstX, y, bw, mButtonHeight);
        mNoButton->Resize(firstX + bw + mButtonGap, y, bw, mButtonHeight);
        return;
    }
    if (mMinButtonWidth > 0)
    {
        // Wide enough for the label plus padding, never narrower than mMinButtonWidth, and centred
        // in the inner width.
        int32_t bw = std::max(mMinButtonWidth, mYesButton->GetLabelWidth() + mButtonLabelPadding);
        mYesButton->Resize(mX + left + (mWidth - left - right - bw) / 2, y, bw, mButtonHeight);
        return;
    }
    // Otherwise the single button spans the full inner width.
    mYesButton->Resize(mX + left, y, mWidth - left - right, mButtonHeight);
}

void Dialog::Update()
{
    Widget::Update();
    LarkAppBase* app = mManager != nullptr ? mManager->mApp : nullptr;
    // Hides the dialog whenever another dialog is last in the application's dialog list.
    if (mShowOnlyWhenTopmost && app != nullptr && !app->mDialogList.empty())
        SetVisible(app->mDialogList.back() == this);
}

void Dialog::DrawBackground(Graphics* g)
{
    if (mDimAlpha > 0)
    {
        LarkAppBase* app = mManager != nullptr && mManager->mApp != nullptr ? mManager->mApp : gLarkApp;
        // Screen size from the application, else the manager's area, else zero.
        int32_t screenWidth = app != nullptr ? app->mWidth : (mManager != nullptr ? mManager->mWidth : 0);
        int32_t screenHeight = app != nullptr ? app->mHeight : (mManager != nullptr ? mManager->mHeight : 0);
        // Saves the state and clears clip and translation so the dim fill covers the whole screen,
        // not just the dialog.
        g->PushState();
        g->ClearClipRect();
        g->mTransX = 0;
        g->mTransY = 0;
        g->SetColor(Color(0, 0, 0, mDimAlpha));
        g->FillRect(0, 0, screenWidth, screenHeight);
        g->PopState();
    }
    const BoxMargins& b = mBackgroundInsets;
    // A background image fills the widget minus the background insets, either stretched or drawn
    // as a box.
    Rect area(b.mLeft, b.mTop, mWidth - b.mLeft - b.mRight, mHeight - b.mTop - b.mBottom);
    if (mComponentImage != nullptr)
    {
        if (mStretchBackground)
            g->DrawImageStretch(mComponentImage, area,
                                Rect(0, 0, mComponentImage->GetWidth(), mComponentImage->GetHeight()));
        else
            WidgetImageDraw::DrawImageBoxWhole(g, area, mComponentImage);
        return;
    }
    // Without an image the frame sits 12 pixels inside each edge, with a half-transparent shadow
    // strip along the right and bottom edges.
    g->SetColor(GetColorOr(COLOR_OUTLINE, Color(255, 255, 255)));
    g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
    g->SetColor(GetColorOr(COLOR_BKG, Color(80, 80, 80)));
    g->FillRect(13, 13, mWidth - 26, mHeight - 26);
    g->SetColor(Color(0, 0, 0, 128));
    g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
    g->FillRect(24, mHeight - 12, mWidth - 24, 12);
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    if (mDrawBackground)
        DrawBackground(g);
    const BoxMargins& b = mBackgroundInsets;
    const BoxMargins& c = mContentInsets;
    // Walks y down the content (header, body, footer), leaving mTextRect and mContentBottom for
    // later reads.
    int32_t y = b.mTop + c.mTop;
    if (!mHeader.IsEmpty())
    {
        int32_t baseline = y + mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_HEADER));
        WriteCenteredLine(g, baseline, mHeader);
        // y moves past the descent part of the header font, then mSpacing.
        y = baseline + mHeaderFont->GetHeight() - mHeaderFont->GetAscent() + mSpacing;
    }
    else if (!mLines.IsEmpty())
    {
        y += mUntitledTopGap;
    }
    g->SetFont(mLinesFont);
    g->SetColor(GetColor(COLOR_LINES));
    // Height 0 here; the drawn height of the wrapped text is stored afterwards.
    mTextRect = Rect(b.mLeft + c.mLeft + 2, y, mWidth - b.mLeft - c.mLeft - c.mRight - b.mRight - 4, 0);
    if (!mLines.IsEmpty())
    {
        // Reset so both widths reflect only this draw.
        mWidestLineWidth = 0;
        mLastLineWidth = 0;
        int32_t drawn = g->WriteWordWrapped(mTextRect, mLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset,
                                            mLinesJustify, &mWidestLineWidth, -1, &mLastLineWidth);
        y += drawn;
        mTextRect.mHeight = drawn;
    }
    if (!mFooter.IsEmpty() && mButtonMode != BUTTONS_FOOTER)
    {
        // The footer baseline sits one header line plus 8 pixels below the body.
        y += mHeaderFont->GetLineSpacing() + kTextGap;
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_FOOTER));
        WriteCenteredLine(g, y, mFooter);
    }
    mContentBottom = y;
}

void Dialog::KeyChar(uint16_t character)
{
    // Keys go only to mKeyWidget and are dropped when there is none.
    if (mKeyWidget != nullptr)
        mKeyWidget->KeyChar(character);
}

void Dialog::KeyDown(int32_t key)
{
    // Escape acts as a release of mEscapeButton, so it sets the result and notifies the listener
    // like a click.
    if (key == kKeyEscape && mEscapeButton != 0)
    {
        ButtonDepress(mEscapeButton);
        return;
    }
    if (mKeyWidget != nullptr)
        mKeyWidget->KeyDown(key);
}

void Dialog::SetAppCursor(int32_t cursor)
{
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(cursor);
}

void Dialog::MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    // A left press on a draggable dialog starts a drag from the press point, in dialog
    // coordinates.
    if (button == BUTTON_LEFT && mDraggable)
    {
        SetAppCursor(kCursorDrag);
        mDragging = true;
        mGrabX = x;
        mGrabY = y;
    }
    Widget::MouseDownButton(x, y, button, count);
}

void Dialog::MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    if (mDragging)
    {
        mDragging = false;
        SetAppCursor(kCursorArrow);
    }
    Widget::MouseUpButton(x, y, button, count);
}

// The dialog may leave the manager's area by at most the drag bounds; when
// it stops at a limit the grab point moves with the pointer, kept inside.
void Dialog::MouseDrag(int32_t x, int32_t y)
{
    if (!mDragging)
        return;
    const int32_t areaWidth = mManager != nullptr ? mManager->mWidth : 0;
    const int32_t areaHeight = mManager != nullptr ? mManager->mHeight : 0;
    // Example: dialog at x 100, grab 20, pointer at 30 in dialog coordinates: newX = 100+30-20 =
    // 110.
    int32_t newX = mX + x - mGrabX;
    int32_t newY = mY + y - mGrabY;
    // With the default bounds of -8 the dialog may overhang each edge of the manager's area by 8
    // pixels.
    if (newX < mDragBounds.mLeft)
        newX = mDragBounds.mLeft;
    else if (newX > areaWidth - mWidth - mDragBounds.mRight)
        newX = areaWidth - mWidth - mDragBounds.mRight;
    if (newY < mDragBounds.mTop)
        newY = mDragBounds.mTop;
    else if (newY > areaHeight - mHeight - mDragBounds.mBottom)
        newY = areaHeight - mHeight - mDragBounds.mBottom;
    // Re-anchors the grab to where the pointer now lies in the moved dialog. E.g. mX 100, x 50,
    // grab 20 asks for 130; stopped at 110, the grab becomes 40. The max keeps the upper bound at
    // least 8 for very small dialogs.
    mGrabX = std::clamp(mX + x - newX, kGrabMargin, std::max(kGrabMargin, mWidth - kGrabMargin - 1));
    mGrabY = std::clamp(mY + y - newY, kGrabMargin, std::max(kGrabMargin, mHeight - kGrabMargin - 1));
    Move(newX, newY);
}

DialogButton* Dialog::GetLeftButton()
{
    return mYesButton;
}

DialogButton* Dialog::GetRightButton()
{
    // With a single button, left and right are the same button.
    return mNoButton != nullptr ? mNoButton : mYesButton;
}

}
