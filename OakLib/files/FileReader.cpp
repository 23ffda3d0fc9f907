/*
 * Turns bytes from the file layer into characters. OpenFile reads the first bytes for a byte-order
 * mark and picks a decoder. GetChar's inline fast path falls back to GetCharSlowly, which serves
 * the push-back stack first and then DecodeNext, fed by NextByte from a 4096-byte buffer. A decode
 * error ends the input until Init runs again. SetSourceText and SetSourceString drop the file and
 * hold their text only in the push-back stack.
 */
#include "files/FileReader.h"

#include "text/LarkString.h"
#include "files/PFILE.h"
#include "files/PakInterface.h"
#include "text/UTF8.h"

namespace Lark
{

FileReader::FileReader()
    : mFile(nullptr), mDecodeError(false), mLineNumber(1), mDecoder(Decoder::Bytes), mBufferPos(0), mBufferCount(0)
{
}

FileReader::~FileReader()
{
    if (mFile != nullptr)
        PakFClose(mFile);
}

void FileReader::Init()
{
    mDecodeError = false;
    mLineNumber = 1;
}

void FileReader::CloseFile()
{
    mPushBack.Clear();
    DropBuffer();
    if (mFile != nullptr)
        PakFClose(mFile);
    mFile = nullptr;
}

bool FileReader::OpenFile(const std::string& path)
{
    CloseFile();
    Init();
    mFileName = path;
    mDecoder = Decoder::Bytes;
    mFile = PakFOpen(path, "r");
    if (mFile == nullptr)
        return false;
    // Three bytes are read whatever the file holds; a file without a mark gets them back through
    // the push-back stack below.
    int b0 = NextByte();
    int b1 = NextByte();
    int b2 = NextByte();
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF)
    {
        mDecoder = Decoder::Utf8;
        return true;
    }
    // The UTF-16 marks are two bytes long, so the third byte already read is dropped with the
    // buffer when the file is reopened.
    bool littleEndian = b0 == 0xFF && b1 == 0xFE;
    if (littleEndian || (b0 == 0xFE && b1 == 0xFF))
    {
        // UTF-16 must be read in binary mode: a text-mode handle would drop
        // every 0x0D byte of the units.
        PakFClose(mFile);
        DropBuffer();
        mFile = PakFOpen(path, "rb");
        if (mFile == nullptr)
            return false;
        // The fresh handle starts at offset 0, so both mark bytes are skipped again.
        NextByte();
        NextByte();
        mDecoder = littleEndian ? Decoder::Utf16LE : Decoder::Utf16BE;
        return true;
    }
    // The bytes read are delivered again, from the first (a byte is -1 only
    // past the end, so those read form a prefix).
    const uint8_t read[3] = {uint8_t(b0), uint8_t(b1), uint8_t(b2)};
    // For a file holding only "ab", b0 and b1 are bytes and b2 is -1, so 2 bytes are pushed back;
    // an empty file pushes none.
    mPushBack.PushBytes(read, b0 < 0 ? 0 : b1 < 0 ? 1 : b2 < 0 ? 2 : 3);
    return true;
}

int FileReader::GetCharSlowly()
{
    int ch;
    // Pushed-back characters are served even with no file or after a decode error.
    if (!mPushBack.IsEmpty())
        ch = mPushBack.Pop();
    else if (mFile == nullptr || mDecodeError)
        return -1;
    else
        ch = DecodeNext();
    // Line feeds are counted on delivery, those from the push-back stack as well as those from the
    // file.
    if (ch == '\n')
        ++mLineNumber;
    return ch;
}

int FileReader::DecodeNext()
{
    switch (mDecoder)
    {
    case Decoder::Utf8:
        return DecodeUtf8();
    case Decoder::Utf16LE:
        return DecodeUtf16(false);
    case Decoder::Utf16BE:
        return DecodeUtf16(true);
    case Decoder::Bytes:
        break;
    }
    return NextByte();
}

int FileReader::RefillAndNext()
{
    mBufferPos = 0;
    // No file, or a read of zero or fewer bytes, leaves the buffer empty and reports the end.
    mBufferCount = mFile != nullptr ? static_cast<int>(mFile->ReadChars(mBuffer, kBufferSize)) : 0;
    if (mBufferCount <= 0)
    {
        mBufferCount = 0;
        return -1;
    }
    return mBuffer[mBufferPos++];
}

int FileReader::DecodeUtf16(bool bigEndian)
{
    const int first = NextByte();
    const int second = NextByte();
    if (first < 0 || second < 0)
        return -1;
    // Each call yields one 16-bit unit as it stands. Little-endian bytes 0x41 0x00 give 0x0041,
    // and big-endian 0x00 0x41 give the same. A lone trailing byte ends the input.
    return bigEndian ? (first << 8) | second : (second << 8) | first;
}

int FileReader::DecodeUtf8()
{
    int lead = NextByte();
    if (lead < 0x80)
        return lead; // a plain character, or -1 at the end
    const int length = UTF8SequenceLength(static_cast<uint8_t>(lead));
    // A length of 0 marks a byte that cannot start a sequence; the input ends with the decode
    // error set.
    if (length == 0)
        return SetError();
    // Bytes are taken up to the first one that cannot continue the sequence;
    // the shared decoder then refuses overlong forms and non-characters.
    uint8_t bytes[5] = {static_cast<uint8_t>(lead)};
    for (int i = 1; i < length; ++i)
    {
        int c = NextByte();
        // Anything outside 0x80..0xBF, including -1 at the end, breaks the sequence and sets the
        // error. The offending byte has already been consumed.
        if (c < 0x80 || c > 0xBF)
            return SetError();
        bytes[i] = static_cast<uint8_t>(c);
    }
    const uint8_t* cursor = bytes;
    uint32_t value = 0;
    if (DecodeUTF8Char(length, cursor, value) == 0)
        return SetError();
    return static_cast<int>(value);
}

void FileReader::PushBackString(const LarkString& text)
{
    mPushBack.PushText(text);
}

void FileReader::SetSourceText(const LarkString& text)
{
    CloseFile();
    // The qualified call runs this class's Init, not a derived override.
    FileReader::Init();
    mFileName.clear();
    PushBackString(text);
}

void FileReader::SetSourceString(const std::string& text)
{
    CloseFile();
    FileReader::Init();
    mFileName.clear();
    // Each byte becomes one character 0..255, in the string's order.
    mPushBack.PushBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

LarkString FileReader::ReadLine()
{
    LarkString line;
    // The loop stops on -1 as well, so at the end or after a decode error the characters gathered
    // so far are returned.
    for (int ch = GetChar(); ch >= 0 && ch != '\n'; ch = GetChar())
        line.AppendChar(static_cast<uint32_t>(ch));
    return line;
}

bool FileReader::IsEndOfData()
{
    if (!mPushBack.IsEmpty())
        return false;
    if (mBufferPos < mBufferCount)
        return mFile == nullptr || mDecodeError;
    return mFile == nullptr || mDecodeError || mFile->IsEOF() != 0;
}

int FileReader::SetError()
{
    mDecodeError = true;
    return -1;
}

}
