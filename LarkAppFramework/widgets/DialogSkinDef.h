#pragma once

#include "widgets/DialogSkin.h"

namespace Lark
{

// The skin that needs no resource files: it paints its images in memory
// (a black box with a white outline, grey button strips, a plain slider)
// and asks the application for system fonts.
class DialogSkinDef : public DialogSkin
{
public:
    DialogSkinDef();
    ~DialogSkinDef() override;

    DialogButton* CreateButton(int32_t id, ButtonListener* listener, const LarkString& label, Font* font) override;
    EditWidget* CreateEditWidget(int32_t id, EditListener* listener) override;
    ListWidget* CreateListWidget(int32_t id, ListListener* listener) override;

private:
    void MakeFonts();
    void MakeImages();
};

}
