/*
 * Tests the registry read and write helpers for ints, bools and strings under one key. Each test
 * works on a registry loaded from a file in its own new test folder, and that registry is released
 * afterwards. The tests check that values read back as written, that value names match whatever
 * their case, and that a string stops at an embedded NUL. They also check that a failed read
 * returns false and leaves the caller's variable as it was.
 */
#include "registry/Registry.h"
#include "registry/RegistryUtil.h"

#include "FileTestFolder.h"

using namespace Lark;

namespace
{

const char* kKey = "SOFTWARE\\Co\\Game";

// A fresh, empty registry whose file lives in the test folder.
class RegistryUtilTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Releasing before loading drops anything still loaded from elsewhere, so each test starts
        // from the file in its own new folder.
        RegistryRelease();
        RegistryLoad(mFolder / "registry.bin");
    }
    void TearDown() override { RegistryRelease(); }

    FileTestFolder mFolder;
};

}

TEST_F(RegistryUtilTest, NumbersFlagsAndStrings)
{
    ASSERT_TRUE(RegistryWriteInt(kKey, "Volume", -7));
    ASSERT_TRUE(RegistryWriteBool(kKey, "Muted", true));
    std::string longText(3000, 'x');
    ASSERT_TRUE(RegistryWriteString(kKey, "Name", longText));
    // This value holds an embedded NUL, and the read below expects only "ab", the text before it.
    ASSERT_TRUE(RegistryWriteString(kKey, "Cut", std::string("ab\0cd", 5)));

    int number = 0;
    bool flag = false;
    std::string text;
    // The names are read back in other cases than they were written, so the lookup must ignore
    // case.
    EXPECT_TRUE(RegistryReadInt(kKey, "volume", number));
    EXPECT_EQ(number, -7);
    EXPECT_TRUE(RegistryReadBool(kKey, "MUTED", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(RegistryReadString(kKey, "Name", text));
    EXPECT_EQ(text, longText); // read whole, not cut at a fixed size
    EXPECT_TRUE(RegistryReadString(kKey, "Cut", text));
    EXPECT_EQ(text, "ab");
}

TEST_F(RegistryUtilTest, MissingOrOtherTypesLeaveTheOutputAlone)
{
    ASSERT_TRUE(RegistryWriteString(kKey, "Text", "5"));
    ASSERT_TRUE(RegistryWriteInt(kKey, "Number", 5));
    int number = 99;
    std::string text = "kept";
    bool flag = true;
    // Wrong stored type, missing name and other key must each fail and keep the sentinel 99.
    EXPECT_FALSE(RegistryReadInt(kKey, "Text", number));
    EXPECT_FALSE(RegistryReadInt(kKey, "Missing", number));
    EXPECT_FALSE(RegistryReadInt("SOFTWARE\\Other", "Number", number));
    EXPECT_EQ(number, 99);
    EXPECT_FALSE(RegistryReadString(kKey, "Number", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(RegistryReadBool(kKey, "Text", flag));
    EXPECT_TRUE(flag);
}
