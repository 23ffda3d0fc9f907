// The duel's network handshakes with the real session manager on its test
// bench (NetMgrBench.h), the peer played by the messages the test delivers:
// dialog 34's ready flags, dialog 11's connected height and the level-up
// award's network answers.
#include "NetMgrBench.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/EndLevelDialog.h"
#include "dialogs/PowerupButton.h"
#include "dialogs/PowerupDialog.h"
#include "dialogs/PowerupWidget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "effects/LevelUpParticle.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "profiles/HighScoreList.h"
#include "tests/support/FixedFont.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"

using namespace Lark;
using namespace NetMgrTest;

namespace
{

// Message 11, either way: ready or not, status 1 (present).
const ByteList kReadyMsg = {0x0B, 0x01, 0x01};
const ByteList kNotReadyMsg = {0x0B, 0x00, 0x01};

// The dialogs' skin picture (three 24-pixel button rows) and fonts.
struct DialogArt
{
    DialogArt()
    {
        mButtonPicture.Create(120, 72);
        // The power-up buttons: 56 x 56 cells, 4 x 2.
        for (Image** slot : {&IMAGE_PW_BUTTON_TARGETSIGHT, &IMAGE_PW_BUTTON_TIMEWARP, &IMAGE_PW_BUTTON_STICKYPADDLE,
                             &IMAGE_PW_BUTTON_BOMBBALL, &IMAGE_PW_BUTTON_GROWBALL, &IMAGE_PW_BUTTON_LASERBALL,
                             &IMAGE_PW_BUTTON_MULTIBALL, &IMAGE_PW_BUTTON_TRACTORBEAM, &IMAGE_PW_BUTTON_GROWPADDLE,
                             &IMAGE_PW_BUTTON_FORCEFIELD, &IMAGE_PW_BUTTON_BOOST,
                             &IMAGE_PW_BUTTON_DOOVER, &IMAGE_PW_BUTTON_BONUSBALL})
        {
            mSlots.push_back(slot);
            *slot = &mPowerupPicture;
        }
        mPowerupPicture.Create(224, 112);
        mPowerupPicture.mCols = 4;
        mPowerupPicture.mRows = 2;
    }
    // After the session started (which may set the skin up again).
    void Apply()
    {
        gDialogSkin->SetButtonImage(&mButtonPicture, false);
        IMAGE_UI_DIALOG_BUTTON_BIG = &mButtonPicture;
        FONT_ACME_NORMAL_SHADOW = &mTitleFont;
        FONT_MEDIUM = &mRowFont;
    }
    ~DialogArt()
    {
        for (Image** slot : mSlots)
            *slot = nullptr;
        IMAGE_UI_DIALOG_BUTTON_BIG = nullptr;
        FONT_ACME_NORMAL_SHADOW = nullptr;
        FONT_MEDIUM = nullptr;
    }
    MemoryImage mButtonPicture;
    MemoryImage mPowerupPicture;
    std::vector<Image**> mSlots;
    FixedFont mTitleFont;
    FixedFont mRowFont;
};

// A board with a duel whose dialog 34 is open, as the duel mode opens it.
struct DuelDialogBench : NetBench
{
    DuelDialogBench()
    {
        Play();
        mArt.Apply();
        // The rows' pictures are the test's, not the data set's.
        PowerupWidget::sHooks.mLoadResources = [] { return true; };
        mBoard = new Board(&mApp);
        mBoard->SetLogic(new DuelLogic(mBoard));
        auto* dialog = new PowerupDialog(mBoard);
        dialog->mDialogListener = mBoard;
        mApp.AddDialog(PowerupDialog::kDialogId, dialog);
    }
    ~DuelDialogBench()
    {
        mApp.KillAllDialogs();
        mBoard->SetLogic(nullptr);
        delete mBoard;
    }
    PowerupDialog* Dialog34() { return dynamic_cast<PowerupDialog*>(mApp.GetDialog(PowerupDialog::kDialogId)); }
    std::string OkLabel()
    {
        PowerupDialog* dialog = Dialog34();
        return dialog != nullptr && dialog->mOkButton != nullptr ? dialog->mOkButton->mLabel.ToStdString() : "(none)";
    }
    void PeerSends(const ByteList& message)
    {
        Fake().Deliver(message);
        mNet.Update();
    }

