#pragma once
#include "common/PowerupBits.h"
#include "play/ReplayEvent.h"
#include "text/LarkString.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class DataReader;
class DataWriter;
class LevelInstance;
class NetConnection;
class DataMsg;

// The fields of the duel messages, each written after the type byte and
// read back from a reader standing just after it. Every Read throws
// OakException when the message ends early and leaves the record as it was.
// Values from the peer are untrusted: Clamp brings them into the ranges the
// game uses before anything else sees them.

// Protocol and version a hello must carry; any other value is refused.
constexpr int32_t kDuelProtocol = 1;
constexpr int32_t kDuelVersion = 113;
// A peer's name is cut to this many characters.
constexpr int kDuelMaxNameLength = 30;
// The stream version of a replay event inside message 12.
constexpr int kDuelReplayEventVersion = 17;

// Message 5.
struct DuelHello
{
    int32_t mProtocol = kDuelProtocol;
    int32_t mVersion = kDuelVersion;
    bool mRemoteIndex = false; // the sender's remote index
    bool mNoTimeOut = false;   // the sender asks for no silence time-out
    LarkString mName;
    PowerupBits mPowerups = 0;
    int32_t mLevelsReached = 0;
    int32_t mTieBreak = 0;

    void Write(DataWriter& out) const;
    void Read(DataReader& in);
    // Name cut to 30 characters without control characters, levels 0..137,
    // power-ups masked to allowedPowerups.
    void Clamp(PowerupBits allowedPowerups);
};

// Message 6.
struct DuelHelloReply
{
    bool mAccepted = false;
    LarkString mName;
    PowerupBits mPowerups = 0;
    int32_t mLevelsReached = 0;

    void Write(DataWriter& out) const;
    void Read(DataReader& in);
    void Clamp(PowerupBits allowedPowerups);
};

// Message 2.
struct DuelTurnParams
{
    bool mLevelEnded = false;
    bool mShotFlag = false;
    int32_t mEndUpdate = 0;
    int32_t mCounter = 0;

    void Write(DataWriter& out) const;
    void Read(DataReader& in);
};

// One ball of message 4's attached states.
struct DuelBallState
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mVX = 0.0f;
    float mVY = 0.0f;
};

// Message 4: the shooter's update number and, when attached, the ball
// positions (always), velocities and the paddle (on a full state).
struct DuelUpdate
{
    // At most this many balls travel (the count is one byte).
    static constexpr int kMaxBalls = 255;

    int32_t mUpdate = 0;
    bool mHasStates = false;
    bool mVelocities = false;
    bool mPaddle = false;
    std::vector<DuelBallState> mBalls;
    float mPaddleAngle = 0.0f;
    float mPaddleTarget = 0.0f;

    void Write(DataWriter& out) const;
    void Read(DataReader& in);
    // The remote events the states stand for, stamped with mUpdate: the
    // positions as types 100 + i and the velocities as 103 + i for balls 0
    // to 2 only (further balls have no event types), then the paddle as 106.
    void ToEvents(std::vector<ReplayEvent>& out) const;
};

// Message 11.
struct DuelPlayerStatus
{
    bool mReady = false;
    uint8_t mStatus = 1;

    void Write(DataWriter& out) const;
    void Read(DataReader& in);
};

// Message 13: a question (request), its answer (accepted or not), and two
// marks in the bits the layout leaves free after them: the asker withdraws
// its question (its notice closed without an answer), and the other
// machine has restarted on the rematch's level. The last four bits name the
// question each of these belongs to: the asker numbers its questions 1 to
// 15 and round again, an answer and a withdrawal carry the number of the
// question they settle, a confirmation the number its restart carried. A
// message naming another question than the one in hand is stale and is
// dropped. Both marks are sent with accepted set, which a peer that knows
// no marks reads as an answer without a question of its own: it only closes
// its rematch dialogs.
struct DuelRematch
{
    static constexpr int kQuestionBits = 4;
    static constexpr uint8_t kLastQuestion = (1 << kQuestionBits) - 1;

    bool mRequest = false;
    bool mAccepted = false;
    bool mWithdrawn = false;
    bool mRestarted = false;
    uint8_t mQuestion = 0;

    void Write(DataWriter& out) const;
    void Read(DataReader& in);
    // The question number that follows question (1 to 15, then 1 again).
    static uint8_t NextQuestion(uint8_t question);
};

// Message 8's bits before the level state: the transition, the starting
// player and, in the bits the layout leaves free, the rematch mark (this
// level begins the agreed rematch, so the receiver starts its duel afresh
// with it) and the number of the question that rematch answers (four
// bits). A peer that knows no mark reads the two bits and skips the rest
// of the byte.
struct DuelNewLevel
{
    bool mTransition = false;
    bool mStarterIsPlayer1 = false;
    bool mRematch = false;
    uint8_t mQuestion = 0;

    void Write(DataWriter& out) const;
    void Read(DataReader& in);
};

// One bit then align: messages 3 (always 0) and 9 (paused).
void WriteDuelBit(DataWriter& out, bool bit);
bool ReadDuelBit(DataReader& in);

// A level's net state through a DataSync of stream version 0 (messages 0,
// 7 and 8); it runs to the end of the message. Reading replaces the level's
// content only when the whole state was read.
void WriteDuelLevelState(DataWriter& out, LevelInstance& level);
void ReadDuelLevelState(DataReader& in, LevelInstance& level);

// One replay event through a DataSync of stream version 17 (message 12).
void WriteDuelReplayEvent(DataWriter& out, const ReplayEvent& event);
ReplayEvent ReadDuelReplayEvent(DataReader& in);

// Hands a built message to the connection as the duel sends it: type 14 as
// one unreliable datagram (the unreliable flag set for that one call, the
// batching flag left alone), type 12 with batching allowed, every other
// type with batching off. Without a connection the message is dropped.
void SendDuelMsg(NetConnection* connection, DataMsg& msg);

}
