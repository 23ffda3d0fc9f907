#pragma once
// Two networked duel modes on one application, each with its own session
// manager whose connection is one end of an in-process pipe: what one end
// sends arrives at the other after a set number of pipe updates, in order.
// The two managers settle their roles through the real hello exchange;
// each mode runs without a board, as the shooter or the watcher of the
// current turn. Levels are small files written into the test's data folder.
#include "GameBench.h"
#include "NetMgrBench.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "net/NetChatOverlay.h"
#include "net/NetConnectDialog.h"
#include "widgets/ComboBox.h"
#include "net/NetDuelLogic.h"
#include "objects/BlockRect.h"
#include "objects/GameObjectFactory.h"
#include "objects/Material.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/Board.h"
#include "play/RelaxLogic.h"
#include "streams/DataSync.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/WidgetManager.h"

#include <filesystem>
#include <map>
#include <memory>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace NetDuelTest
{
using namespace Lark;
using NetMgrTest::ByteList;

// One end of the pipe. A message sent now is delivered to the peer once
// the peer's connection has been updated `delay` times.
class PipeConnection : public NetConnection
{
public:
    bool Connect(const NetAddr&) override
    {
        mConnected = true;
        return true;
    }
    void SendMsg(DataWriter& msg, const NetAddr&) override
    {
        ByteList bytes(msg.GetData(), msg.GetData() + msg.GetLength());
        mSentTypes.push_back(bytes.empty() ? -1 : bytes[0]);
        mSent.push_back(bytes);
        if (mPeer != nullptr)
            mPeer->mInFlight.push_back({mPeer->mDelay, std::move(bytes)});
    }
    void Disconnect(int) override { mConnected = false; }
    void Update() override
    {
        for (auto& flight : mInFlight)
            --flight.first;
        while (!mInFlight.empty() && mInFlight.front().first <= 0)
        {
            DataWriter writer;
            writer.OpenMemory(int(mInFlight.front().second.size()) + 1);
            writer.WriteBytes(mInFlight.front().second.data(), int(mInFlight.front().second.size()));
            RefPtr<NetMsg> msg(new NetMsg());
            msg->SetData(writer);
            mRecvQueue.push_back(msg);
            mInFlight.pop_front();
        }
    }

    PipeConnection* mPeer = nullptr; // not owned
    int mDelay = 0;
    std::deque<std::pair<int, ByteList>> mInFlight;
    std::vector<int> mSentTypes;
    std::vector<ByteList> mSent;
};

class PairNetMgr : public NetMgr
{
public:
    PairNetMgr(MyApp* app, int32_t tieBreak) : NetMgr(app), mTieBreakValue(tieBreak) {}
    NetDuelLink* GetNetDuelLogic() override { return mDuel; }
    NetConnection* CreateConnection() override
    {
        if (mMakeConnection)
            return mMakeConnection();
        return mPipe.Get();
    }
    int32_t MakeTieBreak() override { return mTieBreakValue; }
    void PlayAlert(int, int) override {}

    NetDuelLogic* mDuel = nullptr;
    RefPtr<PipeConnection> mPipe{new PipeConnection()};
    // Another connection than the pipe (reliable UDP through a relay).
    std::function<NetConnection*()> mMakeConnection;
    int32_t mTieBreakValue;
};

// A level file under "levels/" of the data folder: a paddle, a row of
// blocks and orbs; its name as the game loads it.
inline std::string WriteDuelLevel(TestFolder& root, const std::string& name, int blocks, int orbs)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(120, true);
    Vec2 centre(400.0f, 300.0f);
    paddle->SetPosition(&centre);
    level->AddObject(paddle.Get());
    // A ring of blocks round the paddle: every shot hits some.
    for (int i = 0; i < blocks; ++i)
    {
        RefPtr<BlockRect> block(new BlockRect());
        block->SetRadius(40, true);
        block->SetMaterialType(kMaterialVine, true, true);
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(blocks);
        Vec2 p(400.0f + 230.0f * std::cos(a), 300.0f + 200.0f * std::sin(a));
        block->SetPosition(&p);
        level->AddObject(block.Get());
    }
    for (int i = 0; i < orbs; ++i)
    {
        RefPtr<WaterBall> orb(new WaterBall());
        orb->SetMaterialType(kMaterialWood, true);
        const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / static_cast<float>(orbs);
        Vec2 o(400.0f + 180.0f * std::cos(a), 300.0f + 170.0f * std::sin(a));
        orb->SetPosition(&o);
        level->AddObject(orb.Get());
    }
    level->GetLevelInfo()->SetPar(8);
    DataSync sync;
    sync.SetWriterMemory(256);
    level->SyncLevelStream(sync);
    const DataWriter* writer = sync.GetWriter();
    std::vector<uint8_t> bytes(writer->GetData(), writer->GetData() + writer->GetLength());
    level->Clear();
    root.Write("res/levels/" + name, bytes);
    return "levels/" + name;
}

