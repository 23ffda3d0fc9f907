/*
 * The button holds no value of its own: clicking it applies the row's fixed button value, kept in
 * the bag, to every bound object.
 */
#include "widgets/PropEditButton.h"

#include "graphics/Graphics.h"
#include "graphics/ImageUtil.h"
#include "widgets/PropEdit.h"
#include "widgets/PropEditBag.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

PropEditButton::PropEditButton(PropEditBag* bag) : ButtonWidget(0, nullptr), mBag(bag)
{
    mListener = this;
    mHandCursor = true;
    if (GetDefaultSmallFont() != nullptr)
        SetFont(GetDefaultSmallFont());
}

LarkString PropEditButton::GetValueText()
{
    return mBag->mButtonValue;
}

// The value is fixed by the row, so text read from a source is ignored.
void PropEditButton::SetValueText(const LarkString&)
{
}

void PropEditButton::SetDisplayText(const LarkString&, const LarkString& label)
{
    mLabel = label;
    MarkDirty();
}

bool PropEditButton::HasEditableValue()
{
    return false;
}

void PropEditButton::ButtonDepress(int)
{
    // Focus goes back to the owner widget before the value is applied.
    if (mManager != nullptr && mBag->mOwnerWidget != nullptr)
        mManager->SetFocus(mBag->mOwnerWidget);
    mBag->Apply();
}

void PropEditButton::Draw(Graphics* g)
{
    ButtonWidget::Draw(g);
    if (mFocused)
        DrawPropEditFocus(g, mWidth, mHeight);
}

}
