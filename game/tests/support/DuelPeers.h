#pragma once

// Network duels between real game processes on this machine: the test runs
// its own program twice more as peers (a disabled test of the same binary),
// each in its own window (Xvfb) with its own user data folder, over real
// loopback sockets. A peer names its first player, asks for a network duel
// from the main menu, reports its UDP port, types the other peer's loopback
// address (real SDL text and key events) and reports when its duel board
// stands; what it does then is the test's. Peers talk to the test through
// their standard input and output: the test waits for their reports, never
// for time. Their STUN queries go to a loopback port where nobody answers,
// so nothing leaves the machine.

#include "MyApp.h"
#include "NetConnectionRUDP.h"

#include "dialogs/PowerupDialog.h"
#include "levels/LevelInstance.h"
#include "net/NetDuelLogic.h"
#include "net/NetMgr.h"
#include "net/NetProfileMgr.h"
#include "net/NextShotDialog.h"
#include "objects/Paddle.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "shell/MainMenu.h"
#include "GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace DuelPeers
{

// Reports a peer writes to its standard output start with this.
constexpr const char* kReport = "@peer ";

// The widest window a peer opens; the second stands to the right of it.
constexpr int kWindowWidth = 1024;

inline void Report(const std::string& text)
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

// A game process of a network duel up to its standing duel board; then
// Play runs on each update that is not paced out (kPause updates after the
// last input, no screen transition running).
class PeerApp : public Lark::MyApp
{
public:
    // A peer that loses its way quits after this many updates.
    static constexpr int kGiveUpUpdates = 40000;
    static constexpr int kPause = 15;

    explicit PeerApp(std::string name) : mName(std::move(name)) {}

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        // Under the sanitizers on a loaded machine a peer may stand still for
        // more than the connection's 10 s of silence (loading its board,
        // drawing), and a test's held datagrams are a long silence: every peer
        // waits the long silence time-out for the other from the connection's
        // start. A peer that quits says so (its connection's close), and a
        // killed one's closed port is reported by loopback at once, so only a
        // frozen one goes unnoticed that long.
        if (Lark::NetConnectionRUDP* rudp = mNetMgr->GetRUDPConnection();
            rudp != nullptr && rudp->GetSilenceTimeout() != Lark::NetMgr::kLongSilenceTimeoutMs)
            rudp->SetSilenceTimeout(Lark::NetMgr::kLongSilenceTimeoutMs);
        EveryUpdate();
        if (++mUpdates == kGiveUpUpdates)
        {
            Report("gave up at step " + std::to_string(mStep) + ": " + DuelState());
            Lark::PushQuit();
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
        case kPlay: Play(); break;
        }
    }

protected:
    enum Step
    {
        kName,
        kMenu,
        kAddress,
        kWaitPeer,
        kConnecting,
        kPlay
    };

    // The test's part, once the duel board stands.
    virtual void Play() = 0;
    // Each update, before the pacing.
    virtual void EveryUpdate() {}

    // What a peer that gave up was waiting for.
    virtual std::string DuelState()
    {
        std::string text = "dialogs";
        for (Lark::Dialog* dialog : mDialogList)
            text += " " + std::to_string(dialog->mId);
        Lark::NetDuelLogic* duel = Duel();
        if (duel == nullptr)
            return text + ", no network duel";
        return text + ", current " + std::to_string(duel->GetCurrentPlayer()) + " local " +
               std::to_string(mNetMgr->GetLocalIndex()) + " turn update " + std::to_string(duel->GetNetUpdate()) +
               " remote " + std::to_string(duel->GetRemoteUpdate()) + " ready " +
               std::to_string(mNetMgr->IsPlayerReady(0)) + std::to_string(mNetMgr->IsPlayerReady(1)) +
               " turn open " + std::to_string(mNetMgr->IsTurnOpen());
    }

    Lark::NetDuelLogic* Duel() const
    {
        auto* board = static_cast<Lark::Board*>(mBoard);
        return board != nullptr ? dynamic_cast<Lark::NetDuelLogic*>(board->GetLogic()) : nullptr;
    }
    SDL_Window* Window() { return static_cast<Lark::PlatformSDL*>(mPlatform)->GetWindow(); }
    // Two windows share the display and only one has the input focus;
    // buttons take clicks and keys only in a focused application, as a
    // player's click would give it the focus.
    // The window as the player sees it, kept as file when
    // GLIMMER_SCREENSHOT_DIR is set: the present state drawn and shown
    // first, as the last frame shown may be older than this update.
    void Photograph(const std::string& file)
    {
        DrawFrame(true);
        Lark::KeepScreenshot(Lark::GrabShownWindow(Window(), 0, 0, GetRealWidth(), GetRealHeight()), GetRealWidth(),
                             GetRealHeight(), file.c_str());
    }
    void Focus() { Lark::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, SDL_GetWindowID(Window())); }
    void Click(int x, int y)
    {
        Focus();
        GameTest::ClickAt(Window(), x, y);
        mLastInput = mUpdates;
    }
    void ClickButton(Lark::Widget* button)
    {
        const Lark::Point p = button->GetAbsPos();
        Click(p.mX + button->mWidth / 2, p.mY + button->mHeight / 2);
    }
    void PressKey(SDL_Keycode key)
    {
        Focus();
        Lark::PushKey(true, key, 0);
        Lark::PushKey(false, key, 0);
        mLastInput = mUpdates;
    }

    // While the power-up choice is open its OK marks this player ready (a
    // second press would take it back); true while it is open.
    bool ConfirmPowerups()
    {
        auto* choice = dynamic_cast<Lark::PowerupDialog*>(GetDialog(Lark::PowerupDialog::kDialogId));
        if (choice == nullptr)
            return false;
        if (choice->mOkButton != nullptr && mTransition == nullptr && !choice->IsAnimatingCached() &&
            !mNetMgr->IsPlayerReady(mNetMgr->GetLocalIndex()) && mUpdates - mLastInput > 60)
            ClickButton(choice->mOkButton);
        return true;
    }

    // The shooter's next-shot dialog is confirmed once its button may be
    // pressed; true while it is open.
    bool ConfirmNextShot()
    {
        auto* next = dynamic_cast<Lark::NextShotDialog*>(GetDialog(Lark::DuelLogic::kNextShotDialog));
        if (next == nullptr)
            return false;
        if (next->IsButtonEnabled() && !next->IsAnimatingCached() && mUpdates - mLastInput > 30)
            ClickButton(next->mYesButton);
        mAimed = false;
        return true;
    }

    // Whether the local player waits to shoot with a ball on the paddle
    // and nothing in the way.
    bool WaitsToShoot()
    {
        Lark::NetDuelLogic* duel = Duel();
        Lark::LevelInstance* level = duel != nullptr ? duel->GetLevel() : nullptr;
        return level != nullptr && duel->IsLocalTurn() && level->GetPlayState() == Lark::LevelInstance::kWaitingForShot &&
               level->GetPaddle() != nullptr && level->GetPaddle()->HasBallsReady() && GetDialogCount() == 0;
    }

    // Aims at a point that turns with the shot's number, then clicks to
    // launch, as a player moves the mouse and clicks.
    void AimAndLaunch(int shot)
    {
        if (!WaitsToShoot())
            return;
        const double a = 0.5 + 1.3 * shot;
        const int x = 512 + static_cast<int>(250.0 * std::cos(a));
        const int y = 384 + static_cast<int>(250.0 * std::sin(a));
        if (!mAimed)
        {
            Focus();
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

    std::string mName;
    CommandReader mCommands;
    Step mStep = kName;
    int mUpdates = 0;
    int mLastInput = -1000;
    bool mAimed = false;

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
        GameTest::TypeLine(mName.c_str());
        mLastInput = mUpdates;
        mStep = kMenu;
    }

    // What the duel mode dialog's network choice does. The STUN query goes
    // to a loopback port where nobody answers.
    void Menu()
    {
        auto* menu = static_cast<Lark::MainMenu*>(mMainMenu);
        if (GetCurrentProfile() == nullptr || GetDialogCount() != 0 || menu == nullptr ||
            menu->GetSlideCounter() != 0)
            return;
        mNetMgr->GetNetProfiles()->SetStunServer("127.0.0.1:9");
        StartNetDuel();
        mStep = kAddress;
    }

    void Address()
    {
        if (GetDialog(Lark::NetMgr::kDialogAddress) == nullptr || mNetMgr->GetLocalPort() == 0)
            return;
        Report("port " + std::to_string(mNetMgr->GetLocalPort()));
        mStep = kWaitPeer;
    }

    void TypePeer()
    {
        std::string line;
        if (!mCommands.Next(line) || line.rfind("peer ", 0) != 0)
            return;
        GameTest::TypeLine(("127.0.0.1:" + line.substr(5)).c_str());
        mLastInput = mUpdates;
        mStep = kConnecting;
    }

    void Connecting()
    {
        auto* board = static_cast<Lark::Board*>(mBoard);
        auto* duel = board != nullptr ? dynamic_cast<Lark::DuelLogic*>(board->GetLogic()) : nullptr;
        if (mNetMgr->GetSessionState() != 2 || duel == nullptr || duel->GetLevel() == nullptr)
            return;
        // Side by side, so that the pointer over one window is over no
        // other (the display has no window manager: the window under the
        // pointer has the input focus), and a photo of one shows none of
        // the other; the test checks that they do not overlap.
        SDL_SetWindowPosition(Window(), mName == "Ann" ? 0 : kWindowWidth, 0);
        int left = -1, top = -1, width = 0, height = 0;
        Lark::ShownWindowPlace(Window(), left, top);
        SDL_GetWindowSize(Window(), &width, &height);
        SDL_Rect screen{};
        SDL_GetDisplayBounds(0, &screen);
        Report("board player " + std::to_string(mNetMgr->GetLocalIndex()) + " against " +
               mNetMgr->GetPlayerName(mNetMgr->GetRemoteIndex()).ToUTF8() + " window " + std::to_string(left) +
               " " + std::to_string(top) + " " + std::to_string(width) + " " + std::to_string(height) + " screen " +
               std::to_string(screen.w) + " " + std::to_string(screen.h));
        mStep = kPlay;
    }
};

