#include "widgets/Dialog.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/fonts/SysFont.h"
#include "widgets/DialogListener.h"

namespace Lark
{

namespace
{
const char* const kDialogFace = "Arial Unicode MS";
const int kHeaderPointSize = 14;
const int kLinesPointSize = 12;
const int32_t kDefaultButtonHeight = 24;
const int32_t kTextGap = 8;

// The platform's system font (one that draws its text), else the metrics-only
// one when there is no application or the platform makes none.
Font* MakeDialogFont(int pointSize)
{
    Font* font = gLarkApp != nullptr ? gLarkApp->CreateSysFont(kDialogFace, pointSize, false, false, false, false)
                                     : nullptr;
    return font != nullptr ? font : new SysFont(kDialogFace, pointSize);
}
}

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int32_t dialogId, bool isModal,
               const LarkString& header, const LarkString& lines, const LarkString& footer,
               int32_t buttonMode)
    : mDialogListener(gLarkApp), mComponentImage(componentImage), mHeader(header), mLines(lines),
      mFooter(footer), mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage != nullptr ? buttonComponentImage->GetHeight()
                                                    : kDefaultButtonHeight),
      mId(dialogId), mIsModal(isModal)
{
}

Dialog::~Dialog()
{
    delete mHeaderFont;
    delete mLinesFont;
}

void Dialog::EnsureFonts()
{
    if (mHeaderFont == nullptr)
        mHeaderFont = MakeDialogFont(kHeaderPointSize);
    if (mLinesFont == nullptr)
        mLinesFont = MakeDialogFont(kLinesPointSize);
}

int32_t Dialog::GetPreferredHeight(int32_t width)
{
    EnsureFonts();
    const BoxMargins& b = mBackgroundInsets;
    const BoxMargins& c = mContentInsets;
    int32_t height = c.mTop + c.mBottom + b.mTop + b.mBottom;
    bool text = false;
    if (!mHeader.IsEmpty())
    {
        height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        text = true;
    }
    if (!mLines.IsEmpty())
    {
        if (text)
            height += mSpacing;
        Graphics measure;
        measure.SetFont(mLinesFont);
        int32_t textWidth = width - c.mLeft - c.mRight - b.mLeft - b.mRight - 4;
        height += Graphics::GetWordWrappedHeight(&measure, textWidth, mLines,
                                                 mLinesFont->GetLineSpacing() + mLineSpacingOffset);
        text = true;
    }
    if (!mFooter.IsEmpty() && mButtonMode != BUTTONS_FOOTER)
    {
        if (text)
            height += kTextGap;
        height += mHeaderFont->GetLineSpacing();
        text = true;
    }
    if (mButtonMode != BUTTONS_NONE)
        height += mButtonHeight + mExtraButtonSpace + (text ? kTextGap : 0) + kTextGap;
    return height;
}

bool Dialog::IsModal()
{
    return mIsModal;
}

bool Dialog::IsReported(int id) const
{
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
    mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(mId, id);
}

void Dialog::ButtonDownTick(int) {}

}
