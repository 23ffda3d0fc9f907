#pragma once
#include "text/LarkString.h"
#include "parse/OakParser.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

// The player-visible texts of the game, read from "properties/strings.xml".
// Texts are numbered in file order and found by number, by "group_id", and
// through extra attributes of each text. Placeholders "%s1" to "%s4" are
// filled when a text is formatted. Alternative groups (AltGroup) and
// conditional texts ("@define" ids) pick texts by the parser's defines.
// Filled at start-up, read-only afterwards.
class Localizer : public OakParser
{
public:
    struct StrAttr
    {
        std::string mName;
        std::string mText;
        int mNumber;
    };

    class StrInfo : public RefCount
    {
    public:
        LarkString mText;
        std::string mId; // the default prefix followed by the id as written
        std::unique_ptr<std::vector<StrAttr>> mAttrs; // null when none
    };

    Localizer();
    ~Localizer() override;

    void Clear();
    void HandleDocument() override;

    // A shared empty string when the number is out of range.
    const LarkString& GetString(int number) const;
    int GetCount() const { return static_cast<int>(mStrings.size()); }
    const std::string& GetStringId(int number) const;
    // The last group starting at or before the number.
    const std::string& GetGroupOf(int number) const;
    // The number of the text "groupid_id" (an empty group id before the
    // first group), or -1. The key table is built on the first lookup.
    int GetIndexById(const std::string& key);
    // Extra attributes, names without regard to case.
    int GetStringAttrInt(int number, const std::string& name, int defaultValue) const;
    const std::string& GetStringAttrText(int number, const std::string& name) const;
    int GetStringAttrCount(int number) const;
    void SetStringAttrInt(int number, const std::string& name, int value);

    // "%s1".."%s4" insert the arguments; "%s5".."%s9" and "%s:" insert
    // nothing; "%s" before anything else inserts the first argument; '%'
    // before any other character gives '%' and drops that character.
    static void FormatString(LarkString& out, const LarkString& format, const LarkString& a1 = LarkString(),
                             const LarkString& a2 = LarkString(), const LarkString& a3 = LarkString(),
                             const LarkString& a4 = LarkString());
    static void FormatStringVec(LarkString& out, const LarkString& format, const std::vector<LarkString>& args);
    static LarkString Format(const LarkString& format, const LarkString& a1 = LarkString(),
                             const LarkString& a2 = LarkString(), const LarkString& a3 = LarkString(),
                             const LarkString& a4 = LarkString());
    void FormatStringIndex(LarkString& out, int number, const LarkString& a1 = LarkString(),
                           const LarkString& a2 = LarkString(), const LarkString& a3 = LarkString(),
                           const LarkString& a4 = LarkString()) const;

private:
    bool InRange(int number) const { return number >= 0 && number < GetCount(); }
    const StrAttr* FindAttr(int number, const std::string& name) const;
    void ReadGroup();
    // Reads the current "String" element; with keep clear its text is
    // dropped.
    void ReadString(bool keep);
    void SkipStringBody();
    void ReadAltGroupChain();
    // Reads one AltGroup's children; returns the count of unconditional
    // texts.
    int ReadAltGroupBody(bool take);
    void ReadDefVals();

    std::vector<RefPtr<StrInfo>> mStrings;
    std::string mDefaultPrefix;
    std::string mGroupId;
    std::map<std::string, int> mIds;
    std::map<int, std::string> mGroupStarts;
    bool mGroupOpen;
};

// The game's one string table, filled at start-up and read-only afterwards.
extern Localizer gLocalizer;

}
