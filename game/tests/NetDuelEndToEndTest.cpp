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
// notice (at once when loopback reports the
// peer's port closed, else after the connection's 10 s of silence).
#include "MyApp.h"

#include "dialogs/PowerupDialog.h"
#include "levels/LevelInstance.h"
#include "net/NetDuelLogic.h"
#include "net/NetMgr.h"
#include "net/NetProfileMgr.h"
#include "net/NetVOIP.h"
#include "net/NextShotDialog.h"
#include "objects/Paddle.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "shell/MainMenu.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace Lark;

namespace
{

// A peer that loses its way quits after this many updates.
constexpr int kGiveUpUpdates = 40000;
constexpr int kPause = 15;
// Reports a peer writes to its standard output start with this.
constexpr const char* kReport = "@peer ";
// Shots each peer reports before the chat line and the lost connection.
constexpr int kShots = 4;
constexpr const char* kChatText = "hello from Ann";

void Report(const std::string& text)
{
    std::printf("%s%s\n", kReport, text.c_str());
    std::fflush(stdout);
}

// Lines the parent writes to the peer's standard input; none while none
// is waiting.
class CommandReader
{
public:
    bool Next(std::string& line)
    {
        pollfd entry{0, POLLIN, 0};
        while (poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0)
        {
            char buffer[256];
            const ssize_t n = read(0, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            mPending.append(buffer, size_t(n));
        }
        const size_t end = mPending.find('\n');
        if (end == std::string::npos)
            return false;
        line = mPending.substr(0, end);
        mPending.erase(0, end + 1);
        return true;
    }

private:
    std::string mPending;
};

class PeerApp : public MyApp
{
public:
    enum Step
    {
        kName,
        kMenu,
        kAddress,
        kWaitPeer,
        kConnecting,
        kShooting,
        kChat,
        kPlaying,
        kLost,
        kDone
    };

    explicit PeerApp(std::string name) : mName(std::move(name)) {}

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ReportVoiceOnce();
        if (++mUpdates == kGiveUpUpdates)
        {
            Report("gave up at step " + std::to_string(mStep) + ": " + DuelState());
            PushQuit();
        }
        if (mUpdates - mLastInput < kPause || mTransition != nullptr)
            return;
        switch (mStep)
        {
        case kName: Name(); break;
        case kMenu: Menu(); break;
        case kAddress: Address(); break;
        case kWaitPeer: TypePeer(); break;
        case kConnecting: Connecting(); break;
        case kShooting: Shooting(); break;
        case kChat: Chat(); break;
        case kPlaying: Playing(); break;
        case kLost: Lost(); break;
        case kDone: break;
        }
    }

    Step mStep = kName;
    bool mSawLostNotice = false;

private:
    // A first run asks for the player's name (dialog 1).
    void Name()
    {
        if (GetCurrentProfile() != nullptr)
        {
            mStep = kMenu;
            return;
        }
        if (GetDialog(1) == nullptr)
            return;
        PushText(mName.c_str());
        PushKey(true, SDLK_RETURN, 0);
        PushKey(false, SDLK_RETURN, 0);
        mLastInput = mUpdates;
        mStep = kMenu;
    }

    // What the duel mode dialog's network choice does. The STUN query goes
    // to a loopback port where nobody answers: the test sends nothing off
    // this machine.
    void Menu()
    {
        auto* menu = static_cast<MainMenu*>(mMainMenu);
        if (GetCurrentProfile() == nullptr || GetDialogCount() != 0 || menu == nullptr ||
            menu->GetSlideCounter() != 0)
            return;
        mNetMgr->GetNetProfiles()->SetStunServer("127.0.0.1:9");
        StartNetDuel();
        mStep = kAddress;
    }

    void Address()
    {
        if (GetDialog(NetMgr::kDialogAddress) == nullptr || mNetMgr->GetLocalPort() == 0)
            return;
        Report("port " + std::to_string(mNetMgr->GetLocalPort()));
        mStep = kWaitPeer;
    }

    void TypePeer()
    {
        std::string line;
        if (!mCommands.Next(line) || line.rfind("peer ", 0) != 0)
            return;
        const std::string address = "127.0.0.1:" + line.substr(5);
        PushText(address.c_str());
        PushKey(true, SDLK_RETURN, 0);
        PushKey(false, SDLK_RETURN, 0);
        mLastInput = mUpdates;
        mStep = kConnecting;
    }

    void Connecting()
    {
        auto* board = static_cast<Board*>(mBoard);
        auto* duel = board != nullptr ? dynamic_cast<DuelLogic*>(board->GetLogic()) : nullptr;
        if (mNetMgr->GetSessionState() != 2 || duel == nullptr || duel->GetLevel() == nullptr)
            return;
        Report("board player " + std::to_string(mNetMgr->GetLocalIndex()) + " against " +
               mNetMgr->GetPlayerName(mNetMgr->GetRemoteIndex()).ToUTF8());
        mStep = kShooting;
    }

