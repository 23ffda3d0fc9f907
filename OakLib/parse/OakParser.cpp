/*
 * Turns a stack of XML file readers into one element stream with includes, text macros and
 * conditional blocks. ReadElement serves pushed-back elements first, then the current reader, and
 * at the end of an included file returns to its includer; NextElement with expand also consumes
 * DefSub, DoSub and IfDef end elements itself. Include, IfDef, macro and expansion state is per
 * parse and reset by ParseFile, while defines persist between parses. Failures are thrown as
 * OakException and caught by ParseFile, which records the message with the open files' locations.
 */
#include "parse/OakParser.h"

#include "core/OakException.h"
#include "parse/ParseErrorBox.h"
#include "files/PathUtil.h"
#include "text/StringFormat.h"
#include "parse/XMLParser.h"

#include <cassert>
#include <cstdio>

namespace Lark
{

void ThrowUnexpectedElementError(int kind)
{
    switch (kind)
    {
    case ParserElement::kStart:
        ThrowOakException("Expecting start element");
    case ParserElement::kEnd:
        ThrowOakException("Expecting end element");
    case ParserElement::kText:
        ThrowOakException("Expecting element text");
    case ParserElement::kInstruction:
        ThrowOakException("Expecting instruction element");
    case ParserElement::kComment:
        ThrowOakException("Expecting comment element");
    default:
        ThrowOakException("Unexpected Element");
    }
}

OakParser::OakParser() : mElement(true), mCurrentReader(nullptr), mFailed(false), mExpansionCount(0), mExpandedChars(0)
{
}

OakParser::~OakParser() = default;

void OakParser::HandleDocument()
{
}

bool OakParser::ReadElement()
{
    assert(mCurrentReader != nullptr && "OakParser: elements are read only inside a parse");
    for (;;)
    {
        if (!mPending.empty())
        {
            const ParserElement& back = mPending.back();
            mElement.mStrict = back.mStrict;
            mElement.mAttributeSuffix = back.mAttributeSuffix;
            mElement.CopyFrom(back);
            mPending.pop_back();
            return true;
        }
        // Run before each read so that an expansion whose inserted text has been read out no
        // longer counts as the source of later DoSubs.
        DropFinishedExpansions();
        if (mCurrentReader->NextElement(mElement))
            return true;
        if (mCurrentReader->HasFailed())
            throw OakException(mCurrentReader->GetErrorText());
        // At the end of an included file reading goes on in its includer; false comes only at the
        // end of the outermost file.
        if (!PopFile())
            return false;
    }
}

bool OakParser::NextElement(bool expand)
{
    // Macro bodies are read as source in place, so this loops rather than
    // recursing once per DefSub, DoSub or end of IfDef.
    for (;;)
    {
        if (!ReadElement())
            return false;
        if (!expand)
            return true;
        const LarkString& name = mElement.mName;
        if (mElement.mKind == ParserElement::kEnd && name.EqualsCString("IfDef"))
            PopIfDef();
        else if (mElement.mKind == ParserElement::kStart && name.EqualsCString("DefSub"))
            DefineSub();
        else if (mElement.mKind == ParserElement::kStart && name.EqualsCString("DoSub"))
            ExpandSub();
        else
            return true;
    }
}

void OakParser::DefineSub()
{
    std::string id = mElement.GetAttributeRequired("id");
    // The macro body is the element's text as written; a later DefSub with the same id replaces
    // it.
    ExpectElementOrEnd(ParserElement::kText);
    mDefSubs[id] = mElement.mName;
    ExpectElement(ParserElement::kEnd, false);
}

void OakParser::ExpandSub()
{
    std::string id = mElement.GetAttributeRequired("id");
    auto body = mDefSubs.find(id);
    if (body == mDefSubs.end())
        ThrowOakException("DefSub not found: %s", id.c_str());
    XMLParser* reader = mCurrentReader;
    // The macros whose text this DoSub came from, innermost last: a DoSub
    // inside the text of its own macro, directly or through others, would
    // insert texts for ever.
    const int startDepth = reader->GetElementStartDepth();
    std::vector<std::string> chain;
    for (auto it = mExpansions.rbegin(); it != mExpansions.rend(); ++it)
    {
        // An element starting deeper in the reader's pushed-back text than an expansion's recorded
        // depth came from that expansion's text; the innermost such record gives the chain of
        // macros it is nested in.
        if (it->reader == reader && startDepth > it->depth)
        {
            chain = it->chain;
            break;
        }
    }
    for (const std::string& outer : chain)
    {
        if (outer == id)
            ThrowOakException("DoSub expands itself: %s", id.c_str());
    }
    chain.push_back(id);
    // Both limits count over the whole parse, not per macro, so repeated non-recursive expansion
    // is bounded too.
    if (++mExpansionCount > kMaxExpansionsPerParse)
        ThrowOakException("Too many DoSub expansions (more than %d)", kMaxExpansionsPerParse);
    mExpandedChars += body->second.Length();
    if (mExpandedChars > kMaxExpandedCharsPerParse)
        ThrowOakException("Too many DoSub characters (more than %lld)",
                          static_cast<long long>(kMaxExpandedCharsPerParse));
    // The DoSub end tag is consumed before the text is inserted, so the inserted elements are read
    // next.
    ExpectElement(ParserElement::kEnd, false);
    DropFinishedExpansions();
    // The depth is taken before the push: at depth 0 the record holds 0, the text raises it to 1,
    // and the record is dropped once reading brings it back to 0.
    mExpansions.push_back({reader, reader->GetPushBackDepth(), std::move(chain)});
    reader->PushBackString(body->second);
}

void OakParser::DropFinishedExpansions()
{
    // Expansions of an includer lie below those of the included file and
    // resume when the include ends.
    while (!mExpansions.empty() && mExpansions.back().reader == mCurrentReader &&
           mCurrentReader->GetPushBackDepth() <= mExpansions.back().depth)
        mExpansions.pop_back();
}

bool OakParser::ExpectElement(int kind, bool expand)
{
    // Running out of input counts as the wrong element too.
    if (!NextElement(expand) || mElement.mKind != kind)
        ThrowUnexpectedElementError(kind);
    return true;
}

bool OakParser::ExpectElementOrEnd(int kind)
{
    if (!NextElement(true))
        return false;
    if (mElement.mKind != kind)
        ThrowUnexpectedElementError(kind);
    return true;
}

bool OakParser::ExpectEndElement(bool expand)
{
    return ExpectElement(ParserElement::kEnd, expand);
}

void OakParser::PushBackElement()
{
    if (mElement.mKind == ParserElement::kNone)
        return;
    ParserElement copy(mElement.mStrict);
    copy.mAttributeSuffix = mElement.mAttributeSuffix;
    copy.CopyFrom(mElement);
    mPending.push_back(std::move(copy));
}

void OakParser::HandleIncludeFile()
{
    std::string path = mElement.GetAttributeRequired("path");
    bool once = mElement.GetAttributeBool("once", false);
    std::string resolved = ResolveRelativePath(path, GetPathDir(mCurrentReader->GetFileName(), true));
    // The include's end tag is read from the including file before switching, so that file resumes
    // after it.
    ExpectEndElement(true);
    // Every path is recorded even without once, so once skips any file already read in this parse.
    bool isNew = mIncludedFiles.insert(resolved).second;
    if (!isNew && once)
        return;
    // Only the files currently open are compared, without regard to case; including a file again
    // after it closed is allowed.
    for (const IncludeEntry& entry : mIncludeStack)
    {
        if (StrCompareNoCase(entry.reader->GetFileName().c_str(), resolved.c_str()) == 0)
            ThrowOakException("File includes itself: %s", resolved.c_str());
    }
    if (static_cast<int>(mIncludeStack.size()) >= kMaxIncludeDepth)
        ThrowOakException("Includes nested deeper than %d: %s", kMaxIncludeDepth, resolved.c_str());
    PushFile(resolved);
}

void OakParser::PushFile(const std::string& path)
{
    IncludeEntry entry;
    entry.reader = std::make_unique<XMLParser>();
    // The IfDef stack size at entry lets PopFile check that the file closed every IfDef it opened.
    entry.ifDefDepth = static_cast<int>(mIfDefStack.size());
    mCurrentReader = entry.reader.get();
    // Pushed before opening so that an open failure names this file among the locations SetError
    // adds.
    mIncludeStack.push_back(std::move(entry));
    if (!mCurrentReader->OpenFile(path, true))
        throw OakException(mCurrentReader->GetErrorText());
}

bool OakParser::PopFile()
{
    if (mIncludeStack.empty())
        return false;
    if (static_cast<int>(mIfDefStack.size()) != mIncludeStack.back().ifDefDepth)
    {
        std::string where = mIfDefStack.empty() ? std::string() : mIfDefStack.back();
        ThrowOakException("Mismatched IfDef from %s", where.c_str());
    }
    // The outermost file stays on the stack so that ParseFile can still check it for failure and
    // SetError can name it.
    if (mIncludeStack.size() == 1)
        return false;
    while (!mExpansions.empty() && mExpansions.back().reader == mCurrentReader)
        mExpansions.pop_back();
    mIncludeStack.pop_back();
    mCurrentReader = mIncludeStack.back().reader.get();
    return true;
}

bool OakParser::CheckIfDef()
{
    const std::string& value = mElement.GetAttributeRequired("val");
    bool invert = mElement.GetAttributeBool("invert", false);
    return IsDefined(value) != invert;
}

void OakParser::PushIfDef()
{
    mIfDefStack.push_back(FormatString("%s:%d", mCurrentReader->GetFileName().c_str(),
                                       mCurrentReader->GetLineNumber()));
}

void OakParser::PopIfDef()
{
    if (mIfDefStack.empty())
        ThrowOakException("Mismatched end IfDef.");
    mIfDefStack.pop_back();
}

void OakParser::SkipIfDefBlock()
{
    const size_t size = mIfDefStack.size();
    // Reads with expansion, so each IfDef end tag pops the stack inside NextElement, and nested
    // IfDef starts are pushed so their ends balance. Once the stack falls below its size at entry,
    // the block's own end has been consumed and mElement is the element after it, which is pushed
    // back to be read next.
    while (NextElement(true))
    {
        if (mIfDefStack.size() < size)
        {
            PushBackElement();
            return;
        }
        if (mElement.mKind == ParserElement::kStart && mElement.mName.EqualsCString("IfDef"))
            PushIfDef();
    }
}

void OakParser::HandleIfDef()
{
    PushIfDef();
    // An else block reached here follows a branch that was taken, so it is skipped.
    if (mElement.GetAttributeBool("else", false))
    {
        SkipIfDefBlock();
        return;
    }
    if (CheckIfDef())
        return;
    SkipIfDefBlock();
    // Following else blocks are tried in turn: one with only the else attribute is taken
    // unconditionally, one with val only when its condition holds; the first element that is not
    // an else block is pushed back.
    for (;;)
    {
        if (!NextElement(true))
            return;
        bool isElse = mElement.mKind == ParserElement::kStart && mElement.mName.EqualsCString("IfDef") &&
                      mElement.GetAttributeBool("else", false);
        if (!isElse)
            break;
        PushIfDef();
        if (mElement.mAttributes.Size() == 1 || CheckIfDef())
            return;
        SkipIfDefBlock();
    }
    PushBackElement();
}

void OakParser::ResetParseState()
{
    mCurrentReader = nullptr;
    mIncludeStack.clear();
    mPending.clear();
    mDefSubs.clear();
    mExpansions.clear();
}

bool OakParser::ParseFile(const std::string& path)
{
    mFailed = false;
    mErrorText.Clear();
    ResetParseState();
    mIncludedFiles.clear();
    mIfDefStack.clear();
    mExpansionCount = 0;
    mExpandedChars = 0;
    mFileName = path;

    // Every file is closed however the parse ends.
    struct Cleanup
    {
        OakParser* parser;
        // Declared before the try so that it runs after the catch: SetError still sees the include
        // stack when it adds the locations.
        ~Cleanup() { parser->ResetParseState(); }
    } cleanup{this};

    try
    {
        PushFile(path);
        HandleDocument();
        // A reader failure that ReadElement did not turn into an exception still fails the parse.
        if (mCurrentReader->HasFailed())
            SetError(mCurrentReader->GetErrorText());
    }
    catch (const OakException& e)
    {
        SetError(e.mMessage);
    }
    return !mFailed;
}

bool OakParser::Parse(const std::string& path, bool showErrors)
{
    if (!showErrors)
        return ParseFile(path);
    // The first attempt is silent; after each failure the error box is shown and the file parsed
    // again until a parse succeeds, with a cancel first going to EndAfterCancelledParse.
    if (Parse(path, false))
        return true;
    const LarkString title = LarkString(GetPathFileName(path)) + " error";
    for (;;)
    {
        if (AskParseErrorBox(mErrorText, title) == kParseErrorBoxCancel)
            EndAfterCancelledParse(mErrorText);
        if (Parse(path, false))
            return true;
    }
}

bool OakParser::Reparse(bool showErrors)
{
    return Parse(mFileName, showErrors);
}

void OakParser::AddDefine(const std::string& name)
{
    if (!name.empty())
        mDefines.insert(name);
}

void OakParser::ClearDefines()
{
    mDefines.clear();
}

bool OakParser::IsDefined(const std::string& name) const
{
    return mDefines.count(name) != 0;
}

void OakParser::SetError(const LarkString& message)
{
    mFailed = true;
    mErrorText = message;
    // Locations run from the innermost open file outward, e.g. "Bad value (inc.xml:4)
    // (main.xml:10)".
    for (auto it = mIncludeStack.rbegin(); it != mIncludeStack.rend(); ++it)
    {
        mErrorText.AppendCString(FormatString(" (%s:%d)", it->reader->GetFileName().c_str(),
                                              it->reader->GetLineNumber())
                                     .c_str());
    }
}

}
