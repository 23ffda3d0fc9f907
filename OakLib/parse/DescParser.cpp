/*
 * Reads a description file one character at a time and splits it into statements at semicolons
 * outside quotes. Lines starting with '#', leading blanks and carriage returns are dropped. Each
 * statement becomes a tree of SingleDataElement tokens and ListDataElement lists, which goes to
 * HandleCommand. The Get...Arg helpers resolve a handler's arguments: a bare token is looked up
 * among the defines, a quoted one is unquoted, and a list is copied with its names replaced by
 * their values. Failures go through Error, which stores the message and returns false for the
 * caller to pass back.
 */
#include "parse/DescParser.h"

#include "parse/DataElement.h"
#include "files/FileReader.h"
#include "parse/ListDataElement.h"
#include "text/NumberParse.h"
#include "parse/SingleDataElement.h"
#include "text/StringUtil.h"
#include "text/UTF8.h"

namespace Lark
{

namespace
{

bool IsQuote(uint32_t c)
{
    return c == '\'' || c == '"';
}

// A comma separates just as a blank does, so "(1, 2)" and "(1 2)" give the same list.
bool IsTokenSeparator(uint32_t c)
{
    return c == '\t' || c == '\n' || c == ' ' || c == ',';
}

// The flags of the statement being collected from a file; all clear at the
// start of a statement except atLineStart.
struct CollectState
{
    // Starts true so that blanks and a '#' comment before the first statement are dropped.
    bool atLineStart = true;
    bool inComment = false;
    bool inSingle = false;
    bool inDouble = false;
    bool escape = false;

