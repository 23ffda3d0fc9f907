#include "common/GameWidgets.h"

#include "app/LarkAppBase.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/fonts/ImageFont.h"
#include "text/LarkString.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

namespace
{

// Game buttons draw their label this far above the skin's place, pixels.
constexpr int kGameButtonLabelOffsetY = -7;
// Attached tips wait twice as long as others before they show, updates.
constexpr int kAttachedTipDelay = 40;

// The picture a button shows: a dialog button's icon, else its normal
// image; null when it has neither.
Image* WidgetImage(ButtonWidget* button)
{
    if (auto* dialogButton = dynamic_cast<DialogButton*>(button); dialogButton != nullptr && dialogButton->mIcon)
        return dialogButton->mIcon;
    return button->mNormalImage;
}

}

DialogButton* CreateGameButton(int id, ButtonListener* listener, const LarkString& label)
{
    if (!gDialogSkin)
        return nullptr;
    DialogButton* button =
        gDialogSkin->CreateButtonWithImage(id, listener, IMAGE_UI_DIALOG_BUTTON_BIG, label, FONT_ACME_NORMAL_SHADOW);
    if (button == nullptr)
        return nullptr;
    button->mTextOffsetY = kGameButtonLabelOffsetY;
    // The button keeps its own copy of the font, so the tag stays with it.
    if (ImageFont* font = dynamic_cast<ImageFont*>(button->mFont))
        font->AddTag("Shadow");
    return button;
}

void AttachToolTip(Widget* widget, int textId)
{
    ButtonWidget* button = dynamic_cast<ButtonWidget*>(widget);
    if (button == nullptr)
        return;
    ToolTipHelper* tip = new ToolTipHelper(button);
    tip->mTextId = textId;
    tip->mDelay = kAttachedTipDelay;
    tip->SetPicture(WidgetImage(button), 0);
    button->mToolTip = tip;
}

int MaxVisibleButtonWidth(ButtonWidget* a, ButtonWidget* b, ButtonWidget* c, ButtonWidget* d)
{
    int widest = 0;
    for (ButtonWidget* button : {a, b, c, d})
    {
        if (button != nullptr && button->mVisible)
            widest = std::max(widest, static_cast<int>(button->GetLabelWidth()));
    }
    return widest;
}

bool IsEditFieldFocused()
{
    if (gLarkApp == nullptr || gLarkApp->mWidgetManager == nullptr)
        return false;
    return dynamic_cast<EditWidget*>(gLarkApp->mWidgetManager->mFocusWidget) != nullptr;
}

}
