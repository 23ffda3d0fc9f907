/*
 * Grows the push-back buffer from the front and writes pushed characters into it so that they come
 * out in their own order, keeping the byte view in step with the characters.
 */
#include "files/PushBackStack.h"

#include "text/LarkString.h"

#include <algorithm>

namespace Lark
{

size_t PushBackStack::MakeRoom(size_t count)
{
    if (mNext < count)
    {
        // The pending characters move to the end of a larger buffer; the
        // room doubles, so that pushing is linear in what is pushed.
        const size_t pending = mChars.size() - mNext;
        // From an empty stack, pushing 3 gives pending 0 and size 64; mNext goes to 64, then 61,
        // leaving 61 free slots before the pending characters.
        const size_t size = std::max<size_t>(64, 2 * (pending + count));
        std::vector<uint16_t> chars(size);
        std::vector<uint8_t> bytes(size);
        std::copy(mChars.begin() + mNext, mChars.end(), chars.end() - pending);
        std::copy(mBytes.begin() + mNext, mBytes.end(), bytes.end() - pending);
        mChars.swap(chars);
        mBytes.swap(bytes);
        mNext = size - pending;
    }
    mNext -= count;
    return mNext;
}

void PushBackStack::PushText(const LarkString& text)
{
    const int length = text.Length();
    // Narrow text is already one byte per character, so it takes the byte path.
    if (!text.IsWide())
    {
        PushBytes(reinterpret_cast<const uint8_t*>(text.GetRawData()), static_cast<size_t>(length));
        return;
    }
    const size_t at = MakeRoom(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        Put(at + static_cast<size_t>(i), static_cast<uint16_t>(text.CharAt(i)));
}

void PushBackStack::PushBytes(const uint8_t* bytes, size_t count)
{
    const size_t at = MakeRoom(count);
    for (size_t i = 0; i < count; ++i)
        Put(at + i, bytes[i]);
}

}
