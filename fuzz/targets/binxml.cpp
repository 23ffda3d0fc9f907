// The binary form of the XML reader: a ".xml.bin" file that the pack table
// lists in place of its text file.
#include "FuzzInput.h"

#include "files/LarkFileTable.h"
#include "files/PakFile.h"
#include "parse/ParserElement.h"
#include "parse/XMLParser.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = FuzzInput::Folder() + "data.xml";
    FuzzInput::Write("data.xml.bin", data, size);
    LarkFileTable table;
    table.GetEntry(text + ".bin");
    LarkFileTable* previous = gLarkFileTable;
    gLarkFileTable = &table;
    {
        XMLParser reader;
        if (reader.OpenFile(text, true))
        {
            ParserElement element(true);
            while (reader.NextElement(element))
            {
            }
        }
    }
    gLarkFileTable = previous;
    return 0;
}
