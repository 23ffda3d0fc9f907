/*
 * Reads XML properties by pulling elements one at a time from an XMLParser. DoParse accepts only
 * "Properties" roots. ParseSection walks each root's typed children, ReadElementText gathers a
 * child's text up to its end tag, and StoreValue converts that text by type and hands it to the
 * PropertyTarget under the child's "id". Each parse creates a fresh reader and deletes it at the
 * end. Fail keeps only the first message and, while the reader exists, appends its line and file.
 */
#include "parse/PropertiesParser.h"

#include "streams/Buffer.h"
#include "text/NumberParse.h"
#include "parse/ParserElement.h"
#include "parse/PropertyTarget.h"
#include "text/StringFormat.h"
#include "text/StringUtil.h"
#include "parse/XMLParser.h"

#include <memory>

namespace Lark
{

namespace
{

bool ParsePropertyBool(const LarkString& text, bool& out)
{
    // Upper-casing first makes the match case-insensitive, so "yes", "On" and "TRUE" all give
    // true.
    LarkString upper = LarkStringToUpper(text);
    for (const char* word : {"1", "YES", "ON", "TRUE"})
    {
        // This assigns true to out and returns that same true.
        if (upper.EqualsCString(word))
            return out = true;
    }
    for (const char* word : {"0", "NO", "OFF", "FALSE"})
    {
        if (upper.EqualsCString(word))
        {
            out = false;
            return true;
        }
    }
    // Any other text, including empty text, is refused, and out is left untouched.
    return false;
}

bool IsPropertyType(const LarkString& name)
{
    // Only these four names pass ParseSection, which is why StoreValue's last branch can treat
    // every remaining type as "Double".
    return name.EqualsCString("String") || name.EqualsCString("Boolean") || name.EqualsCString("Integer") ||
           name.EqualsCString("Double");
}

}

PropertiesParser::PropertiesParser(PropertyTarget* target)
    : mTarget(target), mReader(nullptr), mFailed(false)
{
}

PropertiesParser::~PropertiesParser()
{
    delete mReader;
}

bool PropertiesParser::ParsePropertiesFile(const std::string& path)
{
    mErrorText.Clear();
    mFailed = false;
    // Deleting first drops any reader still held. DoParse normally leaves the pointer null, and
    // delete on null does nothing.
    delete mReader;
    mReader = new XMLParser();
    // The result is not checked here; DoParse consults HasFailed before reading any element.
    mReader->OpenFile(path, true);
    return DoParse();
}

bool PropertiesParser::ParsePropertiesBuffer(const Buffer& buffer)
{
    mErrorText.Clear();
    mFailed = false;
    delete mReader;
    mReader = new XMLParser();
    mReader->SetSourceText(buffer.UTF8ToLarkString());
    return DoParse();
}

bool PropertiesParser::DoParse()
{
    if (!mReader->HasFailed())
    {
        ParserElement element(true);
        while (mReader->NextElement(element))
        {
            // Only start tags and text are examined at the top level; other kinds, such as
            // instructions, are passed over.
            if (element.mKind == ParserElement::kStart)
            {
                if (!element.mName.EqualsCString("Properties"))
                {
                    FailQuoted("Invalid Section '", element.mName);
                    break;
                }
                // ParseSection consumes elements up to and including the root's end tag, so the
                // loop resumes after it.
                if (!ParseSection())
                {
                    // The input ended inside a root: a file cut short is
                    // refused rather than taken as complete.
                    if (!mFailed && !mReader->HasFailed())
                        Fail(LarkString("Unexpected End of File"));
                    break;
                }
            }
            else if (element.mKind == ParserElement::kText)
            {
                FailQuoted("Element Not Expected '", element.mName);
                break;
            }
        }
    }
    // Because Fail keeps the first message, an error recorded by this parser wins over the
    // reader's error.
    if (mReader->HasFailed())
        Fail(mReader->GetErrorText());
    // The reader is deleted before returning, so a later Fail adds no line number or file name.
    delete mReader;
    mReader = nullptr;
    return !mFailed;
}

bool PropertiesParser::ParseSection()
{
    ParserElement element(true);
    while (mReader->NextElement(element))
    {
        // Each child's own end tag is consumed by ReadElementText, so the next end tag reached
        // here is the root's.
        if (element.mKind == ParserElement::kEnd)
            return true;
        if (element.mKind == ParserElement::kText)
        {
            FailQuoted("Element Not Expected '", element.mName);
            return false;
        }
        // Other kinds, such as instructions, inside a root are skipped.
        if (element.mKind != ParserElement::kStart)
            continue;
        if (!IsPropertyType(element.mName))
        {
            FailQuoted("Invalid Section '", element.mName);
            return false;
        }
        LarkString text;
        if (!ReadElementText(text))
            return false;
        if (!StoreValue(element.mName, element.GetAttribute("id"), text))
            return false;
    }
    // The input ended, or the reader failed, before the root's end tag.
    return false;
}

bool PropertiesParser::StoreValue(const LarkString& type, const std::string& id, const LarkString& text)
{
    if (type.EqualsCString("String"))
    {
        // The text is stored unconverted, so an empty element stores an empty string.
        mTarget->SetString(id, text);
    }
    else if (type.EqualsCString("Boolean"))
    {
        bool value = false;
        if (!ParsePropertyBool(text, value))
        {
            FailQuoted("Invalid Boolean Value: '", text);
            return false;
        }
        mTarget->SetBoolean(id, value);
    }
    else if (type.EqualsCString("Integer"))
    {
        int value = 0;
        // A text the converter refuses stops the parse, and values stored before it stay set.
        if (!LarkStringToInt(text, value))
        {
            FailQuoted("Invalid Integer Value: '", text);
            return false;
        }
        mTarget->SetInteger(id, value);
    }
    else
    {
        double value = 0.0;
        if (!LarkStringToDouble(text, value))
        {
            FailQuoted("Invalid Double Value: '", text);
            return false;
        }
        mTarget->SetDouble(id, value);
    }
    return true;
}

bool PropertiesParser::ReadElementText(LarkString& out)
{
    out.Clear();
    ParserElement element(true);
    while (mReader->NextElement(element))
    {
        // A later text replaces an earlier one, so only the last text run before the end tag is
        // kept.
        if (element.mKind == ParserElement::kText)
            out = element.mName;
        else if (element.mKind == ParserElement::kEnd)
            return true;
        else if (element.mKind == ParserElement::kStart)
        {
            // A nested element inside a value is refused.
            FailQuoted("Unexpected Section: '", element.mName);
            return false;
        }
    }
    // The input ended before the value's end tag.
    return false;
}

void PropertiesParser::FailQuoted(const char* prefix, const LarkString& text)
{
    LarkString message(prefix);
    message.Append(text);
    // The closing quote pairs with the one each prefix ends with, so "Invalid Section '" with
    // "Foo" gives "Invalid Section 'Foo'".
    message.AppendChar('\'');
    Fail(message);
}

void PropertiesParser::Fail(const LarkString& message)
{
    // Only the first error is kept, so the messages that follow it cannot hide its cause.
    if (mFailed)
        return;
    mFailed = true;
    mErrorText = message;
    if (mReader == nullptr)
        return;
    if (mReader->GetLineNumber() > 0)
        mErrorText.AppendCString(FormatString(" on Line %d", mReader->GetLineNumber()).c_str());
    if (!mReader->GetFileName().empty())
        mErrorText.AppendCString(FormatString(" in File '%s'", mReader->GetFileName().c_str()).c_str());
}

}
