/*
 * Tests FileDialogSettings without a real dialog: open and save flags set by the kind of dialog,
 * the filter list, value names built from a key, the results when the platform shows no dialog,
 * and path joining.
 */
#include "widgets/FileDialogSettings.h"

#include <gtest/gtest.h>

using namespace Lark;

TEST(FileDialogSettings, OptionsFollowTheKindOfDialog)
{
    for (bool saving : {false, true})
    {
        FileDialogSettings s(saving);
        EXPECT_EQ(s.mOpenDefaultOption, !saving);
        EXPECT_TRUE(s.mLastOption);
        // Each setter only takes effect for its own kind, so an open dialog keeps mSaveOption
        // false and a save dialog keeps mOpenOption false.
        s.SetOpenOption(true);
        s.SetSaveOption(true);
        EXPECT_EQ(s.mOpenOption, !saving);
        EXPECT_EQ(s.mSaveOption, saving);
        EXPECT_EQ(s.GetFileName(), "");
    }
}

TEST(FileDialogSettings, FiltersAndValueNames)
{
    FileDialogSettings s(false);
    s.AddFilter("*.bin", "Levels");
    // Turning directory choice off appends a "*.*" "Directories" filter after the ones already
    // added.
    s.SetChooseDirectories(false);
    ASSERT_EQ(s.mFilters.size(), 2u);
    EXPECT_EQ(s.mFilters[0], std::make_pair(std::string("*.bin"), std::string("Levels")));
    EXPECT_EQ(s.mFilters[1], std::make_pair(std::string("*.*"), std::string("Directories")));
    s.SetRegistryKeys("FileDialog");
    EXPECT_EQ(s.mDirValueName, "FileDialog_Dir");
    EXPECT_EQ(s.mNameValueName, "FileDialog_Name");
    // A second call replaces both names instead of adding to them.
    s.SetRegistryKeys("Other");
    EXPECT_EQ(s.mDirValueName, "Other_Dir");
    EXPECT_EQ(s.mNameValueName, "Other_Name");
}

TEST(FileDialogSettings, NoDialogOnThisPlatform)
{
    FileDialogSettings s(false);
    s.SetTitle("Load Level");
    s.SetOptionFlag(true);
    s.SetInitialDir("levels", false);
    s.SetRegistryKeys("FileDialog");
    // Show returns false and no names come back, and RememberPath then leaves the remembered path
    // empty.
    EXPECT_FALSE(s.Show());
    EXPECT_EQ(s.GetFileName(), "");
    EXPECT_TRUE(s.GetFileNames().empty());
    s.RememberPath();
    EXPECT_EQ(FileDialogSettings::GetRememberedPath(), "");
}

TEST(FileDialogSettings, JoinPathTable)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // A separator is added only when the folder lacks a trailing '/' or '\\', and an empty folder
    // yields the name alone.
    const Case cases[] = {{"", "", ""},
                          {"levels", "a.bin", "levels/a.bin"},
                          {"levels/", "a.bin", "levels/a.bin"},
                          {"levels\\", "a.bin", "levels\\a.bin"},
                          {"", "a.bin", "a.bin"}};
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogSettings::JoinPath(c.folder, c.name), c.joined);
}
