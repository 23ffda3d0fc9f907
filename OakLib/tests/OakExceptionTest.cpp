/*
 * ThrowOakException formats its arguments printf-style and throws an OakException whose mMessage
 * and what() hold the same text. The exception can also be built directly from a char* or a
 * LarkString.
 */
#include "core/OakException.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lark;

TEST(OakException, ThrowFormatsTheMessage)
{
    try
    {
        ThrowOakException("Duplicate mission id: %s", "m07");
        FAIL() << "no exception";
    }
    catch (const OakException& e)
    {
        EXPECT_EQ(e.mMessage, "Duplicate mission id: m07");
        EXPECT_STREQ(e.what(), "Duplicate mission id: m07");
    }
}

TEST(OakException, LongMessagesAreNotCut)
{
    // Past the first formatting attempt and past any fixed buffer.
    for (size_t length : {159u, 160u, 161u, 2000u, 2000000u})
    {
        // The lengths sit around 160 characters and reach two million, so no length limit on the
        // message can go unseen.
        std::string id(length, 'x');
        try
        {
            ThrowOakException("id %s end", id.c_str());
            FAIL() << "no exception";
        }
        catch (const OakException& e)
        {
            // The template adds 7 characters: "id " is 3 and " end" is 4.
            EXPECT_EQ(e.mMessage.Length(), static_cast<int>(length + 7)) << length;
            EXPECT_EQ(e.mMessage.ToStdString(), "id " + id + " end");
        }
    }
}

TEST(OakException, ConstructedFromTexts)
{
    OakException plain("bad data");
    EXPECT_EQ(plain.mMessage, "bad data");
    // A null text gives an empty message, not a crash.
    OakException none(static_cast<const char*>(nullptr));
    EXPECT_TRUE(none.mMessage.IsEmpty());
    LarkString wide;
    wide.AppendChar(0x263Au);
    // A wide message stays wide and keeps its character; what() still returns a usable pointer.
    OakException w(wide);
    EXPECT_TRUE(w.mMessage.IsWide());
    EXPECT_EQ(w.mMessage.CharAt(0), 0x263Au);
    EXPECT_NE(w.what(), nullptr);
}