// A level's play state as bytes: equal bytes, equal levels.
inline ByteList LevelBytes(LevelInstance* level)
{
    if (level == nullptr)
        return {};
    DataSync sync;
    sync.SetWriterMemory(1024);
    level->SyncPlayState(sync);
    const DataWriter* writer = sync.GetWriter();
    return ByteList(writer->GetData(), writer->GetData() + writer->GetLength());
}

struct DuelPair
{
    SoundIdScope mSoundIds;
    NetMgrTest::NetBench mBench;
    PhysObjFactoryFn mOldFactory = gPhysObjFactory;
    GameLogic::AppHooks mOldHooks = GameLogic::sHooks;
    // A has the larger tie-break: player 0, which sends the levels.
    PairNetMgr mA{&mBench.mApp, 900};
    PairNetMgr mB{&mBench.mApp, 100};
    RefPtr<NetDuelLogic> mDuelA;
    RefPtr<NetDuelLogic> mDuelB;
    RefPtr<BulwarkProfile> mPlayers[2];
    std::string mLevel;
    std::unique_ptr<WorkingFolder> mResources;
    // Hooks of a pair on other connections: before each pump, once a
    // manager's connection is made, and the address each side types.
    std::function<void()> mOnPump;
    std::function<void(PairNetMgr&)> mBeforeConnect;
    std::function<std::string(PairNetMgr&)> mTypedAddress;
    int mExtraPumps = 0;

    explicit DuelPair(int delay = 0)
    {
        gPhysObjFactory = CreateGameObject;
        gNextDuelStarter = 0;
        // No resources are loaded: no power-up choice, no hint dialogs.
        GameLogic::sHooks = GameLogic::AppHooks();
        mA.mPipe->mPeer = mB.mPipe.Get();
        mB.mPipe->mPeer = mA.mPipe.Get();
        mA.mPipe->mDelay = delay;
        mB.mPipe->mDelay = delay;
        const char* names[2] = {"Ann", "Bo"};
        for (int i = 0; i < 2; ++i)
        {
            mPlayers[i] = new BulwarkProfile();
            mPlayers[i]->mNoSave = true;
            mPlayers[i]->mName = LarkString(names[i]);
        }
        RelaxLogic::sHooks = RelaxLogic::Hooks();
        RelaxLogic::sHooks.mDuelProfile = [this](int i) { return mPlayers[i & 1].Get(); };
        mLevel = WriteDuelLevel(mBench.mRoot, "duel.bin", 10, 12);
        // Level files load from the resource folder, the working folder.
        mResources = std::make_unique<WorkingFolder>(mBench.mRoot.Path("res"));
    }
    ~DuelPair()
    {
        mA.mDuel = nullptr;
        mB.mDuel = nullptr;
        mDuelA = nullptr;
        mDuelB = nullptr;
        mBench.mApp.KillAllDialogs();
        mResources.reset();
        RelaxLogic::sHooks = RelaxLogic::Hooks();
        GameLogic::sHooks = mOldHooks;
        gNextDuelStarter = 0;
        gPhysObjFactory = mOldFactory;
    }

