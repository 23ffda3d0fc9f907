/*
 * Passes every string-table request straight to the one global localizer, gLocalizer, and keeps no
 * state of its own. The results and their lifetimes are the ones the localizer gives.
 */
#include "common/LocStrings.h"

#include "parse/Localizer.h"

namespace Lark
{

void LoadStringTable(const std::string& path)
{
    // With error boxes a failed parse is retried until it succeeds or the
    // player quits, so there is nothing to report here.
    gLocalizer.Parse(path, true);
}

const LarkString& GetLocString(int number)
{
    return gLocalizer.GetString(number);
}

LarkString GetLocStringFormatted(int number, const LarkString& a1, const LarkString& a2, const LarkString& a3,
                                 const LarkString& a4)
{
    // Starts empty, so a miss that writes nothing returns an empty text.
    LarkString out;
    gLocalizer.FormatStringIndex(out, number, a1, a2, a3, a4);
    return out;
}

const std::string& GetLocStringName(int number)
{
    return gLocalizer.GetStringId(number);
}

int GetLocAttrCount(int number)
{
    return gLocalizer.GetStringAttrCount(number);
}

int GetLocAttrInt(int number, const std::string& name, int defaultValue)
{
    return gLocalizer.GetStringAttrInt(number, name, defaultValue);
}

const std::string& GetLocAttrString(int number, const std::string& name)
{
    return gLocalizer.GetStringAttrText(number, name);
}

Localizer& GetStringTable()
{
    return gLocalizer;
}

void ClearLocDefines()
{
    gLocalizer.ClearDefines();
}

void AddLocDefine(const std::string& name)
{
    gLocalizer.AddDefine(name);
}

void SetLocDefine(const std::string& name)
{
    // Clearing first makes this the only define, where AddLocDefine alone keeps the earlier ones.
    gLocalizer.ClearDefines();
    gLocalizer.AddDefine(name);
}

}
