/*
 * Keeps one process-wide SocialLoginState and drives the login cycle through it. Login, Logout and
 * Request either hand the work to the platform or, without an application id or a platform login
 * service, call the matching answer (LoginFailed, LoggedOut, RequestDone(false)) before returning.
 * The answer methods clear the pending flag, update the record and send the outcome as an empty
 * AppMessage. RestoreFromRegistry and SaveToRegistry copy the token, expiry, first name and login
 * count to and from the settings, and only when an application id is set.
 */
#include "app/SocialLogin.h"

#include "app/AppMessage.h"
#include "app/LarkAppBase.h"
#include "app/SocialLoginState.h"
#include "platform/Platform.h"

#include "debug/Trace.h"

namespace Lark
{

namespace
{
// The message number alone tells the application what happened; the AppMessage carries nothing.
void Send(int message)
{
    AppMessage empty;
    SendAppMessage(message, &empty);
}

bool PlatformLogsIn()
{
    // gLarkApp is tested before it is dereferenced, so a call made while no application exists
    // counts as a platform without a service.
    return gLarkApp != nullptr && gLarkApp->mPlatform->HasSocialLogin();
}

// Whether a call goes to the platform; otherwise it is answered at once,
// and a configured program says why.
bool GoesToPlatform()
{
    if (SocialLogin::IsAvailable())
        return true;
    if (!SocialLogin::State().mAppId.IsEmpty())
        TraceLine(SocialLogin::GetUnavailableText().c_str());
    return false;
}
}

SocialLoginState& SocialLogin::State()
{
    // A function-local static is built on its first use, so every caller gets the same record,
    // whatever the order in which statics are initialised.
    static SocialLoginState state;
    return state;
}

void SocialLogin::SetAppId(const LarkString& appId)
{
    State().mAppId = appId;
}

void SocialLogin::Reset()
{
    SocialLoginState& state = State();
    state.mAccessToken = LarkString();
    // The application id and the login count are kept, so Reset forgets only the current session.
    state.mFirstName = LarkString();
    state.mTokenExpiry = 0;
}

bool SocialLogin::IsLoggedIn()
{
    return !State().mAccessToken.IsEmpty();
}

bool SocialLogin::IsAvailable()
{
    return !State().mAppId.IsEmpty() && PlatformLogsIn();
}

std::string SocialLogin::GetUnavailableText()
{
    if (State().mAppId.IsEmpty())
        return "Social login: no application id is configured; signed out.";
    if (!PlatformLogsIn())
        return "Social login: there is no login service on this platform; signed out.";
    return std::string();
}

void SocialLogin::Login()
{
    // The flag is set first so that the immediate LoginFailed in the unavailable case clears it
    // again, leaving it false when Login returns.
    State().mRequestPending = true;
    Reset();
    if (!GoesToPlatform())
    {
        LoginFailed();
        return;
    }
    // The answer arrives later through LoginSucceeded or LoginFailed, and either one clears
    // mRequestPending.
    gLarkApp->mPlatform->SocialLogin();
}

void SocialLogin::LoginSucceeded(const LarkString& token, int32_t expiry)
{
    SocialLoginState& state = State();
    state.mRequestPending = false;
    state.mAccessToken = token;
    state.mTokenExpiry = expiry;
    ++state.mLoginCount;
    Send(MSG_LOGIN_SUCCEEDED);
}

void SocialLogin::LoginFailed()
{
    State().mRequestPending = false;
    Send(MSG_LOGIN_FAILED);
}

void SocialLogin::Logout()
{
    // The local state is cleared before the platform is asked, so IsLoggedIn is false at once even
    // when the platform's LoggedOut comes later; that call resets again, with no further effect.
    Reset();
    if (!GoesToPlatform())
    {
        LoggedOut();
        return;
    }
    gLarkApp->mPlatform->SocialLogout();
}

void SocialLogin::LoggedOut()
{
    Reset();
    Send(MSG_LOGGED_OUT);
}

void SocialLogin::Request(const std::string& request)
{
    // Unlike Login, a request leaves the token and the first name as they are.
    State().mRequestPending = true;
    if (!GoesToPlatform())
    {
        RequestDone(false);
        return;
    }
    gLarkApp->mPlatform->SocialRequest(request);
}

void SocialLogin::RequestDone(bool success)
{
    State().mRequestPending = false;
    Send(success ? MSG_REQUEST_SUCCEEDED : MSG_REQUEST_FAILED);
}

void SocialLogin::RestoreFromRegistry()
{
    SocialLoginState& state = State();
    if (state.mAppId.IsEmpty() || gLarkApp == nullptr)
        return;
    int expiry = 0;
    // A missing "fb_authexp" key sets the expiry to 0 rather than keeping the value already held.
    state.mTokenExpiry = gLarkApp->RegistryReadInteger("fb_authexp", expiry) ? expiry : 0;
    gLarkApp->RegistryReadLarkString("fb_authtoken", state.mAccessToken);
    gLarkApp->RegistryReadLarkString("fb_firstname", state.mFirstName);
    int count = 0;
    if (gLarkApp->RegistryReadInteger("fb_logincount", count))
        state.mLoginCount = count;
    // Taken after the stored values, so mPlatformSupports reflects the running platform rather
    // than any saved value.
    state.mPlatformSupports = PlatformLogsIn();
}

void SocialLogin::SaveToRegistry()
{
    const SocialLoginState& state = State();
    if (state.mAppId.IsEmpty() || gLarkApp == nullptr)
        return;
    // Writes the values as they stand, so after a logout the empty token replaces the stored one.
    gLarkApp->RegistryWriteInteger("fb_authexp", state.mTokenExpiry);
    gLarkApp->RegistryWriteLarkString("fb_authtoken", state.mAccessToken);
    gLarkApp->RegistryWriteLarkString("fb_firstname", state.mFirstName);
    gLarkApp->RegistryWriteInteger("fb_logincount", state.mLoginCount);
}

}
