// The replay browser's folder side on real folders: the listing's order
// and filter, "../" only below the base, the names it takes, confinement
// with symbolic links, the rename and delete results, and the opener run
// with the folder as its one argument.
#include "dialogs/ReplayFolder.h"

#include "FileTestFolder.h"
#include "files/PathUtil.h"
#include "files/SystemUtil.h"
#include "play/Board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

std::vector<std::string> Texts(const std::vector<ReplayFolder::Line>& lines)
{
    std::vector<std::string> texts;
    for (const ReplayFolder::Line& line : lines)
        texts.push_back(line.mText);
    return texts;
}

struct ReplayTree
{
    FileTestFolder mDir;
    std::string mBase = mDir / "replays/";
    ReplayTree()
    {
        for (const char* name : {"b.replay", "A.REPLAY", "c.Replay", "notes.txt", "replay", "a2.replay.bak",
                                 "sub/inner.replay", "Zeta/x.replay", "alpha/keep.txt", "outside/secret.replay"})
            mDir.Write(std::string(name).rfind("outside", 0) == 0 ? name : "replays/" + std::string(name), "x");
        // A folder and a file that lead outside through links.
        fs::create_directory_symlink(mDir / "outside", mBase + "escape");
        fs::create_symlink(mDir / "outside/secret.replay", mBase + "link.replay");
        // A link that stays inside is fine.
        fs::create_directory_symlink(mBase + "sub", mBase + "again");
    }
};

}

TEST(ReplayFolder, ListsFoldersFirstThenReplaysEachSortedWithoutCase)
{
    ReplayTree tree;
    ReplayFolder folder(tree.mBase);
    EXPECT_TRUE(folder.IsAtBase());
    // No "../" at the base; the link out and the other extensions are left
    // out; the extension counts in any case.
    EXPECT_EQ(Texts(folder.List()), (std::vector<std::string>{"again/", "alpha/", "sub/", "Zeta/", "A", "b", "c"}));
    // A line's file keeps its own extension.
    EXPECT_EQ(folder.BoardName("A"), "A.REPLAY");
    EXPECT_EQ(folder.FileNameOf("new"), "new.replay");

    ASSERT_TRUE(folder.Enter("sub/"));
    EXPECT_EQ(folder.GetSubFolder(), "sub/");
    EXPECT_EQ(Texts(folder.List()), (std::vector<std::string>{"../", "inner"}));
    EXPECT_TRUE(folder.List()[0].mFolder);
    EXPECT_EQ(folder.BoardName("inner"), "sub/inner.replay");
    ASSERT_TRUE(folder.Enter("../"));
    EXPECT_TRUE(folder.IsAtBase());
    EXPECT_FALSE(folder.Enter("../")) << "never above the base";
    EXPECT_TRUE(folder.IsAtBase());
}

TEST(ReplayFolder, LinksAndNamesNeverLeadOutsideTheBase)
{
    ReplayTree tree;
    ReplayFolder folder(tree.mBase);
    std::string path;
    const std::string fifty(50, 'n');
    const struct
    {
        const char* name;
        bool accepted;
    } names[] = {
        {"game one", true}, {"x", true}, {fifty.c_str(), true}, {"", false}, {".", false},
        {"..", false}, {"a/b", false}, {"a\\b", false}, {"tab\there", false}, {"bell\x07", false}, {"del\x7f", false},
        {"../outside/secret", false}, {"link", false}, // the link leads outside
    };
    for (const auto& c : names)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folder.PathFor(c.name, path), c.accepted);
    }
    EXPECT_FALSE(ReplayFolder::IsValidName(std::string(51, 'n')));
    EXPECT_FALSE(ReplayFolder::IsValidName(std::string("nul\0x", 5)));
    // The link out cannot be entered, named as a sub-folder, or renamed away.
    EXPECT_FALSE(folder.Enter("escape/"));
    EXPECT_FALSE(folder.SetSubFolder("escape/"));
    EXPECT_TRUE(folder.IsAtBase());
    EXPECT_FALSE(folder.SetSubFolder("../"));
    EXPECT_TRUE(folder.SetSubFolder("again/"));
    EXPECT_FALSE(folder.Remove("link"));
    EXPECT_TRUE(fs::exists(tree.mDir / "outside/secret.replay"));
}

