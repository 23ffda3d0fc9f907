#pragma once
#include "core/RefCount.h"

#include <string>

namespace Lark
{

class NetConnection;

// A resumable socket operation: Run is called again and again (once per
// update) until it returns true. It never throws; a failure leaves an error
// text, which the connection keeps when it closes because of it.
class NetOp : public RefCount
{
public:
    virtual bool Run(NetConnection& connection);

    void SetError(const std::string& error) { mError = error; }
    // "SocketError: %d" with the current errno.
    void SetSocketError();
    // "StatusError: %s" with the status name.
    void SetStatusError(int status);
    const std::string& GetError() const { return mError; }

protected:
    std::string mError;
};

}
