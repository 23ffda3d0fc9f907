/*
 * Builds a dialog from the current dialog skin and animates it in and out. It can slide from an
 * edge, zoom from a point or fade, and can carry an optional third button placed above the two
 * standard ones. Update drives each frame: UpdateSlide moves the dialog step by step and
 * UpdateZoom steps the zoom value and centre. Draw and DrawAll then show either a cached image of
 * the dialog or the live dialog under a scale or opacity, chosen by UsesCachedAnim. Animations
 * that take the dialog away end in RemoveAndDeleteSelf. The third button is a separate widget in
 * the manager, so it is added, removed, ordered, shown and moved alongside the dialog.
 */
#include "widgets/SimpleDialog.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/DialogSkinInst.h"
#include "widgets/ModalFlags.h"
#include "widgets/PrecacheWidget.h"
#include "widgets/WidgetManager.h"

#include "core/OakException.h"
#include "debug/Trace.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "math/TransformMatrix.h"
#include "text/StringFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Lark
{

namespace
{
DialogSkin* RequireSkin()
{
    // The constructor can't build buttons without a skin and its button image, so it throws before
    // creating any.
    if (!gDialogSkin)
        throw OakException("A SimpleDialog needs a current dialog skin; none is installed");
    if (gDialogSkin->mButtonImage == nullptr)
        throw OakException("The current dialog skin has no button image");
    return gDialogSkin.Get();
}

int32_t AppWidth(WidgetManager* manager)
{
    if (gLarkApp != nullptr)
        return gLarkApp->mWidth;
    // With no app and no manager, 1024 pixels is assumed.
    return manager != nullptr ? manager->mWidth : 1024;
}

LarkAppBase* AppOf(WidgetManager* manager)
{
    return manager != nullptr && manager->mApp != nullptr ? manager->mApp : gLarkApp;
}
}

SimpleDialog::SimpleDialog(int32_t id, bool modal, const LarkString& header, const LarkString& lines,
                           const LarkString& footer, int32_t buttonMode)
    : Dialog(nullptr, nullptr, id, modal, header, lines, footer, BUTTONS_NONE), mSkin(RequireSkin())
{
    mButtonMode = buttonMode;
    mComponentImage = mSkin->mDialogBackground;
    CreateButtons();
    mButtonHeight = DialogSkin::ButtonCellHeight(mSkin->mButtonImage);
    SetHeaderFont(mSkin->mHeaderFont);
    SetLinesFont(mSkin->mLinesFont);
    mContentInsets = BoxMargins(24, 10, 24, 24);
    mSpacing = 20;
    mSkin->InitDialog(this);
}

SimpleDialog::~SimpleDialog()
{
    if (mThirdButton != nullptr && mThirdButton->mParent != nullptr)
        mThirdButton->mParent->RemoveWidget(mThirdButton);
    delete mThirdButton;
    delete mCachedImage;
    mExtraWidgets.clear();
    mSkinInst = nullptr;
    mSkin = nullptr;
}

void SimpleDialog::CreateButtons()
{
    if (mButtonMode == BUTTONS_YES_NO || mButtonMode == BUTTONS_OK_CANCEL)
    {
        const bool yesNo = mButtonMode == BUTTONS_YES_NO;
        mYesButton =
            mSkin->CreateButton(kFirstButtonId, this, GetButtonCaption(yesNo ? kCaptionYes : kCaptionOk), nullptr);
        mNoButton =
            mSkin->CreateButton(kSecondButtonId, this, GetButtonCaption(yesNo ? kCaptionNo : kCaptionCancel), nullptr);
    }
    else if (mButtonMode == BUTTONS_FOOTER)
    {
        mYesButton = mSkin->CreateButton(kFirstButtonId, this, mFooter, nullptr);
    }
}

void SimpleDialog::AddThirdButton(const LarkString& label, bool swapRows)
{
    // Needs both standard buttons and adds one third button at most; any other call does nothing.
    if (mYesButton == nullptr || mNoButton == nullptr || mThirdButton != nullptr)
        return;
    mThirdButton = mSkin->CreateButton(kFirstButtonId + 2, this, label, nullptr);
    mThirdButtonSwapsRows = swapRows;
    PlaceThirdButton();
    if (mManager != nullptr)
    {
        // The button goes at least as high in priority as the dialog, so it isn't drawn under it.
        // Without a manager it is added later by AddedToManager.
        mThirdButton->mPriority = std::max(mThirdButton->mPriority, mPriority);
        mManager->AddWidget(mThirdButton);
    }
}

void SimpleDialog::PlaceThirdButton()
{
    if (mThirdButton == nullptr)
        return;
    DialogButton* left = GetLeftButton();
    DialogButton* right = GetRightButton();
    if (left == nullptr || right == nullptr)
        return;
    // Spans from the left button's left edge to the right button's right edge, one gap plus one
    // button height above them.
    const int32_t y = left->mY - mThirdButtonGap - left->mHeight;
    const int32_t width = right->mX + right->mWidth - left->mX;
    mThirdButton->Resize(left->mX, y, width, left->mHeight);
    // Swapping puts the third button on the pair's row and the pair where the third button was.
    if (mThirdButtonSwapsRows)
    {
        const int32_t formerY = mThirdButton->mY;
        mThirdButton->Move(mThirdButton->mX, left->mY);
        left->Move(left->mX, formerY);
        right->Move(right->mX, formerY);
    }
    if (mThirdButtonCentered && mMinButtonWidth >= 1)
    {
        const int32_t w = std::max(mMinButtonWidth, mThirdButton->GetLabelWidth() + mButtonLabelPadding);
        const int32_t insetLeft = mBackgroundInsets.mLeft + mContentInsets.mLeft;
        const int32_t insetRight = mBackgroundInsets.mRight + mContentInsets.mRight;
        // Centred in the content area between both sets of insets. Example: dialog width 300, 30
        // pixels of insets on each side and a 100-pixel button give mX + 30 + 70 = mX + 100.
        const int32_t x = mX + insetLeft + (mWidth - insetLeft - insetRight - w) / 2;
        mThirdButton->Resize(x, mThirdButton->mY, w, mThirdButton->mHeight);
    }
}

void SimpleDialog::AddedToManager(WidgetManager* manager)
{
    Dialog::AddedToManager(manager);
    if (mThirdButton != nullptr)
    {
        mThirdButton->mPriority = std::max(mThirdButton->mPriority, mPriority);
        manager->AddWidget(mThirdButton);
    }
}

void SimpleDialog::RemovedFromManager(WidgetManager* manager)
{
    Dialog::RemovedFromManager(manager);
    if (mThirdButton != nullptr)
        manager->RemoveWidget(mThirdButton);
}

void SimpleDialog::OrderChanged()
{
    Dialog::OrderChanged();
    if (mManager != nullptr && mThirdButton != nullptr)
        mManager->PutInFront(mThirdButton, this);
}

void SimpleDialog::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    Dialog::SetVisible(visible);
    if (mThirdButton != nullptr)
        mThirdButton->SetVisible(visible);
}

