// The rematch question of NetMgr: asking, answering, withdrawing, and the
// restart that both machines take as one step.
//
// The asker numbers each question, and everything said about it names that
// number: an answer, a withdrawal, the restart's mark and its confirmation.
// Whatever names a question that is no longer in hand (one withdrawn, or
// one already answered by the game closing it) is stale and dropped, so an
// answer to an earlier question can never settle a newer one.
//
// Only the asker decides, when a yes to its current question arrives. It
// follows what it heard of the other machine's turn to its end, restarts at
// once and sends the level with the rematch mark; everything it sent before
// belongs to the old duel and arrives before the mark, everything after to
// the new one. The other machine stood still from its yes on; when the mark
// arrives it follows what it heard of the decider's turn to its end,
// restarts on the marked level and confirms. So both leave the old duel at
// the same point: a shot or a duel that ended on one ended on both, and
// both recorded it. Whatever the other machine sent between the decision
// and its restart (its old duel, its questions and answers about it) is
// dropped by the deciding machine.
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
    mQuestion = DuelRematch::NextQuestion(mQuestion);
    SendRematchMsg(true, false, mQuestion);
}

void NetMgr::AnswerRematch(bool accepted)
{
    ClosePostGameDialogs();
    if (mRematch != kRematchAsked)
        return;
    SendRematchMsg(false, accepted, mHeldQuestion);
    if (!accepted)
    {
        mRematch = kRematchNone;
        mHeldQuestion = 0;
        return;
    }
    mRematch = kRematchAgreed;
    mRematchWait = 0;
    ShowRematchWait();
}

void NetMgr::WithdrawRematch()
{
    if (mRematch != kRematchAsking)
        return;
    mRematch = kRematchNone;
    DuelRematch withdrawn;
    withdrawn.mAccepted = true;
    withdrawn.mWithdrawn = true;
    withdrawn.mQuestion = mQuestion;
    SendRematchMsg(withdrawn);
}

void NetMgr::CheckRematchDialogs()
{
    switch (mRematch)
    {
    case kRematchAsking:
        if (mApp->GetDialog(kDialogRematchWait) == nullptr)
            WithdrawRematch();
        break;
    case kRematchAsked:
        if (mApp->GetDialog(kDialogRematchAsked) == nullptr)
        {
            mRematch = kRematchNone;
            SendRematchMsg(false, false, mHeldQuestion);
            mHeldQuestion = 0;
        }
        break;
    case kRematchAgreed:
        if (++mRematchWait > kRematchWaitUpdates)
            StopWaitingForRematch();
        else if (mApp->GetDialog(kDialogRematchWait) == nullptr)
            ShowRematchWait(); // closed by the game: the player still waits
        break;
    case kRematchNone:
        break;
    }
}