    DialogArt mArt;
    Board* mBoard = nullptr;
};

std::string Text(int id)
{
    return GetLocString(id).ToStdString();
}

}

// OK toggles the local ready flag and tells the peer (11); the dialog
// closes only once both players are ready, whoever is ready first.
TEST(DuelReadyHandshake, TheDialogClosesOnlyWhenBothPlayersAreReady)
{
    {
        DuelDialogBench bench;
        ASSERT_NE(bench.Dialog34(), nullptr);
        const int local = bench.mNet.GetLocalIndex();
        EXPECT_FALSE(bench.mNet.IsPlayerReady(local)) << "opening makes the local player not ready";
        EXPECT_EQ(bench.OkLabel(), Text(287));

        struct Step
        {
            const char* what;
            bool peerSends; // else the local OK
            ByteList peerMessage;
            std::vector<ByteList> sent;
            bool open;
            int okText;
        };
        const std::vector<Step> steps = {
            {"local OK", false, {}, {kReadyMsg}, true, 70},
            {"local OK again: not ready", false, {}, {kNotReadyMsg}, true, 287},
            {"local OK", false, {}, {kReadyMsg}, true, 70},
            {"peer not ready", true, kNotReadyMsg, {}, true, 70},
            {"peer ready", true, kReadyMsg, {}, false, 0},
        };
        for (const Step& s : steps)
        {
            SCOPED_TRACE(s.what);
            bench.Fake().mSent.clear();
            if (s.peerSends)
                bench.PeerSends(s.peerMessage);
            else
                bench.Dialog34()->ButtonDepress(PowerupDialog::kOkId);
            EXPECT_EQ(bench.Fake().mSent, s.sent);
            ASSERT_EQ(bench.Dialog34() != nullptr, s.open);
            if (s.open)
            {
                EXPECT_EQ(bench.OkLabel(), Text(s.okText));
            }
        }
        bench.mApp.ProcessDeferredDeletions();
    }

    // The peer first: its ready flag alone keeps the dialog; the local OK
    // then closes it.
    DuelDialogBench bench;
    bench.PeerSends(kReadyMsg);
    ASSERT_NE(bench.Dialog34(), nullptr);
    EXPECT_TRUE(bench.mNet.IsPlayerReady(bench.mNet.GetRemoteIndex()));
    EXPECT_EQ(bench.mNet.mAlerts.size(), 1u) << "the peer's ready is announced while the dialog is open";
    bench.Fake().mSent.clear();
    bench.Dialog34()->ButtonDepress(PowerupDialog::kOkId);
    EXPECT_EQ(bench.Fake().mSent, std::vector<ByteList>{kReadyMsg});
    EXPECT_EQ(bench.Dialog34(), nullptr);
    bench.mApp.ProcessDeferredDeletions();
}

