#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/ButtonListener.h"
#include "widgets/EditListener.h"
#include "widgets/ListListener.h"
#include "widgets/Widget.h"

#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

class ButtonWidget;
class DialogSkin;
class EditWidget;
class Font;
class Image;
class PopupList;

// A drop-down field: it shows the selected line of its pop-up list (or an
// edit field the player can type into); a click on it or on its arrow
// button opens or closes the list below it (above it near the bottom of
// the screen). Colours: 0 background, 1 border and arrow, 2 text.
class ComboBox : public Widget, public ListListener, public ButtonListener, public EditListener
{
public:
    PopupList* mPopup = nullptr;         // owned
    EditWidget* mEdit = nullptr;         // child; null: the selected line is drawn
    ListListener* mListener;             // not owned; may be null
    ButtonWidget* mArrowButton = nullptr; // child; may be null
    bool mArrowVisible = true;
    int32_t mId;
    int32_t mSelectedIndex = 0;
    int32_t mCloseCount = -1; // mUpdateCount when the list last closed
    Image* mBackgroundImage = nullptr; // not owned; nine-part box
    BoxMargins mTextInsets;
    int32_t mArrowGap = 0;
    int32_t mListOffset = 0;
    int32_t mClickSound = -1;
    int32_t mListMaxHeight = 200;
    bool mEditFollowsSelection = true;
    LarkString mDisplayText;

    ComboBox(int32_t id, ListListener* listener, DialogSkin* skin);
    ~ComboBox() override;

    // Once only; editListener null makes the combo box the edit's listener.
    void AddEditField(DialogSkin* skin, EditListener* editListener);
    void SetArrowButton(ButtonWidget* button);
    void SetArrowVisible(bool visible);
    void AddLine(const LarkString& text, bool sorted);
    void Clear();
    void SetSelection(int32_t index);
    LarkString GetSelectedText();
    LarkString GetEditText();
    void SetText(const LarkString& text);
    void SelectEditText();
    void SetFont(Font* font);
    void SetMissingCharReplacement(uint16_t character);
    void Toggle();

    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void ButtonPress(int id) override;
    void ListClicked(int id, int line, int clickCount) override;
    void ListClosed(int id) override;
    void ListDrawItem(Graphics* g, int id, int line, int y, const LarkString& text, int x, int textY) override;

private:
    int32_t FieldWidth() const;
    void DrawSelectedLine(Graphics* g, int32_t w);
    void DrawArrow(Graphics* g);
};

}
