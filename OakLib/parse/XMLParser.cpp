#include "parse/XMLParser.h"

#include "text/AsciiChar.h"
#include "streams/DataReader.h"
#include "streams/DataSync.h"
#include "files/FileUtil.h"
#include "files/LarkFileTable.h"
#include "core/OakException.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "parse/ParserElement.h"
#include "text/XmlEntities.h"

#include <cstdint>
#include <cstring>

namespace Lark
{

namespace
{

bool EndsWith(const LarkString& text, const char* tail)
{
    int n = 0;
    while (tail[n] != 0)
        ++n;
    int start = text.Length() - n;
    return start >= 0 && text.CompareCStringN(start, n, tail) == 0;
}

// Whether the pack file's table lists the file.
bool PackHoldsFile(const std::string& path)
{
    return gLarkFileTable != nullptr && gLarkFileTable->FindEntry(path) != nullptr;
}

// Attribute names and values are 8-bit text. One that holds a character
// above 255 is kept whole as UTF-8 (a surrogate pair as one 4-byte sequence)
// instead of losing those characters.
std::string AttributeText(const LarkString& text)
{
    for (int i = 0; i < text.Length(); ++i)
    {
        if (text.CharAt(i) > 255)
            return text.ToUTF8();
    }
    return text.ToStdString();
}

LarkString Decoded(const LarkString& text)
{
    LarkString copy(text);
    XmlDecodeEntities(copy);
    return copy;
}

// AttributeText of the decoded text, into out (whose room is reused). A
// narrow text without '&' is its own bytes.
void DecodedAttributeText(const LarkString& text, std::string& out)
{
    if (!text.IsWide())
    {
        const char* bytes = text.GetRawData();
        const size_t length = static_cast<size_t>(text.Length());
        if (std::memchr(bytes, '&', length) == nullptr)
        {
            out.assign(bytes, length);
            return;
        }
    }
    out = AttributeText(Decoded(text));
}

// Whether path, from start to its end, holds exactly the characters of name.
bool TailEquals(const LarkString& path, int start, const LarkString& name)
{
    const int length = name.Length();
    if (path.Length() - start != length)
        return false;
    for (int i = 0; i < length; ++i)
    {
        if (path.CharAt(start + i) != name.CharAt(i))
            return false;
    }
    return true;
}

}

// The state of the element being read from the text form.
struct XMLParser::TextState
{
    enum TagPart
    {
        kTagName,
        kAttributeName,
        kAttributeValue
    };

