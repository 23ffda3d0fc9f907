#pragma once
#include "text/LarkString.h"

#include <map>
#include <string>
#include <vector>

namespace Lark
{

class DataElement;
class ListDataElement;

// Reader of the description language used by the bitmap-font descriptors.
// A file is a series of statements ended by ';'; each statement is a command
// word followed by arguments: words, numbers, quoted strings ('...' or "...",
// a doubled quote standing for one quote) and parenthesised lists that may
// nest. A '#' at the start of a line starts a comment to the end of that line.
//
// Each statement is split into a ListDataElement (the command word first)
// and handed to HandleCommand, which the subclass implements. The subclass
// also fills the defines (named values) from its own commands; the argument
// readers below resolve names through them.
//
// Failures go through Error with one of these messages: "Missing Command",
// "Unexpected List Start", "Unexpected List End", "Unterminated Single
// Quotes", "Unterminated Double Quotes", "Unterminated List", "List Nested
// Too Deeply", "Invalid Text Encoding" and "Unable to Dereference \"NAME\"".
// One thread at a time.
class DescParser
{
public:
    // Lists may nest this deep in one statement; deeper nesting is refused
    // as bad data instead of exhausting the stack.
    static constexpr int kMaxListDepth = 256;

    DescParser();
    virtual ~DescParser();
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // Reports a failure: keeps the message as the error text and returns
    // false. Subclasses add where it happened (GetCurrentLine).
    virtual bool Error(const LarkString& message);
    // The value defined under name (any letter case), or null. The parser
    // keeps ownership.
    virtual DataElement* GetDefine(const LarkString& name);
    // Runs one statement; params holds the command word then its arguments.
    // False stops the file.
    virtual bool HandleCommand(ListDataElement& params) = 0;

    // Reads and runs the file (encoding from its byte-order mark). True when
    // every statement ran; false when the file cannot be opened (without a
    // message) or a statement failed.
    bool LoadDescriptor(const std::string& path);
    // Splits one statement into tokens and runs it. An empty statement runs
    // nothing and succeeds.
    bool ParseCommand(const LarkString& statement);
    // Appends the tokens of text from *pos (0 when pos is null) to list: a
    // SingleDataElement per token, as written but without backslashes, and a
    // nested ListDataElement per parenthesised list. With insideList the
    // call ends at the matching ')'. On return *pos is past the last
    // character used.
    bool TokenizeList(const LarkString& text, ListDataElement& list, bool insideList, int* pos = nullptr);
    // Fills dest (emptied first) with a copy of source in which quoted
    // strings are unquoted, numbers kept and names replaced by their defines.
    bool DereferenceList(const ListDataElement& source, ListDataElement& dest);

    // The text without its quotes: 'it''s' gives it's. A text that does not
    // start with a quote is returned as it is.
    static LarkString Unquote(const LarkString& text);
    // True when the first character is a digit, '-', '+' or a quote.
    static bool IsNumericToken(const LarkString& text);
    // A single value's text, or "(" + the items joined by ", " + ")".
    static LarkString DataElementToString(const DataElement* element);

    // Argument readers; each resolves a name through the defines.
    bool GetStringArg(const DataElement* element, LarkString& out);
    // The string as 8-bit text; UTF-8 when it holds a character above 255.
    bool GetStdStringArg(const DataElement* element, std::string& out);
    // out is 0 when the text is no integer.
    bool GetIntArg(const DataElement* element, int& out);
    bool GetStringListArg(const DataElement* element, std::vector<LarkString>& out);
    bool GetListArg(const DataElement* element, ListDataElement& out);
    // The values converted before a failing item stay in out.
    bool GetIntListArg(const DataElement* element, std::vector<int>& out);
    bool GetDoubleListArg(const DataElement* element, std::vector<double>& out);

    const LarkString& GetErrorText() const { return mError; }
    // The line on which the statement being run began; 0 outside
    // LoadDescriptor.
    int GetCurrentLine() const { return mCurrentLine; }

protected:
    using DefineMap = std::map<LarkString, DataElement*>;

    bool UnableToDereference(const LarkString& name);

    LarkString mError;
    int mCurrentLine;
    LarkString mCurrentStatement;
    // Names in upper case. The values belong to the subclass, which fills the
    // map from its commands and deletes the values when it is destroyed.
    DefineMap mDefineMap;

private:
    bool TokenizeAt(const LarkString& text, ListDataElement& list, bool insideList, int& pos, int depth);
    bool RunStatement();
};

}
