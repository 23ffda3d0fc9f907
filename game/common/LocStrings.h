#pragma once

#include "text/LarkString.h"

#include <string>

namespace Lark
{

class Localizer;

// The game's only way to its player-visible texts: the entries of the one
// string table (gLocalizer, read from "properties/strings.xml"), by number
// in file order. A number outside the table (any negative one too) is a
// miss and gives an empty text, never an error. The references returned
// stay valid until the table is loaded again; the shared empty strings
// returned for a miss must not be changed.

// Reads the table. A file that does not parse shows its error in a box
// titled after the file and is read again until it parses or the player
// quits the program.
void LoadStringTable(const std::string& path);

const LarkString& GetLocString(int number);
// The entry's text with "%s1".."%s4" replaced by the arguments; empty for a
// miss.
LarkString GetLocStringFormatted(int number, const LarkString& a1 = LarkString(),
                                 const LarkString& a2 = LarkString(), const LarkString& a3 = LarkString(),
                                 const LarkString& a4 = LarkString());
// The entry's id name as the file gives it.
const std::string& GetLocStringName(int number);

// Extra attributes of an entry, names without regard to case; the first of
// several with one name wins.
int GetLocAttrCount(int number);
int GetLocAttrInt(int number, const std::string& name, int defaultValue);
const std::string& GetLocAttrString(int number, const std::string& name);

Localizer& GetStringTable();

// The defines that the table's "IfDef" sections test; an empty name is
// ignored.
void ClearLocDefines();
void AddLocDefine(const std::string& name);
// Only this define (none for an empty name).
void SetLocDefine(const std::string& name);

}
