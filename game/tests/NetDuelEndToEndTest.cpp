// A network duel between two real game processes on this machine, each in
// its own window (Xvfb) with its own user data folder, over real loopback
// sockets. The test runs this program twice more as peers (the disabled
// test NetDuelPeer.DISABLED_Play); each peer names its first player, asks
// for a network duel from the main menu, reports its UDP port, types the
// other peer's loopback address (real SDL text and key events) and reports
// when its duel board stands and when it shows the lost-connection notice.
// The test waits for those reports, never for time: both boards stand with
// one peer as player 0 and the other as player 1; the shooter of each turn
// confirms the next-shot dialog, aims and launches with real clicks, and
// both peers report the digest of the level after every shot, which must
// agree; Ann opens the chat with Return, types a line and sends it, and
// Bob must show it; then one peer is killed and the other must show the
// notice (at once, as loopback reports the killed peer's port closed; the
// peers wait the long silence time-out, so that one standing still for
// seconds on a loaded machine is not taken for lost).
#include "dialogs/PowerupDialog.h"
#include "levels/LevelInstance.h"
#include "net/NetDuelLogic.h"
#include "net/NetMgr.h"
#include "net/NetVOIP.h"
#include "net/NextShotDialog.h"
#include "objects/Paddle.h"
#include "play/DuelLogic.h"
#include "support/DuelPeers.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace Lark;
using namespace DuelPeers;

namespace
{

// Shots each peer reports before the chat line and the lost connection.
constexpr int kShots = 4;
constexpr const char* kChatText = "hello from Ann";

// Plays kShots shots, sends a chat line and waits for the lost connection.
class EndToEndPeer : public PeerApp
{
public:
    enum Phase
    {
        kShooting,
        kChat,
        kPlaying,
        kLost,
        kDone
    };

    explicit EndToEndPeer(std::string name) : PeerApp(std::move(name)) {}

    Phase mPhase = kShooting;
    bool mSawLostNotice = false;

protected:
    void Play() override
    {
        switch (mPhase)
        {
        case kShooting: Shooting(); break;
        case kChat: Chat(); break;
        case kPlaying: Playing(); break;
        case kLost: Lost(); break;
        case kDone: break;
        }
    }
    void EveryUpdate() override { ReportVoiceOnce(); }

    std::string DuelState() override
    {
        std::string text = PeerApp::DuelState() + " shots " + std::to_string(mShotsSeen);
        NetDuelLogic* duel = Duel();
        if (duel == nullptr)
            return text;
        if (LevelInstance* level = duel->GetLevel())
            text += " play state " + std::to_string(level->GetPlayState()) + " ready balls " +
                    std::to_string(level->GetPaddle() != nullptr && level->GetPaddle()->HasBallsReady());
        auto* board = static_cast<Board*>(mBoard);
        text += " paused " + std::to_string(board != nullptr && board->IsPaused());
        if (auto* choice = dynamic_cast<PowerupDialog*>(GetDialog(PowerupDialog::kDialogId)))
            text += " choice ok " + std::to_string(choice->mOkButton != nullptr) +
                    (choice->mOkButton != nullptr ? std::to_string(choice->mOkButton->mDisabled) : std::string()) +
                    " animating " + std::to_string(choice->IsAnimatingCached()) + " transition " +
                    std::to_string(mTransition != nullptr) + " top " +
                    std::to_string(mDialogList.empty() ? -1 : mDialogList.back()->mId);
        if (auto* next = dynamic_cast<NextShotDialog*>(GetDialog(DuelLogic::kNextShotDialog)))
            text += " next-shot button " + std::to_string(next->IsButtonShown()) + std::to_string(next->IsButtonEnabled());
        return text;
    }

private:
    // Both peers watch every shot end (the turn's update number drops back
    // to 0) and report the digest of the level it was played on; the
    // shooter confirms the next-shot dialog, aims and clicks to launch.
    void Shooting()
    {
        NetDuelLogic* duel = Duel();
        if (duel == nullptr || mNetMgr->GetSessionState() != 2)
            return;
        if (duel->GetNetUpdate() > 0)
        {
            mTurnPlayer = duel->GetCurrentPlayer();
            mInTurn = true;
        }
        else if (mInTurn)
        {
            mInTurn = false;
            ++mShotsSeen;
            Report("shot " + std::to_string(mShotsSeen) + " hash " +
                   std::to_string(NetDuelLogic::HashLevelState(duel->GetPlayerLevel(mTurnPlayer))));
            if (mShotsSeen == kShots)
            {
                mPhase = kChat;
                return;
            }
        }
        if (ConfirmPowerups() || !duel->IsLocalTurn() || mShotsSeen >= kShots || ConfirmNextShot())
            return;
        AimAndLaunch(mShotsSeen);
    }

