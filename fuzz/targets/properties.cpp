// A properties file, every value handed to a target that keeps nothing.
#include "FuzzInput.h"

#include "parse/PropertiesParser.h"
#include "parse/PropertyTarget.h"
#include "streams/Buffer.h"

using namespace Lark;

namespace
{

class DiscardTarget : public PropertyTarget
{
public:
    void SetString(const std::string&, const LarkString&) override {}
    void SetBoolean(const std::string&, bool) override {}
    void SetInteger(const std::string&, int) override {}
    void SetDouble(const std::string&, double) override {}
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DiscardTarget target;
    PropertiesParser parser(&target);
    // Both ways in: from a file (text or binary) and from memory.
    if (size > 0 && (data[0] & 1) != 0)
    {
        Buffer buffer;
        buffer.SetDataBytes(data, size);
        parser.ParsePropertiesBuffer(buffer);
    }
    else
    {
        parser.ParsePropertiesFile(FuzzInput::Write("data.xml", data, size));
    }
    return 0;
}
