#pragma once
#include "common/PowerupBits.h"
#include "common/SoundMgr.h"
#include "net/NetDropLog.h"
#include "net/NetVOIP.h"
#include "core/RefPtr.h"
#include "text/LarkString.h"
#include "widgets/DialogListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class BulwarkProfile;
class DataMsg;
class DataReader;
struct DuelRematch;
class GameLogic;
class LevelInstance;
class MyApp;
class NetConnection;
class NetConnectionRUDP;
class NetDuelLink;
class NetChatOverlay;
class NetMsg;
class NetProfileMgr;
struct ReplayEvent;
class VoiceCapture;

// One networked duel session, from the choice of a network duel to the end
// of the game: it makes the reliable-UDP connection, asks for the other
// machine's address, connects, settles by the hello exchange which machine
// is player 0 (the larger tie-break), starts the duel board, carries every
// duel message both ways, keeps both players' ready flags and statuses, runs
// the rematch question and notices a lost connection. The application owns
// one for its whole life and calls Update once per update; main thread only.
//
// Sessions: 0 idle, 1 connecting (StartNetDuel), 2 playing (StartGame); a
// Disconnect or a lost connection goes back to 0.
//
// Everything the peer sends is untrusted: each message is handled under a
// catch of std::exception and dropped, with a log line naming the peer,
// when it is malformed; hello, hello reply and power-up fields are clamped
// before use; a level state that cannot be read whole ends the session.
// An unreliable datagram needs nothing but the peer's address as its
// sender, so only voice is taken from one; anything else is dropped with a
// log line.
class NetMgr : public DialogListener, public NetVOIPListener
{
public:
    // Dialog ids of the session.
    enum
    {
        kDialogAddress = 19,
        kDialogError = 20,
        kDialogLost = 21,
        kDialogNotice = 22,
        kDialogDuelOver = 25,
        kDialogRematchAsked = 26,
        kDialogRematchWait = 27,
        kDialogHostOrJoin = 28,
        kDialogConnecting = 30,
        kDialogNextShot = 31,
        kDialogPowerups = 34,
        kDialogEndLevel = 11
    };
    static constexpr int kDefaultPort = 35110;
    static constexpr int kLastPreferredPort = 35114;
    // Silence before a connection counts as lost; a peer that asks for no
    // time-out gets the long one (never none: a dead peer must end the
    // session some time).
    static constexpr int kSilenceTimeoutMs = 10000;
    static constexpr int kLongSilenceTimeoutMs = 60000;
    // A full ball state (velocities and paddle) at most this many updates
    // apart.
    static constexpr int kFullStateUpdates = 20;
    // The chat overlay shows its box this long when a game starts.
    static constexpr int kGameStartChatUpdates = 100000;

    explicit NetMgr(MyApp* app);
    ~NetMgr() override;
    NetMgr(const NetMgr&) = delete;
    NetMgr& operator=(const NetMgr&) = delete;

    // ---- Session (NetMgr.cpp)
    void StartNetDuel();
    void ApplyConnectionSettings();
    void ReapplyConnectionSettings();
    void AskForPeer();
    void ConnectToTypedAddress(int button);
    void Host();
    void StartGame();
    void Disconnect(bool removeOverlay);
    void ResetSession();
    void Update();
    bool IsConnected() const;
    // The board's mode when it is the networked duel, else null.
    virtual NetDuelLink* GetNetDuelLogic();
    static int GetDefaultPort() { return kDefaultPort; }
    // The session's reliable-UDP connection; null without one.
    NetConnectionRUDP* GetRUDPConnection() const;
    // The UDP port this machine's connection is bound to; 0 without one.
    int GetLocalPort() const;
    bool HasReceivedHello() const { return mHelloReceived; }
    void SaveNetProfiles();
    NetProfileMgr* GetNetProfiles();
    // The silence time-out the connection settings give (ms).
    int GetSilenceTimeout() const { return mNoTimeOut ? kLongSilenceTimeoutMs : kSilenceTimeoutMs; }

