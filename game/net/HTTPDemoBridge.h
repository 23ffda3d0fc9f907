#pragma once
#include "HTTPDemoHook.h"

namespace Lark
{

class LarkAppBase;

// Carries the results of HTTP transfers into the application's demo stream
// (command 17), so the network library needs nothing of the framework.
// Installed for the application's lifetime: construction installs it as
// the transfers' demo hook, destruction removes it.
class HTTPDemoBridge : public HTTPDemoHook
{
public:
    explicit HTTPDemoBridge(LarkAppBase& app);
    ~HTTPDemoBridge() override;

    bool IsDemoPlayback() override;
    void RecordHTTPResult(int32_t transferId, int32_t result, const std::string& content) override;
    bool TakeHTTPResult(int32_t transferId, int32_t& result, std::string& content) override;

private:
    LarkAppBase& mApp;
};

}
