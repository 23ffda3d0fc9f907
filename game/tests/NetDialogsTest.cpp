// The network duel's dialogs without a window: the address entry's states
// over a scripted address source, the lost-connection notice's late button
// and the duel-mode choice's way to a network duel.
#include "net/DuelModeSelectDialog.h"
#include "net/NetAddressSource.h"
#include "net/NetConnectDialog.h"
#include "net/NetDisconnectDialog.h"
#include "net/NetProfile.h"
#include "net/NetProfileMgr.h"
#include "net/NetStunDialog.h"

#include "common/LocStrings.h"
#include "parse/Localizer.h"
#include "progress/BulwarkProfile.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/TraceApp.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/PopupList.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Tests the network-duel dialogs without opening a window. The fixture loads the string table and
// installs the default skin before each test, and clears both afterwards, so dialog texts such as
// GetLocString(52) resolve to real strings. The connect dialog is driven through ConnectBench,
// which hands the dialog a ScriptedSource that the test keeps a raw pointer to. Each test sets the
// source's fields, calls Update a counted number of times, then reads the dialog's texts and
// button states. The STUN, lost-connection and duel-mode dialogs are built directly; the duel-mode
// one is built through RecordedChoice, which logs the outcome each button would start instead of
// carrying it out.
class NetDialogsTest : public testing::Test
{
protected:
    // Strings are read from the source data folder, so the dialogs' string lookups return real
    // text; the skin is in place before any test constructs a dialog.
    void SetUp() override
    {
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        SimpleDialog::InstallDefaultSkin();
    }
    // Undoes SetUp in reverse order, so no skin or string outlives the test.
    void TearDown() override
    {
        SimpleDialog::ClearGlobalSkin();
        GetStringTable().Clear();
    }
};

// Every address in these tests is parsed with port 35110. The first connect test shows the local
// address without a suffix on that port.
NetAddr Address(const char* text)
{
    return NetAddr::NetAddrFromString(text, 35110, false);
}

// What the connection would report, set by the test between updates.
struct ScriptedSource : NetAddressSource
{
    bool HasConnection() override { return mConnected; }
    NetAddr GetLocalAddr() override { return mLocal; }
    int GetLocalPort() override { return mLocalPort; }
    bool IsStunRunning() override { return mRunning; }
    NetAddr GetStunAddr() override { return mStun; }
    int GetStunStatus() override { return mStatus; }
    // Records each start as the server name, with " forced" appended when forced, and marks the
    // query running, so the next Update sees a query in progress.
    void StartStun(const std::string& server, bool force) override
    {
        mStarts.push_back(server + (force ? " forced" : ""));
        mRunning = true;
    }

    // By default the source is connected, with a query running and no mapped address, so one
    // Update shows the running-query text (string 52).
    bool mConnected = true;
    NetAddr mLocal;
    int mLocalPort = 35110;
    bool mRunning = true;
    NetAddr mStun;
    // Holds either a NetStatus_ value or an errno value such as ECONNREFUSED; once mRunning is
    // false, the dialog picks its no-address text from it.
    int mStatus = NetStatus_None;
    std::vector<std::string> mStarts;
};

struct ConnectBench
{
    // The dialog owns the source. The raw pointer stays valid while mDialog lives and lets the
    // test change what the next Update reads.
    ConnectBench()
    {
        auto owned = std::make_unique<ScriptedSource>();
        mSource = owned.get();
        mDialog = std::make_unique<NetConnectDialog>(nullptr, std::move(owned), nullptr);
    }
    // Exact counts matter: the tests reach the dialog's refresh on its 1000th update by sums such
    // as 1 + 999.
    void Updates(int count)
    {
        for (int i = 0; i < count; ++i)
            mDialog->Update();
    }
    ScriptedSource* mSource;
    std::unique_ptr<NetConnectDialog> mDialog;
};