int32_t SimpleDialog::GetPreferredHeight(int32_t width)
{
    int32_t height = Dialog::GetPreferredHeight(width);
    // Leaves room for the third button's row: one button height plus 16 pixels.
    if (mThirdButton != nullptr)
        height += mButtonHeight + 16;
    return height;
}

void SimpleDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Dialog::Resize(x, y, width, height);
    if (mSkinInst)
        mSkinInst->Resize(x, y, width, height);
    // The buttons have moved with the dialog, so the third button is placed again relative to
    // them.
    PlaceThirdButton();
}

void SimpleDialog::ForgetInApp()
{
    LarkAppBase* app = AppOf(mManager);
    // Only while the dialog is in a manager. Used when an exit animation starts, before the dialog
    // has gone.
    if (mManager != nullptr && app != nullptr)
        app->KillDialogEx(mId, false, false);
}

void SimpleDialog::SlideInFromTop()
{
    mRemoveAfterSlide = false;
    mSlideVertical = true;
    // The current position is the destination; the dialog starts just outside the top edge and
    // moves down.
    mSlideTarget = mY;
    mSlideDirection = 1;
    Move(mX, -mHeight);
}

void SimpleDialog::SlideInFromSide(bool fromLeft)
{
    mRemoveAfterSlide = false;
    mSlideVertical = false;
    mSlideTarget = mX;
    mSlideDirection = fromLeft ? 1 : -1;
    // Starts just past the left edge or just past the app's right edge.
    Move(fromLeft ? -mWidth : AppWidth(mManager), mY);
}

