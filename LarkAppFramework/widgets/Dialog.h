#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

#include "text/LarkString.h"

#include <cstdint>
#include <memory>

namespace Lark
{

class DialogButton;
class DialogListener;
class Font;
class Image;

// The framework's message-box widget: a header line, word-wrapped body
// lines and a footer line over a background, with none, one or two
// DialogButtons along the bottom (ids 1000 and 1001). It reports its buttons
// to its DialogListener under its own id and does not close itself: the
// listener (by default the application) decides. It can be dragged, made
// modal, waited on and can darken the screen behind it.
//
// The buttons are not children: they are top-level widgets of the manager
// that follow the dialog (added, removed, shown, reordered with it), in the
// manager's coordinates. The dialog owns them and its fonts.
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
    // Colour indexes.
    enum
    {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6
    };
    // The captions of the standard buttons ("Yes", "No", "Ok", "Cancel"
    // until the application sets its own). Main thread.
    enum
    {
        kCaptionYes = 0,
        kCaptionNo = 1,
        kCaptionOk = 2,
        kCaptionCancel = 3
    };
    static void SetButtonCaptions(const LarkString& yes, const LarkString& no, const LarkString& ok,
                                  const LarkString& cancel);
    static const LarkString& GetButtonCaption(int index);

    static constexpr int32_t kFirstButtonId = 1000;
    static constexpr int32_t kSecondButtonId = 1001;
    static constexpr int32_t kNoResult = 0x7FFFFFFF;

    DialogListener* mDialogListener; // the application by default; not owned
    Widget* mKeyWidget = nullptr;    // gets the dialog's keys; not owned
    Image* mComponentImage;          // background; null for the default frame; not owned
    DialogButton* mYesButton = nullptr; // owned
    DialogButton* mNoButton = nullptr;  // owned
    LarkString mHeader;
    LarkString mFooter;
    LarkString mLines;
    // How far a dragged dialog may leave the manager's area (negative: outside).
    BoxMargins mDragBounds{-8, -8, -8, -8};
    int32_t mButtonMode;
    Font* mHeaderFont = nullptr; // owned; made on first need
    Font* mLinesFont = nullptr;  // owned; made on first need
    int32_t mLinesJustify = 0;   // -1 left, 0 centre, 1 right
    int32_t mLineSpacingOffset = 0;
    // A single button: 0 spans the width; above 0 a centred button at least this wide.
    int32_t mMinButtonWidth = 0;
    int32_t mButtonLabelPadding = 50;
    int32_t mButtonHeight; // the button image's height, else 24
    BoxMargins mBackgroundInsets;
    BoxMargins mContentInsets{24, 24, 24, 24};
    int32_t mSpacing = 10;         // below the header
    // Extra room above the first line when there is no header: a skin whose
    // frame has a title stripe along its top keeps the lines off it.
    int32_t mUntitledTopGap = 0;
    int32_t mExtraButtonSpace = 0; // above the buttons, in the preferred height
    bool mDraggable = true;
    bool mDragging = false;
    int32_t mGrabX = 0; // the grab point, dialog coordinates
    int32_t mGrabY = 0;
    int32_t mId;
    bool mIsModal;
    int32_t mResult = kNoResult; // the id of the button that closed it
    int32_t mContentBottom = 0;  // below the last text drawn
    Rect mTextRect;              // the body as last drawn
    int32_t mLastLineWidth = 0;
    int32_t mWidestLineWidth = 0;
    int32_t mButtonGap = 8;
    int32_t mButtonSideInset = 0;
    bool mDrawBackground = true;
    bool mStretchBackground = false;
    bool mPassAllButtons = false;     // report buttons other than 1000-1002 too
    bool mShowOnlyWhenTopmost = false;
    int32_t mDimAlpha = 0;            // above 0: the screen is darkened behind the dialog
    Widget* mDefaultFocusWidget = nullptr; // gets the focus when the dialog is shown; not owned
    // A modal dialog lets this widget below it (with its children) keep the
    // mouse: a hint that asks the player to use it. Not owned; set before
    // the dialog is shown; null for none.
    Widget* mMouseThrough = nullptr;
    // Escape presses this button (1000 or 1001); 0 for none.
    int32_t mEscapeButton = 0;

    // Both images may be null; neither is owned.
    Dialog(Image* componentImage, Image* buttonComponentImage, int32_t dialogId, bool isModal,
           const LarkString& header, const LarkString& lines, const LarkString& footer, int32_t buttonMode);
    ~Dialog() override;

    virtual void SetButtonFont(Font* font);
    // Keeps a copy.
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    // The height the texts, insets and buttons need at this width.
    virtual int32_t GetPreferredHeight(int32_t width);
    virtual bool IsModal();
    // Runs the application's loop until a button is clicked, the dialog
    // leaves the tree or the loop stops; with kill the application then
    // kills the dialog. The result, or kNoResult.
    virtual int32_t WaitForResult(bool kill);

    // From the dialog's buttons: ids 1000-1002 (all with mPassAllButtons)
    // go to the listener; a release also becomes the result.
    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;
    void ButtonDownTick(int id) override;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OrderChanged() override;
    void SetVisible(bool visible) override;
    void SetColor(int index, const Color& color) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseDrag(int32_t x, int32_t y) override;

    void EnsureFonts();
    // The bottom of the header and body at this width.
    int32_t GetTextBottom(int32_t width);
    void DrawBackground(Graphics* g);
    DialogButton* GetLeftButton();
    DialogButton* GetRightButton();

private:
    // What WaitForResult watches; it outlives the dialog, so a wait never
    // reads a dialog that the loop deleted.
    struct Watch
    {
        int32_t mResult = kNoResult;
        bool mInTree = false;
        bool mDestroyed = false;
    };

    bool IsReported(int id) const;
    void LayoutButtons();
    int32_t TextHeight(int32_t width, bool& anyText);
    void SetAppCursor(int32_t cursor);

    std::shared_ptr<Watch> mWatch;
};

}
