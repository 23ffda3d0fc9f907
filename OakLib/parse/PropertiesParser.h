#pragma once
#include "text/LarkString.h"

#include <string>

namespace Lark
{

class Buffer;
class PropertyTarget;
class XMLParser;

// Reads a properties file: roots "Properties" holding "String", "Boolean",
// "Integer" and "Double" elements, each with an "id" and its value as text,
// and hands every value to the target. The first error is reported with the
// line and the file; a file that ends inside a root is an error too. Properties
// read before an error stay set.
class PropertiesParser
{
public:
    // The target is not owned and must outlive the parser.
    explicit PropertiesParser(PropertyTarget* target);
    virtual ~PropertiesParser();
    PropertiesParser(const PropertiesParser&) = delete;
    PropertiesParser& operator=(const PropertiesParser&) = delete;

    // Text or binary XML. Each parse starts without an error, so one bad
    // file does not fail the files read after it.
    bool ParsePropertiesFile(const std::string& path);
    // The buffer's bytes as UTF-8 (a byte-order mark is dropped).
    bool ParsePropertiesBuffer(const Buffer& buffer);
    LarkString GetErrorText() const { return mErrorText; }

private:
    bool DoParse();
    bool ParseSection();
    bool ReadElementText(LarkString& out);
    bool StoreValue(const LarkString& type, const std::string& id, const LarkString& text);
    // Records the first error only, with " on Line %d" and " in File '%s'".
    void Fail(const LarkString& message);
    void FailQuoted(const char* prefix, const LarkString& text);

    PropertyTarget* mTarget; // not owned
    XMLParser* mReader;      // owned during a parse; null outside
    LarkString mErrorText;
    bool mFailed;
};

}
