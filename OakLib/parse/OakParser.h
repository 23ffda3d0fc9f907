#pragma once
#include "files/FileUtil.h"
#include "text/LarkString.h"
#include "parse/ParserElement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Lark
{

class XMLParser;

// Base of every reader of an XML data file. A subclass reads its document in
// HandleDocument through ExpectElement / ExpectElementOrEnd / NextElement
// and the getters of the current element; this base gives it an include
// stack (IncludeFile elements, opened when the subclass asks), text macros
// (DefSub defines a text, DoSub inserts it as source), conditional sections
// (IfDef, offered to subclasses), elements put back for reading again, and
// one error text carrying the file and line of every open file.
//
// Bad data is an OakException thrown from anywhere inside a parse; the
// parse catches it and records it. One thread at a time.
class OakParser
{
public:
    // Files open at once through includes, and macro expansions in one
    // parse: beyond these the data is taken as broken (an include or macro
    // cycle the checks did not catch) instead of recursing without end.
    static constexpr int kMaxIncludeDepth = 32;
    static constexpr int kMaxExpansionsPerParse = 10000;
    // Characters that macro expansions may insert in one parse: a body
    // expanded many times would otherwise push gigabytes through the reader.
    static constexpr int64_t kMaxExpandedCharsPerParse = int64_t(4) << 20;

    OakParser();
    virtual ~OakParser();
    OakParser(const OakParser&) = delete;
    OakParser& operator=(const OakParser&) = delete;

    // Closes an included file and returns to its includer: true when one
    // was closed, false at the end of the parsed file.
    virtual bool PopFile();
    // The condition of the current IfDef element: "val" is one of the
    // defines, exclusive-or "invert".
    virtual bool CheckIfDef();
    // Reads the document; the subclass's own.
    virtual void HandleDocument();
    // Without showErrors: one attempt. With it: a failure is shown in the
    // retry-or-cancel box until a parse succeeds (the result is then true)
    // or the player cancels, which ends the program with status 1.
    virtual bool Parse(const std::string& path, bool showErrors);

    // The next raw element, without the preprocessor.
    bool ReadElement();
    // The next element; with expand, DefSub, DoSub and the end of IfDef are
    // acted on and never returned. False at the end of the input.
    bool NextElement(bool expand);
    // Throws unless an element of that kind comes.
    bool ExpectElement(int kind, bool expand);
    // False at the end of the input; throws when an element of another
    // kind comes.
    bool ExpectElementOrEnd(int kind);
    bool ExpectEndElement(bool expand);
    // The current element is read again next (last put back, first read).
    void PushBackElement();
    // Acts on the current element as an include: "path" resolved against
    // the current file's folder, opened unless "once" is set and the file
    // was already included in this parse.
    void HandleIncludeFile();
    void PushFile(const std::string& path);
    // Acts on the current element as a start element IfDef.
    void HandleIfDef();
    void PushIfDef();
    void PopIfDef();
    void SkipIfDefBlock();

    bool ParseFile(const std::string& path);
    bool Reparse(bool showErrors);
    // Defines are kept from one parse to the next; an empty name is ignored.
    void AddDefine(const std::string& name);
    void ClearDefines();
    bool IsDefined(const std::string& name) const;
    // Records the failure with " (file:line)" for every open file,
    // innermost first.
    void SetError(const LarkString& message);
    LarkString GetErrorText() const { return mErrorText; }
    bool HasFailed() const { return mFailed; }

    const ParserElement& GetElement() const { return mElement; }
    // The file of the last parse, as given to Parse.
    const std::string& GetFileName() const { return mFileName; }
    // The files open in the running parse: 1 for the parsed file, one more
    // for each include inside it.
    int GetIncludeDepth() const { return static_cast<int>(mIncludeStack.size()); }
    XMLParser* GetCurrentReader() const { return mCurrentReader; }

protected:
    ParserElement mElement; // the element last read; strict
    XMLParser* mCurrentReader; // the reader of the innermost open file; null outside a parse

private:
    struct IncludeEntry
    {
        std::unique_ptr<XMLParser> reader;
        int ifDefDepth;
    };
    // A macro body pushed back into a reader and not yet read to its end.
    struct Expansion
    {
        const XMLParser* reader;
        int depth;                      // the reader's push-back depth below the body
        std::vector<std::string> chain; // the macro's id, after those it came from
    };

    void DefineSub();
    void ExpandSub();
    void DropFinishedExpansions();
    void ResetParseState();

    std::vector<IncludeEntry> mIncludeStack;
    std::vector<ParserElement> mPending;
    std::map<std::string, LarkString> mDefSubs;
    std::set<std::string, NoCaseLess> mIncludedFiles;
    std::set<std::string, NoCaseLess> mDefines;
    std::vector<std::string> mIfDefStack;
    std::string mFileName;
    bool mFailed;
    LarkString mErrorText;
    std::vector<Expansion> mExpansions;
    int mExpansionCount;
    int64_t mExpandedChars; // characters inserted by expansions in this parse
};

// Throws "Expecting start element", "Expecting end element", "Expecting
// element text", "Expecting instruction element", "Expecting comment
// element", or "Unexpected Element" for any other kind.
[[noreturn]] void ThrowUnexpectedElementError(int kind);

}
