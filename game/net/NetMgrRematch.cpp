// The rematch question of NetMgr: asking, answering, withdrawing, and the
// restart that both machines take as one step.
//
// The deciding machine restarts at once and sends the level with the
// rematch mark (message 8); everything it sent before belongs to the old
// duel and arrives before the mark, everything after to the new one. The
// other machine restarts when the mark arrives and confirms (message 13);
// whatever it sent between the decision and its restart is dropped by the
// deciding machine. A machine that agreed and waits for the mark stands
// still, so a shot of the old duel cannot end there meanwhile.
#include "net/NetMgr.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "debug/Trace.h"
#include "net/DuelMessages.h"
#include "net/NetDuelLink.h"
#include "play/Board.h"
#include "play/DuelState.h"
#include "play/GameLogic.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

namespace Lark
{

bool NetMgr::IsWaitingForRematch() const
{
    return mRematch == kRematchAgreed || (mRematch == kRematchAsking && mRematchCrossed);
}

void NetMgr::AskRematch()
{
    if (!IsConnected() || GetNetDuelLogic() == nullptr)
        return;
    // The opponent asked first: asking back is saying yes.
    if (mRematch == kRematchAsked)
    {
        AnswerRematch(true);
        return;
    }
    if (mRematch != kRematchNone)
        return;
    mApp->SetDialogsVisible(false);
    ShowNotice(kDialogRematchWait, GetLocString(79), GetLocStringFormatted(80, GetPlayerName(mRemoteIndex)),
               1);
    mRematch = kRematchAsking;
    mRematchCrossed = false;
    SendRematchMsg(true, false);
}

void NetMgr::AnswerRematch(bool accepted)
{
    ClosePostGameDialogs();
    if (mRematch != kRematchAsked)
        return;
    mRematch = accepted ? kRematchAgreed : kRematchNone;
    SendRematchMsg(false, accepted);
}

void NetMgr::WithdrawRematch()
{
    if (mRematch != kRematchAsking)
        return;
    mRematch = kRematchNone;
    mRematchCrossed = false;
    DuelRematch withdrawn;
    withdrawn.mAccepted = true;
    withdrawn.mWithdrawn = true;
    SendRematchMsg(withdrawn);
}

void NetMgr::CheckRematchDialogs()
{
    if (mRematch == kRematchAsking && mApp->GetDialog(kDialogRematchWait) == nullptr)
        WithdrawRematch();
    else if (mRematch == kRematchAsked && mApp->GetDialog(kDialogRematchAsked) == nullptr)
    {
        mRematch = kRematchNone;
        SendRematchMsg(false, false);
    }
}

LarkString NetMgr::RematchQuestionHeader(GameLogic* duel)
{
    const auto* state = dynamic_cast<const DuelState*>(duel);
    return GetLocString(state != nullptr && state->IsDuelOver() ? 76 : 83);
}

void NetMgr::ShowRematchQuestion()
{
    mApp->SetDialogsVisible(false);
    NetDuelLink* duel = GetNetDuelLogic();
    Dialog* dialog = mApp->DoDialog(kDialogRematchAsked, true,
                                    RematchQuestionHeader(duel != nullptr ? duel->GetNetLogic() : nullptr),
                                    GetLocStringFormatted(78, GetPlayerName(mRemoteIndex)), LarkString(),
                                    Dialog::BUTTONS_YES_NO);
    if (dialog == nullptr)
        return;
    dialog->mDialogListener = this;
    if (dialog->mYesButton != nullptr)
        dialog->mYesButton->mLabel = GetLocString(83);
    if (dialog->mNoButton != nullptr)
        dialog->mNoButton->mLabel = GetLocString(84);
}

void NetMgr::OnRematch(DataReader& in)
{
    DuelRematch fields;
    fields.Read(in);
    if (fields.mRestarted)
    {
        // From here on the other machine speaks of the new duel.
        mDropOldDuel = false;
        return;
    }
    if (fields.mWithdrawn)
    {
        OnRematchWithdrawn();
        return;
    }
    if (fields.mRequest)
    {
        OnRematchRequest();
        return;
    }
    // An answer to a question this machine has withdrawn meanwhile: the
    // withdrawal tells the other machine, nothing restarts.
    if (mRematch != kRematchAsking)
        return;
    if (fields.mAccepted)
    {
        RestartForRematch();
        return;
    }
    mRematch = kRematchNone;
    mRematchCrossed = false;
    mApp->SetDialogsVisible(false);
    ShowNotice(kDialogRematchWait, GetLocString(81), GetLocStringFormatted(82, GetPlayerName(mRemoteIndex)));
}

void NetMgr::OnRematchRequest()
{
    if (mRematch == kRematchAsking)
    {
        // Both asked at once: one restart, player 0's. Player 1 keeps its
        // own question standing until the restart arrives, in case the
        // opponent's is withdrawn and its own gets answered instead.
        if (GetLocalIndex() == 0)
            RestartForRematch();
        else
            mRematchCrossed = true;
        return;
    }
    if (mRematch == kRematchAgreed)
        return;
    mRematch = kRematchAsked;
    ShowRematchQuestion();
}

void NetMgr::OnRematchWithdrawn()
{
    if (mRematch == kRematchAsked)
    {
        mRematch = kRematchNone;
        ClosePostGameDialogs();
    }
    else if (mRematch == kRematchAgreed)
        mRematch = kRematchNone; // the old duel goes on
    else if (mRematch == kRematchAsking)
        mRematchCrossed = false; // the opponent will answer this machine's question
}

void NetMgr::PrepareRematch()
{
    // What the other machine still sends of the old turn must not open it
    // again here, and neither player is ready for the new duel before
    // saying so: ready flags left from the old one would let its first
    // shooter start while the other machine still sets the new duel up.
    mTurnOpen = false;
    ClearReadyFlags();
    RefreshDuelDialogs();
    if (NetDuelLink* duel = GetNetDuelLogic())
        duel->PrepareRematch();
}

void NetMgr::RestartForRematch()
{
    mRematch = kRematchNone;
    mRematchCrossed = false;
    PrepareRematch();
    mApp->KillAllDialogs();
    mDropOldDuel = true;
    mMarkNewLevel = true;
    mMarkedLevelSent = false;
    LogPrintf("NetMgr: the rematch with %s starts", GetPeerText().c_str());
    if (auto* board = static_cast<Board*>(mApp->mBoard); board != nullptr && board->GetLogic() != nullptr)
        board->RestartGame();
    else if (NetDuelLink* duel = GetNetDuelLogic(); duel != nullptr && duel->GetNetLogic() != nullptr)
        duel->GetNetLogic()->RestartGame();
    mMarkNewLevel = false;
    // The other machine stands still until the level comes: without one
    // the two duels cannot meet again.
    if (!mMarkedLevelSent)
    {
        mHeldSends.clear();
        DropSession("the rematch's level could not be loaded");
        return;
    }
    SendHeldSends();
}

void NetMgr::FollowRematch()
{
    mRematch = kRematchNone;
    mRematchCrossed = false;
    LogPrintf("NetMgr: %s restarted the duel for the rematch", GetPeerText().c_str());
    ClosePostGameDialogs();
    PrepareRematch();
    // What this machine sends from here on belongs to the new duel (its
    // first turn begins as soon as the level is set).
    DuelRematch restarted;
    restarted.mAccepted = true;
    restarted.mRestarted = true;
    SendRematchMsg(restarted);
}

void NetMgr::ClosePostGameDialogs()
{
    mApp->KillDialog(kDialogRematchAsked);
    mApp->KillDialog(kDialogDuelOver);
    mApp->KillDialog(kDialogRematchWait);
    mApp->SetDialogsVisible(true);
}

}
