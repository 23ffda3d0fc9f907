/*
 * Tests the static SocialLogin interface against a fake platform that can claim or deny a login
 * service and records each request it receives, inside an app that logs every app message type it
 * handles. Without an application id or a platform service, each call reports its outcome at once
 * and never reaches the platform. With both, Login, Request and Logout only ask the platform, and
 * results arrive later through LoginSucceeded, RequestDone and LoggedOut. SaveToRegistry and
 * RestoreFromRegistry round-trip the shared state only when an application id is set. The state is
 * global, so each app resets it on construction and destruction.
 */
#include "app/SocialLogin.h"

#include "app/AppMessage.h"
#include "app/LarkAppBase.h"
#include "app/SocialLoginState.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"

#include "registry/Registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// "Zo\u00eb\u0141": a name that needs 16-bit characters.
LarkString WideName()
{
    // The length of 8 bytes is given explicitly because the embedded zero bytes would end a C
    // string early.
    return LarkString("Z\0o\0\xeb\0\x41\x01", 8, true);
}

// A platform that may claim a login service and notes what it is asked.
class SocialPlatform : public TestPlatform
{
public:
    using TestPlatform::TestPlatform;
    // The service is denied by default. A test turns it on by setting mHasLogin.
    bool HasSocialLogin() override { return mHasLogin; }
    // Each platform call only appends a word to mAsked, so a test can check which requests reached
    // the platform and in what order.
    void SocialLogin() override { mAsked.push_back("login"); }
    void SocialLogout() override { mAsked.push_back("logout"); }
    void SocialRequest(const std::string& request) override { mAsked.push_back("request " + request); }

    bool mHasLogin = false;
    std::vector<std::string> mAsked;
};

// An application that keeps the messages it is sent, with its settings in
// the test's own registry file.
class MessageApp : public LarkAppBase
{
public:
    // The factory builds a SocialPlatform, which is what lets Platform() cast mPlatform. mFolder
    // is declared before mDataFolder, so the folder exists before its path is read here.
    MessageApp() : LarkAppBase([](LarkAppBase* app) { return new SocialPlatform(app); }), mDataFolder(mFolder.Path())
    {
        mRegistryKey = "Morvi\\Glimmerfall";
        // Any registry already loaded is released before this test's own file is loaded, so
        // settings are read from and written to the test's folder.
        RegistryRelease();
        RegistryLoad(mFolder.Path("registry.bin"));
        // The login state is process-wide, so it is cleared here and again in the destructor to
        // keep one test from seeing another's token or counters.
        SocialLogin::State() = SocialLoginState();
    }
    ~MessageApp() override
    {
        SocialLogin::State() = SocialLoginState();
        RegistryRelease();
    }

    // Each message type is recorded before the base class handles the message, so the default
    // handling still runs.
    void HandleAppMessage(int type, AppMessage* message) override
    {
        mMessages.push_back(type);
        LarkAppBase::HandleAppMessage(type, message);
    }
    SocialPlatform& Platform() { return *static_cast<SocialPlatform*>(mPlatform); }

    TestFolder mFolder;
    DataFolderScope mDataFolder; // the trace file lands in the test's folder
    std::vector<int> mMessages;
};
}

// Both unavailable cases are crossed with all three calls, which gives six runs, each with a fresh
// app and a fresh state.
TEST(SocialLogin, WithoutAServiceEveryCallEndsAtOnceSignedOut)
{
    struct Case
    {
        const char* mWhat;
        const char* mAppId;
        bool mPlatformHasLogin;
    };
    const Case cases[] = {
        {"no application id", "", true},
        {"no login service on this platform", "12345", false},
    };
    const struct
    {
        const char* mCall;
        std::function<void()> mRun;
        int mMessage;
    } calls[] = {
        {"Login", [] { SocialLogin::Login(); }, SocialLogin::MSG_LOGIN_FAILED},
        {"Request", [] { SocialLogin::Request("me"); }, SocialLogin::MSG_REQUEST_FAILED},
        {"Logout", [] { SocialLogin::Logout(); }, SocialLogin::MSG_LOGGED_OUT},
    };
    for (const Case& c : cases)
    {
        for (const auto& call : calls)
        {
            SCOPED_TRACE(std::string(c.mWhat) + ": " + call.mCall);
            MessageApp app;
            app.Platform().mHasLogin = c.mPlatformHasLogin;
            SocialLogin::SetAppId(c.mAppId);
            // A token is planted first so the final check can tell a call that signs out apart
            // from one that keeps the login. Only Request leaves IsLoggedIn true.
            SocialLogin::State().mAccessToken = "old token";
            call.mRun();
            // Each call produces exactly its own result message, with nothing left pending and
            // nothing sent to the platform.
            EXPECT_EQ(app.mMessages, std::vector<int>{call.mMessage});
            EXPECT_FALSE(SocialLogin::State().mRequestPending);
            EXPECT_TRUE(app.Platform().mAsked.empty());
            EXPECT_FALSE(SocialLogin::IsAvailable());
            EXPECT_FALSE(SocialLogin::GetUnavailableText().empty());
            // A request leaves the login as it was; the others sign out.
            EXPECT_EQ(SocialLogin::IsLoggedIn(), call.mMessage == SocialLogin::MSG_REQUEST_FAILED);
        }
    }
}