// A change of the local selection sends it (10) and makes the local player
// not ready (11): the peer's ready then no longer closes the dialog. The
// peer's selection (10) reaches its duel profile, only the power-ups the
// level list knows.
TEST(DuelReadyHandshake, SelectionChangesUndoTheLocalReadyFlag)
{
    DuelDialogBench bench;
    bench.Dialog34()->ButtonDepress(PowerupDialog::kOkId);
    ASSERT_TRUE(bench.mNet.IsPlayerReady(bench.mNet.GetLocalIndex()));
    bench.Fake().mSent.clear();
    const int local = bench.mNet.GetLocalIndex();
    PowerupWidget* row = bench.Dialog34()->mRows[local];
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->mButtons.empty());
    ASSERT_FALSE(row->mButtons[0]->mSelected);
    row->mButtons[0]->MouseDownButton(5, 5, Widget::BUTTON_LEFT, 1);
    const PowerupBits bit = row->mButtons[0]->mBit;
    EXPECT_EQ(bench.Fake().mSent, (std::vector<ByteList>{{0x0A, uint8_t(bit), 0, 0, 0}, kNotReadyMsg}));
    EXPECT_FALSE(bench.mNet.IsPlayerReady(bench.mNet.GetLocalIndex()));
    EXPECT_EQ(bench.OkLabel(), Text(287));
    bench.PeerSends(kReadyMsg);
    EXPECT_NE(bench.Dialog34(), nullptr) << "one ready player leaves the dialog open";

    const int remote = bench.mNet.GetRemoteIndex();
    bench.PeerSends({0x0A, 0x04, 0x00, 0x00, 0x80}); // an unknown bit besides
    ASSERT_TRUE(bench.mApp.mDuelProfiles[remote]);
    EXPECT_EQ(bench.mApp.mDuelProfiles[remote]->GetSelectedPowerups(), PowerupBits(0x04));
    EXPECT_EQ(bench.Dialog34()->mRows[remote]->GetSelectedMask(), PowerupBits(0x04)) << "the peer's row shows it";
    EXPECT_NE(bench.Dialog34(), nullptr);
}

// A challenge mode on the bench's application, for dialog 11.
class ChallengeMode : public GameLogic
{
public:
    explicit ChallengeMode(Board* board) : GameLogic(board) { mMode = kModeChallenge; }
};

// Dialog 11 is 80 pixels taller while the real manager reports a
// connection, and keeps that height when the peer's status refreshes it.
TEST(DuelReadyHandshake, TheChallengeEndDialogGrowsWhileConnected)
{
    int heights[2] = {0, 0};
    for (int connected = 0; connected < 2; ++connected)
    {
        SCOPED_TRACE(connected);
        NetBench bench;
        DialogArt art;
        bench.mApp.mChallengeScores = new HighScoreList();
        if (connected != 0)
            bench.Play();
        art.Apply();
        Board board(&bench.mApp);
        board.SetLogic(new ChallengeMode(&board));
        ASSERT_TRUE(EndLevelDialog::Open(&bench.mApp, board.GetLogic(), false));
        auto* dialog = dynamic_cast<EndLevelDialog*>(bench.mApp.GetDialog(EndLevelDialog::kDialogId));
        ASSERT_NE(dialog, nullptr);
        heights[connected] = dialog->mHeight;
        if (connected != 0)
        {
            bench.Fake().Deliver(kReadyMsg);
            bench.mNet.Update();
            EXPECT_EQ(dialog->mHeight, heights[1]);
        }
        bench.mApp.KillAllDialogs();
        board.SetLogic(nullptr);
    }
    EXPECT_EQ(heights[1], heights[0] + 80);
}

// The award's network answers come from the application's manager: the
// connection, who may choose (the player who did not start the level), both
// ready flags and the remote player's activity.
TEST(DuelReadyHandshake, TheAwardReadsTheSessionManager)
{
    NetBench bench;
    const LevelUpParticle::Services& net = LevelUpParticle::sNetServices;
    ASSERT_TRUE(net.mNetConnected && net.mLocalPlayerMayChoose && net.mBothPlayersReady && net.mRemoteActivity &&
                net.mRemoteIndex);
    EXPECT_FALSE(net.mNetConnected());
    EXPECT_TRUE(net.mLocalPlayerMayChoose()) << "no session: the local player chooses";
    bench.Play();
    DuelDouble duel;
    bench.mNet.mDuel = &duel;
    EXPECT_TRUE(net.mNetConnected());
    EXPECT_EQ(net.mRemoteIndex(), 1);
    duel.mStarter = 0;
    EXPECT_FALSE(net.mLocalPlayerMayChoose()) << "player 0 started the level";
    duel.mStarter = 1;
    EXPECT_TRUE(net.mLocalPlayerMayChoose());
    EXPECT_EQ(net.mRemoteActivity(), 1);
    bench.Fake().Deliver({0x0B, 0x00, 0x03});
    bench.mNet.Update();
    EXPECT_EQ(net.mRemoteActivity(), 3);
    bench.mNet.SendPlayerStatus(true, 1, false);
    EXPECT_FALSE(net.mBothPlayersReady());
    bench.Fake().Deliver(kReadyMsg);
    bench.mNet.Update();
    EXPECT_TRUE(net.mBothPlayersReady());
    EXPECT_EQ(net.mRemoteActivity(), 0);
}

