// The game's own string table (data/properties/strings.xml) read through the
// game's lookups: every number the game reads holds what its reader needs.

#include "common/LocStrings.h"
#include "common/PowerupBits.h"
#include "dialogs/PowerupButton.h"
#include "dialogs/PowerupDialog.h"
#include "play/TutorialDialog.h"

#include "parse/Localizer.h"
#include "parse/PropertiesParser.h"
#include "parse/PropertyTarget.h"
#include "files/FileUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

class StringTableData : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ClearLocDefines();
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
    }
    static void TearDownTestSuite() { GetStringTable().Clear(); }

    static std::string Text(int number) { return GetLocString(number).ToUTF8(); }
    static bool StartsWithNoCase(const std::string& text, const std::string& prefix)
    {
        return text.size() >= prefix.size() && StrCompareNoCase(text.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
    }
};

// Names separated by commas and blanks, as the trophy pictures read them.
std::vector<std::string> SplitNames(const std::string& list)
{
    std::vector<std::string> names;
    std::string name;
    for (char c : list + ",")
    {
        if (c == ',' || c == ' ' || c == '\t')
        {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        }
        else
            name += c;
    }
    return names;
}

bool InNoCase(const std::string& name, const std::set<std::string>& names)
{
    for (const std::string& n : names)
    {
        if (StrCompareNoCase(n.c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

}

TEST_F(StringTableData, HoldsEveryNumberWithTheFixedTexts)
{
    EXPECT_EQ(GetStringTable().GetCount(), 1297);
    EXPECT_EQ(Text(0), "OK");
    EXPECT_EQ(Text(1), "Cancel");
    EXPECT_EQ(Text(2), "Yes");
    EXPECT_EQ(Text(3), "No");
    ASSERT_FALSE(Text(6).empty());
    EXPECT_EQ(Text(6)[0], ',') << "the digit-group separator";
    for (int number : {16, 17, 18, 19, 20, 21, 404})
        EXPECT_EQ(GetLocAttrInt(number, "local", 0), 1) << number;
    // The start-up screen's texts, by name.
    for (const char* key : {"Credits_Title", "Menu_Adventure", "Menu_Relax", "Menu_Duel", "Menu_Challenges",
                            "Menu_Options", "Menu_Quit"})
        EXPECT_GE(GetStringTable().GetIndexById(key), 0) << key;
}

// The OK button has one spelling, the button's own (text 0): a text that
// names it ("click OK to play on") writes it so.
TEST_F(StringTableData, TheOkButtonIsSpeltOneWay)
{
    const std::regex word("\\bok(ay)?\\b", std::regex::icase);
    for (int number = 0; number < GetStringTable().GetCount(); ++number)
    {
        const std::string text = Text(number);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
            EXPECT_EQ(it->str(), Text(0)) << number << ": " << text;
    }
}

// The touch icons (kinds 4 to 7) have no pictures on the desktop: no hint
// asks for them.
TEST_F(StringTableData, HintIconsAreDesktopIcons)
{
    int icons = 0;
    for (int number = 0; number < GetStringTable().GetCount(); ++number)
    {
        const int icon = GetLocAttrInt(number, "icon", -1);
        if (icon == -1)
            continue;
        ++icons;
        EXPECT_TRUE(icon >= 1 && icon <= 3) << number << " icon " << icon;
    }
    EXPECT_GT(icons, 0);
}

TEST_F(StringTableData, FormattedTextsCarryTheirPlaceholders)
{
    // number, arguments the game fills in
    const struct
    {
        int number;
        int args;
    } cases[] = {{25, 1},  {40, 1},  {57, 1},  {59, 1},  {66, 2},  {71, 1},  {72, 1},  {78, 1},  {102, 1},
                 {105, 2}, {188, 2}, {221, 1}, {285, 1}, {295, 2}, {296, 3}, {297, 1}, {298, 1}, {300, 1},
                 {302, 2}, {318, 1}, {320, 1}, {357, 1}, {372, 1}, {388, 1}, {389, 1}, {393, 1}, {394, 1},
                 {411, 2}, {455, 2}, {456, 2}, {457, 2}, {715, 1}, {717, 1}, {726, 3}, {734, 2},
                 {735, 3}, {738, 1}, {1029, 3}, {1036, 3}};
    for (const auto& c : cases)
    {
        const std::string text = Text(c.number);
        for (int a = 1; a <= c.args; ++a)
            EXPECT_NE(text.find("%s" + std::to_string(a)), std::string::npos) << c.number << ": " << text;
    }
}

// Texts that the screens draw as they stand: a "%s" in one of them would
// reach the player unfilled.
TEST_F(StringTableData, TextsDrawnAsTheyStandHoldNoPlaceholder)
{
    const struct
    {
        int first;
        int last;
    } ranges[] = {{85, 89},   {152, 172}, {233, 280}, {705, 714}, {716, 716},
                  {718, 725}, {727, 733}, {736, 737}, {739, 751}, {1043, 1056}};
    for (const auto& range : ranges)
    {
        for (int n = range.first; n <= range.last; ++n)
            EXPECT_EQ(Text(n).find('%'), std::string::npos) << n << ": " << Text(n);
    }
}

// The map's statistics box: each label stands beside its own number.
TEST_F(StringTableData, MapStatisticsLabelsNameTheirNumbers)
{
    const struct
    {
        int number;
        const char* word;
    } labels[] = {{719, "Gold"}, {720, "Silver"}, {718, "Level"}, {721, "Shot"}};
    for (const auto& label : labels)
        EXPECT_NE(Text(label.number).find(label.word), std::string::npos) << label.number << ": " << Text(label.number);
    EXPECT_FALSE(Text(708).empty()) << "the box's heading";
}

// A mission finished below silver has no medal (rank 2): the award's label
// (390, drawn over every result) claims none, and the award's statistics
// box (398), the level list's totals (386) and a saved game's result (342)
// name it alike.
TEST_F(StringTableData, AResultWithoutAMedalIsNamedAlikeEverywhere)
{
    std::string label = Text(390);
    for (char& c : label)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(label.find("medal"), std::string::npos) << "the award's label: " << Text(390);
    const std::string none = Text(342);
    ASSERT_FALSE(none.empty());
    for (int number : {386, 398})
        EXPECT_TRUE(StartsWithNoCase(Text(number), none)) << number << ": " << Text(number) << " / " << none;
}

// A win/loss record is written with its text (wins %s1, losses %s2), or the
// one after it when there were draws (%s3 the draws): the duel award's
// tally (105) and the profile's record against an opponent (295).
TEST_F(StringTableData, WinLossTextsAndTheirDrawnForms)
{
    for (int id : {105, 295})
    {
        const std::string plain = Text(id), drawn = Text(id + 1);
        EXPECT_NE(plain.find("%s1"), std::string::npos) << id << ": " << plain;
        EXPECT_NE(plain.find("%s2"), std::string::npos) << id << ": " << plain;
        EXPECT_EQ(plain.find("%s3"), std::string::npos) << id << ": " << plain;
        for (const char* hole : {"%s1", "%s2", "%s3"})
            EXPECT_NE(drawn.find(hole), std::string::npos) << id + 1 << ": " << drawn;
    }
}

// A power-up's tool-tip (heading, body, footer) and its hint name the same
// power-up, and no two power-ups share a heading.
TEST_F(StringTableData, PowerupTipsAndHintsNameTheSamePowerup)
{
    const PowerupBits bits[] = {kPowerupGuide,       kPowerupBulletTime, kPowerupStickyPaddle, kPowerupExplosiveBall,
                                kPowerupKatamariBall, kPowerupLaserBall,  kPowerupMultiBall,    kPowerupTractorBeam,
                                kPowerupGrowPaddle,  kPowerupBorder,     kPowerupBoost,        kPowerupShuffle,
                                kPowerupDoOver,      kPowerupBonusBall};
    std::set<std::string> headings;
    for (PowerupBits bit : bits)
    {
        const int id = PowerupButton::GetTextId(bit);
        const std::string heading = Text(id);
        ASSERT_FALSE(heading.empty()) << id;
        EXPECT_TRUE(headings.insert(heading).second) << "two power-ups are called " << heading;
        EXPECT_FALSE(Text(id + 1).empty()) << id + 1;
        EXPECT_NE(Text(id + 1), heading) << id + 1;
        if (bit != kPowerupShuffle)
        {
            EXPECT_FALSE(Text(id + 2).empty()) << "footer " << id + 2;
        }
        const std::string hint = Text(TutorialDialog::PowerupTextId(bit));
        EXPECT_EQ(hint.rfind(heading + ":", 0), 0u) << std::hex << bit << ": tip " << heading << ", hint " << hint;
    }
}

// The control dialog: each steering choice, the option and the hints that
// explain them speak of the same way of steering.
TEST_F(StringTableData, ControlChoicesAndTheirHintsAgree)
{
    const struct
    {
        int label;
        const char* labelWord;
        int hint;
        const char* hintWord;
    } choices[] = {{156, "up and down", 167, "up and down"},
                   {157, "left and right", 168, "left and right"},
                   {158, "any direction", 169, "up or left"},
                   {159, "faces", 170, "face"},
                   {160, "points", 171, "point"},
                   {155, "centre", 172, "centre"}};
    for (const auto& c : choices)
    {
        EXPECT_NE(Text(c.label).find(c.labelWord), std::string::npos) << c.label << ": " << Text(c.label);
        EXPECT_NE(Text(c.hint).find(c.hintWord), std::string::npos) << c.hint << ": " << Text(c.hint);
    }
    std::set<std::string> speeds;
    for (int n = 161; n <= 165; ++n)
        EXPECT_TRUE(speeds.insert(Text(n)).second) << n;
}

// Two machines meet only when each player has typed the other's address:
// the address entry (49) tells both players so, and the wait after Connect
// (61) tells what the other player still has to do.
TEST_F(StringTableData, TheAddressEntrySaysBothPlayersTypeTheOthersAddress)
{
    const struct
    {
        int number;
        std::vector<std::string> words;
    } texts[] = {{49, {"both", "other's address", "connect"}}, {61, {"your address", "connect"}}};
    for (const auto& t : texts)
    {
        std::string text = Text(t.number);
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& word : t.words)
            EXPECT_NE(text.find(word), std::string::npos) << t.number << " lacks \"" << word << "\": " << Text(t.number);
    }
}

// The duel dialog's network hint: a lead-in and one of three tips, read
// as one sentence however the lead-in ends.
TEST_F(StringTableData, NetworkHintKeepsItsBlank)
{
    for (int tip = 86; tip <= 88; ++tip)
    {
        const std::string joined = PowerupDialog::JoinNetHint(GetLocString(85), GetLocString(tip)).ToUTF8();
        EXPECT_EQ(joined, Text(85) + " " + Text(tip)) << tip;
    }
    const struct
    {
        const char* leadIn;
        const char* tip;
        const char* expected;
    } cases[] = {{"Tip:", "Go", "Tip: Go"}, {"Tip: ", "Go", "Tip: Go"}, {"Tip:", "", "Tip:"}, {"", "Go", "Go"}};
    for (const auto& c : cases)
        EXPECT_EQ(PowerupDialog::JoinNetHint(LarkString(c.leadIn), LarkString(c.tip)).ToUTF8(), c.expected) << c.leadIn;
}

TEST_F(StringTableData, HelpHasSevenPagesWithOneReplayAndOneKeyboardPage)
{
    std::vector<int> pages;
    int replay = 0, keyboard = 0;
    for (int number = 1091; number <= 1154; ++number)
    {
        const std::string& name = GetLocStringName(number);
        ASSERT_FALSE(name.empty()) << number << " would end its page early";
        if (!StartsWithNoCase(name, "Page"))
            continue;
        pages.push_back(number);
        const std::string& type = GetLocAttrString(number, "type");
        replay += StrCompareNoCase(type.c_str(), "replay") == 0;
        keyboard += StrCompareNoCase(type.c_str(), "keyboard") == 0;
    }
    EXPECT_EQ(pages, (std::vector<int>{1091, 1096, 1105, 1112, 1121, 1132, 1142}));
    EXPECT_EQ(replay, 1);
    EXPECT_EQ(keyboard, 1);
}

TEST_F(StringTableData, CreditsRunToAnEmptyEntryBeforeTheGallery)
{
    int k = 1166;
    for (; !Text(k).empty(); ++k)
    {
        const int type = GetLocAttrInt(k, "type", 0);
        EXPECT_TRUE(type >= 1 && type <= 4) << k;
    }
    EXPECT_GT(k, 1166);
    EXPECT_LT(k, 1227);
    int hats = 0;
    for (int n = 1228; n <= 1254; n += 2)
    {
        EXPECT_FALSE(Text(n).empty()) << n;
        EXPECT_FALSE(Text(n + 1).empty()) << n + 1;
        const int orb = GetLocAttrInt(n, "orb", 0);
        EXPECT_TRUE(orb >= 1 && orb <= 3) << n;
        hats += GetLocAttrInt(n, "hat", 0) == 1;
    }
    EXPECT_EQ(hats, 1) << "one picture carries the hat toggle";
    for (int n : {1156, 1157, 1165, 1227, 1256, 1257, 1258, 1263})
        EXPECT_FALSE(Text(n).empty()) << n;
}

TEST_F(StringTableData, StagesAndMissionsAreNamed)
{
    for (int n = 739; n <= 751; ++n)
        EXPECT_FALSE(Text(n).empty()) << n;
    std::set<std::string> missions;
    for (int n = 752; n <= 1025; n += 2)
    {
        EXPECT_FALSE(Text(n + 1).empty()) << n + 1;
        EXPECT_TRUE(missions.insert(Text(n)).second) << "mission name twice: " << Text(n);
    }
    EXPECT_EQ(missions.size(), 137u);
}

TEST_F(StringTableData, EveryTrophyHasAValidLook)
{
    const std::set<std::string> shapes = {"BeerGlass", "BigTower", "Bowl", "Goblet", "Medal", "SmallTower", "WineGlass"};
    const std::set<std::string> flairs = {"Bowl",   "Drum",   "DrumHandle1", "DrumHandle2", "DrumHandle3", "DrumHandle4",
                                          "DrumHandle5", "DrumHandle6", "Handle1", "Handle2", "Handle3", "Handle4",
                                          "Handle5", "Handle6", "Lid",    "Star",   "Wheat",  "WheatV", "Base1",
                                          "Base2",  "Base3",  "Base1b", "Base2b", "Base3b", "Mid1",   "Mid2",
                                          "Mid3",   "Mid4"};
    const std::set<std::string> medals = {"Medal",    "BigStar",   "BigStar+", "Eagle",     "EagleW",     "Eagle+",
                                          "EagleW+",  "MedStar1",  "MedStar1+", "MedStar2", "MedStar2+", "Wheat",
                                          "EagleWheat", "TinyStars1", "TinyStars2", "TinyStars3", "TinyStars4"};
    // First name entry and trophy count of each definition step.
    const struct
    {
        int first;
        int count;
    } steps[] = {{587, 8}, {603, 8}, {619, 8}, {635, 8}, {459, 32}, {555, 8},
                 {571, 8}, {523, 8}, {539, 8}, {667, 16}, {651, 8}, {699, 1}};
    int trophies = 0;
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.count; ++i, ++trophies)
        {
            const int n = step.first + 2 * i;
            EXPECT_FALSE(Text(n).empty()) << n;
            EXPECT_FALSE(Text(n + 1).empty()) << n + 1;
            const std::string& shape = GetLocAttrString(n, "trophy");
            EXPECT_TRUE(InNoCase(shape, shapes) || (!shape.empty() && std::isdigit(static_cast<unsigned char>(shape[0]))))
                << n << " trophy=" << shape;
            const int colour = GetLocAttrInt(n, "color", 1);
            EXPECT_TRUE(colour >= 1 && colour <= 3) << n;
            EXPECT_GE(GetLocAttrInt(n, "count", 0), 0) << n;
            for (const std::string& flair : SplitNames(GetLocAttrString(n, "flair")))
                EXPECT_TRUE(InNoCase(flair, flairs)) << n << " flair " << flair;
            for (const std::string& medal : SplitNames(GetLocAttrString(n, "medal")))
                EXPECT_TRUE(InNoCase(medal, medals)) << n << " medal " << medal;
            // A count shown in the name is shown in the description too.
            if (Text(n).find("%s1") != std::string::npos)
            {
                EXPECT_NE(Text(n + 1).find("%s1"), std::string::npos) << n + 1;
            }
        }
    }
    EXPECT_EQ(trophies, 121);
}

