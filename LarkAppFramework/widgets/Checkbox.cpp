/*
 * A toggle widget: any mouse press inverts mChecked, plays its sample if one is set, tells the
 * listener and asks for a redraw, while SetChecked sets the state from code and tells the listener
 * only when asked.
 */
#include "widgets/Checkbox.h"

#include "widgets/CheckboxListener.h"
#include "widgets/WidgetImageDraw.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"

namespace Lark
{

Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int32_t id, CheckboxListener* listener)
    : mListener(listener), mId(id), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage)
{
    mHandCursor = true;
}

Checkbox::~Checkbox() = default;

void Checkbox::SetChecked(bool checked, bool tell)
{
    mChecked = checked;
    // With tell false the state changes silently, for setting it from code without an echo.
    if (tell && mListener != nullptr)
        mListener->CheckboxChecked(mId, checked);
    MarkDirty();
}

bool Checkbox::IsChecked()
{
    return mChecked;
}

void Checkbox::MouseDownButton(int32_t, int32_t, int32_t, int32_t)
{
    if (mSoundId >= 0 && gLarkApp != nullptr)
        gLarkApp->PlaySample(mSoundId);
    mChecked = !mChecked;
    if (mListener != nullptr)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

void Checkbox::Draw(Graphics* g)
{
    // Sprite mode: both rectangles cut from mUncheckedImage, chosen by the checked state.
    if (mCheckedRect.mWidth != 0 && mUncheckedImage != nullptr)
    {
        g->DrawImageSrc(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
        return;
    }
    if (mUncheckedImage != nullptr && mCheckedImage != nullptr)
    {
        WidgetImageDraw::DrawImage(g, mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
        return;
    }
    // With only one of the two images the check box draws nothing.
    if (mUncheckedImage != nullptr || mCheckedImage != nullptr)
        return;
    g->SetColor(mOutlineColor);
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(mBackgroundColor);
    // A one-pixel outline around the background, and when checked a cross of two diagonals inside
    // it.
    g->FillRect(1, 1, mWidth - 2, mHeight - 2);
    if (!mChecked)
        return;
    g->SetColor(mCheckColor);
    g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
    g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
}

}