void SimpleDialog::SlideOutToTop()
{
    mRemoveAfterSlide = true;
    ForgetInApp();
    mSlideVertical = true;
    mSlideTarget = -mHeight;
    mSlideDirection = -1;
    DisableMouse();
}

void SimpleDialog::SlideOutToSide(int32_t direction)
{
    mRemoveAfterSlide = true;
    ForgetInApp();
    mSlideVertical = false;
    // Directions below 1 go left; any other goes right.
    if (direction < 1)
    {
        mSlideDirection = -1;
        mSlideTarget = -mWidth;
    }
    else
    {
        mSlideDirection = 1;
        mSlideTarget = AppWidth(mManager);
    }
    DisableMouse();
}

void SimpleDialog::SetSlideSteps(int32_t updates)
{
    const int32_t current = mSlideVertical ? mY : mX;
    // Measures from the current position to the target, so call it after the slide has been set
    // up. Example: from -200 to 50 in 10 updates gives steps of 25. Zero or fewer updates means a
    // single jump, and every step is at least 1 pixel.
    const double distance = std::abs(current - mSlideTarget);
    const int32_t step = updates > 0 ? int32_t(std::ceil(distance / updates)) : int32_t(distance);
    mSlideStep = std::max(1, step);
}

void SimpleDialog::UpdateSlide()
{
    int32_t next = (mSlideVertical ? mY : mX) + mSlideDirection * mSlideStep;
    // A step that would pass the target lands on it, and the slide stops there.
    if ((mSlideDirection == 1 && next > mSlideTarget) || (mSlideDirection == -1 && next < mSlideTarget))
    {
        mSlideDirection = 0;
        next = mSlideTarget;
    }
    if (next == mSlideTarget)
        mSlideDirection = 0;
    if (mSlideVertical)
        Move(mX, next);
    else
        Move(next, mY);
    if (mSlideDirection == 0 && mRemoveAfterSlide)
        RemoveAndDeleteSelf();
    else if (mSlideDirection == 0)
        // A script that drives the dialogs with the pointer waits for this
        // before it points at the dialog's buttons.
        TraceLine(FormatString("Dialog %d in place", int(mId)).c_str());
}

void SimpleDialog::RemoveAndDeleteSelf()
{
    // Can be reached from both a slide and a zoom; the flag keeps removal and deletion to a single
    // time.
    if (mDeleteRequested)
        return;
    mDeleteRequested = true;
    // The manager is read before the dialog leaves its parent.
    WidgetManager* manager = mManager;
    LarkAppBase* app = AppOf(manager);
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
    if (app != nullptr)
        app->SafeDeleteWidget(this);
}

void SimpleDialog::DisableMouse()
{
    mMouseChildren = false;
    // Buttons without a manager's mouse input can't be clicked while an exit animation plays.
    for (DialogButton* button : {mYesButton, mNoButton, mThirdButton})
        if (button != nullptr)
            button->mAcceptsMouse = false;
}

void SimpleDialog::StopEffects()
{
    delete mCachedImage;
    mCachedImage = nullptr;
    mZoomMode = 0;
    mZoomFrame = 0;
    mDrawChildren = true;
    // The widgets that AddExtraWidget hid are shown again, so a stopped effect leaves the buttons
    // visible.
    for (Widget* widget : mExtraWidgets)
        widget->SetVisible(true);
    mExtraWidgets.clear();
}