// The status line under the duel tally is about the remote player, whatever
// player number the hello gave it, follows its activity and goes with the
// connection.
TEST(DuelReadyHandshake, TheAwardsStatusLineIsAboutTheRemotePlayer)
{
    NetBench bench;
    bench.Connect(10); // the smaller tie-break: this machine is player 1
    bench.Fake().Deliver(Hello(false, 50));
    bench.mNet.Update();
    ASSERT_EQ(bench.mNet.GetRemoteIndex(), 0);
    DuelDouble duel;
    bench.mNet.mDuel = &duel;
    StringTableScope strings({{71, {"Waiting for %s1", ""}},
                              {72, {"%s1 watches", ""}},
                              {73, {"%s1 chooses", ""}},
                              {74, {"%s1 picks", ""}},
                              {103, {"%s1:", ""}}},
                             200);
    FixedFont tallyFont;
    FixedFont statusFont;
    FONT_ACME_LARGE_OUTLINE = &tallyFont;
    FONT_ACME_MEDIUM_OUTLINE = &statusFont;
    LevelUpFacts facts;
    facts.mDuel = true;
    facts.mNetDuel = true;
    facts.mPlayerNames[0] = LarkString("Bob");
    facts.mPlayerNames[1] = LarkString("Ann");
    RefPtr<LevelUpParticle> award(new LevelUpParticle(facts, LevelUpParticle::sNetServices));
    while (award->mAge < award->GetTimeline().mRecordsStart + 10)
        award->Update();

    struct Case
    {
        ByteList peer;
        int starter;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{0x0B, 0x00, 0x03}, 0, "Bob watches"},
        {{0x0B, 0x00, 0x02}, 0, "Bob chooses"},
        {{0x0B, 0x00, 0x01}, 0, "Waiting for Bob"},
        {{0x0B, 0x01, 0x01}, 1, "Bob picks"},
        {{0x0B, 0x01, 0x01}, 0, "Ann picks"}, // Bob started the level: Ann chooses
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        bench.Fake().Deliver(c.peer);
        bench.mNet.Update();
        duel.mStarter = c.starter;
        statusFont.mCalls.clear();
        Graphics g;
        award->Draw(&g);
        // The outline font draws each line twice (outline, then fill).
        EXPECT_EQ(statusFont.Texts(), c.line + "|" + c.line);
    }
    bench.mNet.Disconnect(false);
    statusFont.mCalls.clear();
    tallyFont.mCalls.clear();
    Graphics g;
    award->Draw(&g);
    EXPECT_EQ(statusFont.Texts(), "") << "no status line without a connection";
    EXPECT_NE(tallyFont.Texts(), "") << "the tally stays";
    FONT_ACME_LARGE_OUTLINE = nullptr;
    FONT_ACME_MEDIUM_OUTLINE = nullptr;
}

namespace
{

// A duel mode that answers as the networked one does.
class NetDuelMode : public DuelLogic
{
public:
    using DuelLogic::DuelLogic;
    bool IsNetworkDuel() const override { return true; }
};

}