    // Ann opens the chat with Return, types a line and sends it with
    // Return; both report the line once their chat shows it.
    void Chat()
    {
        if (mName == "Ann" && mChatTyped == 0 && mUpdates - mLastInput > 50)
        {
            PressKey(SDLK_RETURN);
            mChatTyped = 1;
            return;
        }
        if (mChatTyped == 1 && mUpdates - mLastInput > 20)
        {
            PushText(kChatText);
            PushKey(true, SDLK_RETURN, 0);
            PushKey(false, SDLK_RETURN, 0);
            mLastInput = mUpdates;
            mChatTyped = 2;
            return;
        }
        for (const LarkString& line : mNetMgr->GetChatLines())
            if (line.ToUTF8().find(kChatText) != std::string::npos)
            {
                // The line as each player sees it over the board.
                Photograph("NetDuel_chat_" + mName + ".png");
                Report("chat " + line.ToUTF8());
                mPhase = kPlaying;
                return;
            }
    }

    void Playing()
    {
        if (GetDialog(NetMgr::kDialogLost) == nullptr)
            return;
        mSawLostNotice = true;
        Report("lost");
        mPhase = kLost;
    }

    void Lost()
    {
        std::string line;
        if (!mCommands.Next(line) || line != "quit")
            return;
        PushQuit();
        mPhase = kDone;
    }

    bool mInTurn = false;
    int mTurnPlayer = 0;
    int mShotsSeen = 0;
    int mChatTyped = 0;
    bool mVoiceHeard = false;

    // Both peers send the test tone: the other side's voice is heard once
    // its decoded sound reaches the playback meter.
    void ReportVoiceOnce()
    {
        // The voice volume starts at 0 (voice off): this player has turned
        // it up, as the options dialog's slider would.
        if (NetVOIP::GetVolume() < 1.0f)
            NetVOIP::SetVolume(1.0f);
        if (mVoiceHeard || mNetMgr == nullptr)
            return;
        const NetVOIP* voice = mNetMgr->GetVoiceChat();
        if (voice == nullptr || voice->GetLevel(0) < 0.05f)
            return;
        mVoiceHeard = true;
        Report("voice heard " + std::to_string(voice->GetLevel(0)));
    }
};

class NetDuelPeer : public GameTest::GameWindowTest
{
};

}

// One peer of the end-to-end duel; run only by NetDuelEndToEnd below.
TEST_F(NetDuelPeer, DISABLED_Play)
{
    PlayPeer<EndToEndPeer>("NetDuelEndToEnd", [](EndToEndPeer& app) {
        EXPECT_TRUE(app.mSawLostNotice) << "stopped at phase " << app.mPhase;
    });
}

TEST(NetDuelEndToEnd, TwoGamesConnectPlayShotsChatAndTheSurvivorSeesTheLostConnection)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    // Each peer's microphone is a steady tone, played back through SDL's
    // silent audio driver, which every machine has.
    PeerProcess ann("Ann", "NetDuelPeer.DISABLED_Play", {"GLIMMER_VOICE_TONE=1"});
    PeerProcess bob("Bob", "NetDuelPeer.DISABLED_Play", {"GLIMMER_VOICE_TONE=1"});
    ConnectPeers(ann, bob);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // Shot by shot both levels agree.
    ASSERT_TRUE(WaitForReports({&ann, &bob}, "shot " + std::to_string(kShots) + " "))
        << ann.mTranscript << bob.mTranscript;
    for (int shot = 1; shot <= kShots; ++shot)
    {
        const std::string prefix = "shot " + std::to_string(shot) + " ";
        EXPECT_EQ(FindReport(ann, prefix), FindReport(bob, prefix)) << "shot " << shot;
        EXPECT_NE(FindReport(ann, prefix), "");
    }
    // A line typed on Ann's machine shows on Bob's.
    ASSERT_TRUE(WaitForReports({&ann, &bob}, "chat ")) << ann.mTranscript << bob.mTranscript;
    EXPECT_NE(FindReport(bob, "chat ").find("Ann"), std::string::npos) << FindReport(bob, "chat ");

    // Each peer's test tone is decoded and played on the other.
    ASSERT_TRUE(WaitForReports({&ann, &bob}, "voice heard ")) << ann.mTranscript << bob.mTranscript;

    bob.Kill();
    ASSERT_TRUE(WaitForReports({&ann}, "lost")) << ann.mTranscript;
    ann.Send("quit");
    const int status = ann.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ann.mTranscript;
}