void SimpleDialog::AppearAnim()
{
    StopEffects();
    CacheImage();
    mZoomMode = 1;
    mZoomFrame = 0;
    // Appearing starts at nearly zero; disappearing starts at full size or opacity.
    mZoomValue = 0.001f;
}

void SimpleDialog::DisappearAnim()
{
    StopEffects();
    CacheImage();
    mZoomMode = -1;
    mZoomFrame = 0;
    mZoomValue = 1.0f;
    DisableMouse();
    ForgetInApp();
}

void SimpleDialog::ZoomIn()
{
    mFade = false;
    AppearAnim();
}

void SimpleDialog::FadeIn()
{
    mFade = true;
    AppearAnim();
}

void SimpleDialog::ZoomOut()
{
    mFade = false;
    DisappearAnim();
}

void SimpleDialog::FadeOut()
{
    mFade = true;
    DisappearAnim();
}

void SimpleDialog::Appear(int32_t kind)
{
    if (kind == 3)
        FadeIn();
    else if (kind == 2)
        ZoomIn();
    else if (kind == 1)
        SlideInFromTop();
}

bool SimpleDialog::UsesCachedAnim() const
{
    // A cached image is used when it is asked for, when there is no app, or when drawing isn't 3D
    // accelerated.
    return mCacheAnimations || gLarkApp == nullptr || !gLarkApp->Is3DAccelerated();
}

void SimpleDialog::CacheImage()
{
    if (mCachedImage != nullptr)
        return;
    if (!UsesCachedAnim())
    {
        PrepareAccelAnim(true);
        // Accelerated path: no image. The buttons are hidden into mExtraWidgets so that DrawAll
        // can draw them under the same scale or opacity.
        if (mExtraWidgets.empty())
            for (DialogButton* button : {mYesButton, mNoButton, mThirdButton})
                AddExtraWidget(button);
        return;
    }
    mRenderingCache = true;
    auto* image = new MemoryImage();
    image->Create(mWidth, mHeight);
    image->SetAlphaFlags(true, true);
    {
        Graphics g(image);
        // DrawWidgetAt moves to the widget's own position, so this offset puts the dialog at the
        // image's origin. Buttons are drawn at their place relative to the dialog, then hidden.
        g.Translate(-mX, -mY);
        DrawWidgetAt(&g, this, true);
        for (DialogButton* button : {mYesButton, mNoButton, mThirdButton})
            AddAndDrawExtraWidget(&g, button);
    }
    mCachedImage = image;
    if (gLarkApp != nullptr)
    {
        // Drops the updates that piled up while rendering, and suppresses catching up for 50 ms.
        gLarkApp->ClearUpdateBacklog(true);
        gLarkApp->mCatchUpSuppressMs = 50;
    }
    mRenderingCache = false;
    // Children are already in the image; drawing them live would put them twice.
    mDrawChildren = false;
}

void SimpleDialog::PrepareAccelAnim(bool suppress)
{
    PrecacheWidget(this);
    for (DialogButton* button : {mYesButton, mNoButton, mThirdButton})
        if (button != nullptr)
            PrecacheWidget(button);
    if (gLarkApp != nullptr)
        gLarkApp->ClearUpdateBacklog(suppress);
}