    // What a peer that gave up was waiting for.
    std::string DuelState()
    {
        std::string text = "dialogs";
        for (Dialog* dialog : mDialogList)
            text += " " + std::to_string(dialog->mId);
        NetDuelLogic* duel = Duel();
        if (duel == nullptr)
            return text + ", no network duel";
        text += ", current " + std::to_string(duel->GetCurrentPlayer()) + " local " +
                std::to_string(mNetMgr->GetLocalIndex()) + " turn update " + std::to_string(duel->GetNetUpdate()) +
                " remote " + std::to_string(duel->GetRemoteUpdate()) + " ready " +
                std::to_string(mNetMgr->IsPlayerReady(0)) + std::to_string(mNetMgr->IsPlayerReady(1)) +
                " turn open " + std::to_string(mNetMgr->IsTurnOpen()) + " shots " + std::to_string(mShotsSeen);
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

    NetDuelLogic* Duel() const
    {
        auto* board = static_cast<Board*>(mBoard);
        return board != nullptr ? dynamic_cast<NetDuelLogic*>(board->GetLogic()) : nullptr;
    }
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    void Click(int x, int y)
    {
        // Two windows share the display and only one has the input focus;
        // buttons take clicks only in a focused application, as a player's
        // click would give it the focus.
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, SDL_GetWindowID(Window()));
        GameTest::ClickAt(Window(), x, y);
        mLastInput = mUpdates;
    }
    void ClickButton(Widget* button)
    {
        const Point p = button->GetAbsPos();
        Click(p.mX + button->mWidth / 2, p.mY + button->mHeight / 2);
    }

    // Both peers watch every shot end (the turn's update number drops back
    // to 0) and report the digest of the level it was played on; the
    // shooter confirms the next-shot dialog, aims and clicks to launch.
    void Shooting()
    {
        NetDuelLogic* duel = Duel();
        if (duel == nullptr || mNetMgr->GetSessionState() != 2)
            return;
        if (!mPlaced)
        {
            // Side by side, so that the pointer over one window is over no
            // other (the display has no window manager: the window under
            // the pointer has the input focus).
            SDL_SetWindowPosition(Window(), mName == "Ann" ? 0 : 896, 0);
            mPlaced = true;
        }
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
                mStep = kChat;
                return;
            }
        }
        if (auto* choice = dynamic_cast<PowerupDialog*>(GetDialog(PowerupDialog::kDialogId)))
        {
            // Its button marks this player ready (a second press takes it back).
            if (choice->mOkButton != nullptr && mTransition == nullptr && !choice->IsAnimatingCached() &&
                !mNetMgr->IsPlayerReady(mNetMgr->GetLocalIndex()) && mUpdates - mLastInput > 60)
                ClickButton(choice->mOkButton);
            return;
        }
        if (!duel->IsLocalTurn() || mShotsSeen >= kShots)
            return;
        auto* next = dynamic_cast<NextShotDialog*>(GetDialog(DuelLogic::kNextShotDialog));
        if (next != nullptr)
        {
            if (next->IsButtonEnabled() && !next->IsAnimatingCached() && mUpdates - mLastInput > 30)
                ClickButton(next->mYesButton);
            mAimed = false;
            return;
        }
        LevelInstance* level = duel->GetLevel();
        if (level == nullptr || level->GetPlayState() != LevelInstance::kWaitingForShot || level->GetPaddle() == nullptr ||
            !level->GetPaddle()->HasBallsReady() || GetDialogCount() != 0)
            return;
        const double a = 0.5 + 1.3 * mShotsSeen;
        const int x = 512 + static_cast<int>(250.0 * std::cos(a));
        const int y = 384 + static_cast<int>(250.0 * std::sin(a));
        if (!mAimed)
        {
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, SDL_GetWindowID(Window()));
            GameTest::MovePointerTo(Window(), x, y);
            mLastInput = mUpdates;
            mAimed = true;
            return;
        }
        if (mUpdates - mLastInput > 40)
        {
            Click(x, y);
            mAimed = false;
        }
    }

    // Ann opens the chat with Return, types a line and sends it with
    // Return; both report the line once their chat shows it.
    void Chat()
    {
        if (mName == "Ann" && mChatTyped == 0 && mUpdates - mLastInput > 50)
        {
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, SDL_GetWindowID(Window()));
            PushKey(true, SDLK_RETURN, 0);
            PushKey(false, SDLK_RETURN, 0);
            mLastInput = mUpdates;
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
                Report("chat " + line.ToUTF8());
                mStep = kPlaying;
                return;
            }
    }

    void Playing()
    {
        if (GetDialog(NetMgr::kDialogLost) == nullptr)
            return;
        mSawLostNotice = true;
        Report("lost");
        mStep = kLost;
    }

    void Lost()
    {
        std::string line;
        if (!mCommands.Next(line) || line != "quit")
            return;
        PushQuit();
        mStep = kDone;
    }

    std::string mName;
    CommandReader mCommands;
    int mUpdates = 0;
    int mLastInput = -1000;
    bool mInTurn = false;
    int mTurnPlayer = 0;
    int mShotsSeen = 0;
    bool mAimed = false;
    int mChatTyped = 0;
    bool mPlaced = false;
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

