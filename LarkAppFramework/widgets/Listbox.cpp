/*
 * Builds a list, its scroll bar and an overlay child, taking them from a DialogSkin when one is
 * given, and lays them out inside signed insets, narrowing the list by the cached bar width while
 * the bar is visible. The frame image is drawn under the children by Draw or over them by
 * DrawOverlay, as mFrameOnTop selects.
 */
#include "widgets/Listbox.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/DialogSkin.h"
#include "widgets/ListWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/SimpleOverlayDraw.h"
#include "widgets/WidgetSysFont.h"

namespace Lark
{

Listbox* DialogSkin::CreateListbox(int32_t id, ListListener* listener) { return new Listbox(id, listener, this); }

Listbox::Listbox(int32_t id, ListListener* listener, DialogSkin* skin)
{
    if (skin != nullptr)
    {
        mFrameImage = skin->mListboxBackground;
        mList = skin->CreateListWidget(id, listener);
        mScrollbar = skin->CreateScrollbar(0, mList);
    }
    else
    {
        mOwnFont = CreateWidgetSysFont("Tahoma", 8);
        mList = new ListWidget(id, mOwnFont, listener);
        mScrollbar = new ScrollbarWidget(0, mList);
        mScrollbar->Resize(0, 0, 16, 0);
    }
    mScrollbar->SetAutoHide(true);
    mList->mScrollbar = mScrollbar;
    // The width is cached here, from the skin's bar or the 16 set above, so GetListRect can
    // subtract it while the bar is shown.
    mScrollbarWidth = mScrollbar->mWidth;
    mOverlayDraw = new SimpleOverlayDraw(this);
    mOverlayDraw->mClip = false;
    AddWidget(mList);
    AddWidget(mScrollbar);
    AddWidget(mOverlayDraw);
}

Listbox::~Listbox()
{
    // Children are detached before they are deleted; mOwnFont goes after mList, which keeps a
    // pointer to it, and is null when a skin supplied the font.
    RemoveAllWidgets(false, false);
    delete mOverlayDraw;
    delete mScrollbar;
    delete mList;
    delete mOwnFont;
}

Rect Listbox::GetListRect()
{
    const BoxMargins& in = mListInsets;
    // With width 200 and insets left 2, right -2, the list starts at x 2 and is 196 wide.
    Rect r(in.mLeft, in.mTop, mWidth + in.mRight - in.mLeft, mHeight + in.mBottom - in.mTop);
    if (mScrollbar->mVisible)
        r.mWidth -= mScrollbarWidth;
    return r;
}

Rect Listbox::GetScrollbarRect()
{
    const BoxMargins& in = mScrollbarInsets;
    const int32_t s = mScrollbar->mWidth;
    return Rect(mWidth + in.mRight - s, in.mTop, s, mHeight + in.mBottom - in.mTop);
}

void Listbox::Layout()
{
    mList->ResizeRect(GetListRect());
    const Rect bar = GetScrollbarRect();
    mScrollbar->PlaceWithArrows(bar.mX, bar.mY, bar.mWidth, bar.mHeight);
    mOverlayDraw->Resize(0, 0, mWidth, mHeight);
}

void Listbox::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    Layout();
    // Resizing the list can show or hide the scroll bar.
    if (mList->mWidth != GetListRect().mWidth)
        Layout();
}

void Listbox::DrawFrame(Graphics* g)
{
    if (mFrameImage != nullptr)
        g->DrawImageBoxWhole(Rect(0, 0, mWidth, mHeight), mFrameImage);
}

void Listbox::Draw(Graphics* g)
{
    if (!mFrameOnTop)
        DrawFrame(g);
}

void Listbox::DrawOverlay(Graphics* g)
{
    if (mFrameOnTop)
        DrawFrame(g);
}

void Listbox::MouseWheel(int32_t steps) { mList->MouseWheel(steps); }

void Listbox::SetFont(Font* font) { mList->SetFont(font); }

void Listbox::EnsureLineVisible(int32_t index)
{
    if (index < 0)
        return;
    const double v = mScrollbar->mPosition;
    const double p = mList->mPageSize;
    if (v > index || index >= v + p - 1)
        mScrollbar->SetValue(index - p / 2);
}

void Listbox::EnsureSelectionVisible() { EnsureLineVisible(mList->mSelection); }

}