// A machine on no network (no local address) names the port it listens on
// and has nothing to copy.
TEST_F(NetDialogsTest, ConnectDialogShowsTheLocalAddressWithItsPortOnlyOffTheDuelPort)
{
    struct Case
    {
        const char* local; // empty: the machine has no address on a network
        int port;
        std::string shown;
    };
    // On port 35110 the address is shown bare, and any other port is appended. With no local
    // address the text becomes the port line, even on 35110.
    const Case cases[] = {
        {"192.168.1.20:35110", 35110, "192.168.1.20"},
        {"192.168.1.20:35112", 35112, "192.168.1.20:35112"},
        {"", 35113, " (Local Port: 35113)"},
        {"", 35110, " (Local Port: 35110)"},
    };
    for (const Case& c : cases)
    {
        ConnectBench bench;
        // An empty local leaves mLocal default-constructed, which is the machine with no network
        // address.
        if (*c.local != '\0')
            bench.mSource->mLocal = Address(c.local);
        bench.mSource->mLocalPort = c.port;
        bench.Updates(1);
        EXPECT_EQ(bench.mDialog->GetLocalText().ToUTF8(), c.shown);
        EXPECT_FALSE(bench.mDialog->GetLocalText().IsEmpty());
        // Copying is enabled exactly when a local address exists, so both empty cases expect
        // false.
        EXPECT_EQ(bench.mDialog->IsCopyLocalEnabled(), *c.local != '\0') << c.shown;
    }
}

TEST_F(NetDialogsTest, ConnectDialogLaysItsFieldBelowItsTextBeforeTheFirstDraw)
{
    SkinTestApp app; // fonts that measure
    ConnectBench bench;
    NetConnectDialog& dialog = *bench.mDialog;
    // Gives the preferred height plus 200 spare pixels, so the final bottom check has room; both
    // Resize calls use the same box.
    dialog.Resize(162, 20, 700, dialog.GetPreferredHeight(700) + 200);
    ComboBox* field = dialog.GetCombo();
    ASSERT_NE(field, nullptr);
    const int before = field->mY;
    // Below the title: the header font's height under the top inset at least.
    EXPECT_GT(before, dialog.mContentInsets.mTop + 20);
    // Drawing into an in-memory image of the dialog's size runs the first-draw path without a
    // window.
    MemoryImage picture;
    picture.Create(700, dialog.mHeight);
    Graphics g(&picture);
    dialog.Draw(&g);
    // Resizing again to the same box re-runs layout. If the first draw had changed a measurement,
    // the field would move here.
    dialog.Resize(162, 20, 700, dialog.mHeight);
    EXPECT_EQ(field->mY, before) << "the first draw must not move the field";
    EXPECT_LE(field->mY + field->mHeight, dialog.mHeight);
}