    int kind = ParserElement::kNone;
    LarkString attributeName;
    LarkString attributeValue;
    std::string lastAttribute;
    bool hasLastAttribute = false;
    bool inQuotes = false;
    TagPart part = kTagName;
    bool pendingWhiteSpace = false;
    int spaceCount = 0;
    int charDepth = 0; // push-back depth before the current character
};

XMLParser::XMLParser()
    : mKeepSpaceRuns(false), mFailed(false), mBinary(nullptr), mPendingTagOpen(false), mPendingTagDepth(0),
      mElementStartDepth(0)
{
}

XMLParser::~XMLParser()
{
    delete mBinary;
}

void XMLParser::Init()
{
    FileReader::Init();
    mSectionPath.Clear();
    mOpenElements.clear();
    mErrorText.Clear();
    mFailed = false;
    mPendingTagOpen = false;
    mElementStartDepth = 0;
}

void XMLParser::CloseFile()
{
    FileReader::CloseFile();
    delete mBinary;
    mBinary = nullptr;
    mPendingTagOpen = false;
}

void XMLParser::SetError(const LarkString& text)
{
    mFailed = true;
    mErrorText = text;
}

bool XMLParser::Fail(const char* text)
{
    SetError(LarkString(text));
    return false;
}

bool XMLParser::OpenFile(const std::string& path, bool allowBinary)
{
    const std::string binPath = path + ".bin";
    if (!(allowBinary && PackHoldsFile(binPath)))
    {
        if (FileReader::OpenFile(path))
            return true;
        if (!allowBinary)
        {
            SetError(LarkString("Unable to open file ") + path.c_str());
            return false;
        }
    }
    else
    {
        CloseFile();
        mFileName = path;
        Init();
    }

    int64_t time = gPakInterface != nullptr ? gPakInterface->GetFileTime(binPath) : GetDataFileModTime(binPath);
    if (time == 0)
    {
        SetError(LarkString("Unable to open file ") + path.c_str());
        return false;
    }
    delete mBinary;
    mBinary = new DataSync();
    if (!ReadFileToDataSync(binPath, *mBinary))
    {
        SetError(LarkString("Unable to open file ") + binPath.c_str());
        return false;
    }
    bool valid = false;
    try
    {
        valid = mBinary->SyncVersion(1, -1, -1);
    }
    catch (const OakException&)
    {
        valid = false;
    }
    if (!valid)
    {
        SetError(LarkString("Invalid bin xml file ") + binPath.c_str());
        return false;
    }
    mFileName = binPath;
    return true;
}

bool XMLParser::AddAttributeText(ParserElement& element, const LarkString& name, const LarkString& value)
{
    return element.SetAttribute(AttributeText(name), AttributeText(value));
}

bool XMLParser::NextElement(ParserElement& element)
{
    element.mKind = ParserElement::kNone;
    element.mName.Clear();
    element.mAttributes.Clear();
    if (mFailed)
        return false;
    if (mBinary != nullptr)
        return NextBinaryElement(element);
    return NextTextElement(element);
}

bool XMLParser::NextBinaryElement(ParserElement& element)
{
    DataReader* reader = mBinary->GetReader();
    if (reader == nullptr || reader->GetPos() >= reader->GetLength())
        return false;
    try
    {
        element.Sync(*mBinary);
    }
    catch (const OakException& e)
    {
        SetError(ConcatLarkStrings("BinXML error: ", e.mMessage));
        return false;
    }
    if (element.mKind == ParserElement::kEnd)
    {
        if (!mOpenElements.empty())
        {
            element.mName = mOpenElements.back();
            mOpenElements.pop_back();
        }
    }
    else if (element.mKind == ParserElement::kStart)
        mOpenElements.push_back(element.mName);
    return true;
}

bool XMLParser::NextTextElement(ParserElement& element)
{
    TextState state;
    for (;;)
    {
        int c;
        if (mPendingTagOpen)
        {
            mPendingTagOpen = false;
            state.charDepth = mPendingTagDepth;
            c = '<';
        }
        else
        {
            state.charDepth = GetPushBackDepth();
            c = GetChar();
        }
        if (state.kind == ParserElement::kNone)
            mElementStartDepth = state.charDepth;
        if (c < 0)
        {
            if (state.kind != ParserElement::kNone)
                return Fail("Unexpected End of File");
            if (HasDecodeError())
                return Fail("Illegal Character");
            return false;
        }
        if (c > 0xFFFF)
        {
            // Kept as a surrogate pair (U+FFFD past U+10FFFF). The high half
            // is an ordinary character wherever it comes, so it only extends
            // the name, text or attribute the low half then extends too.
            uint32_t code = c > 0x10FFFF ? 0xFFFD : uint32_t(c);
            if (code > 0xFFFF)
            {
                HandleChar(state, element, int(0xD800 + ((code - 0x10000) >> 10)));
                code = 0xDC00 + ((code - 0x10000) & 0x3FF);
            }
            c = int(code);
        }
        if (HandleChar(state, element, c))
        {
            if (FinishElement(state, element))
                return true;
            // A comment: dropped, and the next element is read.
            state = TextState();
            element.mName.Clear();
            element.mAttributes.Clear();
            continue;
        }
        if (mFailed)
            return false;
        AppendPlainRun(state, element);
    }
}

namespace
{

// Kinds of byte that HandleChar would only append to the string in reach,
// by where they stand. Line feeds are in no class, so that the reader's
// line count stays its own; nor are bytes above 127, which UTF-8 files use
// for longer sequences.
enum : uint8_t
{
    kTextByte = 1,     // a text: printable ASCII but the tag marks and the quote
    kQuotedByte = 2,   // a quoted value: printable ASCII and the space, but the quote
    kNameByte = 4,     // a tag name: letters, digits, '_', ':' and '.' (no '-', which may
                       // complete a comment's mark, nor '/' and '?', which open other tags)
    kDashNameByte = 8, // attribute names, unquoted values and end tags: the name bytes and '-'
    kCommentByte = 16  // a comment or instruction body: printable ASCII and the space, but '>'
};

struct ByteClasses
{
    uint8_t mClass[256];