    bool InQuotes() const { return inSingle || inDouble; }
};

enum class CollectStep
{
    Skip,   // the character is dropped
    Keep,   // the character is appended
    End     // the statement ends here
};

// Comments, leading blanks and line feeds at line starts; true when the
// character is used up here.
bool HandleLineStart(CollectState& s, uint32_t c)
{
    // A comment consumes everything up to its line feed, which reopens the line start, so
    // consecutive comment lines are all skipped.
    if (s.inComment)
    {
        if (c == '\n')
        {
            s.inComment = false;
            s.atLineStart = true;
        }
        return true;
    }
    if (!s.atLineStart)
        return false;
    // Line feeds at a line start are dropped, so blank lines add nothing to the statement.
    if (c == '\t' || c == ' ' || c == '\n')
        return true;
    if (c == '#')
    {
        s.inComment = true;
        return true;
    }
    s.atLineStart = false;
    return false;
}

CollectStep ClassifyOutsideEscape(CollectState& s, uint32_t c)
{
    // This applies even inside quotes, so blanks starting the next line are dropped there too.
    if (c == '\n')
        s.atLineStart = true;
    // A quote of the other kind inside quotes is kept as an ordinary character.
    if (c == '\'' && !s.inDouble)
        s.inSingle = !s.inSingle;
    else if (c == '"' && !s.inSingle)
        s.inDouble = !s.inDouble;
    else if (c == '\\' && s.InQuotes())
    {
        // Held back and written together with the next character, so that
        // an escaped quote does not end the quotes.
        s.escape = true;
        return CollectStep::Skip;
    }
    else if (c == ';' && !s.InQuotes())
        return CollectStep::End;
    return CollectStep::Keep;
}

}

DescParser::DescParser() : mCurrentLine(0)
{
}

DescParser::~DescParser() = default;

bool DescParser::Error(const LarkString& message)
{
    mError = message;
    return false;
}

DataElement* DescParser::GetDefine(const LarkString& name)
{
    // The name is upper-cased before the lookup, so a define is found only under its upper-case
    // key.
    DefineMap::iterator it = mDefineMap.find(LarkStringToUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second;
}

bool DescParser::LoadDescriptor(const std::string& path)
{
    // Only the per-file state is reset here; mDefineMap is left as it is.
    mCurrentLine = 0;
    mError.Clear();
    FileReader reader;
    // A file that cannot be opened returns false without setting mError.
    if (!reader.OpenFile(path))
        return false;

    bool ok = true;
    CollectState state;
    mCurrentStatement.Clear();
    for (;;)
    {
        // A negative value ends the input; a decode error is told apart after the loop.
        int ch = reader.GetChar();
        if (ch < 0)
            break;
        uint32_t c = static_cast<uint32_t>(ch);
        // Dropping '\r' everywhere makes CRLF files read like LF ones.
        if (c == '\r' || HandleLineStart(state, c))
            continue;
        // The backslash and its character are both appended, so TokenizeAt sees the escape too. An
        // escaped line feed still marks a line start.
        if (state.escape)
        {
            state.escape = false;
            if (c == '\n')
                state.atLineStart = true;
            mCurrentStatement.AppendChar('\\');
            AppendCodePoint(mCurrentStatement, c);
            continue;
        }
        CollectStep step = ClassifyOutsideEscape(state, c);
        if (step == CollectStep::Skip)
            continue;
        if (step == CollectStep::End)
        {
            ok = RunStatement();
            if (!ok)
                break;
            // The fresh state has atLineStart true, so blanks after a ';' are dropped and a '#'
            // there starts a comment.
            state = CollectState();
            continue;
        }
        if (mCurrentStatement.IsEmpty())
            mCurrentLine = reader.GetLineNumber();
        // A character above U+FFFF is kept as a surrogate pair.
        AppendCodePoint(mCurrentStatement, c);
    }
    if (ok && reader.HasDecodeError())
    {
        // A damaged encoding ends the input early: the statement it cut
        // short is not run and the file did not load.
        mCurrentLine = reader.GetLineNumber();
        ok = Error("Invalid Text Encoding");
    }
    else if (ok)
        ok = RunStatement();

    // This is cleared even after a failure, so the next load starts empty.
    mCurrentStatement.Clear();
    mCurrentLine = 0;
    reader.CloseFile();
    return ok;
}

bool DescParser::RunStatement()
{
    // An empty statement, as between ";;", succeeds without being parsed. A failed one is left in
    // mCurrentStatement.
    bool ok = mCurrentStatement.IsEmpty() || ParseCommand(mCurrentStatement);
    if (ok)
        mCurrentStatement.Clear();
    return ok;
}

bool DescParser::ParseCommand(const LarkString& statement)
{
    ListDataElement params;
    if (!TokenizeList(statement, params, false))
        return false;
    // A statement of separators only gives no tokens and succeeds.
    if (params.IsEmpty())
        return true;
    // The command name must be a token, so "(a) b" fails.
    if (params.At(0)->mIsList)
        return Error("Missing Command");
    return HandleCommand(params);
}

bool DescParser::TokenizeList(const LarkString& text, ListDataElement& list, bool insideList, int* pos)
{
    // pos is optional and is both input and output. It gives the start index and receives the
    // index after the consumed text, which is just past the ')' when insideList.
    int at = pos != nullptr ? *pos : 0;
    bool ok = TokenizeAt(text, list, insideList, at, insideList ? 1 : 0);
    if (pos != nullptr)
        *pos = at;
    return ok;
}

bool DescParser::TokenizeAt(const LarkString& text, ListDataElement& list, bool insideList, int& pos, int depth)
{
    // The depth bound limits how far TokenizeAt can recurse.
    if (depth > kMaxListDepth)
        return Error("List Nested Too Deeply");

    // token is created lazily by append and reset by separators, so consecutive separators make no
    // empty tokens.
    SingleDataElement* token = nullptr; // the token being built, owned by list
    bool inSingle = false;
    bool inDouble = false;
    bool escape = false;
    auto append = [&](uint32_t c) {
        if (token == nullptr)
        {
            token = new SingleDataElement();
            list.Append(token);
        }
        token->mString.AppendChar(c);
    };

    const int length = text.Length();
    while (pos < length)
    {
        uint32_t c = text.CharAt(pos++);
        // After a backslash the next character is appended as it is. The backslash itself is
        // dropped, and a quote after it toggles nothing.
        if (escape)
        {
            escape = false;
            append(c);
            continue;
        }
        if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (c == '"' && !inSingle)
            inDouble = !inDouble;
        else if (c == '\\')
        {
            escape = true;
            continue;
        }

        // Both quote characters stay in the token. The opening one is appended here; the closing
        // one has already ended the quotes and is appended by the final else. So 'a b' is one
        // token, quotes included.
        if (inSingle || inDouble)
            append(c);
        else if (c == '(')
        {
            // A '(' directly after token characters, as in "a(b)", is refused.
            if (token != nullptr)
                return Error("Unexpected List Start");
            ListDataElement* nested = new ListDataElement();
            // The nested list is appended before recursing, so list owns it even if the recursion
            // fails.
            list.Append(nested);
            if (!TokenizeAt(text, *nested, true, pos, depth + 1))
                return false;
        }
        else if (c == ')')
        {
            // A ')' closes the list being filled; at the top level it is an error.
            if (insideList)
                return true;
            return Error("Unexpected List End");
        }
        else if (IsTokenSeparator(c))
            token = nullptr;
        else
            append(c);
    }

    // Reaching the end of the text with quotes or a list still open is an error.
    if (inSingle)
        return Error("Unterminated Single Quotes");
    if (inDouble)
        return Error("Unterminated Double Quotes");
    if (insideList)
        return Error("Unterminated List");
    return true;
}

bool DescParser::DereferenceList(const ListDataElement& source, ListDataElement& dest)
{
    // dest is emptied first, and on failure it keeps what was built up to that point.
    dest.Clear();
    for (const DataElement* element : source.mElementVector)
    {
        if (element->mIsList)
        {
            ListDataElement* nested = new ListDataElement();
            dest.Append(nested);
            if (!DereferenceList(static_cast<const ListDataElement&>(*element), *nested))
                return false;
            continue;
        }
        const LarkString& text = static_cast<const SingleDataElement*>(element)->mString;
        if (text.IsEmpty())
            continue;
        // Quoted tokens are unquoted, and tokens that look numeric are kept as they are. Any other
        // token is a define name, replaced by a copy of its value that dest owns.
        if (IsQuote(text.CharAt(0)))
            dest.Append(new SingleDataElement(Unquote(text)));
        else if (IsNumericToken(text))
            dest.Append(new SingleDataElement(text));
        else
        {
            DataElement* value = GetDefine(text);
            if (value == nullptr)
                return UnableToDereference(text);
            dest.Append(value->Duplicate());
        }
    }
    return true;
}

bool DescParser::UnableToDereference(const LarkString& name)
{
    LarkString message("Unable to Dereference \"");
    message.Append(name);
    message.AppendChar('"');
    return Error(message);
}

LarkString DescParser::Unquote(const LarkString& text)
{
    // Text that does not start with a quote is returned unchanged.
    if (text.IsEmpty() || !IsQuote(text.CharAt(0)))
        return text;
    const uint32_t quote = text.CharAt(0);
    LarkString result;
    // The first quote is dropped, a doubled quote gives one quote, and a lone quote is dropped.
    // For example, 'it''s' gives it's.
    bool pendingQuote = false; // a quote seen that may be the first of a pair
    for (int i = 1; i < text.Length(); ++i)
    {
        uint32_t c = text.CharAt(i);
        if (c != quote)
        {
            pendingQuote = false;
            result.AppendChar(c);
        }
        else if (pendingQuote)
        {
            pendingQuote = false;
            result.AppendChar(c);
        }
        else
            pendingQuote = true;
    }
    return result;
}

bool DescParser::IsNumericToken(const LarkString& text)
{
    // Only the first character is checked, so "-x" counts as numeric, and so does any quoted
    // token.
    uint32_t c = text.CharAt(0);
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || IsQuote(c);
}

// Tokens are written as stored, quotes included. A list holding a and (b c) gives "(a, (b, c))".
LarkString DescParser::DataElementToString(const DataElement* element)
{
    if (!element->mIsList)
        return static_cast<const SingleDataElement*>(element)->mString;
    const ListDataElement* list = static_cast<const ListDataElement*>(element);
    LarkString result("(");
    for (int i = 0; i < list->Size(); ++i)
    {
        if (i > 0)
            result += ", ";
        result.Append(DataElementToString(list->At(i)));
    }
    result.AppendChar(')');
    return result;
}

bool DescParser::GetStringArg(const DataElement* element, LarkString& out)
{
    // out is cleared first, so on false it is empty.
    out.Clear();
    if (element->mIsList)
        return false;
    const LarkString& text = static_cast<const SingleDataElement*>(element)->mString;
    // A token naming a define gives the define's text unquoted, and any other token gives its own
    // text unquoted. A define that holds a list gives false.
    const DataElement* value = GetDefine(text);
    if (value == nullptr)
    {
        out = Unquote(text);
        return true;
    }
    if (value->mIsList)
        return false;
    out = Unquote(static_cast<const SingleDataElement*>(value)->mString);
    return true;
}

bool DescParser::GetStdStringArg(const DataElement* element, std::string& out)
{
    LarkString text;
    bool ok = GetStringArg(element, text);
    // Characters above 255 would be lost in 8-bit text: keep them as UTF-8.
    bool wide = false;
    for (int i = 0; i < text.Length() && !wide; ++i)
        wide = text.CharAt(i) > 255;
    // out is set even when GetStringArg failed, and is then empty.
    out = wide ? text.ToUTF8() : text.NarrowToStdString();
    return ok;
}

bool DescParser::GetIntArg(const DataElement* element, int& out)
{
    out = 0;
    LarkString text;
    if (!GetStringArg(element, text))
        return false;
    return LarkStringToInt(text, out);
}

bool DescParser::GetStringListArg(const DataElement* element, std::vector<LarkString>& out)
{
    out.clear();
    ListDataElement resolved;
    // items points either at the resolved copy or straight at the define's own list, which is read
    // without copying.
    const ListDataElement* items = &resolved;
    if (element->mIsList)
    {
        if (!DereferenceList(static_cast<const ListDataElement&>(*element), resolved))
            return false;
    }
    else
    {
        const LarkString& name = static_cast<const SingleDataElement*>(element)->mString;
        const DataElement* value = GetDefine(name);
        // Unlike in GetStringArg, an unknown name here fails with a message.
        if (value == nullptr)
            return UnableToDereference(name);
        if (!value->mIsList)
            return false;
        items = static_cast<const ListDataElement*>(value);
    }
    for (const DataElement* item : items->mElementVector)
    {
        // A nested list empties out and fails without a message.
        if (item->mIsList)
        {
            out.clear();
            return false;
        }
        // Strings from a define's list are taken as stored, with no unquoting or lookup.
        out.push_back(static_cast<const SingleDataElement*>(item)->mString);
    }
    return true;
}

bool DescParser::GetListArg(const DataElement* element, ListDataElement& out)
{
    if (element->mIsList)
        return DereferenceList(static_cast<const ListDataElement&>(*element), out);
    const DataElement* value = GetDefine(static_cast<const SingleDataElement*>(element)->mString);
    // An unknown name or a define that is not a list fails without a message and leaves out
    // untouched.
    if (value == nullptr || !value->mIsList)
        return false;
    // out receives its own copy of the define's list.
    out.Assign(static_cast<const ListDataElement&>(*value));
    return true;
}

bool DescParser::GetIntListArg(const DataElement* element, std::vector<int>& out)
{
    out.clear();
    std::vector<LarkString> texts;
    if (!GetStringListArg(element, texts))
        return false;
    for (const LarkString& text : texts)
    {
        int value = 0;
        // Conversion stops at the first failing text; out keeps the values converted before it.
        if (!LarkStringToInt(text, value))
            return false;
        out.push_back(value);
    }
    return true;
}

bool DescParser::GetDoubleListArg(const DataElement* element, std::vector<double>& out)
{
    out.clear();
    std::vector<LarkString> texts;
    if (!GetStringListArg(element, texts))
        return false;
    for (const LarkString& text : texts)
    {
        double value = 0.0;
        // Conversion stops at the first failing text; out keeps the values converted before it.
        if (!LarkStringToDouble(text, value))
            return false;
        out.push_back(value);
    }
    return true;
}

}
