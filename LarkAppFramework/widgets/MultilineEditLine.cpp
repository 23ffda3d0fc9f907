/*
 * Passes a shown line's mouse, focus and draw events on to its MultilineEditWidget after the
 * EditWidget base has handled them, so the editor keeps its cross-line selection, focused line and
 * scrolling in step.
 */
#include "widgets/MultilineEditLine.h"

#include "widgets/MultilineEditWidget.h"
#include "widgets/WidgetScroller.h"

#include "graphics/Graphics.h"

namespace Lark
{

MultilineEditLine::MultilineEditLine(int32_t id, MultilineEditWidget* owner)
    : EditWidget(id, owner), mOwner(owner)
{
    mShowSelectionWithoutFocus = true;
    mMultiLine = true;
    mCopyFonts = false;
    mAcceptsFocus = true;
}

MultilineEditLine::~MultilineEditLine() = default;

void MultilineEditLine::Draw(Graphics* g)
{
    if (!g->IsRectVisible(0, 0, mWidth, mHeight))
        return;
    // Only lines inside the visible area are drawn, each mapping the editor's selection onto
    // itself just before.
    mOwner->UpdateLineSelection(this);
    EditWidget::Draw(g);
}

void MultilineEditLine::GotFocus()
{
    EditWidget::GotFocus();
    mOwner->mFocusedLine = this;
}

void MultilineEditLine::MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    EditWidget::MouseDownButton(x, y, button, count);
    mOwner->FixCursorAtNewline(this);
    mOwner->ClearSelection();
    // Runs after the base placed the cursor, so a following drag anchors the selection at the
    // pressed spot.
    mOwner->NotePress(this);
    mOwner->MarkDirty();
}

void MultilineEditLine::MouseDrag(int32_t x, int32_t y)
{
    EditWidget::MouseDrag(x, y);
    mOwner->FixCursorAtNewline(this);
    WidgetScroller* scroller = mOwner->mScroller;
    // Line coordinates become editor coordinates: the line's place in the scroller plus the
    // scroller's place, less its scroll.
    mOwner->MouseDrag(x + mX + scroller->mX - scroller->mScrollX, y + mY + scroller->mY - scroller->mScrollY);
}

void MultilineEditLine::MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    EditWidget::MouseUpButton(x, y, button, count);
    mOwner->FixCursorAtNewline(this);
    mOwner->StopAutoScroll();
    // Equal ends mean a click without movement, so no selection is left behind.
    if (mOwner->mAnchor == mOwner->mCurrent)
        mOwner->ClearSelection();
}

void MultilineEditLine::MouseWheel(int32_t steps)
{
    mOwner->MouseWheel(steps);
}

}