// One peer process: this program running NetDuelPeer.DISABLED_Play, its
// standard input and output through pipes.
class PeerProcess
{
public:
    explicit PeerProcess(const std::string& name)
    {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text(*entry);
            if (text.rfind("GLIMMER_PEER_NAME=", 0) != 0 && text.rfind("GLIMMER_VOICE_TONE=", 0) != 0 &&
                text.rfind("SDL_AUDIODRIVER=", 0) != 0)
                environment.push_back(text);
        }
        environment.push_back("GLIMMER_PEER_NAME=" + name);
        // Each peer's microphone is a steady tone, played back through
        // SDL's silent audio driver, which every machine has.
        environment.push_back("GLIMMER_VOICE_TONE=1");
        environment.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe";
        std::string filter = "--gtest_filter=NetDuelPeer.DISABLED_Play";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
        if (posix_spawn(&mPid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        mIn = toChild[1];
        mOut = fromChild[0];
    }
    ~PeerProcess()
    {
        Kill();
        if (mIn >= 0)
            close(mIn);
        if (mOut >= 0)
            close(mOut);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(mIn, text.data(), text.size()) != ssize_t(text.size()))
            ADD_FAILURE() << "cannot write to a peer";
    }
    void Kill()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGKILL);
        Wait();
    }
    int Wait()
    {
        int status = 0;
        if (mPid > 0)
            waitpid(mPid, &status, 0);
        mPid = -1;
        return status;
    }

    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    std::string mPending;
    std::vector<std::string> mReports;
    std::string mTranscript; // everything it printed, for a failure's message
};

// Waits until every peer in want has a report starting with prefix, or
// until the peers stop talking for a long time (a stuck or crashed peer).
bool WaitForReports(std::vector<PeerProcess*> want, const std::string& prefix)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    auto has = [&](PeerProcess* p) {
        for (const std::string& report : p->mReports)
            if (report.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    while (std::chrono::steady_clock::now() < give_up)
    {
        bool all = true;
        for (PeerProcess* p : want)
            all = all && has(p);
        if (all)
            return true;
        std::vector<pollfd> entries;
        for (PeerProcess* p : want)
            entries.push_back({p->mOut, POLLIN, 0});
        if (poll(entries.data(), entries.size(), 1000) <= 0)
            continue;
        for (size_t i = 0; i < want.size(); ++i)
        {
            if ((entries[i].revents & (POLLIN | POLLHUP)) == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(want[i]->mOut, buffer, sizeof(buffer));
            if (n <= 0)
                return false; // the peer ended before its report
            want[i]->mPending.append(buffer, size_t(n));
            want[i]->mTranscript.append(buffer, size_t(n));
            size_t end;
            while ((end = want[i]->mPending.find('\n')) != std::string::npos)
            {
                const std::string line = want[i]->mPending.substr(0, end);
                want[i]->mPending.erase(0, end + 1);
                if (line.rfind(kReport, 0) == 0)
                    want[i]->mReports.push_back(line.substr(std::strlen(kReport)));
            }
        }
    }
    return false;
}

std::string FindReport(const PeerProcess& p, const std::string& prefix)
{
    for (const std::string& report : p.mReports)
        if (report.rfind(prefix, 0) == 0)
            return report;
    return "";
}

class NetDuelPeer : public GameTest::GameWindowTest
{
};

}

// One peer of the end-to-end duel; run only by NetDuelEndToEnd below.
TEST_F(NetDuelPeer, DISABLED_Play)
{
    const char* name = std::getenv("GLIMMER_PEER_NAME");
    ASSERT_NE(name, nullptr) << "run by NetDuelEndToEnd";
    PeerApp app(name);
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_TRUE(app.mSawLostNotice) << "stopped at step " << app.mStep;
}

TEST(NetDuelEndToEnd, TwoGamesConnectPlayShotsChatAndTheSurvivorSeesTheLostConnection)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    PeerProcess ann("Ann");
    PeerProcess bob("Bob");
    ASSERT_GT(ann.mPid, 0);
    ASSERT_GT(bob.mPid, 0);

    ASSERT_TRUE(WaitForReports({&ann, &bob}, "port ")) << ann.mTranscript << bob.mTranscript;
    const std::string annPort = FindReport(ann, "port ").substr(5);
    const std::string bobPort = FindReport(bob, "port ").substr(5);
    EXPECT_NE(annPort, bobPort);
    ann.Send("peer " + bobPort);
    bob.Send("peer " + annPort);

    ASSERT_TRUE(WaitForReports({&ann, &bob}, "board player ")) << ann.mTranscript << bob.mTranscript;
    const std::string annBoard = FindReport(ann, "board player ");
    const std::string bobBoard = FindReport(bob, "board player ");
    EXPECT_EQ(annBoard.substr(0, 14) == "board player 0", bobBoard.substr(0, 14) == "board player 1")
        << annBoard << " / " << bobBoard;
    EXPECT_NE(annBoard.substr(0, 14), bobBoard.substr(0, 14));
    EXPECT_NE(annBoard.find("against Bob"), std::string::npos) << annBoard;
    EXPECT_NE(bobBoard.find("against Ann"), std::string::npos) << bobBoard;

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
