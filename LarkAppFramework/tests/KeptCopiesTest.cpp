// Copies of damaged player files: every file that keeps its damaged bytes
// aside (the settings, the user file list, the players list, a profile, a
// score list), and the copies kept before a value is put right, keep the
// copy of an earlier damage when the file is damaged again, and a copy is
// kept while any number is free.
#include "files/KeptCopies.h"

#include "app/UserDataMgr.h"
#include "profiles/HighScoreList.h"
#include "tests/support/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Lark;
using namespace ProfileTest;

namespace
{
std::string Long(int32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char(uint32_t(value) >> (8 * i));
    return bytes;
}

// A list of one player, of format 2, whose last id no file name holds.
std::string ListWithLastIdTop(const std::string& name)
{
    return Long(2) + Long(0x7FFFFFFF) + Long(1) + Long(3) + char(name.size()) + '\0' + name + Long(1);
}

// A profile of version 13 whose score is below what can be right.
std::string ProfileWithScore(int32_t score)
{
    return Long(13) + Long(score) + Long(0);
}
}

TEST(KeptCopies, EveryCopyOfADamagedFileSurvivesASecondDamage)
{
    struct Case
    {
        const char* mWhat;
        std::string mFile; // below the test's root
        std::string mFirst;
        std::string mSecond;
        // Reads the file as the program does; the copy it reported (full path).
        std::function<std::string(Files&)> mRead;
    };
    auto reported = [](Files& files) {
        return files.mReports.empty() ? std::string() : files.mReports.back().mAside;
    };
    const Case cases[] = {
        {"settings", "settings.bin", "", "abc",
         [](Files& files) {
             std::string aside;
             SetRegistryReportHook([&aside](const UserFileReport& report) { aside = report.mAside; });
             RegistryRelease();
             RegistryLoad(files.mRoot.Path("settings.bin"));
             SetRegistryReportHook(nullptr);
             return aside;
         }},
        // An empty one tracks nothing: it is no damage.
        {"user file list", "data/userdatamgr.dat", "xy", "abc",
         [](Files& files) {
             UserDataMgr registry(&files.mApp);
             registry.SetTracking(true);
             registry.Load();
             const std::string& line = registry.GetLastReport();
             const size_t at = line.find("kept as ");
             return at == std::string::npos ? std::string() : line.substr(at + 8, line.find(',', at) - at - 8);
         }},
        {"players list", "data/users/users.dat", "", "abc",
         [reported](Files& files) {
             TestProfileMgr manager(&files.mApp);
             manager.LoadProfiles(LarkString());
             return reported(files);
         }},
        {"players list put right", "data/users/users.dat", ListWithLastIdTop("Ann"), ListWithLastIdTop("Bo"),
         [reported](Files& files) {
             TestProfileMgr manager(&files.mApp);
             manager.LoadProfiles(LarkString());
             return reported(files);
         }},
        {"profile", "data/users/user4.dat", "", "abc",
         [reported](Files& files) {
             RefPtr<TestProfile> profile = new TestProfile();
             profile->mId = 4;
             profile->Load();
             return reported(files);
         }},
        {"profile put right", "data/users/user4.dat", ProfileWithScore(-40), ProfileWithScore(-7),
         [reported](Files& files) {
             RefPtr<TestProfile> profile = new TestProfile();
             profile->mId = 4;
             profile->Load();
             return reported(files);
         }},
        {"score list", "data/users/ChallengeScores.dat", "", "abc",
         [reported](Files& files) {
             RefPtr<HighScoreList> list = new HighScoreList();
             list->mFileName = "users/ChallengeScores.dat";
             list->Load();
             return reported(files);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        Files files;
        const std::string path = files.mRoot.Path(c.mFile);
        files.mRoot.Write(c.mFile, c.mFirst);
        EXPECT_EQ(c.mRead(files), path + ".bad");
        files.mRoot.Write(c.mFile, c.mSecond);
        EXPECT_EQ(c.mRead(files), path + ".bad2");
        EXPECT_EQ(ReadBytes(path + ".bad"), c.mFirst);
        EXPECT_EQ(ReadBytes(path + ".bad2"), c.mSecond);
        // A stray copy at the highest number (put there by hand): the next
        // damage is still kept, below it, and the stray copy stays.
        const std::string stray = KeptCopyPath(path, ".bad", kMaxKeptCopies);
        files.mRoot.Write(c.mFile + ".bad" + std::to_string(kMaxKeptCopies), "stray");
        files.mRoot.Write(c.mFile, c.mFirst);
        EXPECT_EQ(c.mRead(files), path + ".bad3");
        EXPECT_EQ(ReadBytes(path + ".bad3"), c.mFirst);
        EXPECT_EQ(ReadBytes(stray), "stray");
    }
}