TEST_F(NetDialogsTest, ConnectDialogFollowsTheStunQuery)
{
    ConnectBench bench;
    bench.Updates(1);
    EXPECT_EQ(bench.mDialog->GetPublicText(), GetLocString(52)) << "while the query runs";
    EXPECT_FALSE(bench.mDialog->IsStunButtonShown());

    bench.mSource->mRunning = false; // no mapped address
    bench.Updates(1);
    EXPECT_EQ(bench.mDialog->GetPublicText(), GetLocString(53));
    EXPECT_TRUE(bench.mDialog->IsStunButtonShown());
    EXPECT_FALSE(bench.mDialog->IsCopyPublicShown());
    EXPECT_FALSE(bench.mDialog->IsPublicFound());
    // Nothing found: no refresh at the 1000th update.
    bench.Updates(998);
    // 1 + 1 + 998 makes exactly 1000 updates. With no address ever found, no refresh starts at
    // that count.
    EXPECT_TRUE(bench.mSource->mStarts.empty());

    ConnectBench found;
    found.mSource->mRunning = false;
    found.mSource->mStun = Address("203.0.113.7:35110");
    found.Updates(1);
    EXPECT_EQ(found.mDialog->GetPublicText().ToUTF8(), "203.0.113.7");
    EXPECT_FALSE(found.mDialog->IsStunButtonShown());
    EXPECT_TRUE(found.mDialog->IsCopyPublicShown());

    // The 1000th update asks again, unforced; a failure then keeps the address.
    found.mSource->mStun = NetAddr();
    found.Updates(999);
    // 1 + 999 = 1000 updates give exactly one unforced start, aimed at stun.l.google.com:19302.
    ASSERT_EQ(found.mSource->mStarts.size(), 1u);
    EXPECT_EQ(found.mSource->mStarts[0], "stun.l.google.com:19302");
    EXPECT_EQ(found.mDialog->GetPublicText().ToUTF8(), "203.0.113.7");
    // The refreshed query ends with no address, yet the earlier find stays shown and counted as
    // found.
    found.mSource->mRunning = false;
    found.Updates(1);
    EXPECT_EQ(found.mDialog->GetPublicText().ToUTF8(), "203.0.113.7");
    EXPECT_TRUE(found.mDialog->IsPublicFound());

    ConnectBench otherPort;
    otherPort.mSource->mRunning = false;
    // A mapped port other than 35110 is shown after the address.
    otherPort.mSource->mStun = Address("203.0.113.7:40001");
    otherPort.Updates(1);
    EXPECT_EQ(otherPort.mDialog->GetPublicText().ToUTF8(), "203.0.113.7:40001");
}

// Without an internet address the line says why, by how the query ended.
TEST_F(NetDialogsTest, ConnectDialogSaysWhyItHasNoInternetAddress)
{
    // TryNextServer and Failed share string 1276, and both errno values share 1277. Each case
    // still shows the STUN button.
    const struct
    {
        int status;
        int text;
    } cases[] = {
        {NetStatus_None, 53},             // no query has ended
        {NetStatus_InvalidAddress, 1274}, // the server's name is unknown
        {NetStatus_TimedOut, 1275},
        {NetStatus_TryNextServer, 1276},
        {NetStatus_Failed, 1276},
        {ECONNREFUSED, 1277},
        {ENETUNREACH, 1277},
    };
    for (const auto& c : cases)
    {
        ConnectBench bench;
        // With the query ended, the dialog reads mStatus; mStun stays empty in every case.
        bench.mSource->mRunning = false;
        bench.mSource->mStatus = c.status;
        bench.Updates(1);
        EXPECT_EQ(bench.mDialog->GetPublicText().ToUTF8(), GetLocString(c.text).ToUTF8()) << c.status;
        EXPECT_FALSE(bench.mDialog->GetPublicText().IsEmpty()) << c.status;
        EXPECT_TRUE(bench.mDialog->IsStunButtonShown());
    }
}

TEST_F(NetDialogsTest, ChosenStunServerIsAskedAtOnceAndAnEmptyChoiceChangesNothing)
{
    ConnectBench bench;
    bench.mSource->mRunning = false;
    bench.Updates(1);
    ASSERT_TRUE(bench.mDialog->IsStunButtonShown());
    // An empty choice starts no query and leaves the no-address state as it was, button included.
    bench.mDialog->ChooseStunServer("");
    EXPECT_TRUE(bench.mSource->mStarts.empty());
    EXPECT_TRUE(bench.mDialog->IsStunButtonShown());

    // A chosen server starts at once, forced, without waiting for an update. The STUN button hides
    // and the copy button shows.
    bench.mDialog->ChooseStunServer("127.0.0.1:3478");
    EXPECT_EQ(bench.mSource->mStarts, (std::vector<std::string>{"127.0.0.1:3478 forced"}));
    EXPECT_FALSE(bench.mDialog->IsStunButtonShown());
    EXPECT_TRUE(bench.mDialog->IsCopyPublicShown());
    // StartStun set mRunning, so this update shows the running-query text again.
    bench.Updates(1);
    EXPECT_EQ(bench.mDialog->GetPublicText(), GetLocString(52)) << "the new query runs";
    bench.mSource->mRunning = false;
    bench.mSource->mStun = Address("198.51.100.4:35110");
    bench.Updates(1);
    EXPECT_EQ(bench.mDialog->GetPublicText().ToUTF8(), "198.51.100.4");
}

