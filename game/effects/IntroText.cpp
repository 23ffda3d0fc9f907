/*
 * Holds a mission title still, restarting its age each update, while the level flag is set and no
 * dialog is open (a missing app counts as none), or while the power-up or hint dialog is on top;
 * otherwise it ages and fades as a plain text particle.
 */
#include "effects/IntroText.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "play/GameLogic.h"

namespace Lark
{

namespace
{

constexpr int kPowerupDialogId = 34;
constexpr int kHintDialogId = 42;

}

IntroText::IntroText(GameLogic* logic) : mLogic(logic)
{
    mLife = 300;
    mFadeIn = 30;
    mFadeOut = 30;
    mId = kId;
    mVerticalAnchor = -1;
}

IntroText::~IntroText() = default;

bool IntroText::IsHeld() const
{
    const bool noDialog = gLarkApp == nullptr || gLarkApp->mDialogList.empty();
    if (noDialog && mLogic && mLogic->GetLevelFlag())
        return true;
    return IsTopDialog(kPowerupDialogId) || IsTopDialog(kHintDialogId);
}

bool IntroText::UpdateParticle()
{
    if (IsHeld())
    {
        mAge = -1;
        return true;
    }
    return TextParticle::UpdateParticle();
}

}
