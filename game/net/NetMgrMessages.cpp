// The duel messages of NetMgr: building and sending each type, and the
// receive loop with one handler per type.
#include "net/NetMgr.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "dialogs/PowerupDialog.h"
#include "debug/Trace.h"
#include "levels/LevelInstance.h"
#include "net/DataMsg.h"
#include "net/DuelMessages.h"
#include "net/NetChatOverlay.h"
#include "net/NetDuelLink.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "progress/BulwarkProfile.h"
#include "NetConnection.h"
#include "NetMsg.h"
#include "PhysObj.h"
#include "streams/DataReader.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <exception>

namespace Lark
{

// ---- Sending

void NetMgr::SendReliable(DataMsg& msg, bool batching)
{
    if (!mConnection || HoldsForNewDuelLevel(msg))
        return;
    mConnection->SetBatching(batching);
    mConnection->SendMsg(msg, NetAddr::Empty());
}

void NetMgr::SendUnreliable(DataMsg& msg)
{
    Send(msg);
}

void NetMgr::Send(DataMsg& msg)
{
    if (!HoldsForNewDuelLevel(msg))
        SendDuelMsg(mConnection.Get(), msg);
}

// A new duel begins its first turn (the ready report of its next-shot
// dialog, say) before its level is sent (the level is set, then sent): what
// the new duel says meanwhile waits, so that the other machine hears it
// after the level.
bool NetMgr::HoldsForNewDuelLevel(const DataMsg& msg)
{
    if (mNewDuelDepth == 0 || mNewDuelLevelSent || msg.GetType() == kDuelMsgNewLevel ||
        !IsDuelPlayMsg(msg.GetType()))
        return false;
    mHeldSends.emplace_back(msg.GetData(), msg.GetData() + msg.GetLength());
    return true;
}

void NetMgr::SendHeldSends()
{
    std::vector<std::vector<uint8_t>> held;
    held.swap(mHeldSends);
    for (const std::vector<uint8_t>& bytes : held)
    {
        DataMsg msg(bytes[0]);
        msg.WriteBytes(bytes.data() + 1, static_cast<int>(bytes.size()) - 1);
        SendDuelMsg(mConnection.Get(), msg);
    }
}

void NetMgr::SendHello()
{
    mTieBreak = MakeTieBreak();
    DuelHello hello;
    hello.mRemoteIndex = mRemoteIndex != 0;
    hello.mNoTimeOut = mNoTimeOut;
    if (BulwarkProfile* profile = mApp->GetCurrentProfile())
    {
        hello.mName = profile->GetPrintableName();
        hello.mPowerups = profile->GetSelectedPowerups();
        hello.mLevelsReached = profile->GetLevelsReached();
    }
    hello.mTieBreak = mTieBreak;
    DataMsg msg(kDuelMsgHello);
    hello.Write(msg);
    Send(msg);
}

void NetMgr::SendHelloReply(bool accepted)
{
    DuelHelloReply reply;
    reply.mAccepted = accepted;
    if (BulwarkProfile* profile = mApp->GetCurrentProfile())
    {
        reply.mName = profile->GetPrintableName();
        reply.mPowerups = profile->GetSelectedPowerups();
        reply.mLevelsReached = profile->GetLevelsReached();
    }
    DataMsg msg(kDuelMsgHelloReply);
    reply.Write(msg);
    Send(msg);
}

void NetMgr::SendGameState()
{
    NetDuelLink* duel = GetNetDuelLogic();
    if (duel == nullptr || duel->GetNetLevel() == nullptr)
        return;
    DataMsg msg(kDuelMsgGameState);
    WriteDuelLevelState(msg, *duel->GetNetLevel());
    Send(msg);
}

void NetMgr::SendChat(const LarkString& text)
{
    DataMsg msg(kDuelMsgChat);
    msg.WriteLarkString(NetChatOverlay::CleanChatText(text));
    Send(msg);
}

void NetMgr::SendTurnParams(int endUpdate, int counter, bool levelEnded, bool shotFlag)
{
    DuelTurnParams params;
    params.mLevelEnded = levelEnded;
    params.mShotFlag = shotFlag;
    params.mEndUpdate = endUpdate;
    params.mCounter = counter;
    DataMsg msg(kDuelMsgTurnParams);
    params.Write(msg);
    Send(msg);
}

void NetMgr::SendTurnEnd()
{
    DataMsg msg(kDuelMsgTurnEnd);
    WriteDuelBit(msg, false);
    Send(msg);
}

void NetMgr::SendUpdate(int update, bool withBallStates)
{
    DuelUpdate fields;
    fields.mUpdate = update;
    NetDuelLink* duel = GetNetDuelLogic();
    LevelInstance* level = duel != nullptr ? duel->GetNetLevel() : nullptr;
    if (withBallStates && level != nullptr)
    {
        bool full = false;
        if (update < mLastFullUpdate)
            mLastFullUpdate = update;
        else if (update >= mLastFullUpdate + kFullStateUpdates)
        {
            full = true;
            mLastFullUpdate = update;
        }
        fields.mHasStates = true;
        fields.mVelocities = full;
        for (const RefPtr<PhysObj>& ball : level->GetBalls())
        {
            DuelBallState state;
            const Vec2 position = ball->GetPosition();
            state.mX = position.x;
            state.mY = position.y;
            const Vec2 velocity = ball->GetVelocity();
            state.mVX = velocity.x;
            state.mVY = velocity.y;
            fields.mBalls.push_back(state);
        }
        Paddle* paddle = level->GetPaddle();
        fields.mPaddle = full && paddle != nullptr;
        if (fields.mPaddle)
        {
            fields.mPaddleAngle = paddle->GetRotation();
            fields.mPaddleTarget = paddle->GetTargetAngle();
        }
    }
    DataMsg msg(kDuelMsgUpdate);
    fields.Write(msg);
    Send(msg);
}

void NetMgr::SendLevelState(LevelInstance* level)
{
    if (level == nullptr)
        return;
    DataMsg msg(kDuelMsgLevelState);
    msg.WriteLong(static_cast<uint32_t>(mApp->mUpdateCount.load()));
    WriteDuelLevelState(msg, *level);
    Send(msg);
}

void NetMgr::SendNewLevel(LevelInstance* level, bool withTransition)
{
    if (level == nullptr)
        return;
    DuelNewLevel head;
    head.mTransition = withTransition;
    NetDuelLink* duel = GetNetDuelLogic();
    head.mStarterIsPlayer1 = duel != nullptr && duel->GetSharedStartingPlayer() == 1;
    // Every level after the session's first begins a new duel on both
    // machines; until the other machine confirms it, what it still says of
    // its old duel is dropped. A new duel names the question of the rematch
    // it begins, or else a number of its own from the same count, so that
    // each confirmation names the new duel it confirms.
    head.mRematch = mDuelBegun;
    mDuelBegun = true;
    if (head.mRematch)
    {
        if (mRestartQuestion == 0)
            mQuestion = DuelRematch::NextQuestion(mQuestion);
        head.mQuestion = mRestartQuestion != 0 ? mRestartQuestion : mQuestion;
        LogPrintf("NetMgr: a new duel with %s begins on %s", GetPeerText().c_str(), level->GetFilePath().c_str());
        mDropOldDuel = true;
        mNewDuelQuestion = head.mQuestion;
        // A question about the old duel is settled: the other machine
        // leaves it too.
        if (mRematch != kRematchNone)
        {
            mRematch = kRematchNone;
            mHeldQuestion = 0;
            ClosePostGameDialogs();
        }
    }
    DataMsg msg(kDuelMsgNewLevel);
    head.Write(msg);
    WriteDuelLevelState(msg, *level);
    Send(msg);
    if (mNewDuelDepth > 0 && !mNewDuelLevelSent)
    {
        mNewDuelLevelSent = true;
        SendHeldSends();
    }
}

void NetMgr::SendPause(bool paused)
{
    DataMsg msg(kDuelMsgPause);
    WriteDuelBit(msg, paused);
    Send(msg);
}

void NetMgr::SendPowerupSelection(PowerupBits mask)
{
    if (!IsConnected())
        return;
    DataMsg msg(kDuelMsgPowerupSelection);
    msg.WriteLong(static_cast<uint32_t>(mask));
    Send(msg);
}

void NetMgr::SendReplayEvent(const ReplayEvent& event)
{
    DataMsg msg(kDuelMsgReplayEvent);
    WriteDuelReplayEvent(msg, event);
    Send(msg);
}

void NetMgr::SendRematchMsg(bool request, bool accepted, uint8_t question)
{
    DuelRematch fields;
    fields.mRequest = request;
    fields.mAccepted = accepted;
    fields.mQuestion = question;
    SendRematchMsg(fields);
}

void NetMgr::SendRematchMsg(const DuelRematch& fields)
{
    DataMsg msg(kDuelMsgRematch);
    fields.Write(msg);
    Send(msg);
}

void NetMgr::RequeueHeldMsg()
{
    if (!mConnection || !mHeldMsg)
        return;
    mConnection->AddRecvMsg(mHeldMsg.Get());
    mHeldMsg = nullptr;
}

// ---- Receiving

void NetMgr::RecvMessages()
{
    mInReceiveLoop = true;
    // A handler may drop the connection or end the session: both are
    // looked at anew each round. While a level waits for the duel to exist
    // (mHeldMsg), what came after it waits too: it belongs to the duel
    // that level begins.
    while (mConnection && mSessionState != 0 && !mHeldMsg)
    {
        RefPtr<NetMsg> msg = mConnection->GetMsg();
        if (!msg)
            break;
        HandleMsg(*msg);
    }
    mInReceiveLoop = false;
}

void NetMgr::HandleMsg(NetMsg& msg)
{
    DataReader in;
    msg.OpenReader(in);
    if (in.GetBytesLeft() < 1)
        return;
    const int type = in.ReadByte();
    // Only voice travels unreliably. Such a datagram proves nothing but
    // the peer's address as its sender, so it may carry nothing else.
    if (msg.IsUnreliable() && type != kDuelMsgVoice)
    {
        LogDropped("NetMgr: dropped a duel message of type " + std::to_string(type) + " that came from " +
                   GetPeerText() + " as an unreliable datagram; only voice comes that way");
        return;
    }
    // Sent before the other machine took this one's new duel; a new duel's
    // level of its own is looked at (both may begin one at once).
    if (mDropOldDuel && IsDuelPlayMsg(type) && type != kDuelMsgNewLevel)
        return;
    try
    {
        DispatchMsg(type, in, msg);
    }
    catch (const std::exception& error)
    {
        // One bad message costs only itself; the next one is read.
        LogDropped("NetMgr: dropped a malformed duel message of type " + std::to_string(type) + " from " +
                   GetPeerText() + ": " + error.what());
    }
}

void NetMgr::LogDropped(const std::string& line)
{
    mDropLog.Write(mUpdates, line);
}

void NetMgr::DispatchMsg(int type, DataReader& in, NetMsg& msg)
{
    switch (type)
    {
    case kDuelMsgGameState: OnGameState(in); break;
    case kDuelMsgChat: OnChat(in); break;
    case kDuelMsgTurnParams: OnTurnParams(in); break;
    case kDuelMsgTurnEnd: OnTurnEnd(in); break;
    case kDuelMsgUpdate: OnUpdateMsg(in); break;
    case kDuelMsgHello: OnHello(in); break;
    case kDuelMsgHelloReply: OnHelloReply(in); break;
    case kDuelMsgLevelState: OnLevelState(in); break;
    case kDuelMsgNewLevel: OnNewLevel(in, msg); break;
    case kDuelMsgPause: OnPause(in); break;
    case kDuelMsgPowerupSelection: OnPowerupSelection(in); break;
    case kDuelMsgPlayerStatus: OnPlayerStatus(in); break;
    case kDuelMsgReplayEvent: OnReplayEvent(in); break;
    case kDuelMsgRematch: OnRematch(in); break;
    case kDuelMsgVoice:
        if (mVoice)
            mVoice->ReceivePacket(in);
        break;
    default: break;            // unknown types are ignored
    }
}

bool NetMgr::ReadLevelOrDrop(DataReader& in, LevelInstance& level)
{
    try
    {
        ReadDuelLevelState(in, level);
        return true;
    }
    catch (const OakException& error)
    {
        // The two machines would no longer play the same level.
        DropSession((std::string("unreadable level state: ") + error.what()).c_str());
        return false;
    }
}

void NetMgr::OnGameState(DataReader& in)
{
    NetDuelLink* duel = GetNetDuelLogic();
    if (duel == nullptr)
        return;
    mTurnOpen = true;
    ClearReadyFlags();
    LevelInstance* level = duel->GetNetLevel();
    if (level == nullptr || !ReadLevelOrDrop(in, *level))
        return;
    duel->OnRemoteGameState();
}

void NetMgr::OnChat(DataReader& in)
{
    LarkString text;
    in.ReadLarkString(text);
    text = NetChatOverlay::CleanChatText(text);
    PlayAlert(SOUND_NETCHAT, 100);
    EnsureChatOverlay()->AddLine(GetLocStringFormatted(66, GetPlayerName(mRemoteIndex), text));
}

void NetMgr::OnTurnParams(DataReader& in)
{
    NetDuelLink* duel = GetNetDuelLogic();
    if (duel == nullptr)
        return;
    DuelTurnParams params;
    params.Read(in);
    mTurnOpen = false;
    duel->SetRemoteTurnParams(params);
}

void NetMgr::OnTurnEnd(DataReader& in)
{
    if (GetNetDuelLogic() == nullptr)
        return;
    ReadDuelBit(in);
    mTurnOpen = false;
}

void NetMgr::OnUpdateMsg(DataReader& in)
{
    NetDuelLink* duel = GetNetDuelLogic();
    if (duel == nullptr)
        return;
    DuelUpdate fields;
    fields.Read(in);
    duel->SetRemoteUpdate(fields.mUpdate);
    if (!fields.mHasStates || duel->GetNetLevel() == nullptr)
        return;
    std::vector<ReplayEvent> events;
    fields.ToEvents(events);
    for (const ReplayEvent& event : events)
        duel->AddRemoteEvent(event);
}

void NetMgr::OnHello(DataReader& in)
{
    DuelHello hello;
    hello.Read(in);
    mHelloReceived = true;
    if (hello.mProtocol != kDuelProtocol || hello.mVersion != kDuelVersion)
    {
        LogPrintf("NetMgr: %s runs protocol %d version %d", GetPeerText().c_str(), hello.mProtocol,
                  hello.mVersion);
        ShowNotice(kDialogError, GetLocString(5), GetLocString(63));
        mApp->KillDialog(kDialogConnecting);
        Disconnect(true);
        return;
    }
    hello.Clamp(GetAllowedPowerups());
    if (hello.mNoTimeOut)
    {
        mNoTimeOut = true;
        ApplyConnectionSettings();
    }
    if (static_cast<int>(hello.mRemoteIndex) == mRemoteIndex)
    {
        if (hello.mTieBreak == mTieBreak)
        {
            SendHello();
            return;
        }
        mRemoteIndex = hello.mTieBreak < mTieBreak ? 1 : 0;
    }
    SetOpponent(hello.mName, hello.mPowerups, hello.mLevelsReached);
    if (!mCameViaAddress)
        SendHelloReply(true);
    // A repeated hello settles the roles again but starts no second game.
    if (mRemoteIndex == 1 && mSessionState == 1)
        StartGame();
}

void NetMgr::OnHelloReply(DataReader& in)
{
    DuelHelloReply reply;
    reply.Read(in);
    mApp->KillDialog(kDialogConnecting);
    if (!reply.mAccepted)
    {
        Dialog* dialog = mApp->DoDialog(kDialogNotice, true, LarkString("Rejected"),
                                        LarkString("The game host rejected you."), GetLocString(0),
                                        Dialog::BUTTONS_FOOTER);
        if (dialog != nullptr)
            dialog->mDialogListener = this;
        return;
    }
    reply.Clamp(GetAllowedPowerups());
    SetOpponent(reply.mName, reply.mPowerups, reply.mLevelsReached);
}

void NetMgr::OnLevelState(DataReader& in)
{
    NetDuelLink* duel = GetNetDuelLogic();
    if (duel == nullptr)
        return;
    in.ReadLong(); // the sender's update number: not used
    if (LevelInstance* level = duel->GetNetLevel())
        ReadLevelOrDrop(in, *level);
}

void NetMgr::OnNewLevel(DataReader& in, NetMsg& msg)
{
    if (mSessionState == 1)
        StartGame();
    DuelNewLevel head;
    head.Read(in);
    NetDuelLink* duel = GetNetDuelLogic();
    if (duel == nullptr)
    {
        // Kept whole until the duel's play begins (the messages after it
        // wait on the connection meanwhile). A yes given here no longer
        // waits: its restart has come.
        ClearReadyFlags();
        mHeldMsg = &msg;
        if (head.mRematch && mRematch == kRematchAgreed)
        {
            mRematch = kRematchNone;
            mHeldQuestion = 0;
            ClosePostGameDialogs();
        }
        return;
    }
    const bool newDuel = head.mRematch;
    if (mDropOldDuel)
    {
        // Both machines began a new duel at once: player 0's stands. Player
        // 1 gives its own up and follows; player 0 drops this level, as the
        // other machine will follow its own.
        if (!newDuel || GetLocalIndex() == 0)
            return;
        LogPrintf("NetMgr: %s began a new duel as this machine did; player 0's stands", GetPeerText().c_str());
        mDropOldDuel = false;
    }
    ClearReadyFlags();
    RefPtr<LevelInstance> level(new LevelInstance(duel->GetNetLogic()));
    if (!ReadLevelOrDrop(in, *level))
        return;
    const int starter = head.mStarterIsPlayer1 ? 1 : 0;
    mDuelBegun = true;
    // The other machine began a new duel (a rematch, a level of its
    // choice): this one follows with the level it sent, whatever it was
    // doing.
    if (newDuel)
        FollowNewDuel(head.mQuestion, starter);
    else
        duel->SetSharedStartingPlayer(starter);
    duel->SetRemoteLevel(level.Get(), head.mTransition);
}

bool NetMgr::IsDuelPlayMsg(int type)
{
    switch (type)
    {
    case kDuelMsgChat:
    case kDuelMsgHello:
    case kDuelMsgHelloReply:
    case kDuelMsgRematch:
    case kDuelMsgVoice:
        return false;
    default:
        return true;
    }
}

void NetMgr::OnPause(DataReader& in)
{
    NetDuelLink* duel = GetNetDuelLogic();
    if (duel == nullptr)
        return;
    duel->SetRemotePaused(ReadDuelBit(in));
}

void NetMgr::OnPowerupSelection(DataReader& in)
{
    const PowerupBits mask = static_cast<PowerupBits>(in.ReadLong()) & GetAllowedPowerups();
    if (mApp->GetDialog(kDialogPowerups) == nullptr)
        return;
    if (mApp->mDuelProfiles[mRemoteIndex])
        mApp->mDuelProfiles[mRemoteIndex]->SetSelectedPowerups(mask);
    if (auto* dialog = dynamic_cast<PowerupDialog*>(mApp->GetDialog(kDialogPowerups)))
        dialog->RefreshPlayerPowerups(mRemoteIndex);
}

void NetMgr::OnPlayerStatus(DataReader& in)
{
    DuelPlayerStatus fields;
    fields.Read(in);
    const int remote = mRemoteIndex;
    const bool wasReady = mReady[remote];
    const int previous = mStatus[remote];
    mReady[remote] = fields.mReady;
    // Statuses are 1 to 3; anything else reads as present.
    mStatus[remote] = fields.mStatus >= 1 && fields.mStatus <= 3 ? fields.mStatus : 1;
    if (!wasReady && fields.mReady && (previous == 3 || mApp->GetDialog(kDialogPowerups) != nullptr))
        PlayAlert(-1, 100);
    RefreshDuelDialogs();
}

void NetMgr::OnReplayEvent(DataReader& in)
{
    NetDuelLink* duel = GetNetDuelLogic();
    if (duel == nullptr)
        return;
    duel->AddRemoteEvent(ReadDuelReplayEvent(in));
}

}
