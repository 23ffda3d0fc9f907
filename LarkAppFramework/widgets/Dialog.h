#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

class DialogListener;
class Font;
class Image;

// The framework's message-box widget: a header line, word-wrapped body
// lines and a footer line, with none, one or two standard buttons along the
// bottom (ids 1000 and 1001). It reports its buttons to its DialogListener
// under its own id and does not close itself: the listener (by default the
// application) decides.
//
// This is the part the application's dialog table works with: identity,
// modality, result, preferred height and the button reports. Drawing, the
// button widgets and dragging come with the widget toolkit.
class Dialog : public Widget, public ButtonListener
{
public:
    // Button modes.
    enum
    {
        BUTTONS_NONE = 0,
        BUTTONS_YES_NO = 1,
        BUTTONS_OK_CANCEL = 2,
        BUTTONS_FOOTER = 3 // one button 1000 captioned with the footer
    };
    static constexpr int32_t kFirstButtonId = 1000;
    static constexpr int32_t kSecondButtonId = 1001;
    static constexpr int32_t kNoResult = 0x7FFFFFFF;

    DialogListener* mDialogListener; // the application by default; not owned
    Image* mComponentImage;          // background; null for the default frame; not owned
    LarkString mHeader;
    LarkString mLines;
    LarkString mFooter;
    int32_t mButtonMode;
    Font* mHeaderFont = nullptr;    // owned; made on first need
    Font* mLinesFont = nullptr;     // owned; made on first need
    int32_t mLineSpacingOffset = 0; // added to the body font's line spacing
    int32_t mButtonHeight;          // the button image's height, else 24
    BoxMargins mBackgroundInsets;
    BoxMargins mContentInsets{24, 24, 24, 24};
    int32_t mSpacing = 10;         // below the header
    int32_t mExtraButtonSpace = 0; // above the buttons, in the preferred height
    int32_t mId;
    bool mIsModal;
    int32_t mResult = kNoResult;           // the id of the button that closed it
    Widget* mDefaultFocusWidget = nullptr; // gets the focus when the dialog is shown; not owned
    bool mPassAllButtons = false;          // report buttons other than 1000-1002 too

    // Both images may be null; neither is owned.
    Dialog(Image* componentImage, Image* buttonComponentImage, int32_t dialogId, bool isModal,
           const LarkString& header, const LarkString& lines, const LarkString& footer, int32_t buttonMode);
    ~Dialog() override;

    // The height the texts, insets and buttons need at this width.
    virtual int32_t GetPreferredHeight(int32_t width);
    virtual bool IsModal();

    // From the dialog's buttons: ids 1000-1002 (all with mPassAllButtons)
    // go to the listener; a release also becomes the result.
    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;
    void ButtonDownTick(int id) override;

protected:
    void EnsureFonts();

private:
    bool IsReported(int id) const;
};

}
