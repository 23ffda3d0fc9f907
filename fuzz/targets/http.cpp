// An HTTP response as the transfer classes read it: whole, and split where
// the first byte says, since a response arrives in pieces (a line end or a
// chunk size may fall across two reads).
#include "HTTPResponseParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string content;
    Lark::ParseHTTPResponse(data, size, content);
    if (size < 2)
        return 0;
    const size_t step = 1 + data[0] % 64;
    Lark::HTTPResponseParser parser;
    for (size_t at = 1; at < size; at += step)
    {
        const size_t n = size - at < step ? size - at : step;
        if (!parser.Feed(reinterpret_cast<const char*>(data + at), n))
            break;
    }
    parser.Finish();
    return 0;
}