TEST_F(NetDialogsTest, RememberedAddressesFillTheComboAndTypingOneSelectsIt)
{
    TraceApp app; // the profiles' owner; nothing is saved here
    // Two addresses are remembered; the test expects the second one added, labelled Bob, to be
    // current when the dialog opens.
    RefPtr<NetProfileMgr> profiles = new NetProfileMgr(&app);
    profiles->AddAddressProfile(LarkString("example.org:4000"));
    profiles->AddAddressProfile(LarkString("10.0.0.2:35110"))->SetOpponentLabel(LarkString("Bob"));
    NetConnectDialog dialog(nullptr, std::make_unique<ScriptedSource>(), profiles.Get());
    EXPECT_EQ(dialog.GetText().ToUTF8(), "10.0.0.2") << "the current profile, without the duel port";
    ASSERT_NE(dialog.GetSelectedProfile(), nullptr);
    EXPECT_EQ(dialog.GetSelectedProfile()->mLabel.ToUTF8(), "Bob");

    // A prefix of a remembered name selects nothing, while the whole name selects its profile. The
    // test calls OnAddressTextChanged itself after each SetText.
    dialog.GetCombo()->mEdit->SetText(LarkString("example.org:40"), false, false);
    dialog.OnAddressTextChanged();
    EXPECT_EQ(dialog.GetSelectedProfile(), nullptr);
    dialog.GetCombo()->mEdit->SetText(LarkString("example.org:4000"), false, false);
    dialog.OnAddressTextChanged();
    ASSERT_NE(dialog.GetSelectedProfile(), nullptr);
    EXPECT_EQ(dialog.GetSelectedProfile()->mName.ToUTF8(), "example.org:4000");
}

TEST_F(NetDialogsTest, StunDialogOffersElevenServersAndTrimsTheTypedOne)
{
    const std::vector<std::string>& servers = NetStunDialog::GetBuiltInServers();
    // The built-in list is pinned at eleven entries, and its first entry carries a port.
    ASSERT_EQ(servers.size(), 11u);
    EXPECT_NE(servers[0].find(':'), std::string::npos) << "the first carries its port";
    NetStunDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetServerText(), "stun.l.google.com:19302");
    // Escape in its field is Cancel; other keys type.
    struct Log : DialogListener
    {
        // Records every button press the dialog reports, together with the dialog's id.
        void DialogButtonDepress(int dialogId, int buttonId) override { mPresses.push_back({dialogId, buttonId}); }
        std::vector<std::pair<int, int>> mPresses;
    } log;
    dialog.mDialogListener = &log;
    // AllowKey lets ordinary characters through to the combo's field.
    EXPECT_TRUE(dialog.AllowKey(NetStunDialog::kComboId, 'A'));
    // Escape pressed in the field reaches the listener as the STUN dialog's second button.
    dialog.GetCombo()->mEdit->KeyDown(27);
    EXPECT_EQ(log.mPresses, (std::vector<std::pair<int, int>>{{NetStunDialog::kDialogId, Dialog::kSecondButtonId}}));
}

TEST_F(NetDialogsTest, LostNoticeButtonWorksFromItsFiftiethUpdate)
{
    NetDisconnectDialog dialog(nullptr, LarkString("Bob"));
    // The notice's id (21) and its 600-wide box at x 212 are pinned.
    EXPECT_EQ(dialog.mId, 21);
    EXPECT_EQ(dialog.mX, 212);
    EXPECT_EQ(dialog.mWidth, 600);
    EXPECT_NE(dialog.mLines.ToUTF8().find("Bob"), std::string::npos);
    // The button is gated by update count, not time: after 49 calls it is still disabled, and the
    // 50th call enables it.
    for (int i = 0; i < 49; ++i)
        dialog.Update();
    EXPECT_TRUE(dialog.mYesButton->mDisabled);
    dialog.Update();
    EXPECT_FALSE(dialog.mYesButton->mDisabled);
}

