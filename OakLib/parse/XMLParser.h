#pragma once
#include "files/FileReader.h"
#include "text/LarkString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class DataSync;
class ParserElement;

// Turns an XML data file into elements, one call at a time: start elements
// with their attributes, end elements, texts and instructions (comments are
// skipped). The dialect is the game's own small one: attribute values in
// double quotes, unquoted or absent; no document type or CDATA; a fixed set
// of entities, among them "&cr;" for a line break; white space in texts
// collapsed to one space.
//
// A file may also come in binary form: the same path with ".bin" appended,
// holding a DataSync stream of version 1 with one ParserElement record per
// element. It is used when the pack file holds it, or when the text file
// cannot be opened and the ".bin" file exists.
//
// The first failure sets the error text, and the reader yields nothing more.
// One thread at a time.
class XMLParser : public FileReader
{
public:
    XMLParser();
    ~XMLParser() override;

    void Init() override;
    void CloseFile() override;
    using FileReader::OpenFile;
    // Opens the path; with allowBinary the ".bin" form is considered (see
    // above). False on failure, with the error text set.
    bool OpenFile(const std::string& path, bool allowBinary);

    // Reads the next element into element (its strict flag and suffix are
    // kept). False at the end of the input or on failure.
    bool NextElement(ParserElement& element);

    bool HasFailed() const { return mFailed; }
    LarkString GetErrorText() const { return mErrorText; }
    void SetError(const LarkString& text);
    bool IsBinary() const { return mBinary != nullptr; }
    // Sets the attribute (both texts as 8-bit text; one holding a character
    // above 255 is stored as UTF-8); true when the name was new.
    bool AddAttributeText(ParserElement& element, const LarkString& name, const LarkString& value);

    // Characters pushed back and not yet delivered; and that count as it
    // stood just before the first character of the element last read. An
    // element whose start count lies above the count at which a text was
    // pushed back was read from that text (the parser base uses this to find
    // macros that expand themselves).
    int GetPushBackDepth() const { return mPushBack.Size(); }
    int GetElementStartDepth() const { return mElementStartDepth; }

    // When set, a run made only of spaces inside a text keeps all its
    // spaces; other runs of white space still become one space.
    bool mKeepSpaceRuns;

private:
    struct TextState;

    bool NextBinaryElement(ParserElement& element);
    bool NextTextElement(ParserElement& element);
    // One character of the text form; true when the element is complete.
    bool HandleChar(TextState& state, ParserElement& element, int c);
    void HandleWhiteSpace(TextState& state, ParserElement& element, int c);
    bool HandleOrdinaryChar(TextState& state, ParserElement& element, int c);
    // After a character: takes the buffered characters that HandleChar
    // would only append, in one run, to the text or quoted value in reach.
    void AppendPlainRun(TextState& state, ParserElement& element);
    // The two runs of AppendPlainRun over the buffered bytes; each returns
    // how many bytes it consumed.
    int SkipWhiteSpaceRun(TextState& state, const ParserElement& element, const uint8_t* bytes, int count);
    int TakePlainRun(TextState& state, ParserElement& element, const uint8_t* bytes, int count);
    int TakeQuotedAttribute(TextState& state, ParserElement& element, const uint8_t* bytes, int count);
    bool PassesOverWhiteSpace(const TextState& state, const ParserElement& element) const;
    uint8_t PlainRunKinds(TextState& state, LarkString*& target) const;
    void AppendInTag(TextState& state, ParserElement& element, int c);
    void AddPendingAttribute(TextState& state, ParserElement& element);
    // Sets the attribute being read, its name and value decoded; the decoded
    // name is also copied to nameCopy when given.
    void AddDecodedAttribute(TextState& state, ParserElement& element, std::string* nameCopy = nullptr);
    bool CompleteStartTag(TextState& state, ParserElement& element);
    bool CompleteEndTag(ParserElement& element);
    // Adds the pending attribute, decodes the name; false for a comment.
    bool FinishElement(TextState& state, ParserElement& element);
    bool Fail(const char* text);

    LarkString mErrorText;
    bool mFailed;
    LarkString mSectionPath;                 // open start tags of the text form, joined by '/'
    std::vector<LarkString> mOpenElements;   // open start tags of the binary form
    DataSync* mBinary;                       // owned; null when reading text
    // A '<' that ended a text and begins the next tag. Kept here rather than
    // pushed back, so that a text pushed back by the parser base stays
    // exactly where it was put.
    bool mPendingTagOpen;
    int mPendingTagDepth;
    int mElementStartDepth;
    // The 8-bit name and value of the attribute being set, kept between
    // attributes for their room.
    std::string mAttributeNameText;
    std::string mAttributeValueText;
};

}
