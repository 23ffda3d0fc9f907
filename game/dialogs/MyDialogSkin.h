#pragma once

#include "widgets/DialogSkin.h"

namespace Lark
{

// The game's look for every skinned dialog and control: its frame, button,
// slider, check box and inner-window pictures, its fonts and click sound,
// and its controls in the game's colours. Each dialog it dresses gets a
// MyDialogSkinInst that draws the frame with corner ornaments; dialog
// headers get a dark outline and shrink until they fit the screen.
//
// Installed once the loading thread has bound the game's resources; the
// slots borrow the bound pictures and fonts (none is owned).
class MyDialogSkin : public DialogSkin
{
public:
    // A header wider than this (with its insets) shrinks, logical pixels.
    static constexpr int32_t kMaxHeaderWidth = 1003;
    // Dialogs at least this large show the corner ornaments.
    static constexpr int32_t kCornerMinWidth = 215;
    static constexpr int32_t kCornerMinHeight = 165;
    // A single footer button is centred at least this wide (except in the
    // options dialog, which keeps the full-width button).
    static constexpr int32_t kFooterButtonMinWidth = 256;
    static constexpr int32_t kOptionsDialogId = 32;
    // Room above the first line of a dialog without a header (the frame's
    // top border and stripe reach 16 pixels down).
    static constexpr int32_t kUntitledTopGap = 10;

    MyDialogSkin();
    ~MyDialogSkin() override;

    DialogButton* CreateButton(int32_t id, ButtonListener* listener, const LarkString& label, Font* font) override;
    SimpleCheckbox* CreateCheckbox(const LarkString& label, int32_t id, CheckboxListener* listener) override;
    ComboBox* CreateComboBox(int32_t id, ListListener* listener) override;
    EditWidget* CreateEditWidget(int32_t id, EditListener* listener) override;
    MultilineEditWidget* CreateMultilineEdit() override;
    SimpleLabel* CreateLabel(const LarkString& text, Font* font) override;
    Listbox* CreateListbox(int32_t id, ListListener* listener) override;
    ListWidget* CreateListWidget(int32_t id, ListListener* listener) override;
    ScrollbarWidget* CreateScrollbar(int32_t id, ScrollListener* listener) override;
    // Called at the end of every SimpleDialog constructor.
    void InitDialog(SimpleDialog* dialog) override;
    // Shrinks the header font in steps of 10% (to 50% at most) while the
    // header is wider than kMaxHeaderWidth; widens the dialog to the header.
    void FitDialog(SimpleDialog* dialog) override;
};

}
