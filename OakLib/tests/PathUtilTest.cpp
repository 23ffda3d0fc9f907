/*
 * Checks the path string helpers: adding, replacing and removing a trailing separator, splitting a
 * path into folder, name and extension, converting slashes, and the process-wide application data,
 * cache and temp folders. Slash and backslash are both accepted as separators throughout, and an
 * empty path stays empty.
 */
#include "files/PathUtil.h"

#include <gtest/gtest.h>

using namespace Lark;

TEST(PathUtil, SeparatorsAtTheEnd)
{
    // A separator is added only when none ends the path; true asks for a backslash, and an empty
    // path gets none.
    EXPECT_EQ(AppendPathSeparator("a/b"), "a/b/");
    EXPECT_EQ(AppendPathSeparator("a/b", true), "a/b\\");
    EXPECT_EQ(AppendPathSeparator("a\\"), "a\\");
    EXPECT_EQ(AppendPathSeparator(""), "");

    std::string p = "dir\\";
    // An existing trailing separator is swapped for the requested kind rather than doubled.
    SetTrailingSeparator(p);
    EXPECT_EQ(p, "dir/");
    SetTrailingSeparator(p, true);
    EXPECT_EQ(p, "dir\\");
    p = "dir";
    SetTrailingSeparator(p);
    EXPECT_EQ(p, "dir/");
    p.clear();
    SetTrailingSeparator(p);
    EXPECT_EQ(p, "");

    // Only one separator is removed per call, so a doubled one leaves one behind;
    // RemoveTrailingSlash does nothing on a path that already lacks one.
    EXPECT_EQ(RemoveTrailingSeparator("a/b//"), "a/b/");
    EXPECT_EQ(RemoveTrailingSeparator("a\\"), "a");
    EXPECT_EQ(RemoveTrailingSeparator(""), "");
    p = "x/";
    RemoveTrailingSlash(p);
    EXPECT_EQ(p, "x");
    RemoveTrailingSlash(p);
    EXPECT_EQ(p, "x");
}

TEST(PathUtil, PartsOfAPath)
{
    struct Case
    {
        const char* path;
        const char* fileName;
        const char* baseName; // file name without extension
        const char* dir;
        const char* dirWithSep;
        const char* extension;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"dir/file.tar.gz", "file.tar.gz", "file.tar", "dir", "dir/", ".gz", "dir/file.tar"},
        {"dir.d/file", "file", "file", "dir.d", "dir.d/", "", "dir.d/file"},
        {"a\\b/c.PNG", "c.PNG", "c", "a\\b", "a\\b/", ".PNG", "a\\b/c"},
        {"a/b\\c.txt", "c.txt", "c", "a/b", "a/b\\", ".txt", "a/b\\c"},
        {"plain", "plain", "plain", "", "", "", "plain"},
        {"name.", "name.", "name", "", "", ".", "name"},
        {"folder/", "", "", "folder", "folder/", "", "folder/"},
        {"", "", "", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetPathFileName(c.path), c.fileName);
        EXPECT_EQ(GetPathFileName(c.path, true), c.baseName);
        EXPECT_EQ(GetPathDir(c.path), c.dir);
        EXPECT_EQ(GetPathDir(c.path, true), c.dirWithSep);
        EXPECT_EQ(GetPathExtension(c.path), c.extension);
        EXPECT_EQ(RemovePathExtension(c.path), c.withoutExtension);
    }
}

TEST(PathUtil, SplitPath)
{
    std::string folder, name, extension;
    // The last argument lowers the case of the extension; the name keeps its own case.
    SplitPath("a\\b/c.PNG", folder, name, extension, true);
    EXPECT_EQ(folder, "a\\b/");
    EXPECT_EQ(name, "c");
    EXPECT_EQ(extension, ".png");

    SplitPath("a\\b/c.PNG", folder, name, extension);
    EXPECT_EQ(extension, ".PNG");

    SplitPath("x.y/readme", folder, name, extension, true);
    EXPECT_EQ(folder, "x.y/");
    EXPECT_EQ(name, "readme");
    EXPECT_EQ(extension, "");
}

TEST(PathUtil, ConvertSlashes)
{
    std::string p = "a\\b/c\\d";
    ConvertSlashes(p);
    EXPECT_EQ(p, "a/b/c/d");
    ConvertSlashes(p, false);
    EXPECT_EQ(p, "a\\b\\c\\d");
    EXPECT_EQ(ConvertSlashesCopy("x/y\\z", true), "x/y/z");
    EXPECT_EQ(ConvertSlashesCopy("x/y\\z", false), "x\\y\\z");
}

// The folders are process-wide, so the test puts back what it found.
class PathUtilFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saves the current folders so TearDown can restore them; the cache folder is set back to
        // empty there, which makes it follow the base folder again.
        mAppData = GetAppDataDir();
        mTemp = GetTempDir();
    }
    void TearDown() override
    {
        SetBaseFolder(mAppData);
        SetCacheDir("");
        SetTempDir(mTemp);
    }
    std::string mAppData;
    std::string mTemp;
};

TEST_F(PathUtilFolders, CacheFollowsTheUserDataFolder)
{
    SetCacheDir("");
    // With no cache folder of its own, the cache is the cached subfolder of the base folder, and
    // each folder comes back with a trailing separator.
    SetBaseFolder("/home/player/.local/share/Co/Game");
    EXPECT_EQ(GetAppDataDir(), "/home/player/.local/share/Co/Game/");
    EXPECT_EQ(GetCacheDir(), "/home/player/.local/share/Co/Game/cached/");

    SetCacheDir("/var/cache/game");
    EXPECT_EQ(GetCacheDir(), "/var/cache/game/");
}

TEST_F(PathUtilFolders, TempFolder)
{
    // A trailing separator is added only when one is missing, and an existing backslash is kept.
    SetTempDir("scratch");
    EXPECT_EQ(GetTempDir(), "scratch/");
    SetTempDir("scratch\\");
    EXPECT_EQ(GetTempDir(), "scratch\\");
    // Never the root folder.
    SetTempDir("");
    EXPECT_EQ(GetTempDir(), "");
}
