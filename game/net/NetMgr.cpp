/*
 * Runs the networked duel session: it makes a connection (RUDP unless CreateConnection returns
 * another type), finds a peer through an address dialog or by hosting, and on StartGame sets up
 * voice and chat and starts the duel on the application. mSessionState is 1 while looking for a
 * peer, 2 once the duel runs, and 0 after ResetSession. Update must be called every frame: it
 * drives voice, the connection, rematch dialogs, incoming messages and the first level's send, in
 * that order. Player status, names and spare opponent profiles are kept per player index, and
 * mRemoteIndex says which of the two indexes is the other machine.
 */
#include "net/NetMgr.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/EndLevelDialog.h"
#include "dialogs/PowerupDialog.h"
#include "debug/Trace.h"
#include "files/SystemUtil.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "math/MersenneTwister.h"
#include "net/DataMsg.h"
#include "net/DuelMessages.h"
#include "net/NetAddressSource.h"
#include "net/NetChatOverlay.h"
#include "net/NetConnectDialog.h"
#include "net/NetDisconnectDialog.h"
#include "net/NetDuelLogic.h"
#include "net/NetDuelLink.h"
#include "net/NetProfile.h"
#include "net/NetProfileMgr.h"
#include "net/NetVOIPOpus.h"
#include "net/AudioLibVoiceCapture.h"
#include "net/VoiceTestSource.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "progress/BulwarkProfile.h"
#include "NetAddr.h"
#include "NetConnection.h"
#include "NetConnectionRUDP.h"
#include "NetConnectionTCP.h"
#include "NetDNS.h"
#include "NetLibrary.h"
#include "widgets/Dialog.h"
#include "widgets/EditWidget.h"
#include "widgets/SimpleInputDialog.h"
#include "widgets/WidgetManager.h"

#include <cstdlib>

#include <vector>

