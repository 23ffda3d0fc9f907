#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

class LarkString;
struct SocialLoginState;

// The state of a login to a social network: whether the player is logged
// in, the first name and a count of logins. It asks the platform to log in,
// log out or send a request, takes the platform's answers, tells the
// application each outcome (HandleAppMessage with the messages below and an
// empty AppMessage) and keeps its values in the settings.
//
// Without an application id, or on a platform without a login service (this
// SDL platform has none), nothing waits for an answer that cannot come:
// every login and request fails at once and every logout completes at once,
// before the call returns, and the player stays signed out.
//
// Main thread only.
class SocialLogin
{
public:
    enum Message
    {
        MSG_LOGIN_SUCCEEDED = 7,
        MSG_LOGIN_FAILED = 8,
        MSG_REQUEST_SUCCEEDED = 9,
        MSG_REQUEST_FAILED = 10,
        MSG_LOGGED_OUT = 11
    };

    // The one record; empty at program start.
    static SocialLoginState& State();
    static void SetAppId(const LarkString& appId);

    // Empties the token and the first name; the expiry becomes 0.
    static void Reset();
    static bool IsLoggedIn();
    // Whether a login could reach a service: an application id and a
    // platform that logs in.
    static bool IsAvailable();
    // Why nothing is available ("" when it is), for the player.
    static std::string GetUnavailableText();

    static void Login();
    static void LoginSucceeded(const LarkString& token, int32_t expiry);
    static void LoginFailed();
    static void Logout();
    static void LoggedOut();
    static void Request(const std::string& request);
    static void RequestDone(bool success);

    // Only with an application id: the values of "fb_authexp" (0 when
    // absent), "fb_authtoken", "fb_firstname", "fb_logincount" (unchanged
    // when absent), then whether the platform logs in.
    static void RestoreFromRegistry();
    static void SaveToRegistry();
};

}
