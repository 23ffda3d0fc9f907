#pragma once
#include <cstdint>
#include <string>

namespace Lark
{

// How HTTP transfers reach the application's demo file without the library
// knowing the application: the application installs one at start-up
// (HTTPTransfer::SetDemoHook). Called on the main thread only.
class HTTPDemoHook
{
public:
    virtual ~HTTPDemoHook() = default;

    // While a demo file plays back no transfer opens a socket: results come
    // from the file.
    virtual bool IsDemoPlayback() = 0;
    // Recording: stores one result of a transfer (nothing when not
    // recording).
    virtual void RecordHTTPResult(int32_t transferId, int32_t result, const std::string& content) = 0;
    // Playback: when the demo's command due now is a result of this
    // transfer, takes it and answers true; otherwise leaves it and answers
    // false.
    virtual bool TakeHTTPResult(int32_t transferId, int32_t& result, std::string& content) = 0;
};

}
