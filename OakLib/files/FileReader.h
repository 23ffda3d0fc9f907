#pragma once
#include "files/PushBackStack.h"

#include <cstdint>
#include <string>
#include <vector>

class PFILE;

namespace Lark
{

class LarkString;

// Delivers the characters of a text file one at a time, under the XML and
// description-language readers. The encoding comes from the byte-order mark:
// none (each byte is one Latin-1 character), UTF-8, UTF-16 little- or
// big-endian. Counts lines, and keeps a stack of characters pushed back by
// its user, delivered before the rest of the file. Files open through the
// file layer (pack first). One thread at a time.
class FileReader
{
public:
    FileReader();
    virtual ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Clears the decode error and sets the line number to 1.
    virtual void Init();
    // Empties the push-back stack and closes the file.
    virtual void CloseFile();
    // Closes any previous file, Init, and opens the path; false when it
    // cannot be opened (the name is kept).
    virtual bool OpenFile(const std::string& path);

    // The next character, or -1 at the end of the input or after an invalid
    // sequence (which also sets the decode error and ends the input).
    int GetChar()
    {
        // A plain byte or ASCII character already buffered, with nothing
        // pushed back: the common case, kept inline.
        if (mBufferPos < mBufferCount && mPushBack.IsEmpty() && !mDecodeError &&
            (mDecoder == Decoder::Bytes || (mDecoder == Decoder::Utf8 && mBuffer[mBufferPos] < 0x80)))
        {
            const int ch = mBuffer[mBufferPos++];
            mLineNumber += ch == '\n' ? 1 : 0;
            return ch;
        }
        return GetCharSlowly();
    }
    // The characters GetChar would deliver next, each as one byte, taken as
    // runs by the XML reader: the pushed-back characters while there are
    // any (those above 127 as 0xFF), else the file's buffered bytes when the
    // file is plain bytes or UTF-8 (whose bytes below 128 are characters).
    // count is how many there are, 0 when none can be handed over this way.
    const uint8_t* PeekBufferedBytes(int& count) const
    {
        if (!mPushBack.IsEmpty())
            return mPushBack.PeekBytes(count);
        const bool plain = mDecoder == Decoder::Bytes || mDecoder == Decoder::Utf8;
        count = (plain && !mDecodeError) ? mBufferCount - mBufferPos : 0;
        return mBuffer + mBufferPos;
    }
    // Consumes count of the bytes last peeked; the caller counts the line
    // feeds among them.
    void SkipBufferedBytes(int count)
    {
        if (!mPushBack.IsEmpty())
            mPushBack.Skip(count);
        else
            mBufferPos += count;
    }
    // The character is delivered next.
    void PushBackChar(int ch) { mPushBack.Push(static_cast<uint16_t>(ch)); }
    // The string's characters are delivered next, in their own order, before
    // anything pushed earlier.
    void PushBackString(const LarkString& text);
    // Makes the text the whole input (closing any file).
    void SetSourceText(const LarkString& text);
    // The same, each byte one character 0..255.
    void SetSourceString(const std::string& text);
    // Characters up to the next line feed (consumed, not kept) or the end;
    // a carriage return is kept.
    LarkString ReadLine();
    bool IsEndOfData();
    // Sets the decode error; returns -1.
    int SetError();

    int GetLineNumber() const { return mLineNumber; }
    const std::string& GetFileName() const { return mFileName; }
    bool HasDecodeError() const { return mDecodeError; }

protected:
    enum class Decoder
    {
        Bytes,
        Utf8,
        Utf16LE,
        Utf16BE
    };

    int GetCharSlowly();
    int DecodeNext();
    int DecodeUtf8();
    int DecodeUtf16(bool bigEndian);
    // The next byte of the file (characters as the handle's GetC gives
    // them), or -1 at the end; taken from mBuffer, refilled a block at a time.
    int NextByte() { return mBufferPos < mBufferCount ? mBuffer[mBufferPos++] : RefillAndNext(); }
    int RefillAndNext();
    void DropBuffer() { mBufferPos = mBufferCount = 0; }

    PushBackStack mPushBack;
    PFILE* mFile;                    // owned; null when no file is open
    std::string mFileName;
    bool mDecodeError;
    int mLineNumber;
    Decoder mDecoder;
    static constexpr int kBufferSize = 4096;
    int mBufferPos;   // next byte in mBuffer
    int mBufferCount; // valid bytes in mBuffer
    uint8_t mBuffer[kBufferSize];
};

}