    // ---- Players (NetMgr.cpp)
    LarkString GetPlayerName(int index);
    void SetOpponent(const LarkString& name, PowerupBits powerups, int levelsReached);
    void SendPlayerStatus(bool ready, int status, bool force);
    void SendPlayerActivity(int status);
    int GetPlayerActivity(int index) const;
    bool AreBothPlayersReady() const { return mReady[0] && mReady[1]; }
    bool IsPlayerReady(int index) const { return index >= 0 && index < 2 && mReady[index]; }
    bool LocalPlayerMayChoose();
    void RefreshDuelDialogs();
    int GetRemoteIndex() const { return mRemoteIndex; }
    int GetLocalIndex() const { return mRemoteIndex ^ 1; }
    int GetSessionState() const { return mSessionState; }
    bool IsTurnOpen() const { return mTurnOpen; }
    // The spare profile that holds the opponent's data (entry 2 + index).
    BulwarkProfile* GetSpareProfile(int remoteIndex);
    // The power-up bits the level list knows; a peer's masks keep only these.
    PowerupBits GetAllowedPowerups() const;

    // ---- Messages (NetMgrMessages.cpp)
    void SendHello();
    void SendHelloReply(bool accepted);
    void SendGameState();
    void SendChat(const LarkString& text);
    void SendTurnParams(int endUpdate, int counter, bool levelEnded, bool shotFlag);
    void SendTurnEnd();
    void SendUpdate(int update, bool withBallStates);
    void SendLevelState(LevelInstance* level);
    void SendNewLevel(LevelInstance* level, bool withTransition);
    void SendPause(bool paused);
    void SendPowerupSelection(PowerupBits mask);
    void SendReplayEvent(const ReplayEvent& event);
    void SendRematchMsg(const DuelRematch& fields);
    // An already built message: reliable with or without batching, or as
    // one unreliable datagram.
    void SendReliable(DataMsg& msg, bool batching);
    void SendUnreliable(DataMsg& msg);
    // Dispatches the received messages; a test's manager may hold them
    // back for a while (they wait on the connection's queue).
    virtual void RecvMessages();
    void RequeueHeldMsg();
    bool HasHeldMsg() const { return mHeldMsg.Get() != nullptr; }
    bool IsInReceiveLoop() const { return mInReceiveLoop; }

    // ---- Chat, voice, post-game (NetMgr.cpp)
    bool HandleKey(int keyCode, int character, bool down);
    // The chat overlay's lines, oldest first.
    std::vector<LarkString> GetChatLines() const;
    NetChatOverlay* GetChatOverlay() const { return mChatOverlay; }
    // The overlay, made and added to the widget manager when there is none.
    NetChatOverlay* EnsureChatOverlay();
    void OpenChat();
    void StartChatEntry();
    void RemoveChatOverlay();
    // Makes and starts the voice chat once per game; none when it does
    // not start (no capture device: the duel goes on without voice).
    void CreateVoiceChat();
    void DeleteVoiceChat();
    bool HasVoiceChat() const { return mVoice != nullptr; }
    NetVOIP* GetVoiceChat() const { return mVoice.get(); }
    void OnVoiceData(const uint8_t* bytes, int length) override;
    virtual void PlayAlert(int soundId, int volume);

    // ---- Rematch (NetMgrRematch.cpp)
    // A rematch restarts the duel on both machines in one agreed step. The
    // asker numbers its question; every answer, withdrawal, restart and
    // confirmation names the question it belongs to, and one naming any
    // other question than the one in hand is stale and dropped. Only the
    // asker decides, on a yes to its current question; when both ask at
    // once, player 0 withdraws its question and says yes to player 1's. A
    // machine that said yes stands still from then on and shows that it
    // waits. The deciding machine first follows what it heard of the other's
    // turn to its end, restarts and sends the duel's level with the rematch
    // mark; the other machine follows what it heard of the decider's turn,
    // restarts on that level and confirms it. So both leave the old duel at
    // the same point (a duel that ended there ended on both, and both
    // recorded it), and until the confirmation whatever the other machine
    // still says of its old duel, its rematch questions and answers too, is
    // dropped. A question whose notice closes without an answer is
    // withdrawn (the asker's) or refused (the asked machine's); a yes whose
    // restart or withdrawal has not come within kRematchWaitUpdates counts
    // as a no, and the old duel goes on.
    enum RematchState
    {
        kRematchNone,
        kRematchAsking, // this machine asked; its notice (27) is open
        kRematchAsked,  // the opponent asked; the question (26) is open
        kRematchAgreed  // this machine said yes and waits for the restart (notice 27)
    };
    // Updates a yes waits for the restart or the withdrawal (15 s): far
    // longer than a round trip of a connection that is still up.
    static constexpr int kRematchWaitUpdates = 1500;
    // The wait's notice and the one after the wait ran out (string table).
    static constexpr int kRematchStartsText = 1294;
    static constexpr int kRematchNotStartedText = 1295;