void NetMgr::StopWaitingForRematch()
{
    LogPrintf("NetMgr: the rematch with %s did not start within %d updates; the duel goes on",
              GetPeerText().c_str(), kRematchWaitUpdates);
    mRematch = kRematchNone;
    // Counts as a no on both machines. Should the other machine have
    // restarted meanwhile after all, its marked level still comes, and this
    // one follows it.
    SendRematchMsg(false, false, mHeldQuestion);
    mHeldQuestion = 0;
    mApp->SetDialogsVisible(false);
    ShowNotice(kDialogRematchWait, GetLocString(81),
               GetLocStringFormatted(kRematchNotStartedText, GetPlayerName(mRemoteIndex)));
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

// Nothing to press: the wait ends with the restart, the withdrawal or the
// wait's bound.
void NetMgr::ShowRematchWait()
{
    mApp->SetDialogsVisible(false);
    Dialog* dialog = mApp->DoDialog(kDialogRematchWait, true, GetLocString(79),
                                    GetLocStringFormatted(kRematchStartsText, GetPlayerName(mRemoteIndex)),
                                    LarkString(), Dialog::BUTTONS_NONE);
    if (dialog != nullptr)
        dialog->mDialogListener = this;
}

void NetMgr::OnRematch(DataReader& in)
{
    DuelRematch fields;
    fields.Read(in);
    if (fields.mRestarted)
    {
        // From here on the other machine speaks of the new duel.
        if (mDropOldDuel && fields.mQuestion == mNewDuelQuestion)
            mDropOldDuel = false;
        return;
    }
    // Said before the other machine restarted: about the old duel, which
    // this machine has left.
    if (mDropOldDuel)
        return;
    if (fields.mWithdrawn)
        OnRematchWithdrawn(fields.mQuestion);
    else if (fields.mRequest)
        OnRematchRequest(fields.mQuestion);
    else
        OnRematchAnswer(fields.mQuestion, fields.mAccepted);
}

void NetMgr::OnRematchRequest(uint8_t question)
{
    if (mRematch == kRematchAsking)
    {
        // Both asked at once: one question stays, player 1's. Player 0
        // withdraws its own and says yes to it; player 1 waits for that yes
        // (and that withdrawal) and does not take player 0's question.
        if (GetLocalIndex() != 0)
            return;
        WithdrawRematch();
        mRematch = kRematchAsked;
        mHeldQuestion = question;
        AnswerRematch(true);
        return;
    }
    // A peer that keeps to the exchange withdraws a question before it
    // asks again, and asks no question of the old duel once it decided.
    if (mRematch == kRematchAgreed)
        return;
    mRematch = kRematchAsked;
    mHeldQuestion = question;
    ShowRematchQuestion();
}

void NetMgr::OnRematchWithdrawn(uint8_t question)
{
    if ((mRematch != kRematchAsked && mRematch != kRematchAgreed) || question != mHeldQuestion)
        return; // a question this machine no longer holds, or never took
    const bool agreed = mRematch == kRematchAgreed;
    mRematch = kRematchNone;
    mHeldQuestion = 0;
    if (agreed)
    {
        // The old duel goes on.
        mApp->KillDialog(kDialogRematchWait);
        mApp->SetDialogsVisible(true);
        return;
    }
    ClosePostGameDialogs();
}

void NetMgr::OnRematchAnswer(uint8_t question, bool accepted)
{
    // An answer to a question this machine has withdrawn or asked before
    // the one it asks now: the withdrawal tells the other machine.
    if (mRematch != kRematchAsking || question != mQuestion)
    {
        LogPrintf("NetMgr: %s answered question %d, which is not the one asked now (%d); dropped",
                  GetPeerText().c_str(), question, mRematch == kRematchAsking ? mQuestion : 0);
        return;
    }
    if (accepted)
    {
        RestartForRematch();
        return;
    }
    mRematch = kRematchNone;
    mApp->SetDialogsVisible(false);
    ShowNotice(kDialogRematchWait, GetLocString(81), GetLocStringFormatted(82, GetPlayerName(mRemoteIndex)));
}

void NetMgr::PrepareRematch(int starter)
{
    // First the duel leaves its old turn where the other machine left it;
    // then what the other machine still sends of the old turn must not open
    // it again here, and neither player is ready for the new duel before
    // saying so: ready flags left from the old one would let its first
    // shooter start while the other machine still sets the new duel up.
    if (NetDuelLink* duel = GetNetDuelLogic())
        duel->PrepareRematch(starter);
    mTurnOpen = false;
    ClearReadyFlags();
    RefreshDuelDialogs();
}

void NetMgr::RestartForRematch()
{
    mRematch = kRematchNone;
    LogPrintf("NetMgr: the rematch with %s starts", GetPeerText().c_str());
    BeginOwnNewDuel(-1, mQuestion,
                    [this]
                    {
                        if (auto* board = static_cast<Board*>(mApp->mBoard);
                            board != nullptr && board->GetLogic() != nullptr)
                            board->RestartGame();
                        else if (NetDuelLink* duel = GetNetDuelLogic();
                                 duel != nullptr && duel->GetNetLogic() != nullptr)
                            duel->GetNetLogic()->RestartGame();
                    });
}

void NetMgr::LeaveOldDuel(int starter)
{
    PrepareRematch(starter);
    // No dialog of the old duel stays: its next-shot dialog would stand
    // over the new duel's first turn, which then never begins (the board
    // holds its game under it) or begins as the old duel's turn. That
    // includes one the board has set aside while a developer's key acts.
    // A notice of the player's files is no part of the duel and stays
    // (the board puts it back when it had set it aside).
    mApp->KillGameDialogs();
    gDiscardKeptDialog = true;
}

bool NetMgr::BeginOwnNewDuel(int starter, uint8_t question, const std::function<void()>& setUp)
{
    LeaveOldDuel(starter);
    mRestartQuestion = question;
    BeginNewDuel();
    setUp();
    mRestartQuestion = 0;
    // The other machine stays in the old duel, or stands still after its
    // yes, until the level comes: without one the two duels cannot meet
    // again.
    if (EndNewDuel())
        return true;
    DropSession("the new duel's level could not be loaded");
    return false;
}

void NetMgr::BeginNewDuel()
{
    if (mNewDuelDepth++ == 0)
        mNewDuelLevelSent = false;
}

bool NetMgr::EndNewDuel()
{
    if (mNewDuelDepth == 0 || --mNewDuelDepth > 0)
        return true;
    // No level went: what was held is not of a new duel after all.
    if (!mNewDuelLevelSent)
        SendHeldSends();
    return mNewDuelLevelSent;
}

void NetMgr::FollowNewDuel(uint8_t question, int starter)
{
    mRematch = kRematchNone;
    mHeldQuestion = 0;
    LogPrintf("NetMgr: %s began a new duel; this machine follows", GetPeerText().c_str());
    ClosePostGameDialogs();
    LeaveOldDuel(starter);
    // What this machine sends from here on belongs to the new duel (its
    // first turn begins as soon as the level is set).
    DuelRematch restarted;
    restarted.mAccepted = true;
    restarted.mRestarted = true;
    restarted.mQuestion = question;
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
