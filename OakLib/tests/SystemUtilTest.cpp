/*
 * Tests the helpers that hand links, files and mail to an outside opener program, build the
 * per-user data folder from XDG_DATA_HOME and HOME, and track the update depth and clocks. The
 * opener tests swap in a recording shell script, and EnvVar sets variables only for its own
 * lifetime.
 */
#include "files/FileUtil.h"
#include "text/LarkString.h"
#include "files/SystemUtil.h"

#include "FileTestFolder.h"

#include <cstdlib>
#include <sys/stat.h>

using namespace Lark;

namespace
{

// Installs a shell script as the opener that records its arguments, one
// per line after their count, and waits for it; puts the defaults back.
class RecordingOpener
{
public:
    // The script writes the argument count first and then each argument on its own line. So "1\n"
    // followed by the text proves that exactly one argument arrived.
    explicit RecordingOpener(const FileTestFolder& folder)
        : mScript(folder / "opener.sh"), mRecord(folder / "args.txt")
    {
        FileTestFolder::WriteFile(mScript, "#!/bin/sh\n"
                                           "printf '%s\\n' \"$#\" > '" + mRecord + "'\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + mRecord + "'; done\n");
        ::chmod(mScript.c_str(), 0755);
        SetSystemOpenerProgram(mScript);
        // Waiting lets the script finish writing its record before the call returns, so Recorded
        // reads a complete file.
        SetSystemOpenerWaits(true);
    }
    ~RecordingOpener()
    {
        SetSystemOpenerProgram("xdg-open");
        SetSystemOpenerWaits(false);
    }
    std::string Recorded() const { return FileTestFolder::ReadFile(mRecord); }

private:
    std::string mScript;
    std::string mRecord;
};

// Sets or unsets an environment variable for the life of the object.
class EnvVar
{
public:
    EnvVar(const char* name, const char* value) : mName(name)
    {
        // The old value is copied into a std::string, because the pointer from getenv may not stay
        // valid once setenv or unsetenv changes the variable.
        const char* old = std::getenv(name);
        mHad = old != nullptr;
        if (mHad)
            mOld = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (mHad)
            ::setenv(mName, mOld.c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    // This is the caller's pointer, not a copy, so the name must outlive the object, as the string
    // literals here do.
    const char* mName;
    bool mHad;
    std::string mOld;
};

}

TEST(SystemUtil, OpenURLPassesTheLinkAsOneArgument)
{
    FileTestFolder folder;
    RecordingOpener opener(folder);
    std::string marker = folder / "ran";
    std::string url = "https://example.org/?q=\"quoted\"&x='single' $(touch " + marker + ") `touch " + marker +
                      "` ; touch " + marker;
    ASSERT_TRUE(OpenURL(LarkString(url)));
    EXPECT_EQ(opener.Recorded(), "1\n" + url + "\n");
    // The marker would exist if a shell had acted on the quotes, $(...), backticks or semicolon.
    EXPECT_FALSE(FileExists(marker));
}

TEST(SystemUtil, OpenURLSendsUTF8)
{
    FileTestFolder folder;
    RecordingOpener opener(folder);
    LarkString url("https://example.org/caf");
    url.AppendChar(0xE9u);
    url.AppendChar(0x20ACu);
    ASSERT_TRUE(OpenURL(url));
    // U+00E9 goes out as the bytes C3 A9, and U+20AC as E2 82 AC.
    EXPECT_EQ(opener.Recorded(), "1\nhttps://example.org/caf\xC3\xA9\xE2\x82\xAC\n");
}

TEST(SystemUtil, OpenWithSystemNeverPassesAnOption)
{
    FileTestFolder folder;
    RecordingOpener opener(folder);
    ASSERT_TRUE(OpenWithSystem("-replays dir"));
    // A path starting with a dash gets "./" in front so the opener cannot take it as an option,
    // and its space stays inside the one argument. A link that starts with a dash, or an empty
    // one, is refused.
    EXPECT_EQ(opener.Recorded(), "1\n./-replays dir\n");
    EXPECT_FALSE(OpenURL(LarkString("--help")));
    EXPECT_FALSE(OpenURL(LarkString("")));
}

TEST(SystemUtil, SendMailToEscapesBothParts)
{
    FileTestFolder folder;
    RecordingOpener opener(folder);
    ASSERT_TRUE(SendMailTo(LarkString("Hi & bye"), LarkString("a=b?")));
    // Space, &, = and ? are percent-escaped in both the subject and the body.
    EXPECT_EQ(opener.Recorded(), "1\nmailto:?subject=Hi%20%26%20bye&body=a%3Db%3F\n");
}

TEST(SystemUtil, OpenerFailuresAreReported)
{
    FileTestFolder folder;
    SetSystemOpenerProgram(folder / "no-such-opener");
    SetSystemOpenerWaits(true);
    EXPECT_FALSE(OpenURL(LarkString("https://example.org/")));
    FileTestFolder::WriteFile(folder / "fails.sh", "#!/bin/sh\nexit 3\n");
    ::chmod((folder / "fails.sh").c_str(), 0755);
    SetSystemOpenerProgram(folder / "fails.sh");
    EXPECT_FALSE(OpenURL(LarkString("https://example.org/")));
    // An empty program name puts the default back.
    SetSystemOpenerProgram("");
    EXPECT_EQ(GetSystemOpenerProgram(), "xdg-open");
    SetSystemOpenerWaits(false);
}

TEST(SystemUtil, OpenerHookReplacesTheProgram)
{
    std::string seen;
    SetSystemOpenerHook([&seen](const std::string& link) {
        seen = link;
        return true;
    });
    // The hook receives the link as given, with its space unescaped.
    EXPECT_TRUE(OpenURL(LarkString("https://example.org/a b")));
    SetSystemOpenerHook(nullptr);
    EXPECT_EQ(seen, "https://example.org/a b");
}

TEST(SystemUtil, UserDataFolderFollowsXdg)
{
    {
        EnvVar xdg("XDG_DATA_HOME", "/data/xdg/");
        EnvVar home("HOME", "/home/player");
        // The trailing slash on XDG_DATA_HOME is not doubled, and each part is followed by one
        // slash.
        EXPECT_EQ(ComputeUserDataFolder("Morvi Games", "Glimmerfall"), "/data/xdg/Morvi Games/Glimmerfall/");
    }
    {
        // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
        EnvVar xdg("XDG_DATA_HOME", "relative/share");
        EnvVar home("HOME", "/home/player/");
        EXPECT_EQ(ComputeUserDataFolder("Co", "Game"), "/home/player/.local/share/Co/Game/");
    }
    {
        EnvVar xdg("XDG_DATA_HOME", nullptr);
        EnvVar home("HOME", "/");
        EXPECT_EQ(ComputeUserDataFolder("Co", "Game"), "/.local/share/Co/Game/");
    }
    {
        // No usable HOME: the account's home folder from the password data.
        EnvVar xdg("XDG_DATA_HOME", "");
        EnvVar home("HOME", nullptr);
        std::string folder = ComputeUserDataFolder("Co", "Game");
        EXPECT_NE(folder, "/");
        ASSERT_GT(folder.size(), std::string("/.local/share/Co/Game/").size() - 1);
        // 22 is the length of "/.local/share/Co/Game/", and the size check above keeps the substr
        // start in range.
        EXPECT_EQ(folder.substr(folder.size() - 22), "/.local/share/Co/Game/");
        EXPECT_EQ(folder[0], '/');
    }
}

TEST(SystemUtil, UpdateDepthNeverGoesBelowZero)
{
    SetUpdateDepth(0);
    // false counts the depth up and true counts it down, never below zero.
    EXPECT_EQ(ChangeUpdateDepth(false), 1);
    EXPECT_EQ(ChangeUpdateDepth(false), 2);
    EXPECT_EQ(ChangeUpdateDepth(true), 1);
    EXPECT_EQ(ChangeUpdateDepth(true), 0);
    EXPECT_EQ(ChangeUpdateDepth(true), 0);
    EXPECT_EQ(GetUpdateDepth(), 0);
}

TEST(SystemUtil, ClocksMoveForward)
{
    uint32_t before = GetTicksMs();
    SleepMs(2);
    // A GetTicksMs reading is subtracted from a GetClockMs one, so the test expects both to share
    // one millisecond scale.
    EXPECT_GE(GetClockMs() - before, 2u);
    EXPECT_GT(GetTimeSeconds(), 1600000000);
}