void SimpleDialog::UpdateZoom()
{
    MarkDirty();
    ++mZoomFrame;
    if (mZoomFrame < mZoomFrameCount)
    {
        const bool appearing = mZoomMode == 1;
        // Runs 0 to 1 when appearing and 1 to 0 when disappearing, over mZoomFrameCount frames.
        mZoomValue = InterpolateFloat(mZoomFrame, appearing ? 0.0f : 1.0f, appearing ? 1.0f : 0.0f, mZoomFrameCount);
        const float halfX = float(mWidth / 2);
        const float halfY = float(mHeight / 2);
        mZoomCenterX = halfX;
        mZoomCenterY = halfY;
        // -1000 means no origin: the dialog scales about its middle. Otherwise the centre moves
        // from the origin at zoom 0 to the middle at zoom 1. Example: width 300 and origin at the
        // dialog's left edge, zoom 0.5: centre x 75.
        if (mZoomOriginX != -1000.0f)
        {
            const float ox = mZoomOriginX - float(mX);
            const float oy = mZoomOriginY - float(mY);
            mZoomCenterX = (halfX - ox) * mZoomValue + ox;
            mZoomCenterY = (halfY - oy) * mZoomValue + oy;
        }
        return;
    }
    // Finished. A dialog zooming out deletes itself; one zooming in drops its cache and shows its
    // children.
    if (mZoomMode == -1)
    {
        mZoomMode = 0;
        RemoveAndDeleteSelf();
        return;
    }
    mZoomFrame = 0;
    mZoomMode = 0;
    StopEffects();
}

void SimpleDialog::Update()
{
    Dialog::Update();
    if (mSkinInst)
        mSkinInst->Update();
    if (mSlideDirection != 0)
        UpdateSlide();
    if (mZoomMode != 0)
        UpdateZoom();
}

void SimpleDialog::Draw(Graphics* g)
{
    // The cached image stands for the whole dialog while it zooms or fades.
    if (mZoomMode != 0 && mCachedImage != nullptr)
    {
        DrawCached(g);
        return;
    }
    if (mSkinInst)
        mSkinInst->DrawBefore(g);
    Dialog::Draw(g);
    if (mSkinInst)
        mSkinInst->DrawAfter(g);
}

void SimpleDialog::DrawCached(Graphics* g)
{
    if (mZoomValue <= 0.0f)
        return;
    if (mFade)
    {
        // The image is tinted white with the zoom value as alpha, so the fade only changes
        // opacity.
        const int32_t alpha = int32_t(mZoomValue * 255);
        if (alpha < 1)
            return;
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, std::clamp(alpha, 0, 255)));
        g->DrawImage(mCachedImage, 0, 0);
        g->SetColorizeImages(false);
        return;
    }
    g->ClearClipRect();
    LazyTransform t;
    t.Scale(mZoomValue, mZoomValue);
    g->DrawImageTransform(mCachedImage, t, mZoomCenterX, mZoomCenterY);
}

void SimpleDialog::DrawAll(ModalFlags& flags, Graphics* g)
{
    if (mDimColor != 0 && mManager != nullptr)
    {
        // The dim colour covers the whole app, so the copy drops the dialog's translation and
        // clip.
        Graphics dim(*g);
        dim.Translate(-int32_t(dim.mTransX), -int32_t(dim.mTransY));
        dim.ClearClipRect();
        dim.SetColor(Color::ColorFromIntRaw(mDimColor));
        const int32_t height = gLarkApp != nullptr ? gLarkApp->mHeight : mManager->mHeight;
        dim.FillRect(0, 0, AppWidth(mManager), height);
    }
    // Zooming without a cached image means the accelerated path, where the live dialog is drawn
    // under a transform.
    const bool directZoom = mZoomMode != 0 && mCachedImage == nullptr;
    if (!directZoom)
    {
        Dialog::DrawAll(flags, g);
        return;
    }
    if (mManager != nullptr)
        mManager->FlushDeferredOverlays(mOverlayLevel);
    if (mZoomValue <= 0.0f)
        return;
    // Accelerated drawing with the cache off: the whole dialog is drawn
    // under an opacity (fade) or a scale (zoom).
    Graphics copy(*g);
    if (mFade)
    {
        copy.SetOpacity(mZoomValue, true);
        copy.SetColorizeImages(true);
        copy.SetColor(Color::White);
        Dialog::DrawAll(flags, &copy);
        DrawExtraWidgets(&copy);
        return;
    }
    // Scaled by the zoom value so that the zoom centre (dialog coordinates)
    // keeps its place in the destination.
    const float v = mZoomValue;
    const float x = copy.mTransX;
    const float y = copy.mTransY;
    TransformMatrix m;
    m.Translate(-x, -y);
    m.Scale(v, v);
    // Example: zoom 0.5, width 300, centre 150: the scaled dialog starts at x + 75 and ends at x +
    // 225, so it stays centred.
    m.Translate(x + mZoomCenterX - mWidth * v * 0.5f, y + mZoomCenterY - mHeight * v * 0.5f);
    copy.PushTransform(m);
    Dialog::DrawAll(flags, &copy);
    DrawExtraWidgets(&copy);
    copy.PopTransform();
}

