// The network duel's address entry in the real program's window (Xvfb), on
// the session's real UDP socket: it offers this machine's address on its
// network (on a machine that is on no network only the port it listens on,
// never a loopback address: ctest runs it so as well, in a network namespace of
// its own, NetConnectWindow.OnAMachineOnNoNetwork), says
// why it shows no internet address when its address server cannot be
// asked, and the address server choice it opens with a real click closes
// with a real Escape. The address server's name is under ".invalid", so
// no query leaves the machine (a screenshot is kept when
// GLIMMER_SCREENSHOT_DIR is set).
#include "MyApp.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "net/NetConnectDialog.h"
#include "net/NetMgr.h"
#include "net/NetProfileMgr.h"
#include "net/NetStunDialog.h"
#include "graphics/Font.h"
#include "parse/Localizer.h"
#include "progress/MyProfileMgr.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"

#include "platform/PlatformSDL.h"
#include "support/GameWindowTest.h"
#include "support/MenuScriptApp.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"

#include "NetAddr.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kGiveUpUpdates = 3000;

class ConnectApp : public GameTest::MenuScriptApp<ConnectApp, kGiveUpUpdates>
{
public:
    NetConnectDialog* Connect() { return dynamic_cast<NetConnectDialog*>(GetDialog(NetConnectDialog::kDialogId)); }
};

class NetConnectWindow : public GameTest::GameWindowTest
{
};

// This machine's address as a friend on its network is told it; empty on
// a machine that is on no network.
std::string InterfaceAddress()
{
    ifaddrs* interfaces = nullptr;
    uint32_t ip = NetAddr::kNoIP;
    if (getifaddrs(&interfaces) == 0)
    {
        ip = NetAddr::ChooseInterfaceIP(interfaces);
        freeifaddrs(interfaces);
    }
    in_addr address{};
    address.s_addr = ip;
    return ip == NetAddr::kNoIP ? std::string() : std::string(inet_ntoa(address));
}

// Pixels of a text drawn in white (the dialog's own colours are darker); -1
// when the grab of the window came back short.
int WhitePixels(const std::vector<uint32_t>& shot, int x0, int y0, int x1, int y1)
{
    if (shot.size() < size_t(1024) * 768)
        return -1;
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, 768); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, 1024); ++x)
        {
            const uint32_t p = shot[size_t(y) * 1024 + size_t(x)];
            if (((p >> 16) & 0xFF) > 220 && ((p >> 8) & 0xFF) > 220 && (p & 0xFF) > 220)
                ++count;
        }
    return count;
}

struct Seen
{
    std::string mLocal;
    bool mCopyLocal = false;
    int mPort = 0;
    std::string mPublic;
    bool mStunButton = false;
    int mReasonPixels = -1;
    bool mStunDialogOpened = false;
    bool mStunDialogClosedByEscape = false;
    bool mConnectStayed = false;
};

}

TEST_F(NetConnectWindow, NamesTheLanAddressSaysWhyNoInternetAddressAndEscapeClosesTheServerChoice)
{
    if (IsSkipped())
        GTEST_SKIP() << "no display";
    Seen seen;
    enum Step
    {
        kStart,
        kWaitAddresses,
        kWaitStunDialog,
        kWaitClosed,
        kDone
    };
    Step step = kStart;
    int wait = 0;
    ConnectApp app;
    app.mScript = [&](ConnectApp& a, int update) {
        NetConnectDialog* connect = a.Connect();
        switch (step)
        {
        case kStart:
            if (update != 5)
                return;
            GameTest::CloseAllDialogs(a);
            a.mProfileMgr->SetCurrentProfile(a.mProfileMgr->AddProfile("Tester", true));
            a.mNetMgr->GetNetProfiles()->SetStunServer("stun.invalid");
            a.StartNetDuel();
            step = kWaitAddresses;
            return;
        case kWaitAddresses:
        {
            // The reason shows once the dialog has been up 100 updates.
            if (connect == nullptr || !connect->IsStunButtonShown() || connect->mUpdateCount < 150)
                return;
            seen.mLocal = connect->GetLocalText().ToUTF8();
            seen.mCopyLocal = connect->IsCopyLocalEnabled();
            seen.mPort = a.mNetMgr->GetLocalPort();
            seen.mPublic = connect->GetPublicText().ToUTF8();
            seen.mStunButton = connect->IsStunButtonShown();
            const std::vector<uint32_t> shot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
            KeepScreenshot(shot, 1024, 768,
                           InterfaceAddress().empty() ? "net_connect_dialog_no_network.png" : "net_connect_dialog.png");
            // The row of the server button, from the label's end to the button.
            Widget* button = connect->GetStunButton();
            const Point at = button->GetAbsPos();
            const Point dialog = connect->GetAbsPos();
            const int labelEnd = dialog.mX + connect->GetCombo()->mX + FONT_LABEL->StringWidth(GetLocString(54));
            seen.mReasonPixels = WhitePixels(shot, labelEnd + 5, at.mY, at.mX - 40, at.mY + button->mHeight);
            GameTest::ClickWidgetCentre(a.Window(), a.mWidgetManager, button);
            step = kWaitStunDialog;
            return;
        }
        case kWaitStunDialog:
        {
            Dialog* stun = a.GetDialog(NetStunDialog::kDialogId);
            if (stun == nullptr || stun->mUpdateCount < 40)
                return;
            seen.mStunDialogOpened = true;
            KeepScreenshot(GrabShownWindow(a.Window(), 0, 0, 1024, 768), 1024, 768, "net_stun_dialog.png");
            PushKey(true, SDLK_ESCAPE, 0);
            PushKey(false, SDLK_ESCAPE, 0);
            step = kWaitClosed;
            return;
        }
        case kWaitClosed:
            if (a.GetDialog(NetStunDialog::kDialogId) != nullptr)
            {
                if (++wait > 100)
                    step = kDone;
                return;
            }
            seen.mStunDialogClosedByEscape = true;
            seen.mConnectStayed = connect != nullptr;
            step = kDone;
            PushQuit();
            return;
        case kDone:
            return;
        }
    };
    app.Init();
    app.Start();
    app.Shutdown();
    GameTest::ClearResourceGlobals();
    EXPECT_EQ(app.GetExitStatus(), 0);

    // A friend on the same network is given this machine's address there;
    // a machine on no network (NoNetwork below) names only the port it
    // listens on, never its loopback address.
    LoadStringTable(std::string(GLIMMER_DATA_SET_DIR) + "/properties/strings.xml");
    const std::string lan = InterfaceAddress();
    const std::string port = seen.mPort == NetConnectDialog::kDefaultPort ? "" : ":" + std::to_string(seen.mPort);
    EXPECT_EQ(seen.mLocal, lan.empty() ? " (Local Port: " + std::to_string(seen.mPort) + ")" : lan + port);
    EXPECT_NE(seen.mLocal.rfind("127.", 0), 0u) << "a loopback address is no address on a network";
    EXPECT_EQ(seen.mCopyLocal, !lan.empty()) << "only an address is there to copy";
    // No internet address, and the line says why.
    EXPECT_TRUE(seen.mStunButton);
    EXPECT_EQ(seen.mPublic, GetLocString(1274).ToUTF8());
    GetStringTable().Clear();
    EXPECT_GT(seen.mReasonPixels, 30) << "the reason is drawn on the internet address's row";
    EXPECT_TRUE(seen.mStunDialogOpened);
    EXPECT_TRUE(seen.mStunDialogClosedByEscape);
    EXPECT_TRUE(seen.mConnectStayed) << "Escape closes only the server choice";
}
