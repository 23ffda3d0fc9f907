#pragma once

#include "widgets/EditListener.h"
#include "widgets/SimpleDialog.h"

#include <string>

namespace Lark
{

class EditWidget;

// A skinned dialog that asks for one line of text. With a remember id the
// text confirmed with button 1000 is kept in the settings value
// "SimpleInputDialog_" + id and offered, selected, the next time.
class SimpleInputDialog : public SimpleDialog, public EditListener
{
public:
    EditWidget* mEdit = nullptr; // child
    std::string mValueName;      // empty: the text is not remembered

    SimpleInputDialog(int32_t id, bool modal, const LarkString& header, const LarkString& lines,
                      const LarkString& footer, int32_t buttonMode);
    ~SimpleInputDialog() override;

    void AddedToManager(WidgetManager* manager) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t GetPreferredHeight(int32_t width) override;
    void ButtonDepress(int id) override;
    virtual LarkString GetText();
    // Acts as a press of button 1000.
    virtual void Accept();
    void EditWidgetText(int id, const LarkString& text) override;

    void LoadRememberedText(const std::string& id);
    // Puts text into the field, all of it selected.
    void SetEditText(const LarkString& text);

    // Settings keep 8-bit text: a text with a character above 255 is
    // stored as UTF-8 and read back as such.
    static std::string ToSettingText(const LarkString& text);
    static LarkString FromSettingText(const std::string& stored);
};

// Shows a modal input dialog (Ok and Cancel) and waits for it. On Ok the
// text becomes what was typed and the answer is true; on Cancel the text
// is left as it was.
bool RunSimpleInputDialog(LarkString& text, const LarkString& header, const LarkString& lines,
                          int32_t linesJustify, const std::string& rememberId, int32_t minWidth);

}
