// The parser base on a data file: its macros (DefSub, DoSub), conditional
// sections (IfDef) and includes, every element read to the end or error.
#include "FuzzInput.h"

#include "parse/OakParser.h"
#include "parse/ParserElement.h"

using namespace Lark;

namespace
{

class ReadEverything : public OakParser
{
public:
    void HandleDocument() override
    {
        while (NextElement(true))
        {
            const LarkString& name = mElement.mName;
            if (mElement.mKind != ParserElement::kStart)
                continue;
            if (name.EqualsCString("IncludeFile"))
                HandleIncludeFile();
            else if (name.EqualsCString("IfDef"))
                HandleIfDef();
            else if (name.EqualsCString("Value"))
                mElement.GetAttributeInt("v", 0);
        }
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("data.xml", data, size);
    ReadEverything parser;
    parser.AddDefine("PC");
    parser.AddDefine("DEMO");
    parser.Parse(path, false);
    return 0;
}