    void Address(PairNetMgr& net)
    {
        net.StartNetDuel();
        if (mBeforeConnect)
            mBeforeConnect(net);
        auto* dialog = dynamic_cast<SimpleInputDialog*>(mBench.mApp.GetDialog(19));
        ASSERT_NE(dialog, nullptr);
        const LarkString typed(mTypedAddress ? mTypedAddress(net) : std::string("127.0.0.1"));
        // On a reliable-UDP session dialog 19 takes the address in its
        // combo box of remembered addresses.
        if (auto* connect = dynamic_cast<NetConnectDialog*>(dialog))
            connect->GetCombo()->SetText(typed);
        else
            dialog->SetEditText(typed);
        net.DialogButtonDepress(19, 1000);
        ASSERT_TRUE(net.IsConnected());
    }
    // Both connect, hello each other and make their duel modes; A loads
    // the level and sends it, B takes it.
    void Start()
    {
        Address(mA);
        Address(mB);
        mDuelA = new NetDuelLogic(nullptr, &mA);
        mDuelB = new NetDuelLogic(nullptr, &mB);
        mA.mDuel = mDuelA.Get();
        mB.mDuel = mDuelB.Get();
        for (int i = 0; i < 1000 && !(mA.GetRemoteIndex() == 1 && mB.HasReceivedHello()); ++i)
            Pump();
        ASSERT_EQ(mA.GetRemoteIndex(), 1) << "the larger tie-break is player 0";
        ASSERT_EQ(mB.GetRemoteIndex(), 0);
        mDuelA->SetLevelName(mLevel);
        mDuelA->BeginPlay();
        mDuelB->BeginPlay();
        for (int i = 0; i < 1000 && (mDuelB->GetLevel() == nullptr || mDuelB->GetLevel()->GetFilePath().empty());
             ++i)
            Pump();
        for (int i = 0; i < 2 * mA.mPipe->mDelay + 2 + mExtraPumps; ++i)
            Pump(); // the ready reports
        ASSERT_NE(mDuelA->GetLevel(), nullptr);
        ASSERT_EQ(mDuelA->GetLevel()->GetFilePath(), mLevel) << "player 0 loads the level";
        ASSERT_NE(mDuelB->GetLevel(), nullptr);
        ASSERT_EQ(mDuelB->GetLevel()->GetFilePath(), mLevel);
    }
    void Pump()
    {
        if (mOnPump)
            mOnPump();
        mA.Update();
        mB.Update();
    }
    NetDuelLogic& Shooter() { return mDuelA->IsLocalTurn() ? *mDuelA : *mDuelB; }
    NetDuelLogic& Watcher() { return mDuelA->IsLocalTurn() ? *mDuelB : *mDuelA; }

    // A board holds its game while the next-shot dialog is open: the
    // watcher's steps run from the first turn update it hears of.
    static void StepWatcher(NetDuelLogic& watcher)
    {
        if (watcher.GetNetUpdate() > 0)
            watcher.Update();
    }

    // One step of each. The shooter's level after each turn update is
    // kept; the watcher's after the same turn update must equal it.
    void StepBoth(NetDuelLogic& shooter, NetDuelLogic& watcher)
    {
        shooter.Update();
        if (shooter.GetNetUpdate() > 0)
            mShooterHashes[shooter.GetNetUpdate() - 1] = NetDuelLogic::HashLevelState(shooter.GetLevel());
        Pump();
        const int before = watcher.GetNetUpdate();
        StepWatcher(watcher);
        if (watcher.GetNetUpdate() == before + 1 && mShooterHashes.count(before) != 0 && mFirstMismatch < 0 &&
            mShooterHashes[before] != NetDuelLogic::HashLevelState(watcher.GetLevel()))
            mFirstMismatch = before;
    }

    // One turn: the shooter confirms, aims at angle, launches (clicking
    // until the ball is ready), and both run their steps until the turn has
    // closed on both machines. False when it did not end within the limit.
    bool PlayTurn(float angle, int limit = 20000)
    {
        NetDuelLogic& shooter = Shooter();
        NetDuelLogic& watcher = Watcher();
        mShooterHashes.clear();
        mFirstMismatch = -1;
        // The button is enabled once both players have reported ready.
        for (int i = 0; i < 1000 && !(mA.AreBothPlayersReady() && mB.AreBothPlayersReady()); ++i)
            Pump();
        shooter.DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
        shooter.ApplyReplayEvent(ReplayEvent::InitTargetAngle(angle));
        bool watcherStarted = false;
        bool launched = false;
        for (int i = 0; i < limit; ++i)
        {
            if (!launched && i >= 30 && i % 25 == 5)
            {
                shooter.ApplyReplayEvent(ReplayEvent::InitActionPress(1));
                shooter.ApplyReplayEvent(ReplayEvent::InitActionRelease(1));
                launched = shooter.GetLevel()->GetPlayState() != LevelInstance::kWaitingForShot;
            }
            Pump();
            StepBoth(shooter, watcher);
            watcherStarted = watcherStarted || watcher.GetNetUpdate() > 0;
            if (watcherStarted && shooter.GetNetUpdate() == 0 && watcher.GetNetUpdate() == 0)
                return true;
        }
        return false;
    }

    // A confirms its shot; B hears the game state and stands at the start
    // of the turn as the watcher, its next-shot dialog still open.
    void OpenTurnOnA()
    {
        mDuelA->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
        Pump();
    }

    std::map<int, uint64_t> mShooterHashes;
    // The first turn update after which the two levels differed; -1 none.
    int mFirstMismatch = -1;
};

}
