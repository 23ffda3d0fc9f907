#pragma once

namespace Lark
{

class ButtonListener;
class ButtonWidget;
class DialogButton;
class LarkString;
class Widget;

// A button of the current dialog skin in the game's look: the game's
// button picture and button font, the label drawn 7 pixels higher, the
// font's "Shadow" tag on. Owned by the caller; null without a dialog skin.
DialogButton* CreateGameButton(int id, ButtonListener* listener, const LarkString& label);

// Gives a button the game's tool tip for the string-table text textId,
// shown after the mouse has rested on it for 40 updates, with the button's
// picture (cell 0 of a dialog button's icon, else of its normal image) when
// it has one. The button holds the tip by counted reference. Nothing for
// widgets that take no tool tip.
void AttachToolTip(Widget* widget, int textId);

// The widest label among the buttons given that exist and are visible; 0
// when none is.
int MaxVisibleButtonWidth(ButtonWidget* a, ButtonWidget* b, ButtonWidget* c = nullptr, ButtonWidget* d = nullptr);

// The widget with the keyboard focus is a text entry.
bool IsEditFieldFocused();

}
