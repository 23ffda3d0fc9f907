#pragma once
// A string table of count entries for one test: entry i is "s<i>" unless
// the test gives its text and attributes (written as they stand inside
// the element's tag); the game's table is emptied again at the end.
#include "FileTestFolder.h"
#include "common/LocStrings.h"
#include "parse/Localizer.h"

#include <map>
#include <string>

class StringTableScope
{
public:
    struct Entry
    {
        std::string text;
        std::string attributes; // e.g. width="500" TellMeMore="2"
    };

    StringTableScope(const std::map<int, Entry>& entries, int count)
    {
        std::string xml = "<Group id=\"T\">\n";
        for (int i = 0; i < count; ++i)
        {
            auto it = entries.find(i);
            const std::string id = "n" + std::to_string(i);
            if (it != entries.end())
                xml += "<String id=\"" + id + "\" " + it->second.attributes + ">" + it->second.text +
                       "</String>";
            else
                xml += "<String id=\"" + id + "\">s" + std::to_string(i) + "</String>";
            xml += "\n";
        }
        xml += "</Group>\n";
        Lark::LoadStringTable(mDir.Write("strings.xml", xml));
    }
    ~StringTableScope()
    {
        Lark::GetStringTable().Clear();
        Lark::ClearLocDefines();
    }

private:
    FileTestFolder mDir;
};