    RematchState GetRematchState() const { return mRematch; }
    // This machine said yes and waits for the other's restart: its duel
    // stands still.
    bool IsWaitingForRematch() const { return mRematch == kRematchAgreed; }
    // The other machine's old duel is dropped until it confirms the restart.
    bool IsDroppingOldDuel() const { return mDropOldDuel; }
    // A level has gone or come in this session: the next one begins a new
    // duel on both machines.
    bool HasDuelBegun() const { return mDuelBegun; }
    // The number of this machine's last question (0 before the first), and
    // of the opponent's question it holds while asked or agreed (0 none).
    int GetQuestionNumber() const { return mQuestion; }
    int GetHeldQuestion() const { return mHeldQuestion; }
    void AskRematch();
    // The player's answer to the opponent's question (dialog 26).
    void AnswerRematch(bool accepted);
    void ClosePostGameDialogs();
    // The header of the rematch questions (dialogs 25 and 26): the asker
    // may ask while the duel still runs, and only a duel that is over is
    // called so.
    static LarkString RematchQuestionHeader(GameLogic* duel);
    // Both machines, at the restart: the turn heard of is followed to its
    // end, the turn in progress ends and the duel starts afresh, with
    // starter (0 or 1) beginning it, or, when -1, whoever the old duel
    // named.
    void PrepareRematch(int starter = -1);

    // ---- New duels (NetMgrRematch.cpp)
    // Every level a session's duel sends after its first begins a new duel
    // on both machines, whoever chose it (a rematch's restart, a level of
    // the level screen, the next level, a developer's restart): the level
    // carries the mark of message 8 and the other machine follows it as it
    // follows a rematch, and confirms. When both begin one at once, player
    // 0's stands. The duel mode sets a new duel up between these two calls
    // (they nest): what the new duel says before its level has gone waits,
    // so that the other machine hears it after the level. EndNewDuel tells
    // whether a level went.
    void BeginNewDuel();
    bool EndNewDuel();
    // The one step by which this machine begins a new duel of its own (the
    // rematch it decides, a developer's restart or level): it leaves the old
    // duel (LeaveOldDuel), then setUp sets the new duel up (starter as
    // PrepareRematch takes it), whose level goes to the other machine with
    // the new duel's mark naming question (0: a number of its own). False
    // when no level went: the other machine would stay in the old duel, so
    // the session ends.
    bool BeginOwnNewDuel(int starter, uint8_t question, const std::function<void()>& setUp);

    void DialogButtonDepress(int dialogId, int buttonId) override;

protected:
    // The connection a new session runs on: reliable UDP.
    virtual NetConnection* CreateConnection();
    // Binds the reliable-UDP connection's socket to port (0: any).
    virtual bool OpenSocketOn(NetConnectionRUDP& connection, int port);
    // This machine's tie-break for the next hello: milliseconds since the
    // start plus the next value of the global random generator.
    virtual int32_t MakeTieBreak();
    // Where the voice chat takes the player's voice from: the capture
    // device, or the test tone when GLIMMER_VOICE_TONE is set.
    virtual std::unique_ptr<VoiceCapture> CreateVoiceCapture();

    NetConnection* GetConnection() const { return mConnection.Get(); }
    // Text naming the peer in log lines.
    std::string GetPeerText() const;

private:
    // A connection that dropped out of the session.
    void OnConnectionLost();
    // The session ends because of what the peer sent; shown as a lost
    // connection while playing.
    void DropSession(const char* why);
    // Dialog 21, which keeps itself on top.
    void ShowLostNotice();
    // A one-button dialog answered to this manager; footer text 0 unless given.
    void ShowNotice(int id, const LarkString& header, const LarkString& message, int footer = 0);
    void SendFirstLevelIfDue();
    bool OpenSocketOnDuelPort();

