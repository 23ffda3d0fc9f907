/*
 * Builds a test application whose network manager is replaced by TestNetMgr, so any connection the
 * manager creates is a FakeConnection (or whatever the test's factory makes) and duel calls reach
 * a DuelDouble. Tests feed byte lists built by Hello or Built into the fake with Deliver, run the
 * manager's Update, then check the fake's recorded sends, the double's log, the dialogs and the
 * captured system log. NetBench's helpers run in sequence: StartWithAddress opens the address
 * dialog, Connect confirms it, and Play answers with a remote hello.
 */
#pragma once
// The session manager's test bench: a connection double that records what
// is sent and delivers what the test gives it, a duel-mode double that logs
// what the manager hands it, and a real application (test platform) whose
// player files and settings live in the test's folder.
#include "net/NetMgr.h"

#include "MyApp.h"
#include "StringTableScope.h"
#include "debug/Trace.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "net/DataMsg.h"
#include "net/DuelMessages.h"
#include "net/NetDuelLink.h"
#include "profiles/PlayerFiles.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "registry/Registry.h"
#include "sound/MusicInterface.h"
#include "NetAddr.h"
#include "NetConnection.h"
#include "NetConnectionRUDP.h"
#include "NetMsg.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"
#include "widgets/Dialog.h"
#include "widgets/DialogSkin.h"
#include "widgets/SimpleInputDialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace NetMgrTest
{
using namespace Lark;

using ByteList = std::vector<uint8_t>;

// A received message holding these bytes.
inline RefPtr<NetMsg> MessageOf(const ByteList& bytes)
{
    DataWriter writer;
    // Capacity is one more than the byte count, so an empty list still opens a one-byte buffer.
    writer.OpenMemory(int(bytes.size()) + 1);
    writer.WriteBytes(bytes.data(), int(bytes.size()));
    RefPtr<NetMsg> msg(new NetMsg());
    msg->SetData(writer);
    return msg;
}

// Records sends; delivers queued messages in order; Connect succeeds unless
// told otherwise.
class FakeConnection : public NetConnection
{
public:
    bool Connect(const NetAddr& address) override
    {
        mConnectedTo = address.GetAddressString(true);
        // A refused connect also leaves the connection marked as not connected.
        mConnected = mAcceptConnect;
        return mAcceptConnect;
    }
    void SendMsg(DataWriter& msg, const NetAddr&) override
    {
        // Copies the bytes at send time, so later reuse of the writer does not change what was
        // recorded.
        mSent.emplace_back(msg.GetData(), msg.GetData() + msg.GetLength());
    }
    void Disconnect(int lingerMs) override
    {
        (void)lingerMs;
        // Counts only disconnects the manager asks for; Drop loses the link without counting one.
        ++mDisconnects;
        mConnected = false;
    }
    void Deliver(const ByteList& bytes) { mRecvQueue.push_back(MessageOf(bytes)); }
    // As a datagram sent without delivery guarantee.
    void DeliverUnreliable(const ByteList& bytes)
    {
        Deliver(bytes);
        // Flags the message just queued, so it must follow the Deliver above.
        mRecvQueue.back()->SetUnreliable(true);
    }
    void Drop() { mConnected = false; }
    std::vector<int> SentTypes() const
    {
        std::vector<int> types;
        for (const ByteList& sent : mSent)
            types.push_back(sent.empty() ? -1 : sent[0]);
        return types;
    }

    bool mAcceptConnect = true;
    std::string mConnectedTo;
    std::vector<ByteList> mSent;
    int mDisconnects = 0;
};

// The networked duel mode as the manager sees it; each call is logged.
class DuelDouble : public NetDuelLink
{
public:
    // Always null, so the manager gets no game logic from this double.
    GameLogic* GetNetLogic() override { return nullptr; }
    LevelInstance* GetNetLevel() override { return mLevel.Get(); }
    void OnRemoteGameState() override { mLog.push_back("game state"); }
    void SetRemoteTurnParams(const DuelTurnParams& p) override
    {
        // Ended and shot flags are joined with no space: ended 1, shot 0, end update 250, counter
        // 7 logs "turn 10 250 7".
        mLog.push_back("turn " + std::to_string(p.mLevelEnded) + std::to_string(p.mShotFlag) + " " +
                       std::to_string(p.mEndUpdate) + " " + std::to_string(p.mCounter));
    }
    void SetRemoteUpdate(int update) override { mLog.push_back("update " + std::to_string(update)); }
    void AddRemoteEvent(const ReplayEvent& event) override
    {
        // Lets a test see how the manager handles an event that fails.
        if (mThrowOnEvent)
            throw std::out_of_range("event table");
        mLog.push_back("event " + std::to_string(event.mType) + " @" + std::to_string(event.mUpdate));
    }
    void SetRemoteLevel(LevelInstance* level, bool withTransition) override
    {
        // Dereferences level, so the manager must pass a non-null one.
        mLog.push_back(std::string("level ") + (withTransition ? "with" : "without") + " transition, " +
                       std::to_string(level->GetObjects().size()) + " objects");
    }
    void SetRemotePaused(bool paused) override { mLog.push_back(paused ? "paused" : "resumed"); }
    int GetSharedStartingPlayer() const override { return mStarter; }
    void SetSharedStartingPlayer(int player) override
    {
        // Also changes what GetSharedStartingPlayer returns.
        mStarter = player;
        mLog.push_back("starter " + std::to_string(player));
    }
    void RefreshNetDisplay() override { ++mRefreshes; }
    void PrepareRematch(int starter) override { mLog.push_back("rematch, starter " + std::to_string(starter)); }

    RefPtr<LevelInstance> mLevel{new LevelInstance(nullptr)};
    std::vector<std::string> mLog;
    int mStarter = 0;
    int mRefreshes = 0;
    bool mThrowOnEvent = false;
};

class TestNetMgr : public NetMgr
{
public:
    using NetMgr::NetMgr;

    // Null until the test sets mDuel.
    NetDuelLink* GetNetDuelLogic() override { return mDuel; }
    NetConnection* CreateConnection() override
    {
        // A test's factory, such as one returning a real reliable-UDP connection, takes
        // precedence, and mFake is then not set.
        if (mMakeConnection)
            return mMakeConnection();
        // Each call replaces mFake; the reference it keeps holds the connection while the manager
        // uses the raw pointer.
        mFake = new FakeConnection();
        return mFake.Get();
    }
    int32_t MakeTieBreak() override
    {
        // Queued values are used in order; once the queue is empty every draw is 1.
        if (mTieBreaks.empty())
            return 1;
        const int32_t value = mTieBreaks.front();
        mTieBreaks.pop_front();
        return value;
    }
    void PlayAlert(int soundId, int volume) override
    {
        mAlerts.push_back(soundId);
        NetMgr::PlayAlert(soundId, volume);
    }
    bool OpenSocketOn(NetConnectionRUDP& connection, int port) override
    {
        // Every port asked for is recorded, including refused ones.
        mPortsTried.push_back(port);
        if (mRefusePorts)
            return false;
        return NetMgr::OpenSocketOn(connection, port);
    }
    // Makes the manager's protected connection visible to tests.
    NetConnection* Connection() const { return GetConnection(); }

    DuelDouble* mDuel = nullptr;
    RefPtr<FakeConnection> mFake;
    std::function<NetConnection*()> mMakeConnection;
    std::deque<int32_t> mTieBreaks;
    std::vector<int> mAlerts;
    std::vector<int> mPortsTried;
    bool mRefusePorts = false;
};

inline ByteList Hello(int32_t protocol, int32_t version, bool remoteIndex, bool noTimeOut, const std::string& name,
               PowerupBits powerups, int32_t levels, int32_t tieBreak)
{
    DuelHello hello;
    hello.mProtocol = protocol;
    hello.mVersion = version;
    hello.mRemoteIndex = remoteIndex;
    hello.mNoTimeOut = noTimeOut;
    hello.mName = LarkString(name);
    hello.mPowerups = powerups;
    hello.mLevelsReached = levels;
    hello.mTieBreak = tieBreak;
    // The hello is written under its message type, and the list is the whole encoded message.
    DataMsg msg(kDuelMsgHello);
    hello.Write(msg);
    return ByteList(msg.GetData(), msg.GetData() + msg.GetLength());
}

inline ByteList Hello(bool remoteIndex, int32_t tieBreak, const std::string& name = "Bob")
{
    // Current protocol and version, timeouts on, no powerups and three levels reached.
    return Hello(kDuelProtocol, kDuelVersion, remoteIndex, false, name, 0, 3, tieBreak);
}

inline ByteList Built(int type, const std::function<void(DataWriter&)>& write)
{
    // The callback writes the body after the type that DataMsg was given.
    DataMsg msg(type);
    write(msg);
    return ByteList(msg.GetData(), msg.GetData() + msg.GetLength());
}

// The application and the manager under test, with the player "Ann" and a
// level list that knows Guide, StickyPaddle and MultiBall (0x45).
struct NetBench
{
    // Members are set up in declaration order, so mApp exists before InstallManager replaces its
    // manager for mNet.
    NetBench()
        : mScope(mRoot.Path("data")), mStrings({}, NetMgr::kRematchNotStartedText + 1),
          mApp([](LarkAppBase* app) { return new TestPlatform(app); }), mNet(InstallManager(mApp))
    {
        // Drops any loaded registry before loading the test folder's file.
        RegistryRelease();
        RegistryLoad(mRoot.Path("registry.bin"));
        SetProfileFolder("users/");
        // Starting the game switches the music; the silent interface takes it.
        if (mApp.mMusicInterface == nullptr)
            mApp.mMusicInterface = new MusicInterface();
        InstallDefaultDialogSkin();
        const std::string levels = mRoot.Write(
            "levels.xml", "<PowerupOrder>1 Guide, 1 StickyPaddle, 3 MultiBall</PowerupOrder>\n");
        // Fails the test without stopping it when the level list does not parse.
        EXPECT_TRUE(mApp.mLevelParser->Parse(levels, false));
        mApp.mProfileMgr->SetCurrentProfile(mApp.mProfileMgr->AddProfile(LarkString("Ann"), false));
        // Captures every system log line into mLog, which Dropped reads.
        SetSystemLogHook([this](const std::string& text) { mLog.push_back(text); });
    }
    ~NetBench()
    {
        // Unhooked first, because the hook's lambda refers to this bench.
        SetSystemLogHook(nullptr);
        // Dialogs are closed while the skin and application still exist.
        mApp.KillAllDialogs();
        ClearGlobalDialogSkin();
        SetProfileFolder("");
        RegistryRelease();
    }

    // The application's hooks reach the manager under test.
    static TestNetMgr& InstallManager(MyApp& app)
    {
        // The manager the application made is deleted; the application owns the replacement.
        delete app.mNetMgr;
        auto* manager = new TestNetMgr(&app);
        app.mNetMgr = manager;
        return *manager;
    }
    // A started session whose address dialog holds text.
    void StartWithAddress(const std::string& text)
    {
        mNet.StartNetDuel();
        // Dialog 19 is the address input; ASSERT_NE returns from this helper early when it is
        // missing.
        auto* dialog = dynamic_cast<SimpleInputDialog*>(mApp.GetDialog(19));
        ASSERT_NE(dialog, nullptr);
        dialog->SetEditText(LarkString(text));
    }
    // A session that reached the hello (connected to 127.0.0.1).
    void Connect(int32_t tieBreak = 100)
    {
        // Queued before starting so the manager's tie-break draw gets this value.
        mNet.mTieBreaks.push_back(tieBreak);
        StartWithAddress("127.0.0.1");
        // Button 1000 on the address dialog; connecting must succeed for the helper to continue.
        mNet.DialogButtonDepress(19, 1000);
        ASSERT_TRUE(mNet.IsConnected());
    }
    // Connected and playing as player 0 against Bob.
    void Play()
    {
        Connect(100);
        // The remote hello carries index false and tie break 50 against the local 100; one Update
        // must bring session state 2.
        Fake().Deliver(Hello(false, 50));
        mNet.Update();
        ASSERT_EQ(mNet.GetSessionState(), 2);
        // Only sends after play begins remain for the test to check.
        Fake().mSent.clear();
    }
    // Valid only when the default factory made the connection; otherwise mFake is empty.
    FakeConnection& Fake() { return *mNet.mFake; }
    // The log lines of dropped messages and ended sessions.
    std::vector<std::string> Dropped() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : mLog)
            if (line.find("dropped") != std::string::npos || line.find("ending") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    std::string DialogLines(int id)
    {
        Dialog* dialog = mApp.GetDialog(id);
        // "(none)" when no dialog with that id is open.
        return dialog != nullptr ? dialog->mLines.ToStdString() : "(none)";
    }
    std::string DialogHeader(int id)
    {
        Dialog* dialog = mApp.GetDialog(id);
        return dialog != nullptr ? dialog->mHeader.ToStdString() : "(none)";
    }

    TestFolder mRoot;
    DataFolderScope mScope;
    StringTableScope mStrings;
    MyApp mApp;
    // Set from InstallManager; the application deletes it, so the bench never does.
    TestNetMgr& mNet; // the application's manager, owned by it
    std::vector<std::string> mLog;
};

}
