// The description language: statements split into tokens and lists, names
// resolved through defines ("Define NAME value"), every argument read by
// each argument reader.
#include "FuzzInput.h"

#include "parse/DescParser.h"
#include "parse/ListDataElement.h"
#include "text/LarkString.h"

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Define statements are kept in the parser's map, and every other statement's arguments go through
// each typed argument reader.
class ReadEveryArgument : public DescParser
{
public:
    // Every map value is heap-allocated by Define, either with new or by Duplicate, so the map
    // owns them and they are deleted here.
    ~ReadEveryArgument() override
    {
        for (auto& define : mDefineMap)
            delete define.second;
    }

    bool HandleCommand(ListDataElement& params) override
    {
        LarkString command;
        // Only a three-element statement whose first element reads as "Define" is a define. Any
        // other statement has its arguments read from index 1, skipping the command word, and
        // returns true.
        if (params.Size() == 3 && GetStringArg(params.At(0), command) && command.EqualsCString("Define"))
            return Define(params);
        for (int i = 1; i < params.Size(); ++i)
            ReadArgument(params.At(i));
        return true;
    }

private:
    bool Define(ListDataElement& params)
    {
        if (params.At(1)->IsList())
            return Error(LarkString("Define needs a name"));
        LarkString name = DataElementToString(params.At(1));
        // Names are upper-cased, so "pi" and "PI" share one entry.
        name.ToUpperInPlace();
        auto old = mDefineMap.find(name);
        // On a redefinition, the old value is freed and erased before the new one is stored, so no
        // earlier value is leaked.
        if (old != mDefineMap.end())
        {
            delete old->second;
            mDefineMap.erase(old);
        }
        if (params.At(2)->IsList())
        {
            ListDataElement* value = new ListDataElement();
            // A list value is stored with its names resolved. If that fails, the half-built copy
            // is deleted and false is returned.
            if (!DereferenceList(*static_cast<ListDataElement*>(params.At(2)), *value))
            {
                delete value;
                return false;
            }
            mDefineMap[name] = value;
        }
        else
        {
            mDefineMap[name] = params.At(2)->Duplicate();
        }
        return true;
    }

    void ReadArgument(const DataElement* element)
    {
        LarkString text;
        std::string bytes;
        int number = 0;
        std::vector<int> numbers;
        std::vector<double> reals;
        std::vector<LarkString> texts;
        ListDataElement list;
        // Each reader runs on the same element whatever the others return, so every reader meets
        // every kind of argument, lists included.
        GetStringArg(element, text);
        GetStdStringArg(element, bytes);
        GetIntArg(element, number);
        GetIntListArg(element, numbers);
        GetDoubleListArg(element, reals);
        GetStringListArg(element, texts);
        GetListArg(element, list);
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("data.txt", data, size);
    ReadEveryArgument parser;
    parser.LoadDescriptor(path);
    return 0;
}
