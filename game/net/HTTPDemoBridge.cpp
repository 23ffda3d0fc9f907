/*
 * Forwards the HTTP transfers' demo hook to the application. Playback state is read from
 * mApp.mPlayback, and results are recorded into or taken from the app's demo stream by transfer
 * id.
 */
#include "net/HTTPDemoBridge.h"

#include "HTTPTransfer.h"
#include "app/LarkAppBase.h"

namespace Lark
{

HTTPDemoBridge::HTTPDemoBridge(LarkAppBase& app) : mApp(app)
{
    HTTPTransfer::SetDemoHook(this);
}

HTTPDemoBridge::~HTTPDemoBridge()
{
    // The hook is cleared only while it still points here, so a bridge installed later stays in
    // place.
    if (HTTPTransfer::GetDemoHook() == this)
        HTTPTransfer::SetDemoHook(nullptr);
}

bool HTTPDemoBridge::IsDemoPlayback()
{
    return mApp.mPlayback;
}

void HTTPDemoBridge::RecordHTTPResult(int32_t transferId, int32_t result, const std::string& content)
{
    mApp.DemoRecordHTTPResult(transferId, result, content);
}

bool HTTPDemoBridge::TakeHTTPResult(int32_t transferId, int32_t& result, std::string& content)
{
    return mApp.DemoTakeHTTPResult(transferId, result, content);
}

}
