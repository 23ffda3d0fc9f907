#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lark
{

class LarkString;

// The characters a reader's user pushed back, delivered before the rest of
// the input: the last pushed comes first. They are kept in delivery order
// at the end of one buffer, with room before them for more, so that a text
// pushed back is one copy however long, and so that the reader can take
// runs of it as it takes runs of its file's buffered bytes (PeekBytes).
class PushBackStack
{
public:
    bool IsEmpty() const { return mNext == mChars.size(); }
    int Size() const { return static_cast<int>(mChars.size() - mNext); }
    // The next character; the stack must not be empty.
    int Pop() { return mChars[mNext++]; }
    void Push(uint16_t ch) { Put(MakeRoom(1), ch); }
    // The text's characters come next, in their own order.
    void PushText(const LarkString& text);
    // The same with bytes, each one character 0..255.
    void PushBytes(const uint8_t* bytes, size_t count);
    void Clear() { mNext = mChars.size(); }

    // The characters in delivery order as bytes: those below 128 as they
    // are, every other one as 0xFF (a byte that no run of plain characters
    // takes, so it is left to Pop). count is how many there are.
    const uint8_t* PeekBytes(int& count) const
    {
        count = Size();
        return mBytes.data() + mNext;
    }
    // Drops count of those.
    void Skip(int count) { mNext += static_cast<size_t>(count); }

private:
    // The index where count characters pushed now begin.
    size_t MakeRoom(size_t count);
    void Put(size_t at, uint16_t ch)
    {
        mChars[at] = ch;
        mBytes[at] = ch < 0x80 ? static_cast<uint8_t>(ch) : uint8_t(0xFF);
    }

    std::vector<uint16_t> mChars; // pending characters from mNext to the end
    std::vector<uint8_t> mBytes;  // the same as PeekBytes gives them
    size_t mNext = 0;
};

}