// The body of a peer's (disabled) test: plays the peer game named by the
// test that started it to its end, then hands it to check.
template <class App, class Check>
void PlayPeer(const char* startedBy, Check check)
{
    const char* name = std::getenv("GLIMMER_PEER_NAME");
    ASSERT_NE(name, nullptr) << "run by " << startedBy;
    App app(name);
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    check(app);
}

// One peer process: this program running the given (disabled) test, its
// standard input and output through pipes; the peer's name and any extra
// environment entries ("NAME=value") are its environment.
class PeerProcess
{
public:
    PeerProcess(const std::string& name, const std::string& test, const std::vector<std::string>& extra = {})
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
        auto overridden = [&](const std::string& text) {
            if (text.rfind("GLIMMER_PEER_NAME=", 0) == 0 || text.rfind("SDL_AUDIODRIVER=", 0) == 0)
                return true;
            for (const std::string& entry : extra)
                if (text.rfind(entry.substr(0, entry.find('=') + 1), 0) == 0)
                    return true;
            return false;
        };
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (!overridden(*entry))
                environment.push_back(*entry);
        environment.push_back("GLIMMER_PEER_NAME=" + name);
        environment.push_back("SDL_AUDIODRIVER=dummy");
        environment.insert(environment.end(), extra.begin(), extra.end());
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe";
        std::string filter = "--gtest_filter=" + test;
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

// Takes in what the peers printed, waiting at most a second for it; false
// when a peer has ended.
inline bool ReadReports(const std::vector<PeerProcess*>& peers)
{
    std::vector<pollfd> entries;
    for (PeerProcess* p : peers)
        entries.push_back({p->mOut, POLLIN, 0});
    if (poll(entries.data(), entries.size(), 1000) <= 0)
        return true;
    for (size_t i = 0; i < peers.size(); ++i)
    {
        if ((entries[i].revents & (POLLIN | POLLHUP)) == 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(peers[i]->mOut, buffer, sizeof(buffer));
        if (n <= 0)
            return false;
        peers[i]->mPending.append(buffer, size_t(n));
        peers[i]->mTranscript.append(buffer, size_t(n));
        size_t end;
        while ((end = peers[i]->mPending.find('\n')) != std::string::npos)
        {
            const std::string line = peers[i]->mPending.substr(0, end);
            peers[i]->mPending.erase(0, end + 1);
            if (line.rfind(kReport, 0) == 0)
                peers[i]->mReports.push_back(line.substr(std::strlen(kReport)));
        }
    }
    return true;
}

inline bool HasReport(const PeerProcess& p, const std::string& prefix)
{
    for (const std::string& report : p.mReports)
        if (report.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// How long a wait for the peers' reports may last: it ends when a peer
// ends (one that crashed, or lost its way and gave up after
// kGiveUpUpdates), so this only stops a peer frozen for good. A step takes
// two starts of the game at most, a minute or two of the clock under the
// sanitizers on a machine loaded far past its cores.
constexpr auto kFrozenPeer = std::chrono::minutes(20);

// Waits until every peer in want has a report starting with prefix, taking
// in what the others in read print meanwhile (a peer whose output is not
// read stops once the pipe is full), or until a peer ends or freezes.
inline bool WaitForReports(std::vector<PeerProcess*> want, const std::string& prefix,
                           std::vector<PeerProcess*> read = {})
{
    for (PeerProcess* p : want)
        if (std::find(read.begin(), read.end(), p) == read.end())
            read.push_back(p);
    const auto give_up = std::chrono::steady_clock::now() + kFrozenPeer;
    while (std::chrono::steady_clock::now() < give_up)
    {
        bool all = true;
        for (PeerProcess* p : want)
            all = all && HasReport(*p, prefix);
        if (all)
            return true;
        if (!ReadReports(read))
            return false; // a peer ended before its report
    }
    return false;
}

inline std::string FindReport(const PeerProcess& p, const std::string& prefix)
{
    for (const std::string& report : p.mReports)
        if (report.rfind(prefix, 0) == 0)
            return report;
    return "";
}

// The window's area (x, y, width, height) and the screen's size that a
// "board player" report names.
inline bool ReadWindowArea(const std::string& report, int area[6])
{
    const size_t at = report.find(" window ");
    return at != std::string::npos && std::sscanf(report.c_str() + at, " window %d %d %d %d screen %d %d", &area[0],
                                                  &area[1], &area[2], &area[3], &area[4], &area[5]) == 6;
}

// The datagrams between the two peers, relayed on loopback by a thread of
// the test in real time: peer 0 (Ann) talks to end 0 and peer 1 (Bob) to
// end 1, and what one peer sends leaves the other end for the other peer.
// A direction can be held: its datagrams wait, in order, until it is let
// go, as on a line with a long delay.
class PeerRelay
{
public:
    PeerRelay()
    {
        for (int side = 0; side < 2; ++side)
        {
            mSockets[side] = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            if (mSockets[side] < 0 || bind(mSockets[side], reinterpret_cast<sockaddr*>(&address), length) != 0 ||
                getsockname(mSockets[side], reinterpret_cast<sockaddr*>(&address), &length) != 0)
                ADD_FAILURE() << "the relay cannot open its ends";
            mEndPorts[side] = ntohs(address.sin_port);
            fcntl(mSockets[side], F_SETFL, O_NONBLOCK);
        }
        mThread = std::thread([this] { Run(); });
    }
    ~PeerRelay()
    {
        mStop = true;
        mThread.join();
        for (int fd : mSockets)
            if (fd >= 0)
                close(fd);
    }
    PeerRelay(const PeerRelay&) = delete;
    PeerRelay& operator=(const PeerRelay&) = delete;

    // The port peer side connects to.
    int GetEndPort(int side) const { return mEndPorts[side]; }
    // The UDP port of peer side, known before it connects.
    void SetPeerPort(int side, int port) { mPeerPorts[side] = port; }
    // Holds (or lets go) what peer side sends.
    void Hold(int side, bool hold)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mHeld[side] = hold;
    }

private:
    void Run()
    {
        while (!mStop)
        {
            pollfd entries[2] = {{mSockets[0], POLLIN, 0}, {mSockets[1], POLLIN, 0}};
            poll(entries, 2, 2);
            std::lock_guard<std::mutex> lock(mLock);
            for (int side = 0; side < 2; ++side)
            {
                // What waited goes first, so that the order holds.
                while (!mHeld[side] && !mWaiting[side].empty())
                {
                    Forward(side, mWaiting[side].front());
                    mWaiting[side].pop_front();
                }
                uint8_t buffer[2048];
                sockaddr_in from{};
                socklen_t length = sizeof(from);
                ssize_t n;
                while ((n = recvfrom(mSockets[side], buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from),
                                     &length)) > 0)
                {
                    length = sizeof(from);
                    if (ntohs(from.sin_port) != mPeerPorts[side])
                        continue; // only the peer this end faces
                    std::vector<uint8_t> datagram(buffer, buffer + n);
                    if (mHeld[side])
                        mWaiting[side].push_back(std::move(datagram));
                    else
                        Forward(side, datagram);
                }
            }
        }
    }
    // From peer side to the other peer, out of the other end.
    void Forward(int side, const std::vector<uint8_t>& datagram)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(uint16_t(mPeerPorts[1 - side].load()));
        sendto(mSockets[1 - side], datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof(to));
    }

    int mSockets[2] = {-1, -1};
    int mEndPorts[2] = {0, 0};
    std::atomic<int> mPeerPorts[2] = {{0}, {0}};
    std::mutex mLock; // guards mHeld and mWaiting
    bool mHeld[2] = {false, false};
    std::deque<std::vector<uint8_t>> mWaiting[2];
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// Starts both peers and connects them: each reports its port, is told the
// other's (or, through a relay, the relay's end it faces), and reports its
// standing board; Ann and Bob play each other.

inline void ConnectPeers(PeerProcess& ann, PeerProcess& bob, PeerRelay* relay = nullptr)
{
    ASSERT_GT(ann.mPid, 0);
    ASSERT_GT(bob.mPid, 0);
    ASSERT_TRUE(WaitForReports({&ann, &bob}, "port ")) << ann.mTranscript << bob.mTranscript;
    const std::string annPort = FindReport(ann, "port ").substr(5);
    const std::string bobPort = FindReport(bob, "port ").substr(5);
    EXPECT_NE(annPort, bobPort);
    if (relay != nullptr)
    {
        relay->SetPeerPort(0, std::stoi(annPort));
        relay->SetPeerPort(1, std::stoi(bobPort));
        ann.Send("peer " + std::to_string(relay->GetEndPort(0)));
        bob.Send("peer " + std::to_string(relay->GetEndPort(1)));
    }
    else
    {
        ann.Send("peer " + bobPort);
        bob.Send("peer " + annPort);
    }
    ASSERT_TRUE(WaitForReports({&ann, &bob}, "board player ")) << ann.mTranscript << bob.mTranscript;
    const std::string annBoard = FindReport(ann, "board player ");
    const std::string bobBoard = FindReport(bob, "board player ");
    EXPECT_NE(annBoard.substr(0, 14), bobBoard.substr(0, 14)) << "one is player 0, the other player 1";
    EXPECT_NE(annBoard.find("against Bob"), std::string::npos) << annBoard;
    EXPECT_NE(bobBoard.find("against Ann"), std::string::npos) << bobBoard;
    // Where one window covers the other, a photo of the one below shows the
    // other's pixels there, and the pointer there is over the other; a
    // window partly off the screen cannot be photographed whole.
    int a[6] = {}, b[6] = {};
    ASSERT_TRUE(ReadWindowArea(annBoard, a)) << annBoard;
    ASSERT_TRUE(ReadWindowArea(bobBoard, b)) << bobBoard;
    auto onScreen = [](const int* w) { return w[0] >= 0 && w[1] >= 0 && w[0] + w[2] <= w[4] && w[1] + w[3] <= w[5]; };
    const bool apart = a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] || a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1];
    EXPECT_TRUE(apart && onScreen(a) && onScreen(b))
        << "the two games' windows must stand side by side on the screen (" << annBoard << "; " << bobBoard
        << "): the duel tests need a screen " << 2 * kWindowWidth << " pixels wide, as GLIMMER_OWN_XVFB=1 gives them";
}

}