// The choice with its outcomes written down instead of carried out.
class RecordedChoice : public DuelModeSelectDialog
{
public:
    // The dialog has no parent; the profile supplies the player's name, which the network path
    // checks.
    explicit RecordedChoice(BulwarkProfile* profile) : DuelModeSelectDialog(nullptr, profile) {}
    std::vector<std::string> mLog;

protected:
    // Each override logs instead of acting, so a test compares the log, in order, with the
    // outcomes it expects.
    void StartLocalDuel() override { mLog.push_back("local"); }
    void StartNetworkDuel() override { mLog.push_back("network"); }
    void AskForName() override { mLog.push_back("rename"); }
    void ShowNetworkNotice() override { mLog.push_back("notice"); }
    void CloseDialog(int id) override { mLog.push_back("close " + std::to_string(id)); }
};

TEST_F(NetDialogsTest, DuelModeChoiceButtons)
{
    RefPtr<BulwarkProfile> profile = new BulwarkProfile();
    profile->mName = LarkString("Ann");
    struct Case
    {
        int button;
        std::vector<std::string> log;
    };
    // Button 1 starts a local duel and then closes dialog 9, and button 1002 only closes it.
    // Button 2, with the name Ann, asks no rename and goes to the notice.
    const Case cases[] = {
        {1, {"local", "close 9"}},
        {1002, {"close 9"}},
        {2, {"notice"}},
    };
    for (const Case& c : cases)
    {
        // A fresh dialog per case keeps the logs apart.
        RecordedChoice choice(profile.Get());
        choice.ButtonDepress(c.button);
        EXPECT_EQ(choice.mLog, c.log) << "button " << c.button;
    }
    RecordedChoice choice(profile.Get());
    // The choice is dialog 9, with Yes as button 1 and No as button 2, matching the ids used in
    // the cases above.
    EXPECT_EQ(choice.mId, 9);
    EXPECT_EQ(choice.mYesButton->mId, 1);
    EXPECT_EQ(choice.mNoButton->mId, 2);
    EXPECT_NE(choice.mThirdButton, nullptr);
}

TEST_F(NetDialogsTest, NetworkDuelAsksForANameOnceAndShowsTheNoticeUntilConfirmed)
{
    RefPtr<BulwarkProfile> profile = new BulwarkProfile();
    // A profile named with string 173 makes button 2 ask for a rename first.
    profile->mName = GetLocString(173);
    RecordedChoice choice(profile.Get());
    choice.ButtonDepress(2);
    EXPECT_EQ(choice.mLog, (std::vector<std::string>{"rename"}));
    // The name was kept: the rename's end goes on to the notice.
    choice.ProfilesChanged(profile.Get(), false);
    EXPECT_EQ(choice.mLog.back(), "notice");
    choice.mLog.clear();
    // Button 1000 on dialog 12 (the notice) closes the notice, then the choice, then starts the
    // network duel, and leaves profile flag 34 set.
    choice.DialogButtonDepress(12, 1000);
    EXPECT_EQ(choice.mLog, (std::vector<std::string>{"close 12", "close 9", "network"}));
    EXPECT_TRUE(profile->TestFlag(34));

    // The notice was seen: a new choice goes straight on, asking only the name.
    RecordedChoice again(profile.Get());
    // The name is still string 173, so the first press asks for it. The second press on the same
    // dialog asks nothing more and, with flag 34 set, skips the notice.
    again.ButtonDepress(2);
    again.ButtonDepress(2);
    EXPECT_EQ(again.mLog, (std::vector<std::string>{"rename", "close 9", "network"}));
}

}