TEST(ReplayFolder, TheBoardsSaveAndLoadPathsStayInsideToo)
{
    ReplayTree tree;
    const std::string old = GetAppDataDir();
    SetBaseFolder(tree.mDir.Path());
    std::string path;
    EXPECT_TRUE(Board::ReplayFilePath("sub/inner", path));
    EXPECT_EQ(path, tree.mBase + "sub/inner.replay");
    EXPECT_TRUE(Board::ReplayFilePath("A.REPLAY", path)) << "the file's own extension";
    EXPECT_EQ(path, tree.mBase + "A.REPLAY");
    EXPECT_TRUE(Board::ReplayFilePath("again/inner", path)) << "a link that stays inside";
    EXPECT_FALSE(Board::ReplayFilePath("escape/secret", path)) << "a linked folder out";
    EXPECT_FALSE(Board::ReplayFilePath("link", path)) << "a linked file out";
    EXPECT_FALSE(Board::ReplayFilePath("../outside/secret", path));
    SetBaseFolder(old);
}

TEST(ReplayFolder, RenameAndDeleteReportWhatHappenedOnDisk)
{
    ReplayTree tree;
    ReplayFolder folder(tree.mBase);
    EXPECT_TRUE(folder.Rename("b", "bee"));
    EXPECT_TRUE(fs::exists(tree.mBase + "bee.replay"));
    EXPECT_FALSE(fs::exists(tree.mBase + "b.replay"));
    EXPECT_FALSE(folder.Rename("bee", "c")) << "an existing replay is not replaced";
    EXPECT_TRUE(fs::exists(tree.mBase + "bee.replay"));
    EXPECT_FALSE(folder.Rename("gone", "new")) << "a missing file is a failure";
    EXPECT_FALSE(folder.Rename("bee", "../bee"));
    EXPECT_FALSE(folder.Remove("gone"));
    EXPECT_FALSE(folder.Remove("sub")) << "folders are not deleted";
    EXPECT_TRUE(folder.Remove("bee"));
    EXPECT_FALSE(fs::exists(tree.mBase + "bee.replay"));

    // A folder the player may not write to: both fail and say so.
    if (::geteuid() != 0)
    {
        ::chmod(tree.mBase.c_str(), 0555);
        EXPECT_FALSE(folder.Rename("c", "sea"));
        EXPECT_FALSE(folder.Remove("c"));
        ::chmod(tree.mBase.c_str(), 0755);
        EXPECT_TRUE(fs::exists(tree.mBase + "c.Replay"));
    }
}

TEST(ReplayFolder, OpensOnlyItsFoldersWithTheOpenerAsOneArgument)
{
    ReplayTree tree;
    const std::string script = tree.mDir / "opener.sh";
    const std::string seen = tree.mDir / "seen.txt";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << seen << "'\n";
    }
    ::chmod(script.c_str(), 0755);
    SetSystemOpenerProgram(script);
    SetSystemOpenerWaits(true);
    ReplayFolder folder(tree.mBase);
    ASSERT_TRUE(folder.Enter("Zeta/"));
    EXPECT_TRUE(folder.OpenInFileBrowser());
    std::ifstream in(seen);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, tree.mBase + "Zeta/\n") << "one argument, the folder itself";

    // A missing opener fails quietly.
    SetSystemOpenerProgram(tree.mDir / "no-such-opener");
    EXPECT_FALSE(folder.OpenInFileBrowser());
    // A base that is not there is not opened.
    ReplayFolder missing(tree.mDir / "nowhere/");
    SetSystemOpenerProgram(script);
    EXPECT_FALSE(missing.OpenInFileBrowser());
    SetSystemOpenerProgram("");
    SetSystemOpenerWaits(false);
}
