/*
 * Writes and reads the fields of each duel message body, after the type byte that DataMsg puts
 * first, and hands finished messages to the connection. Each Read fills a local copy and assigns
 * it to *this only at the end, so a read that throws leaves the object as it was. Bools are packed
 * as bits and padded with AlignToByte before any whole-byte field, and writer and reader must pad
 * at the same points. Clamp limits what a peer claims before it is used.
 */
#include "net/DuelMessages.h"

#include "common/GameHelpers.h"
#include "levels/LevelInstance.h"
#include "net/DataMsg.h"
#include "net/NetProfile.h"
#include "play/GameLogic.h"
#include "play/SyncSaveVersion.h"
#include "NetAddr.h"
#include "NetConnection.h"
#include "streams/DataReader.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <algorithm>

namespace Lark
{

namespace
{

int32_t ClampLevels(int32_t levels)
{
    // Levels reached are held in 0..kMaxLevelCount, so a negative or oversized claim from a peer
    // is bounded.
    return std::clamp<int32_t>(levels, 0, kMaxLevelCount);
}

}

void DuelHello::Write(DataWriter& out) const
{
    out.WriteLong(static_cast<uint32_t>(mProtocol));
    out.WriteLong(static_cast<uint32_t>(mVersion));
    out.WriteBool(mRemoteIndex);
    out.WriteBool(mNoTimeOut);
    out.AlignToByte();
    out.WriteLarkString(mName);
    out.WriteLong(static_cast<uint32_t>(mPowerups));
    out.WriteLong(static_cast<uint32_t>(mLevelsReached));
    out.WriteLong(static_cast<uint32_t>(mTieBreak));
}

void DuelHello::Read(DataReader& in)
{
    DuelHello read;
    read.mProtocol = static_cast<int32_t>(in.ReadLong());
    read.mVersion = static_cast<int32_t>(in.ReadLong());
    read.mRemoteIndex = in.ReadBool();
    read.mNoTimeOut = in.ReadBool();
    in.AlignToByte();
    in.ReadLarkString(read.mName);
    read.mPowerups = static_cast<PowerupBits>(in.ReadLong());
    read.mLevelsReached = static_cast<int32_t>(in.ReadLong());
    read.mTieBreak = static_cast<int32_t>(in.ReadLong());
    *this = read;
}

void DuelHello::Clamp(PowerupBits allowedPowerups)
{
    mName = NetProfile::CleanOpponentName(mName);
    // Powerups the local side does not allow are masked away.
    mPowerups &= allowedPowerups;
    mLevelsReached = ClampLevels(mLevelsReached);
}

void DuelHelloReply::Write(DataWriter& out) const
{
    out.WriteBool(mAccepted);
    out.AlignToByte();
    // A refusal carries only the flag, and the reader reads the rest only when the flag is set.
    if (!mAccepted)
        return;
    out.WriteLarkString(mName);
    out.WriteLong(static_cast<uint32_t>(mPowerups));
    out.WriteLong(static_cast<uint32_t>(mLevelsReached));
}

void DuelHelloReply::Read(DataReader& in)
{
    DuelHelloReply read;
    read.mAccepted = in.ReadBool();
    in.AlignToByte();
    if (read.mAccepted)
    {
        in.ReadLarkString(read.mName);
        read.mPowerups = static_cast<PowerupBits>(in.ReadLong());
        read.mLevelsReached = static_cast<int32_t>(in.ReadLong());
    }
    *this = read;
}

void DuelHelloReply::Clamp(PowerupBits allowedPowerups)
{
    mName = NetProfile::CleanOpponentName(mName);
    mPowerups &= allowedPowerups;
    mLevelsReached = ClampLevels(mLevelsReached);
}

void DuelTurnParams::Write(DataWriter& out) const
{
    out.WriteBool(mLevelEnded);
    out.WriteBool(mShotFlag);
    out.AlignToByte();
    out.WriteLong(static_cast<uint32_t>(mEndUpdate));
    out.WriteLong(static_cast<uint32_t>(mCounter));
}

void DuelTurnParams::Read(DataReader& in)
{
    DuelTurnParams read;
    read.mLevelEnded = in.ReadBool();
    read.mShotFlag = in.ReadBool();
    in.AlignToByte();
    read.mEndUpdate = static_cast<int32_t>(in.ReadLong());
    read.mCounter = static_cast<int32_t>(in.ReadLong());
    *this = read;
}

void DuelUpdate::Write(DataWriter& out) const
{
    out.WriteLong(static_cast<uint32_t>(mUpdate));
    // Without states, the body is only the update number. The reader detects states by the bytes
    // that follow it.
    if (!mHasStates)
        return;
    // This flag marks positions as present. The writer always sets it, so the reader takes the
    // ball count whenever states follow.
    out.WriteBool(true);
    out.WriteBool(mVelocities);
    out.WriteBool(mPaddle);
    out.AlignToByte();
    // The count goes out as one byte, capped at kMaxBalls.
    const size_t count = std::min<size_t>(mBalls.size(), kMaxBalls);
    out.WriteByte(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        out.WriteFloat(mBalls[i].mX);
        out.WriteFloat(mBalls[i].mY);
        if (mVelocities)
        {
            out.WriteFloat(mBalls[i].mVX);
            out.WriteFloat(mBalls[i].mVY);
        }
    }
    if (mPaddle)
    {
        out.WriteFloat(mPaddleAngle);
        out.WriteFloat(mPaddleTarget);
    }
}

void DuelUpdate::Read(DataReader& in)
{
    DuelUpdate read;
    read.mUpdate = static_cast<int32_t>(in.ReadLong());
    if (in.GetBytesLeft() > 0)
    {
        read.mHasStates = true;
        const bool positions = in.ReadBool();
        read.mVelocities = in.ReadBool();
        read.mPaddle = in.ReadBool();
        in.AlignToByte();
        if (positions || read.mVelocities)
        {
            const int count = in.ReadByte();
            // The floats of every ball must be there before any is kept.
            in.EnsureAvailable(count * (read.mVelocities ? 16 : 8));
            read.mBalls.resize(count);
            for (DuelBallState& ball : read.mBalls)
            {
                ball.mX = in.ReadFloat();
                ball.mY = in.ReadFloat();
                if (read.mVelocities)
                {
                    ball.mVX = in.ReadFloat();
                    ball.mVY = in.ReadFloat();
                }
            }
        }
        if (read.mPaddle)
        {
            read.mPaddleAngle = in.ReadFloat();
            read.mPaddleTarget = in.ReadFloat();
        }
    }
    *this = read;
}

void DuelUpdate::ToEvents(std::vector<ReplayEvent>& out) const
{
    // Only the first kBallStateCount balls become events, with ball i mapped to kBallPosition + i
    // (or kBallVelocity + i). Every event carries the message's update number.
    const int count = std::min<int>(static_cast<int>(mBalls.size()), ReplayEvent::kBallStateCount);
    for (int i = 0; i < count; ++i)
    {
        ReplayEvent position = ReplayEvent::Init(ReplayEvent::kBallPosition + i, mBalls[i].mX, mBalls[i].mY);
        position.mUpdate = mUpdate;
        out.push_back(position);
        if (mVelocities)
        {
            ReplayEvent velocity = ReplayEvent::Init(ReplayEvent::kBallVelocity + i, mBalls[i].mVX, mBalls[i].mVY);
            velocity.mUpdate = mUpdate;
            out.push_back(velocity);
        }
    }
    if (mPaddle)
    {
        ReplayEvent paddle = ReplayEvent::Init(ReplayEvent::kPaddleState, mPaddleAngle, mPaddleTarget);
        paddle.mUpdate = mUpdate;
        out.push_back(paddle);
    }
}

void DuelPlayerStatus::Write(DataWriter& out) const
{
    out.WriteBool(mReady);
    out.AlignToByte();
    out.WriteByte(mStatus);
}

void DuelPlayerStatus::Read(DataReader& in)
{
    DuelPlayerStatus read;
    read.mReady = in.ReadBool();
    in.AlignToByte();
    read.mStatus = in.ReadByte();
    *this = read;
}

void DuelRematch::Write(DataWriter& out) const
{
    out.WriteBool(mRequest);
    out.WriteBool(mAccepted);
    out.WriteBool(mWithdrawn);
    out.WriteBool(mRestarted);
    // The question is masked to kQuestionBits, so only those bits go out and come back.
    out.WriteNumBits(mQuestion & kLastQuestion, kQuestionBits);
    out.AlignToByte();
}

void DuelRematch::Read(DataReader& in)
{
    DuelRematch read;
    read.mRequest = in.ReadBool();
    read.mAccepted = in.ReadBool();
    read.mWithdrawn = in.ReadBool();
    read.mRestarted = in.ReadBool();
    read.mQuestion = static_cast<uint8_t>(in.ReadNumBits(kQuestionBits));
    in.AlignToByte();
    *this = read;
}

uint8_t DuelRematch::NextQuestion(uint8_t question)
{
    // Cycles through 1..kLastQuestion: the last question, or anything beyond it, wraps to 1, and 0
    // gives 1.
    return question >= kLastQuestion ? 1 : static_cast<uint8_t>(question + 1);
}

void DuelNewLevel::Write(DataWriter& out) const
{
    out.WriteBool(mTransition);
    out.WriteBool(mStarterIsPlayer1);
    out.WriteBool(mRematch);
    out.WriteNumBits(mQuestion & DuelRematch::kLastQuestion, DuelRematch::kQuestionBits);
    out.AlignToByte();
}

void DuelNewLevel::Read(DataReader& in)
{
    DuelNewLevel read;
    read.mTransition = in.ReadBool();
    read.mStarterIsPlayer1 = in.ReadBool();
    read.mRematch = in.ReadBool();
    read.mQuestion = static_cast<uint8_t>(in.ReadNumBits(DuelRematch::kQuestionBits));
    in.AlignToByte();
    *this = read;
}

void WriteDuelBit(DataWriter& out, bool bit)
{
    out.WriteBool(bit);
    out.AlignToByte();
}

bool ReadDuelBit(DataReader& in)
{
    const bool bit = in.ReadBool();
    in.AlignToByte();
    return bit;
}

void WriteDuelLevelState(DataWriter& out, LevelInstance& level)
{
    // The snapshot scope stays open for the whole sync. Both sides use stream version 0 for level
    // state.
    InGameSnapshotScope snapshot;
    DataSync sync;
    sync.SetWriter(&out);
    sync.SetVersion(0);
    level.SyncNetState(sync);
    sync.AlignToByte();
}

void ReadDuelLevelState(DataReader& in, LevelInstance& level)
{
    InGameSnapshotScope snapshot;
    DataSync sync;
    sync.SetReader(&in);
    sync.SetVersion(0);
    level.SyncNetState(sync);
}

void WriteDuelReplayEvent(DataWriter& out, const ReplayEvent& event)
{
    DataSync sync;
    sync.SetWriter(&out);
    sync.SetVersion(kDuelReplayEventVersion);
    // Sync is not const, so a copy is synced. The writer and the reader must both use
    // kDuelReplayEventVersion.
    ReplayEvent copy = event;
    copy.Sync(sync);
}

ReplayEvent ReadDuelReplayEvent(DataReader& in)
{
    DataSync sync;
    sync.SetReader(&in);
    sync.SetVersion(kDuelReplayEventVersion);
    ReplayEvent event;
    event.Sync(sync);
    return event;
}

void SendDuelMsg(NetConnection* connection, DataMsg& msg)
{
    // With no connection, the message is dropped.
    if (connection == nullptr)
        return;
    if (msg.GetType() == kDuelMsgVoice)
    {
        // Voice always goes out unreliably, and the connection's earlier setting is restored
        // afterwards.
        const bool wasUnreliable = connection->IsUnreliable();
        connection->SetUnreliable(true);
        connection->SendMsg(msg, NetAddr::Empty());
        connection->SetUnreliable(wasUnreliable);
        return;
    }
    // Batching is on only for replay events, and every other message switches it off again before
    // sending.
    connection->SetBatching(msg.GetType() == kDuelMsgReplayEvent);
    connection->SendMsg(msg, NetAddr::Empty());
}

}
