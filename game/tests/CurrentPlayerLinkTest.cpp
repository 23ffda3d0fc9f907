// The game modes' link to the current player, as the application installs
// it: the defaults without a player, the real profile's settings, power-ups
// and flags with one, and nothing once the application has gone.
#include "MyApp.h"
#include "play/GameLogic.h"
#include "play/PlayerProfileLink.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "tests/support/TestPlatform.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

using namespace Lark;

TEST(CurrentPlayerLink, TheApplicationLinksTheModesToItsCurrentPlayerForItsLife)
{
    // A registry in a file nobody reads: the settings live in memory.
    RegistryRelease();
    RegistryLoad(testing::TempDir() + "CurrentPlayerLink-never-saved.bin");
    {
        MyApp app([](LarkAppBase* base) { return new TestPlatform(base); });
        ASSERT_NE(gCurrentPlayerLink, nullptr);
        PlayerProfileLink* link = gCurrentPlayerLink();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetControlScheme(), PlayerProfileLink::kDefaultControlScheme) << "no player yet";
        EXPECT_FALSE(link->TestFlag(0));
        link->SetFlag(0, true);
        EXPECT_FALSE(link->TestFlag(0)) << "nobody to keep it";

        app.mProfileMgr->mSaveOnAdd = false;
        Profile* made = app.mProfileMgr->AddProfile(LarkString("Ann"), false);
        ASSERT_NE(made, nullptr);
        app.mProfileMgr->SetCurrentProfile(made);
        BulwarkProfile* ann = app.GetCurrentProfile();
        ASSERT_NE(ann, nullptr);
        ann->SetControlScheme(1);
        ann->SetControlLevel(4);
        ann->SetSelectedPowerups(kPowerupGuide);
        // A mode made now reads the player through the same link.
        GameLogic mode(nullptr);
        PlayerProfileLink* active = mode.GetActiveProfile();
        ASSERT_EQ(active, link);
        EXPECT_EQ(mode.GetControlScheme(), 1);
        EXPECT_TRUE(mode.UsesGamePadScheme());
        EXPECT_EQ(active->GetAimingRadius(), 4);
        EXPECT_EQ(active->GetSelectedPowerups(), kPowerupGuide);
        active->SetFlag(2, true);
        EXPECT_TRUE(ann->TestFlag(2)) << "the lesson flags land in the profile";
        EXPECT_TRUE(active->TestFlag(2));
    }
    EXPECT_EQ(gCurrentPlayerLink, nullptr);
    RegistryRelease();
}