TEST(SocialLogin, AServiceAnswersLaterThroughTheCallbacks)
{
    MessageApp app;
    app.Platform().mHasLogin = true;
    SocialLogin::SetAppId("12345");
    ASSERT_TRUE(SocialLogin::IsAvailable());

    // With a service available, Login only marks a request as pending and asks the platform. No
    // message arrives until the callback runs.
    SocialLogin::Login();
    EXPECT_TRUE(SocialLogin::State().mRequestPending);
    EXPECT_TRUE(app.mMessages.empty());
    SocialLogin::LoginSucceeded("token", 3600);
    EXPECT_TRUE(SocialLogin::IsLoggedIn());
    // The expiry passed to LoginSucceeded is stored unchanged.
    EXPECT_EQ(SocialLogin::State().mTokenExpiry, 3600);
    SocialLogin::Login();
    // A second Login clears the current login before asking the platform again.
    EXPECT_FALSE(SocialLogin::IsLoggedIn()); // a new login starts signed out
    SocialLogin::LoginSucceeded("token2", 60);
    // Each LoginSucceeded adds one to the count, so two successes give 2.
    EXPECT_EQ(SocialLogin::State().mLoginCount, 2);

    SocialLogin::Request("friends");
    SocialLogin::RequestDone(true);
    SocialLogin::Request("scores");
    SocialLogin::RequestDone(false);
    SocialLogin::Logout();
    SocialLogin::LoggedOut();
    EXPECT_FALSE(SocialLogin::IsLoggedIn());
    EXPECT_EQ(SocialLogin::State().mLoginCount, 2); // a logout keeps the count

    EXPECT_EQ(app.Platform().mAsked,
              (std::vector<std::string>{"login", "login", "request friends", "request scores", "logout"}));
    // Each callback produces one message, in call order: two login successes, one successful
    // request, one failed request and the logout.
    EXPECT_EQ(app.mMessages, (std::vector<int>{7, 7, 9, 10, 11}));
}

TEST(SocialLogin, SettingsKeepTheStateOnlyWithAnApplicationId)
{
    MessageApp app;
    SocialLoginState& state = SocialLogin::State();
    state.mAccessToken = "token";
    state.mTokenExpiry = 99;
    state.mFirstName = WideName();
    state.mLoginCount = 4;
    // Without an application id the save is skipped, so the count value does not exist in the
    // registry.
    SocialLogin::SaveToRegistry(); // no application id: nothing is written
    int value = 0;
    EXPECT_FALSE(app.RegistryReadInteger("fb_logincount", value));

    // After saving with an application id, every field is cleared so the restore must bring back
    // each value, including the 16-bit name.
    SocialLogin::SetAppId("12345");
    SocialLogin::SaveToRegistry();
    state.mAccessToken = LarkString();
    state.mFirstName = LarkString();
    state.mLoginCount = 0;
    state.mTokenExpiry = 0;
    SocialLogin::RestoreFromRegistry();
    EXPECT_EQ(state.mAccessToken, LarkString("token"));
    EXPECT_EQ(state.mFirstName, WideName());
    EXPECT_EQ(state.mTokenExpiry, 99);
    EXPECT_EQ(state.mLoginCount, 4);
    // The platform here claims no login service, and the restore leaves mPlatformSupports false.
    EXPECT_FALSE(state.mPlatformSupports);

    // No stored expiry reads as 0; the other values stay as they were.
    app.RegistryEraseValue("fb_authexp");
    app.RegistryEraseValue("fb_logincount");
    state.mTokenExpiry = 7;
    state.mLoginCount = 5;
    SocialLogin::RestoreFromRegistry();
    EXPECT_EQ(state.mTokenExpiry, 0);
    EXPECT_EQ(state.mLoginCount, 5);
}