namespace
{

// Records what a properties file sets.
struct RecordedProperties : PropertyTarget
{
    std::map<std::string, std::string> mStrings;
    std::map<std::string, bool> mBooleans;
    std::map<std::string, int> mIntegers;
    void SetString(const std::string& id, const LarkString& value) override { mStrings[id] = value.ToUTF8(); }
    void SetBoolean(const std::string& id, bool value) override { mBooleans[id] = value; }
    void SetInteger(const std::string& id, int value) override { mIntegers[id] = value; }
    void SetDouble(const std::string&, double) override {}
};

}

// The start-up parameters: the network duel offered, the developer flags
// off, the loading screen's usual delay, and no partner logos.
TEST(GameParamsData, NetDuelOnDeveloperFlagsOffAndNoPartnerIsShown)
{
    RecordedProperties props;
    PropertiesParser parser(&props);
    ASSERT_TRUE(parser.ParsePropertiesFile(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/params.xml"))
        << parser.GetErrorText().ToUTF8();
    const std::map<std::string, bool> flags = {
        {"FullScreen", false}, {"NetDuel", true}, {"Cheat", false}, {"DebugOn", false}};
    EXPECT_EQ(props.mBooleans, flags);
    EXPECT_EQ(props.mIntegers["FSDelay"], 150);
    for (const auto& entry : props.mStrings)
        EXPECT_NE(entry.first.rfind("PartnerImage", 0), 0u) << entry.first;
}