namespace Lark
{

namespace
{

// The settings key under which the plain address dialog remembers the text typed last.
constexpr const char* kAddressSetting = "NetMgrIpAddr";

// Null for a TCP connection or none; callers use this to choose the RUDP or the TCP path.
NetConnectionRUDP* AsRUDP(NetConnection* connection)
{
    return dynamic_cast<NetConnectionRUDP*>(connection);
}

}

NetMgr::NetMgr(MyApp* app) : mApp(app)
{
    NetVOIP::InstallOptionsHooks();
}

NetMgr::~NetMgr()
{
    // No later update deletes widgets: the overlay goes now.
    if (mChatOverlay != nullptr)
    {
        // The overlay is detached from its parent before it is deleted, so the widget tree keeps
        // no pointer to freed memory.
        if (mChatOverlay->mParent != nullptr)
            mChatOverlay->mParent->RemoveWidget(mChatOverlay);
        delete mChatOverlay;
        mChatOverlay = nullptr;
    }
    mNetProfiles = nullptr;
    DeleteVoiceChat();
    if (mConnection && mConnection->IsConnected())
    {
        // The loop below pumps the connection every 10 ms for at most 200 rounds, about 2 seconds,
        // and stops as soon as it reports closed.
        mConnection->Disconnect(1000);
        // The closing handshake, bounded by the connection's own closing
        // time (a little over a second).
        for (int i = 0; i < 200 && mConnection->IsConnected(); ++i)
        {
            mConnection->Update();
            SleepMs(10);
        }
    }
    // The connection is released only after the closing handshake had its chance to run.
    mConnection = nullptr;
}

// ---- Session

NetConnection* NetMgr::CreateConnection()
{
    // The default is RUDP, so the TCP branches in Host and AskForPeer run only when this returns
    // another connection type.
    return new NetConnectionRUDP();
}

int32_t NetMgr::MakeTieBreak()
{
    // Mixes the tick count with a random number in unsigned arithmetic, so an overflow wraps
    // instead of failing.
    return static_cast<int32_t>(GetTicksMs() + static_cast<uint32_t>(RandomInt()));
}

NetProfileMgr* NetMgr::GetNetProfiles()
{
    // Created on first use; the separate loaded flag makes LoadProfiles run once per manager, not
    // once per call.
    if (!mNetProfiles)
    {
        mNetProfiles = new NetProfileMgr(mApp);
    }
    if (!mNetProfilesLoaded)
    {
        mNetProfilesLoaded = true;
        mNetProfiles->LoadProfiles(LarkString());
    }
    return mNetProfiles.Get();
}

void NetMgr::SaveNetProfiles()
{
    // Profiles are saved only once they have been loaded, so an unloaded set is never written out.
    if (mNetProfiles && mNetProfilesLoaded)
        mNetProfiles->SaveProfiles();
}

void NetMgr::StartNetDuel()
{
    // Disconnect resets the session to state 0 first; state 1 is set before the connection exists,
    // so Update does not treat the unconnected link as lost while a peer is sought.
    Disconnect(true);
    GetNetDNS()->ClearCache();
    GetNetProfiles();
    mSessionState = 1;
    mConnection = CreateConnection();
    ApplyConnectionSettings();
    AskForPeer();
}

void NetMgr::ApplyConnectionSettings()
{
    // These settings exist only for RUDP; another connection type is left unchanged.
    NetConnectionRUDP* rudp = AsRUDP(mConnection.Get());
    if (rudp == nullptr)
        return;
    rudp->SetSilenceTimeout(GetSilenceTimeout());
    rudp->SetDebugLag(0, 0, 0);
    rudp->SetSendDelay(200);
    rudp->SetInitialWindow(100);
}

void NetMgr::ReapplyConnectionSettings()
{
    // The peer's wish for the long silence time-out is cleared before the settings are applied
    // again.
    mNoTimeOut = false;
    ApplyConnectionSettings();
}

bool NetMgr::OpenSocketOn(NetConnectionRUDP& connection, int port)
{
    return connection.OpenSocket(port);
}

bool NetMgr::OpenSocketOnDuelPort()
{
    // Callers must hold an RUDP connection, since the cast is dereferenced. Ports from
    // kDefaultPort to kLastPreferredPort are tried in order; port 0 then lets the system choose.
    NetConnectionRUDP& rudp = *AsRUDP(mConnection.Get());
    for (int port = kDefaultPort; port <= kLastPreferredPort; ++port)
        if (OpenSocketOn(rudp, port))
            return true;
    return OpenSocketOn(rudp, 0);
}

void NetMgr::AskForPeer()
{
    mHeldMsg = nullptr;
    // Joining by address: the remote player starts as index 0, which Host then overrides.
    mRemoteIndex = 0;
    mCameViaAddress = true;
    if (NetConnectionRUDP* rudp = AsRUDP(mConnection.Get()))
    {
        // With no socket, only the notice shows and no address dialog opens.
        if (!OpenSocketOnDuelPort())
        {
            ShowNotice(kDialogNotice, GetLocString(5), GetLocString(62));
            return;
        }
        // Starts the STUN query through the profiles' server, so the dialog can show this
        // machine's public address.
        rudp->StartStun(GetNetProfiles()->mStunServer, false);
        LogPrintf("NetMgr: waiting for an address on UDP port %d", rudp->GetLocalPort());
    }
    if (AsRUDP(mConnection.Get()) != nullptr)
    {
        // The source reaches the connection through a callback with this manager as its user
        // pointer, so it always asks the manager for the current connection.
        auto source = std::make_unique<NetConnectionAddressSource>(
            [](void* user) { return static_cast<NetMgr*>(user)->GetRUDPConnection(); }, this);
        auto* dialog = new NetConnectDialog(mApp, std::move(source), GetNetProfiles());
        dialog->mDialogListener = this;
        // Centres the dialog on a 1024-wide screen: a 600-wide dialog lands at x 212.
        dialog->Resize((1024 - dialog->mWidth) / 2, 20, dialog->mWidth, dialog->mHeight);
        mApp->AddDialog(kDialogAddress, dialog);
        return;
    }
    // The fallback for a non-RUDP connection: a plain text entry.
    auto* dialog = new SimpleInputDialog(kDialogAddress, true, LarkString("Enter Address"), LarkString(),
                                         LarkString(), Dialog::BUTTONS_OK_CANCEL);
    dialog->LoadRememberedText(kAddressSetting);
    dialog->mDialogListener = this;
    // At x 262 with width 500 the dialog is centred on 1024 (262 + 500 + 262).
    dialog->Resize(262, 20, 500, dialog->GetPreferredHeight(500));
    mApp->AddDialog(kDialogAddress, dialog);
}

void NetMgr::ConnectToTypedAddress(int button)
{
    auto* dialog = dynamic_cast<SimpleInputDialog*>(mApp->GetDialog(kDialogAddress));
    if (!mConnection || dialog == nullptr)
        return;
    // 1000 is OK; any other button closes the dialog and ends the session.
    if (button != 1000)
    {
        mApp->KillDialog(kDialogAddress);
        Disconnect(true);
        return;
    }
    const LarkString text = dialog->GetText();
    // On empty or unreadable text the dialog stays open, so the player can type again.
    if (text.Length() == 0)
    {
        ShowNotice(kDialogNotice, GetLocString(5), GetLocString(58));
        return;
    }
    mTypedAddress = SimpleInputDialog::ToSettingText(text);
    // An address without a port gets kDefaultPort.
    const NetAddr address = NetAddr::NetAddrFromString(mTypedAddress, kDefaultPort, false);
    if (!address.HasIP())
    {
        ShowNotice(kDialogNotice, GetLocString(5), GetLocString(58));
        return;
    }
    if (!mConnection->Connect(address))
    {
        ShowNotice(kDialogNotice, GetLocString(5), GetLocStringFormatted(59, text));
        return;
    }
    // The dialog closes only after Connect succeeds; each failure above leaves it open.
    mApp->KillDialog(kDialogAddress);
    GetNetProfiles()->UseAddress(text);
    ShowNotice(kDialogConnecting, GetLocString(60), GetLocString(61), 1);
    LogPrintf("NetMgr: connecting to %s", address.GetAddressString(true).c_str());
    SendHello();
}

void NetMgr::Host()
{
    mCameViaAddress = false;
    mHeldMsg = nullptr;
    if (AsRUDP(mConnection.Get()) != nullptr)
    {
        AskForPeer();
        // Set after AskForPeer, which resets mRemoteIndex to 0: the host is player 0 and the
        // remote is player 1.
        mRemoteIndex = 1;
        return;
    }
    auto* tcp = dynamic_cast<NetConnectionTCP*>(mConnection.Get());
    if (tcp == nullptr)
        return;
    // TCP hosting listens on the default port and waits for a dialog cancel or an incoming peer.
    if (tcp->Listen(kDefaultPort))
    {
        mRemoteIndex = 1;
        Dialog* dialog = mApp->DoDialog(kDialogConnecting, true, LarkString("Waiting for Connection"),
                                        LarkString("Waiting for someone to connect."), LarkString("Cancel"),
                                        Dialog::BUTTONS_FOOTER);
        dialog->mDialogListener = this;
    }
    else
    {
        ShowNotice(kDialogError, GetLocString(5), LarkString(tcp->GetError()));
    }
}

void NetMgr::StartGame()
{
    mApp->KillDialog(kDialogConnecting);
    // Only a session joined by typed address stores a profile, labelled with the opponent's name.
    if (!mTypedAddress.empty())
    {
        NetProfileMgr* profiles = GetNetProfiles();
        NetProfile* profile = profiles->AddAddressProfile(LarkString(mTypedAddress));
        if (profile != nullptr)
            profile->SetOpponentLabel(GetPlayerName(mRemoteIndex));
        profiles->SaveProfiles();
    }
    // Voice is created before the state becomes 2; OnVoiceData drops captured data until then.
    CreateVoiceChat();
    mSessionState = 2;
    // Cleared so SendFirstLevelIfDue sends the new duel's first level.
    mFirstLevelSent = false;
    LogPrintf("NetMgr: duel starts, this machine is player %d", GetLocalIndex());
    mApp->StartDuel(nullptr);
    NetChatOverlay* overlay = EnsureChatOverlay();
    overlay->ClearLines();
    overlay->Show(true, kGameStartChatUpdates);
}

void NetMgr::Disconnect(bool removeOverlay)
{
    // Passing false keeps the chat overlay and its lines, as OnConnectionLost does during a duel.
    if (removeOverlay)
        RemoveChatOverlay();
    // Disconnect(0) does not wait for the closing handshake, unlike the destructor.
    if (mConnection)
        mConnection->Disconnect(0);
    DeleteVoiceChat();
    ResetSession();
}

// Returns every session field to state 0; the player flags match ClearReadyFlags (not ready,
// status 1).
void NetMgr::ResetSession()
{
    mHeldMsg = nullptr;
    mTypedAddress.clear();
    mCameViaAddress = false;
    mInReceiveLoop = false;
    mTurnOpen = false;
    mSessionState = 0;
    mRemoteIndex = 0;
    mTieBreak = 0;
    mHelloReceived = false;
    mFirstLevelSent = false;
    mRematch = kRematchNone;
    mHeldQuestion = 0;
    mRematchWait = 0;
    mDropOldDuel = false;
    mDuelBegun = false;
    mNewDuelDepth = 0;
    mRestartQuestion = 0;
    mHeldSends.clear();
    // A peer's wish for the long silence time-out ends with its session.
    mNoTimeOut = false;
    // The power-up dialog's network hints start over with the next duel.
    PowerupDialog::ResetPowerupDialogCount();
    mReady[0] = mReady[1] = false;
    mStatus[0] = mStatus[1] = 1;
}

NetConnectionRUDP* NetMgr::GetRUDPConnection() const
{
    return AsRUDP(mConnection.Get());
}

int NetMgr::GetLocalPort() const
{
    NetConnectionRUDP* rudp = AsRUDP(mConnection.Get());
    // 0 when there is no RUDP connection.
    return rudp != nullptr ? rudp->GetLocalPort() : 0;
}

bool NetMgr::IsConnected() const
{
    return mConnection && mConnection->IsConnected();
}

NetDuelLink* NetMgr::GetNetDuelLogic()
{
    auto* board = static_cast<Board*>(mApp->mBoard);
    // Null when no board exists or its logic is not a network duel.
    return board != nullptr ? dynamic_cast<NetDuelLink*>(board->GetLogic()) : nullptr;
}

void NetMgr::Update()
{
    // Counted on every call, even with no connection, and passed to the drop log.
    ++mUpdates;
    if (mVoice)
        mVoice->Update();
    if (!mConnection)
        return;
    mDropLog.Update(mUpdates, GetPeerText());
    mSoundMgr.Update();
    mConnection->Update();
    // State 1 is excluded because the link is not connected yet while a peer is sought.
    if (!mConnection->IsConnected() && mSessionState != 1)
    {
        OnConnectionLost();
        return;
    }
    // A rematch notice closed since the last update is settled before the
    // peer's answer is read, and a yes waits one more update.
    CheckRematchDialogs();
    // A session that ended takes no more of its peer's messages.
    if (mSessionState != 0)
        RecvMessages();
    // Runs after the messages are received, so a level arriving this update is seen first.
    SendFirstLevelIfDue();
}

void NetMgr::OnConnectionLost()
{
    // Kept before Disconnect resets mSessionState, which the steps below still need.
    const int state = mSessionState;
    if (!mConnection->GetError().empty())
        LogPrintf("NetMgr: connection to %s ended: %s", GetPeerText().c_str(), mConnection->GetError().c_str());
    if (state == 2)
    {
        LogPrintf("NetMgr: lost the connection to %s", GetPeerText().c_str());
        PlayAlert(-1, 100);
        mSessionState = 0;
        // The duel's dialogs go; a notice of the player's files stays.
        mApp->KillGameDialogs();
        ShowLostNotice();
    }
    // In a running duel the overlay is kept; in any other state it goes. The connection object is
    // then dropped, so Update returns early until a new session makes one.
    Disconnect(state != 2);
    mConnection = nullptr;
}

void NetMgr::ShowLostNotice()
{
    auto* dialog = new NetDisconnectDialog(mApp, GetPlayerName(mRemoteIndex));
    dialog->mDialogListener = this;
    mApp->AddDialog(kDialogLost, dialog);
}

void NetMgr::DropSession(const char* why)
{
    LogPrintf("NetMgr: ending the session with %s: %s", GetPeerText().c_str(), why);
    // The lost notice appears only when a duel was running; the overlay is always removed.
    if (mSessionState == 2)
    {
        PlayAlert(-1, 100);
        mApp->KillGameDialogs();
        ShowLostNotice();
    }
    Disconnect(true);
}

// Until the networked duel mode sends its own levels, player 0's board
// tells player 1 that the duel has begun with the first level it loaded.
void NetMgr::SendFirstLevelIfDue()
{
    // mRemoteIndex 1 means this machine is player 0; once a NetDuelLogic is on the board the check
    // below stops the send.
    if (mSessionState != 2 || mRemoteIndex != 1 || mFirstLevelSent || !IsConnected())
        return;
    auto* board = static_cast<Board*>(mApp->mBoard);
    GameLogic* logic = board != nullptr ? board->GetLogic() : nullptr;
    if (logic == nullptr || logic->GetLevel() == nullptr || GetNetDuelLogic() != nullptr)
        return;
    // Set before the send, so the level is sent once per duel.
    mFirstLevelSent = true;
    SendNewLevel(logic->GetLevel(), false);
}

std::string NetMgr::GetPeerText() const
{
    // Prefers the RUDP peer address, then the typed text, then a generic phrase.
    if (NetConnectionRUDP* rudp = AsRUDP(mConnection.Get()); rudp != nullptr && rudp->GetPeerAddr().HasIP())
        return "peer " + rudp->GetPeerAddr().GetAddressString(true);
    if (!mTypedAddress.empty())
        return "peer " + mTypedAddress;
    return "the peer";
}

void NetMgr::ShowNotice(int id, const LarkString& header, const LarkString& message, int footer)
{
    // footer is a localised string id; the listener sends the dialog's buttons back to
    // DialogButtonDepress.
    Dialog* dialog = mApp->DoDialog(id, true, header, message, GetLocString(footer), Dialog::BUTTONS_FOOTER);
    if (dialog != nullptr)
        dialog->mDialogListener = this;
}

// ---- Players

LarkString NetMgr::GetPlayerName(int index)
{
    // An index outside 0..1 or an empty profile slot gives localised string 173.
    if (index < 0 || index > 1 || !mApp->mDuelProfiles[index])
        return GetLocString(173);
    return mApp->mDuelProfiles[index]->GetPrintableName();
}

BulwarkProfile* NetMgr::GetSpareProfile(int remoteIndex)
{
    // remoteIndex & 1 maps any int to one of two spares, ids -3 and -4, flagged never to be saved.
    RefPtr<BulwarkProfile>& spare = mSpareProfiles[remoteIndex & 1];
    if (!spare)
    {
        spare = new BulwarkProfile();
        spare->mId = -3 - (remoteIndex & 1);
        spare->mNoSave = true;
    }
    return spare.Get();
}

PowerupBits NetMgr::GetAllowedPowerups() const
{
    // The OR of every powerup in the parser's order; 0 when there is no parser.
    PowerupBits allowed = 0;
    if (mApp->mLevelParser != nullptr)
    {
        std::vector<PowerupBits> order;
        mApp->mLevelParser->GetPowerupOrder(order);
        for (PowerupBits bit : order)
            allowed |= bit;
    }
    return allowed;
}

void NetMgr::SetOpponent(const LarkString& name, PowerupBits powerups, int levelsReached)
{
    BulwarkProfile* opponent = GetSpareProfile(mRemoteIndex);
    opponent->mName = name;
    opponent->SetSelectedPowerups(powerups);
    opponent->SetLevelsReached(levelsReached);
    BulwarkProfile* local = mApp->GetCurrentProfile();
    // Same names, ignoring case, get a suffix: both named Ann with the remote as player 1 makes
    // the opponent Ann2.
    if (local != nullptr && local->GetPrintableName().CompareNoCase(opponent->GetPrintableName()) == 0)
        opponent->mName.Append(LarkString(mRemoteIndex == 1 ? "2" : "1"));
    mApp->SetDuelProfile(GetLocalIndex(), local);
    mApp->SetDuelProfile(mRemoteIndex, opponent);
}

void NetMgr::SendPlayerStatus(bool ready, int status, bool force)
{
    if (!IsConnected())
        return;
    const int local = GetLocalIndex();
    // Unchanged values are not resent unless force is set.
    if (!force && mReady[local] == ready && mStatus[local] == status)
        return;
    mReady[local] = ready;
    mStatus[local] = status;
    // Local dialogs refresh before the message goes out.
    RefreshDuelDialogs();
    DataMsg msg(kDuelMsgPlayerStatus);
    DuelPlayerStatus fields;
    fields.mReady = ready;
    fields.mStatus = static_cast<uint8_t>(status);
    fields.Write(msg);
    SendReliable(msg, false);
}

void NetMgr::SendPlayerActivity(int status)
{
    // Activity is always sent, and it marks the local player not ready.
    SendPlayerStatus(false, status, true);
}

int NetMgr::GetPlayerActivity(int index) const
{
    if (index < 0 || index > 1)
        return 0;
    // A ready player reports 0; an index outside 0..1 reports 0 as well.
    return mReady[index] ? 0 : mStatus[index];
}

bool NetMgr::LocalPlayerMayChoose()
{
    NetDuelLink* duel = GetNetDuelLogic();
    if (!IsConnected() || duel == nullptr)
        return true;
    // With starter 0, the local player 1 may choose and player 0 may not; without a connection or
    // network duel either may.
    return GetLocalIndex() != duel->GetSharedStartingPlayer();
}

void NetMgr::RefreshDuelDialogs()
{
    if (auto* endLevel = dynamic_cast<EndLevelDialog*>(mApp->GetDialog(kDialogEndLevel)))
        endLevel->RefreshNetState();
    if (auto* powerups = dynamic_cast<PowerupDialog*>(mApp->GetDialog(kDialogPowerups)))
        powerups->RefreshNetState();
    if (NetDuelLink* duel = GetNetDuelLogic())
        duel->RefreshNetDisplay();
}

void NetMgr::ClearReadyFlags()
{
    mReady[0] = mReady[1] = false;
    mStatus[0] = mStatus[1] = 1;
}

// ---- Chat, voice, post-game

bool NetMgr::HandleKey(int keyCode, int character, bool down)
{
    // Only key presses while connected are taken.
    if (!down || !IsConnected())
        return false;
    WidgetManager* widgets = mApp->mWidgetManager;
    if (widgets != nullptr && dynamic_cast<EditWidget*>(widgets->mFocusWidget) != nullptr)
        return false; // a text field takes its own keys
    if (character == 'C' || character == 'c')
    {
        OpenChat();
        return true;
    }
    // Enter as a character is swallowed without action; Enter's key code 13 opens the chat entry.
    if (character == 10 || character == 13)
        return true;
    if (keyCode == 13)
    {
        StartChatEntry();
        return true;
    }
    return false;
}

std::unique_ptr<VoiceCapture> NetMgr::CreateVoiceCapture()
{
    // The two-process test runs without a microphone: a steady tone stands
    // in for the player's voice.
    if (const char* tone = std::getenv("GLIMMER_VOICE_TONE"); tone != nullptr && *tone != '\0')
        return std::make_unique<VoiceTestSource>(true);
    return std::make_unique<AudioLibVoiceCapture>();
}

void NetMgr::CreateVoiceChat()
{
    // Voice is made once per session.
    if (mVoice)
        return;
    // 5 frames of 60 ms make 300 ms of sound per packet.
    NetVOIP::sFramesPerPacket = 5;
    NetVOIP::sFrameLengthMs = 60;
    mVoice = std::make_unique<NetVOIPOpus>(mApp != nullptr ? mApp->mSoundManager : nullptr, this,
                                           CreateVoiceCapture());
    // A failed start drops voice only; the duel goes on.
    if (!mVoice->Start())
    {
        LogPrintf("NetMgr: no voice chat (the audio set-up failed); the duel goes on without voice");
        mVoice.reset();
    }
}

void NetMgr::DeleteVoiceChat()
{
    mVoice.reset();
}

NetChatOverlay* NetMgr::EnsureChatOverlay()
{
    if (mChatOverlay == nullptr)
    {
        mChatOverlay = new NetChatOverlay(mApp, this);
        // The overlay joins the widget manager only when one exists.
        if (mApp->mWidgetManager != nullptr)
            mApp->mWidgetManager->AddWidget(mChatOverlay);
    }
    return mChatOverlay;
}

std::vector<LarkString> NetMgr::GetChatLines() const
{
    std::vector<LarkString> lines;
    if (mChatOverlay != nullptr)
        for (const NetChatOverlay::Line& line : mChatOverlay->GetLines())
            lines.push_back(line.mText);
    return lines;
}

void NetMgr::OpenChat()
{
    if (mChatOverlay != nullptr)
    {
        // An existing overlay toggles; the first call creates it and shows it.
        mChatOverlay->Toggle();
        return;
    }
    EnsureChatOverlay()->Show(true, 0);
}

void NetMgr::StartChatEntry()
{
    // A shooter waiting for its shot is paused before the entry opens, and the debug keys are
    // switched off.
    if (auto* duel = dynamic_cast<NetDuelLogic*>(GetNetDuelLogic()))
        duel->PauseIfWaiting();
    mApp->mDebugKeys = false;
    EnsureChatOverlay()->SetEntryOpen(true);
}

void NetMgr::RemoveChatOverlay()
{
    if (mChatOverlay == nullptr)
        return;
    NetChatOverlay* overlay = mChatOverlay;
    // The pointer is cleared first, so nothing reaches the overlay through the manager while it is
    // removed; deletion goes through SafeDeleteWidget rather than directly, as in the destructor.
    mChatOverlay = nullptr;
    if (overlay->mParent != nullptr)
        overlay->mParent->RemoveWidget(overlay);
    mApp->SafeDeleteWidget(overlay);
}

void NetMgr::OnVoiceData(const uint8_t* bytes, int length)
{
    // Voice goes out only during a duel, unreliably; empty data is ignored.
    if (mSessionState != 2 || bytes == nullptr || length <= 0)
        return;
    DataMsg msg(kDuelMsgVoice);
    msg.WriteBytes(bytes, length);
    SendUnreliable(msg);
}

void NetMgr::PlayAlert(int soundId, int volume)
{
    SoundPlayParams params(soundId < 0 ? SOUND_NETALERT : soundId, 1);
    // A negative volume means 100, scaled to 0..1; a negative sound id picks the network alert.
    params.mVolume = (volume < 0 ? 100 : volume) / 100.0f;
    mSoundMgr.Play(params);
}

void NetMgr::DialogButtonDepress(int dialogId, int buttonId)
{
    switch (dialogId)
    {
    case kDialogAddress:
        ConnectToTypedAddress(buttonId);
        break;
    case kDialogError:
        mApp->KillDialog(kDialogError);
        // Closing the error notice starts the whole peer search over.
        StartNetDuel();
        break;
    case kDialogLost:
        mApp->KillGameDialogs();
        // Returns to the main menu only when it is not already shown.
        if (mApp->mMainMenu == nullptr)
            mApp->QuitToMainMenu();
        break;
    case kDialogNotice:
        mApp->KillDialog(kDialogNotice);
        break;
    case kDialogRematchAsked:
        // Button 1000 answers yes.
        AnswerRematch(buttonId == 1000);
        break;
    case kDialogRematchWait:
        // Cancel while waiting withdraws the question; after a refusal
        // the notice only closes.
        ClosePostGameDialogs();
        WithdrawRematch();
        break;
    case kDialogHostOrJoin:
        mApp->KillDialog(kDialogHostOrJoin);
        // 1000 hosts, 1001 joins by address; any other button only closes the dialog.
        if (buttonId == 1000)
            Host();
        else if (buttonId == 1001)
            AskForPeer();
        break;
    case kDialogConnecting:
        mApp->KillDialog(kDialogConnecting);
        // Cancelling the wait ends the session and removes the overlay.
        Disconnect(true);
        break;
    default:
        break;
    }
}

}