void SimpleDialog::DrawWidgetAt(Graphics* g, Widget* widget, bool force)
{
    if (widget == nullptr || (!widget->mVisible && !force))
        return;
    Graphics copy(*g);
    if (mManager != nullptr)
        mManager->SetGraphicsColorizeFlags(&copy);
    copy.Translate(widget->mX, widget->mY);
    ModalFlags flags;
    flags.mAboveModalFlags = FlagDraw | FlagClip;
    flags.mBelowModalFlags = FlagDraw | FlagClip;
    const bool wasVisible = widget->mVisible;
    // Forced drawing shows a widget that was hidden into mExtraWidgets. Its visibility is restored
    // afterwards.
    widget->mVisible = true;
    widget->DrawAll(flags, &copy);
    widget->mVisible = wasVisible;
}

void SimpleDialog::DrawExtraWidgets(Graphics* g)
{
    // The extra widgets are positioned in the manager's coordinates, not the dialog's, so the
    // dialog's offset is undone while they are drawn.
    g->Translate(-mX, -mY);
    for (Widget* widget : mExtraWidgets)
        DrawWidgetAt(g, widget, true);
    g->Translate(mX, mY);
}

void SimpleDialog::AddExtraWidget(Widget* widget)
{
    // Only visible widgets are taken. Hiding them stops the manager drawing them in their usual
    // place, and StopEffects shows them again.
    if (widget == nullptr || widget == this || !widget->mVisible)
        return;
    mExtraWidgets.push_back(widget);
    widget->SetVisible(false);
}

void SimpleDialog::AddAndDrawExtraWidget(Graphics* g, Widget* widget)
{
    if (widget == nullptr || widget == this || !widget->mVisible)
        return;
    AddExtraWidget(widget);
    DrawWidgetAt(g, widget, true);
}

int32_t SimpleDialog::RunModal(const LarkString& header, const LarkString& lines, int32_t buttonMode,
                               const LarkString& footer)
{
    WidgetManager* manager = gLarkApp != nullptr ? gLarkApp->mWidgetManager : nullptr;
    Widget* focus = manager != nullptr ? manager->mFocusWidget : nullptr;
    LarkString shownFooter;
    // A footer-mode dialog with no footer gets the OK caption on its button.
    if (buttonMode == BUTTONS_FOOTER)
        shownFooter = footer.IsEmpty() ? GetButtonCaption(kCaptionOk) : footer;
    auto* dialog = new SimpleDialog(0, true, header, lines, shownFooter, buttonMode);
    const int32_t height = dialog->GetPreferredHeight(300);
    // A 300-pixel wide dialog, centred across the app and 50 pixels from the top.
    dialog->Resize((AppWidth(manager) - 300) / 2, 50, 300, height);
    if (gLarkApp == nullptr)
    {
        // With no app to show it, the dialog is deleted and kNoResult is returned.
        delete dialog;
        return kNoResult;
    }
    gLarkApp->AddDialogObject(dialog);
    const int32_t result = dialog->WaitForResult(false);
    gLarkApp->KillDialogObject(dialog);
    // Gives focus back to the widget that had it before the dialog opened.
    if (manager != nullptr && focus != nullptr)
        manager->SetFocus(focus);
    return result;
}

void SimpleDialog::InstallDefaultSkin()
{
    InstallDefaultDialogSkin();
}

void SimpleDialog::ClearGlobalSkin()
{
    ClearGlobalDialogSkin();
}

}