// In a network duel the award's replay-level and continue buttons wait for
// both ready flags and for the local player's turn to choose, and the
// trophy dialog is due; a local duel never shows it.
TEST(DuelReadyHandshake, TheAwardsButtonsWaitForBothPlayersAndItsTrophiesShow)
{
    NetBench bench;
    bench.Play(); // this machine is player 0
    DialogArt art;
    art.Apply();
    DuelDouble duel;
    bench.mNet.mDuel = &duel;
    GameLogic::sHooks.mHasNewTrophies = [] { return true; };
    for (bool network : {false, true})
    {
        SCOPED_TRACE(network);
        Board board(&bench.mApp);
        board.SetLogic(network ? new NetDuelMode(&board) : new DuelLogic(&board));
        RefPtr<LevelUpParticle> award(new LevelUpParticle(board.GetLogic()));
        EXPECT_EQ(award->GetFacts().mNetDuel, network);
        EXPECT_EQ(award->GetTimeline().mTrophyAge != 0, network);
        Widget* replay = award->GetButton(0);
        Widget* next = award->GetButton(2);
        ASSERT_TRUE(replay != nullptr && next != nullptr);
        if (!network)
        {
            EXPECT_FALSE(replay->mDisabled || next->mDisabled) << "a local duel's buttons never wait";
            award = nullptr;
            board.SetLogic(nullptr);
            continue;
        }
        struct Step
        {
            const char* what;
            bool localReady;
            ByteList peer;
            int starter;
            bool enabled;
        };
        const std::vector<Step> steps = {
            {"nobody ready", false, kNotReadyMsg, 1, false},
            {"only the local player ready", true, kNotReadyMsg, 1, false},
            {"both ready, the local player chooses", true, kReadyMsg, 1, true},
            {"both ready, the local player started the level", true, kReadyMsg, 0, false},
            {"the peer no longer ready", true, kNotReadyMsg, 1, false},
        };
        for (const Step& s : steps)
        {
            SCOPED_TRACE(s.what);
            bench.mNet.SendPlayerStatus(s.localReady, 1, false);
            bench.Fake().Deliver(s.peer);
            bench.mNet.Update();
            duel.mStarter = s.starter;
            award->Update();
            EXPECT_EQ(!replay->mDisabled, s.enabled);
            EXPECT_EQ(!next->mDisabled, s.enabled);
        }
        award = nullptr;
        board.SetLogic(nullptr);
    }
}

// While connected the choosers are fixed and only the local row takes the
// mouse; each player's status text follows the ready flags and the peer's
// activity (67 ready, 68 the local player choosing, 69 the peer elsewhere).
TEST(DuelReadyHandshake, StatusTextsAndTheRowsWhileConnected)
{
    DuelDialogBench bench;
    PowerupDialog* dialog = bench.Dialog34();
    const int local = bench.mNet.GetLocalIndex();
    const int remote = bench.mNet.GetRemoteIndex();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(dialog->mChoosers[i]->mDisabled);
    EXPECT_TRUE(dialog->mRows[local]->mAcceptsMouse);
    EXPECT_FALSE(dialog->mRows[remote]->mAcceptsMouse);

    struct Case
    {
        const char* what;
        bool localReady;
        ByteList peer;
        std::string texts; // the status texts, player 0's first
    };
    const std::vector<Case> cases = {
        {"nobody ready", false, kNotReadyMsg, "s68"},
        {"the peer on another screen", false, {0x0B, 0x00, 0x02}, "s68|s69"},
        {"the local player ready", true, kNotReadyMsg, "s67"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bench.mNet.SendPlayerStatus(c.localReady, 1, false);
        bench.PeerSends(c.peer);
        bench.mArt.mRowFont.mCalls.clear();
        Graphics g;
        dialog->Draw(&g);
        // Each text is measured (with the font, no destination) then drawn.
        std::string texts;
        std::string last;
        for (const FixedFont::Call& call : bench.mArt.mRowFont.mCalls)
        {
            const bool status = call.mText.size() == 3 && call.mText >= "s67" && call.mText <= "s69";
            if (status && call.mText != last)
                texts += (texts.empty() ? "" : "|") + call.mText;
            last = call.mText;
        }
        EXPECT_EQ(texts, c.texts);
    }
}
