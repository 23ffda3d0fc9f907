/*
 * Builds the numbered text table from the XML element stream that OakParser supplies, with its
 * macros expanded. HandleDocument dispatches each top-level element, and every kept String appends
 * one ref-counted StrInfo to mStrings, so a text's number is its position there; a conditional
 * text replaces the last entry instead of adding one. Group and DefVals set the group start and id
 * prefix that later lookups use, and mIds is built lazily from mStrings and mGroupStarts. The
 * static formatting functions work on any text.
 */
#include "parse/Localizer.h"

#include "files/FileUtil.h"
#include "core/OakException.h"
#include "parse/XMLParser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace Lark
{

namespace
{

const std::string& EmptyStd()
{
    static const std::string empty;
    return empty;
}

const LarkString& EmptyLark()
{
    static const LarkString empty;
    return empty;
}

// atoi's reading ("12px" is 12, "abc" is 0), clamped instead of overflowing.
int NumberOf(const std::string& text)
{
    errno = 0;
    // strtol stops at the first non-digit and gives 0 when no digit is read; the long result is
    // clamped because long can be wider than int, e.g. 99999999999 gives INT_MAX where long has 64
    // bits.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool IsConditionalId(const std::string& id)
{
    return !id.empty() && id[0] == '@';
}

}

Localizer gLocalizer;

Localizer::Localizer() : mGroupOpen(false)
{
}

Localizer::~Localizer() = default;

void Localizer::Clear()
{
    mStrings.clear();
    mIds.clear();
    mGroupStarts.clear();
}

void Localizer::HandleDocument()
{
    Clear();
    mGroupOpen = false;
    mCurrentReader->mKeepSpaceRuns = true;
    while (NextElement(true))
    {
        const LarkString& name = mElement.mName;
        // String, DefVals and AltGroup read their own end tags, so an end tag that reaches this
        // loop is taken as the end of the open Group; with no group open it is an error.
        if (mElement.mKind == ParserElement::kEnd)
        {
            if (!mGroupOpen)
                ThrowOakException("Unexpected end tag.");
            mGroupOpen = false;
        }
        else if (mElement.mKind != ParserElement::kStart)
            ThrowOakException("Unexpected Element.");
        else if (name.EqualsCString("Group"))
            ReadGroup();
        else if (name.EqualsCString("String"))
            ReadString(true);
        else if (name.EqualsCString("AltGroup"))
            ReadAltGroupChain();
        else if (name.EqualsCString("DefVals"))
            ReadDefVals();
        else
            ThrowOakException("Unexpected Element.");
    }
}

void Localizer::ReadGroup()
{
    if (mGroupOpen)
        ThrowOakException("Already in group.");
    mDefaultPrefix.clear();
    mGroupId = mElement.GetAttribute("id");
    // Keyed by the number the group's first text will get, e.g. after two texts mGroupStarts[2]
    // holds this id; a group with no texts is overwritten by the next group starting at the same
    // number.
    mGroupStarts[GetCount()] = mGroupId;
    mGroupOpen = true;
}

void Localizer::ReadDefVals()
{
    mDefaultPrefix = mElement.GetAttribute("prefix");
    ExpectEndElement(true);
}

void Localizer::SkipStringBody()
{
    // Consumes either a text and its end tag or the end tag alone, leaving the reader after the
    // String element.
    if (!NextElement(true))
        ThrowOakException("Unexpected Element.");
    if (mElement.mKind == ParserElement::kText)
        ExpectEndElement(true);
    else if (mElement.mKind != ParserElement::kEnd)
        ThrowOakException("Unexpected Element.");
}

void Localizer::ReadString(bool keep)
{
    std::string id = mElement.GetAttributeRequired("id");
    if (!keep)
    {
        SkipStringBody();
        return;
    }
    // "!" numbers the text itself: with four texts stored the id becomes "4", the number this text
    // is about to get.
    if (id == "!")
        id = std::to_string(GetCount());
    RefPtr<StrInfo> replaced;
    // An "@NAME" text is kept only when NAME is defined, and then takes the place of the text
    // before it instead of taking a new number.
    if (IsConditionalId(id))
    {
        if (!IsDefined(id.substr(1)))
        {
            SkipStringBody();
            return;
        }
        if (mStrings.empty())
            ThrowOakException("Def cannot be the first string.");
        replaced = mStrings.back();
        mStrings.pop_back();
    }

    RefPtr<StrInfo> info(new StrInfo());
    mStrings.push_back(info);
    // More than one attribute means something besides id; each extra one is stored with one
    // leading '_' removed and with its NumberOf reading, e.g. _width="12px" gives width, "12px",
    // 12.
    if (mElement.mAttributes.Size() > 1)
    {
        info->mAttrs = std::make_unique<std::vector<StrAttr>>();
        for (const auto& entry : mElement.mAttributes)
        {
            if (StrCompareNoCase(entry.first.c_str(), "id") == 0)
                continue;
            std::string attrName = entry.first;
            if (!attrName.empty() && attrName[0] == '_')
                attrName.erase(0, 1);
            info->mAttrs->push_back({attrName, entry.second, NumberOf(entry.second)});
        }
    }

    // A replacement keeps the id the replaced text was stored under, so
    // that it is found where the original was.
    const std::string storedId = replaced ? replaced->mId : mDefaultPrefix + id;
    if (!NextElement(true))
        ThrowOakException("Unexpected Element.");
    if (mElement.mKind == ParserElement::kText)
    {
        info->mText = mElement.mName;
        info->mId = storedId;
        ExpectEndElement(true);
    }
    else if (mElement.mKind == ParserElement::kEnd)
    {
        // An empty conditional text keeps the replaced text, so it changes only the attributes.
        if (replaced)
        {
            info->mText = replaced->mText;
            info->mId = storedId;
        }
    }
    else
        ThrowOakException("Unexpected Element.");
}

void Localizer::ReadAltGroupChain()
{
    // Every AltGroup in the chain must hold as many unconditional texts as the first, so the texts
    // after the chain get the same numbers whichever alternative is taken: skipped texts add
    // nothing and a conditional one replaces its predecessor.
    int required = -1;
    bool taken = false;
    for (;;)
    {
        const std::string groupId = mElement.GetAttributeRequired("id");
        // The first group whose id, without its first character, is defined is taken; the group
        // with an empty id ends the chain and is taken only when none before it was. E.g. ids
        // "@HD", "@SD", "" with SD defined take the second group.
        bool take = !taken && (groupId.empty() || IsDefined(groupId.substr(1)));
        taken = taken || take;
        int count = ReadAltGroupBody(take);
        if (required < 0)
            required = count;
        else if (count != required)
            ThrowOakException("AltGroup has incorrect number of strings");
        if (groupId.empty())
            return;
        // After a group with an id another AltGroup must follow; running out of input also fails
        // here.
        if (!ExpectElementOrEnd(ParserElement::kStart))
            ThrowOakException("AltGroup missing empty id group.");
        if (!mElement.mName.EqualsCString("AltGroup"))
        {
            PushBackElement();
            ThrowOakException("AltGroup missing empty id group.");
        }
    }
}

int Localizer::ReadAltGroupBody(bool take)
{
    int count = 0;
    for (;;)
    {
        if (!NextElement(true))
            ThrowOakException("Unexpected Element.");
        if (mElement.mKind == ParserElement::kEnd)
        {
            if (!mElement.mName.EqualsCString("AltGroup"))
                ThrowOakException("Unexpected end tag.");
            return count;
        }
        if (mElement.mKind != ParserElement::kStart || !mElement.mName.EqualsCString("String"))
            ThrowOakException("Unexpected Element.");
        // Conditional texts are not counted, since when taken they replace rather than add.
        if (!IsConditionalId(mElement.GetAttribute("id")))
            ++count;
        ReadString(take);
    }
}

const LarkString& Localizer::GetString(int number) const
{
    return InRange(number) ? mStrings[number]->mText : EmptyLark();
}

const std::string& Localizer::GetStringId(int number) const
{
    return InRange(number) ? mStrings[number]->mId : EmptyStd();
}

const std::string& Localizer::GetGroupOf(int number) const
{
    if (!InRange(number) || mGroupStarts.empty())
        return EmptyStd();
    // upper_bound finds the first group starting after the number, and the one before it is the
    // last starting at or before it. E.g. with starts {0:a, 5:b}, 7 gives b; with {3:a}, 1 finds
    // begin and gives empty.
    auto it = mGroupStarts.upper_bound(number);
    if (it == mGroupStarts.begin())
        return EmptyStd();
    --it;
    return it->second;
}

int Localizer::GetIndexById(const std::string& key)
{
    // Built on the first lookup after Clear; ids made only of digits, such as the "!" ids and
    // empty ones, get no key, so with no other ids the scan is repeated on each call.
    if (mIds.empty())
    {
        std::string group;
        for (int i = 0; i < GetCount(); ++i)
        {
            auto start = mGroupStarts.find(i);
            if (start != mGroupStarts.end())
                group = start->second;
            const std::string& id = mStrings[i]->mId;
            if (id.find_first_not_of("0123456789") != std::string::npos)
                mIds[group + "_" + id] = i;
        }
    }
    auto it = mIds.find(key);
    return it == mIds.end() ? -1 : it->second;
}

const Localizer::StrAttr* Localizer::FindAttr(int number, const std::string& name) const
{
    if (!InRange(number) || !mStrings[number]->mAttrs)
        return nullptr;
    for (const StrAttr& attr : *mStrings[number]->mAttrs)
    {
        if (StrCompareNoCase(attr.mName.c_str(), name.c_str()) == 0)
            return &attr;
    }
    return nullptr;
}

int Localizer::GetStringAttrInt(int number, const std::string& name, int defaultValue) const
{
    const StrAttr* attr = FindAttr(number, name);
    return attr != nullptr ? attr->mNumber : defaultValue;
}

const std::string& Localizer::GetStringAttrText(int number, const std::string& name) const
{
    const StrAttr* attr = FindAttr(number, name);
    return attr != nullptr ? attr->mText : EmptyStd();
}

int Localizer::GetStringAttrCount(int number) const
{
    if (!InRange(number) || !mStrings[number]->mAttrs)
        return 0;
    return static_cast<int>(mStrings[number]->mAttrs->size());
}

void Localizer::SetStringAttrInt(int number, const std::string& name, int value)
{
    if (!InRange(number))
        return;
    StrAttr* attr = const_cast<StrAttr*>(FindAttr(number, name));
    if (attr != nullptr)
    {
        // An existing attribute keeps its loaded text and only its number changes, so
        // GetStringAttrText still returns the old text.
        attr->mNumber = value;
        return;
    }
    StrInfo& info = *mStrings[number];
    if (!info.mAttrs)
        info.mAttrs = std::make_unique<std::vector<StrAttr>>();
    info.mAttrs->push_back({name, std::to_string(value), value});
}

void Localizer::FormatString(LarkString& out, const LarkString& format, const LarkString& a1,
                             const LarkString& a2, const LarkString& a3, const LarkString& a4)
{
    // Built aside and assigned at the end, so that out may be the format
    // or one of the arguments.
    LarkString result;
    const LarkString* args[4] = {&a1, &a2, &a3, &a4};
    const int n = format.Length();
    for (int i = 0; i < n; ++i)
    {
        uint32_t c = format.CharAt(i);
        if (c != '%')
        {
            result.AppendChar(c);
            continue;
        }
        uint32_t next = format.CharAt(i + 1); // 0 past the end
        // Any character but 's' after '%' is dropped: "%%" gives "%", "%d" gives "%", and a final
        // '%' gives '%'.
        if (next != 's')
        {
            result.AppendChar('%');
            ++i; // the following character is dropped
            continue;
        }
        uint32_t which = format.CharAt(i + 2);
        // E.g. "Hi %s2!" with a2 "Bo" gives "Hi Bo!"; the digit is consumed along with the 's'.
        if (which >= '1' && which <= '4')
        {
            result.Append(*args[which - '1']);
            i += 2;
        }
        else if ((which >= '5' && which <= '9') || which == ':')
            i += 2;
        else
        {
            // A bare "%s", including one at the end of the format, inserts a1 and keeps the next
            // character: "%sx" gives a1 then x.
            result.Append(a1);
            i += 1;
        }
    }
    out = std::move(result);
}

void Localizer::FormatStringVec(LarkString& out, const LarkString& format, const std::vector<LarkString>& args)
{
    LarkString a[4];
    for (size_t i = 0; i < 4 && i < args.size(); ++i)
        a[i] = args[i];
    FormatString(out, format, a[0], a[1], a[2], a[3]);
}

LarkString Localizer::Format(const LarkString& format, const LarkString& a1, const LarkString& a2,
                             const LarkString& a3, const LarkString& a4)
{
    LarkString out;
    FormatString(out, format, a1, a2, a3, a4);
    return out;
}

void Localizer::FormatStringIndex(LarkString& out, int number, const LarkString& a1, const LarkString& a2,
                                  const LarkString& a3, const LarkString& a4) const
{
    // An out-of-range number formats the shared empty string, so out becomes empty.
    FormatString(out, GetString(number), a1, a2, a3, a4);
}

}