    constexpr ByteClasses() : mClass()
    {
        for (int c = 32; c < 127; ++c)
        {
            const bool name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '_' || c == ':' || c == '.';
            uint8_t kinds = 0;
            if (c > 32 && c != '<' && c != '>' && c != '"')
                kinds |= kTextByte;
            if (c != '"')
                kinds |= kQuotedByte;
            if (name)
                kinds |= kNameByte;
            if (name || c == '-')
                kinds |= kDashNameByte;
            if (c != '>')
                kinds |= kCommentByte;
            mClass[c] = kinds;
        }
        mClass[int('\t')] = kCommentByte;
    }
};

constexpr ByteClasses kByteClasses;

}

// After a character: the bytes that follow and that HandleChar would only
// append to the same string (see the classes above) are appended in one run.
// A text also takes single spaces between its words, as one pending space
// followed by a plain character would come out. Before that, white space
// that could change nothing but the count of a pending run of spaces is
// passed over in one run too. Between runs, a buffered character that
// cannot complete an element goes straight to HandleChar, as the read loop
// would hand it over. Characters pushed back are taken the same way, before
// the file's.
void XMLParser::AppendPlainRun(TextState& state, ParserElement& element)
{
    for (;;)
    {
        if (mPendingTagOpen)
            return;
        int count = 0;
        const uint8_t* bytes = PeekBufferedBytes(count);
        if (count == 0)
            return;
        if (IsAsciiSpace(uint32_t(bytes[0])) && PassesOverWhiteSpace(state, element))
        {
            const int skipped = SkipWhiteSpaceRun(state, element, bytes, count);
            bytes += skipped;
            count -= skipped;
            if (count == 0)
                return;
        }
        if (!state.pendingWhiteSpace)
        {
            const int taken = TakePlainRun(state, element, bytes, count);
            bytes += taken;
            count -= taken;
            if (count == 0)
                return;
        }
        if (state.pendingWhiteSpace)
        {
            const int taken = TakeQuotedAttribute(state, element, bytes, count);
            if (taken > 0)
                continue;
        }
        const uint8_t c = bytes[0];
        const bool printable = (c >= 32 && c < 127) || c == '\t';
        const bool completes = c == '>' || (c == '<' && state.kind != ParserElement::kNone);
        const bool simpleKind = state.kind == ParserElement::kNone || state.kind == ParserElement::kText ||
                                state.kind == ParserElement::kStart || state.kind == ParserElement::kEnd;
        if (!printable || completes || !simpleKind)
            return;
        state.charDepth = GetPushBackDepth();
        if (state.kind == ParserElement::kNone)
            mElementStartDepth = state.charDepth;
        SkipBufferedBytes(1);
        HandleChar(state, element, c);
    }
}

// A whole attribute, name="value", buffered after white space in a start
// tag where the character handler would begin a new attribute name: it is
// set as the handler would set it at the closing quote, and the state left
// as the handler would leave it. 0 when the bytes hold no such attribute.
int XMLParser::TakeQuotedAttribute(TextState& state, ParserElement& element, const uint8_t* bytes, int count)
{
    const bool begins = state.kind == ParserElement::kStart && !state.inQuotes &&
                        state.part == TextState::kTagName && state.attributeName.IsEmpty() &&
                        state.attributeValue.IsEmpty() && !element.mName.IsEmpty();
    if (!begins)
        return 0;
    int i = 0;
    while (i < count && (kByteClasses.mClass[bytes[i]] & kDashNameByte) != 0)
        ++i;
    const int nameEnd = i;
    if (nameEnd == 0 || i + 2 > count || bytes[i] != '=' || bytes[i + 1] != '"')
        return 0;
    i += 2;
    const int valueStart = i;
    bool entities = false;
    while (i < count && (kByteClasses.mClass[bytes[i]] & kQuotedByte) != 0)
    {
        entities |= bytes[i] == '&';
        ++i;
    }
    if (i == count || bytes[i] != '"')
        return 0;
    if (entities)
    {
        state.attributeName.AppendByteChars(bytes, nameEnd);
        state.attributeValue.AppendByteChars(bytes + valueStart, i - valueStart);
        AddDecodedAttribute(state, element);
        state.attributeName.Clear();
        state.attributeValue.Clear();
    }
    else
    {
        // Names hold no '&': both texts are their own bytes.
        mAttributeNameText.assign(reinterpret_cast<const char*>(bytes), size_t(nameEnd));
        mAttributeValueText.assign(reinterpret_cast<const char*>(bytes + valueStart), size_t(i - valueStart));
        element.mAttributes.Set(std::move(mAttributeNameText), std::move(mAttributeValueText));
    }
    SkipBufferedBytes(i + 1);
    state.pendingWhiteSpace = false;
    state.hasLastAttribute = false;
    return i + 1;
}

int XMLParser::SkipWhiteSpaceRun(TextState& state, const ParserElement& element, const uint8_t* bytes, int count)
{
    const bool counts = mKeepSpaceRuns && !element.mName.IsEmpty();
    int lineFeeds = 0;
    int taken = 0;
    for (; taken < count && IsAsciiSpace(uint32_t(bytes[taken])); ++taken)
    {
        const uint8_t c = bytes[taken];
        lineFeeds += c == '\n' ? 1 : 0;
        if (counts && state.spaceCount > 0)
            state.spaceCount = c == ' ' ? state.spaceCount + 1 : 0;
    }
    SkipBufferedBytes(taken);
    mLineNumber += lineFeeds;
    return taken;
}

int XMLParser::TakePlainRun(TextState& state, ParserElement& element, const uint8_t* bytes, int count)
{
    LarkString* target = &element.mName;
    const uint8_t kinds = PlainRunKinds(state, target);
    if ((kByteClasses.mClass[bytes[0]] & kinds) == 0)
        return 0;
    const bool takesSpaces = kinds == kTextByte;
    int taken = 0;
    while (taken < count)
    {
        const uint8_t c = bytes[taken];
        if ((kByteClasses.mClass[c] & kinds) != 0)
            ++taken;
        else if (takesSpaces && c == ' ' && taken + 1 < count && (kByteClasses.mClass[bytes[taken + 1]] & kinds) != 0)
            taken += 2;
        else
            break;
    }
    target->AppendByteChars(bytes, taken);
    SkipBufferedBytes(taken);
    return taken;
}

// Whether a white space character now would leave everything but the count
// of spaces as it is: it reaches HandleWhiteSpace (not in a comment, an
// instruction or a quoted value of a tag), and finds no name yet or white
// space already pending.
bool XMLParser::PassesOverWhiteSpace(const TextState& state, const ParserElement& element) const
{
    if (state.kind == ParserElement::kComment || state.kind == ParserElement::kInstruction)
        return false;
    const bool inTag = state.kind == ParserElement::kStart || state.kind == ParserElement::kEnd;
    if (state.inQuotes && inTag)
        return false;
    return state.pendingWhiteSpace || element.mName.IsEmpty();
}

// The byte classes a plain run may take now (0 for none), and the string it
// extends (target, which comes in as the element's name).
uint8_t XMLParser::PlainRunKinds(TextState& state, LarkString*& target) const
{
    switch (state.kind)
    {
    case ParserElement::kText:
        return kTextByte;
    case ParserElement::kComment:
    case ParserElement::kInstruction:
        return kCommentByte;
    case ParserElement::kEnd:
        return state.inQuotes ? 0 : kDashNameByte;
    case ParserElement::kStart:
        if (state.inQuotes)
        {
            if (state.part != TextState::kAttributeValue)
                return 0;
            target = &state.attributeValue;
            return kQuotedByte;
        }
        if (state.part == TextState::kTagName)
            return kNameByte;
        target = state.part == TextState::kAttributeName ? &state.attributeName : &state.attributeValue;
        return kDashNameByte;
    default:
        return 0;
    }
}

bool XMLParser::HandleChar(TextState& state, ParserElement& element, int c)
{
    LarkString& name = element.mName;
    if (state.kind == ParserElement::kInstruction)
    {
        name.AppendChar(c);
        int n = name.Length();
        if (c == '>' && n >= 2 && name.CharAt(n - 2) == '?')
        {
            name.Erase(n - 2);
            return true;
        }
        return false;
    }
    if (state.kind == ParserElement::kComment)
    {
        name.AppendChar(c);
        int n = name.Length();
        if (c == '>' && n >= 3 && name.CharAt(n - 2) == '-' && name.CharAt(n - 3) == '-')
        {
            name.Erase(n - 3);
            return true;
        }
        return false;
    }
    const bool inTag = state.kind == ParserElement::kStart || state.kind == ParserElement::kEnd;
    if (c == '"')
    {
        state.inQuotes = !state.inQuotes;
        if (state.inQuotes && state.part == TextState::kAttributeValue && state.attributeValue.IsEmpty())
            state.pendingWhiteSpace = false; // white space after '=' is allowed
        if (!state.inQuotes && !state.attributeName.IsEmpty())
        {
            AddDecodedAttribute(state, element);
            state.attributeName.Clear();
            state.attributeValue.Clear();
            state.hasLastAttribute = false;
            state.part = TextState::kTagName;
        }
        if (inTag)
            return false;
        return HandleOrdinaryChar(state, element, c);
    }
    if (state.inQuotes && inTag)
        return HandleOrdinaryChar(state, element, c);
    if (state.kind == ParserElement::kStart && name.IsEmpty() && (c == '/' || c == '?'))
    {
        state.kind = c == '/' ? ParserElement::kEnd : ParserElement::kInstruction;
        return false;
    }
    if (c == '<')
    {
        if (state.kind == ParserElement::kNone)
        {
            state.kind = ParserElement::kStart;
            return false;
        }
        if (state.kind == ParserElement::kText)
        {
            mPendingTagOpen = true;
            mPendingTagDepth = state.charDepth;
            return true;
        }
        return Fail("Unexpected '<'");
    }
    if (c == '>')
    {
        if (state.kind == ParserElement::kStart)
            return CompleteStartTag(state, element);
        if (state.kind == ParserElement::kEnd)
            return CompleteEndTag(element);
        return Fail("Unexpected '>'");
    }
    // The end of the text (-1) is no white space.
    if (IsAsciiSpace(static_cast<uint32_t>(c)))
    {
        HandleWhiteSpace(state, element, c);
        return false;
    }
    if (c < 33)
        return Fail("Illegal Character");
    return HandleOrdinaryChar(state, element, c);
}

void XMLParser::HandleWhiteSpace(TextState& state, ParserElement& element, int c)
{
    const LarkString& name = element.mName;
    if (name.IsEmpty())
        return;
    if ((c == '\r' || c == '\n') && !state.pendingWhiteSpace && EndsWith(name, "&cr;"))
        return;
    if (!state.pendingWhiteSpace)
    {
        state.pendingWhiteSpace = true;
        state.spaceCount = c == ' ' ? 1 : 0;
    }
    else if (mKeepSpaceRuns && state.spaceCount > 0)
        state.spaceCount = c == ' ' ? state.spaceCount + 1 : 0;
}

bool XMLParser::HandleOrdinaryChar(TextState& state, ParserElement& element, int c)
{
    LarkString& name = element.mName;
    switch (state.kind)
    {
    case ParserElement::kNone:
        state.kind = ParserElement::kText;
        name.AppendChar(c);
        break;
    case ParserElement::kStart:
        AppendInTag(state, element, c);
        // A comment opens as soon as its mark is complete, with or without
        // white space after it.
        if (state.part == TextState::kTagName && name.Length() == 3 && name.EqualsCString("!--"))
            state.kind = ParserElement::kComment;
        break;
    default:
        if (state.pendingWhiteSpace)
        {
            int spaces = 1;
            if (state.kind == ParserElement::kText && mKeepSpaceRuns && state.spaceCount >= 2)
                spaces = state.spaceCount;
            for (int i = 0; i < spaces; ++i)
                name.AppendChar(' ');
            state.pendingWhiteSpace = false;
        }
        name.AppendChar(c);
        break;
    }
    return false;
}

void XMLParser::AppendInTag(TextState& state, ParserElement& element, int c)
{
    if (state.pendingWhiteSpace)
    {
        state.pendingWhiteSpace = false;
        switch (state.part)
        {
        case TextState::kTagName:
            state.attributeName.AppendChar(c);
            state.part = TextState::kAttributeName;
            return;
        case TextState::kAttributeName:
            if (c == '=')
            {
                state.part = TextState::kAttributeValue;
                return;
            }
            break;
        case TextState::kAttributeValue:
            if (state.attributeValue.IsEmpty())
            {
                state.attributeValue.AppendChar(c);
                return;
            }
            break;
        }
        AddPendingAttribute(state, element);
        state.attributeName.AppendChar(c);
        state.part = TextState::kAttributeName;
        return;
    }
    switch (state.part)
    {
    case TextState::kTagName:
        element.mName.AppendChar(c);
        break;
    case TextState::kAttributeName:
        if (c == '=' && !state.inQuotes)
            state.part = TextState::kAttributeValue;
        else
            state.attributeName.AppendChar(c);
        break;
    case TextState::kAttributeValue:
        state.attributeValue.AppendChar(c);
        break;
    }
}

void XMLParser::AddPendingAttribute(TextState& state, ParserElement& element)
{
    if (state.attributeName.IsEmpty())
        return;
    AddDecodedAttribute(state, element, &state.lastAttribute);
    state.attributeName.Clear();
    state.attributeValue.Clear();
}

void XMLParser::AddDecodedAttribute(TextState& state, ParserElement& element, std::string* nameCopy)
{
    DecodedAttributeText(state.attributeName, mAttributeNameText);
    DecodedAttributeText(state.attributeValue, mAttributeValueText);
    if (nameCopy != nullptr)
        *nameCopy = mAttributeNameText;
    // The scratch strings trade their room with the map's spare nodes.
    element.mAttributes.Set(std::move(mAttributeNameText), std::move(mAttributeValueText));
}

bool XMLParser::CompleteStartTag(TextState& state, ParserElement& element)
{
    LarkString& name = element.mName;
    bool selfClosing = false;
    state.hasLastAttribute = false;
    if (state.attributeName.EqualsCString("/"))
    {
        selfClosing = true;
        state.attributeName.Clear();
        state.attributeValue.Clear();
    }
    else if (!state.attributeName.IsEmpty())
    {
        AddPendingAttribute(state, element);
        state.hasLastAttribute = true;
    }
    if (!state.hasLastAttribute)
    {
        if (EndsWith(name, "/"))
        {
            name.Erase(name.Length() - 1);
            selfClosing = true;
        }
    }
    else
    {
        std::string& value = element.mAttributes.GetOrInsert(state.lastAttribute);
        if (!value.empty() && value.back() == '/')
        {
            value.pop_back();
            selfClosing = true;
        }
    }
    if (selfClosing)
    {
        // "</name>" is read next, as PushBackString would deliver it.
        PushBackChar('>');
        for (int i = name.Length() - 1; i >= 0; --i)
            PushBackChar(int(name.CharAt(i)));
        PushBackChar('/');
        PushBackChar('<');
    }
    if (!mSectionPath.IsEmpty())
        mSectionPath.AppendChar('/');
    mSectionPath.Append(name);
    return true;
}

bool XMLParser::CompleteEndTag(ParserElement& element)
{
    if (mSectionPath.IsEmpty())
        return Fail("Unexpected End");
    int slash = mSectionPath.RFindChar('/');
    if (!TailEquals(mSectionPath, slash + 1, element.mName))
    {
        LarkString open = slash < 0 ? mSectionPath : mSectionPath.Substr(slash + 1);
        LarkString text("End '");
        text.Append(element.mName);
        text.AppendCString("' Doesn't Match Start '");
        text.Append(open);
        text.AppendChar('\'');
        SetError(text);
        return false;
    }
    if (slash < 0)
        mSectionPath.Clear();
    else
        mSectionPath.Erase(slash);
    return true;
}

bool XMLParser::FinishElement(TextState& state, ParserElement& element)
{
    AddPendingAttribute(state, element);
    XmlDecodeEntities(element.mName);
    element.mKind = state.kind;
    return state.kind != ParserElement::kComment;
}

}
