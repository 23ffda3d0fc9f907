/*
 * Gives a button the shared game look by setting its click sound, its hover fade speeds and its
 * cursor flag.
 */
#include "dialogs/GameButtonLook.h"

#include "widgets/ButtonWidget.h"
#include "widgets/DialogSkin.h"

namespace Lark
{

void ApplyGameButtonLook(ButtonWidget* button, bool handCursor)
{
    if (gDialogSkin)
        button->mSoundId = gDialogSkin->mClickSoundId;
    button->mFadeInSpeed = 0.2;
    button->mFadeOutSpeed = 0.2;
    button->mHandCursor = handCursor;
}

}