    // Receiving (NetMgrMessages.cpp).
    void HandleMsg(NetMsg& msg);
    void DispatchMsg(int type, DataReader& in, NetMsg& msg);
    void OnGameState(DataReader& in);
    void OnChat(DataReader& in);
    void OnTurnParams(DataReader& in);
    void OnTurnEnd(DataReader& in);
    void OnUpdateMsg(DataReader& in);
    void OnHello(DataReader& in);
    void OnHelloReply(DataReader& in);
    void OnLevelState(DataReader& in);
    void OnNewLevel(DataReader& in, NetMsg& msg);
    void OnPause(DataReader& in);
    void OnPowerupSelection(DataReader& in);
    void OnPlayerStatus(DataReader& in);
    void OnReplayEvent(DataReader& in);
    void OnRematch(DataReader& in);
    // Whether a message of this type belongs to the duel's play, which the
    // other machine's old duel must not reach once this one restarted.
    static bool IsDuelPlayMsg(int type);

    // Rematch steps (NetMgrRematch.cpp).
    void OnRematchRequest(uint8_t question);
    void OnRematchWithdrawn(uint8_t question);
    void OnRematchAnswer(uint8_t question, bool accepted);
    void WithdrawRematch();
    // The deciding machine's restart, and the other's on the marked level.
    void RestartForRematch();
    void FollowNewDuel(uint8_t question, int starter);
    // Both machines leave the old duel for a new one by this step, whoever
    // began it: the turn heard of is followed to its end and the turn in
    // progress ends (PrepareRematch), and every dialog of the old duel
    // closes.
    void LeaveOldDuel(int starter);
    // Once per update: a notice closed without an answer (a shot's end, a
    // new level, any closing of every dialog) withdraws or refuses its
    // question; a yes's notice comes back; a yes's wait runs out.
    void CheckRematchDialogs();
    void ShowRematchQuestion();
    void ShowRematchWait();
    // The yes whose restart did not come is taken back.
    void StopWaitingForRematch();
    void SendRematchMsg(bool request, bool accepted, uint8_t question);
    // Every duel message goes out here.
    void Send(DataMsg& msg);
    // Keeps a message of a new duel back while its level is still to be
    // sent; SendHeldSends sends them after it.
    bool HoldsForNewDuelLevel(const DataMsg& msg);
    void SendHeldSends();
    // A log line for a message of the peer's that is dropped, within the
    // log's budget.
    void LogDropped(const std::string& line);
    // Reads a level state whole into level; false (and the session
    // dropped) when it cannot.
    bool ReadLevelOrDrop(DataReader& in, LevelInstance& level);
    void ClearReadyFlags();

    MyApp* mApp;
    RefPtr<NetMsg> mHeldMsg;
    std::string mTypedAddress;
    RefPtr<NetConnection> mConnection;
    bool mNoTimeOut = false;
    bool mCameViaAddress = false;
    int32_t mTieBreak = 0;
    bool mInReceiveLoop = false;
    int mRemoteIndex = 0;
    int32_t mLastFullUpdate = 0;
    RefPtr<NetProfileMgr> mNetProfiles;
    bool mNetProfilesLoaded = false;
    bool mReady[2] = {false, false};
    int mStatus[2] = {1, 1};
    SoundMgr mSoundMgr;
    int mSessionState = 0;
    bool mTurnOpen = false;
    bool mHelloReceived = false;
    // Player 0 has sent its board's first level (see SendFirstLevelIfDue).
    bool mFirstLevelSent = false;
    // Updates of this manager: the clock of the rematch's wait and of the
    // log's budget.
    int mUpdates = 0;
    RematchState mRematch = kRematchNone;
    // This machine's last question (1 to 15; 0 before the first), and the
    // opponent's that it holds while asked or agreed (0 when none).
    uint8_t mQuestion = 0;
    uint8_t mHeldQuestion = 0;
    // Updates the yes has waited (kRematchAgreed).
    int mRematchWait = 0;
    bool mDropOldDuel = false;
    // This session's duel has its first level (sent or taken): every later
    // level begins a new duel.
    bool mDuelBegun = false;
    // The question the rematch's restart answers while it runs (0 outside
    // one), and the number of the new duel whose confirmation is awaited.
    uint8_t mRestartQuestion = 0;
    uint8_t mNewDuelQuestion = 0;
    // BeginNewDuel's nesting, and whether the new duel's level has gone.
    int mNewDuelDepth = 0;
    bool mNewDuelLevelSent = false;
    std::vector<std::vector<uint8_t>> mHeldSends;
    NetDropLog mDropLog;
    RefPtr<BulwarkProfile> mSpareProfiles[2];
    std::unique_ptr<NetVOIP> mVoice;
    NetChatOverlay* mChatOverlay = nullptr; // owned; in the widget manager while it exists
};

}
