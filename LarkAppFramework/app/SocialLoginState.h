#pragma once

#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

// The process-wide record of a login to a social network (see SocialLogin).
struct SocialLoginState
{
    LarkString mAppId;        // the network's id of this program; empty turns the module off
    LarkString mAccessToken;  // not empty while logged in
    int32_t mTokenExpiry = 0; // as the login service gives it
    LarkString mFirstName;    // the logged-in player's
    int32_t mLoginCount = 0;
    bool mRequestPending = false;
    bool mPlatformSupports = false; // the platform's HasSocialLogin, taken at restore
};

}
