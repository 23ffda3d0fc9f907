/*
 * Builds the trophy definitions from a fixed plan of steps, reading each trophy's threshold,
 * colour, type and decorations from attributes of its string-table entries. Init lays the plan out
 * as caption lists and condition definitions. RunStep then sets the pass state and calls AddTrophy
 * once per definition; each call consumes two string entries, the name and then the description. A
 * malformed attribute throws through DefinitionError, and Init catches this and turns it into
 * mErrorText and a false result. The file also answers lookups by index, page counts, earned
 * counts and page captions.
 */
#include "progress/TrophyMgr.h"

#include "common/LocStrings.h"
#include "core/OakException.h"
#include "graphics/MemoryImage.h"
#include "text/StringFormat.h"

#include <cctype>
#include <cstdlib>

// The definition pass: twelve fixed steps, each with its page captions, its
// first string-table entry, its condition kinds, game mode and colours.

namespace Lark
{

namespace
{

constexpr int kGold = TrophyInfo::kGold;
constexpr int kSilver = TrophyInfo::kSilver;
constexpr int kBronze = TrophyInfo::kBronze;

// Caption counters.
constexpr int kNoCounter = -1;
constexpr int kAdventurePages = 0;
constexpr int kChallengePages = 1;
constexpr int kLevelPages = 2;

// Kept in the order of TrophyInfo::Type, so that ReadType can return the match's position plus
// one.
const char* const kTypeNames[] = {"BeerGlass", "BigTower", "Bowl", "Goblet", "Medal", "SmallTower", "WineGlass"};

// The power-ups of the challenge's power-up trophies, in trophy order:
// Border, Guide, StickyPaddle, KatamariBall, MultiBall, LaserBall,
// BulletTime, GrowPaddle, TractorBeam, ExplosiveBall, Boost.
const int kPowerupTrophyBits[] = {1024, 1, 4, 16, 64, 32, 2, 512, 256, 8, 2048};

}

// One step of the definition pass: its page captions, its first string id, its game mode and its
// trophy definitions in index order.
struct TrophyMgr::Step
{
    struct Caption
    {
        int mTextId;
        int mCounter; // kNoCounter: the text as it stands
        // Passed to the caption text as the total, next to the counter's new value.
        const char* mTotal;
    };
    struct Def
    {
        int mKind;
        int mSequence; // -1: the step's running number
        int mColour;
    };
    std::vector<Caption> mCaptions;
    int mFirstStringId;
    int mMode;
    std::vector<Def> mDefs;
};

TrophyMgr::TrophyMgr(LarkAppBase* app) : mApp(app) {}

TrophyMgr::~TrophyMgr()
{
    ReleaseImages();
}

// Filled only once; later Init calls keep the maps. Some names are unions of other names' bits.
// For example, Base1b 0x240000 is Base1 0x40000 plus 0x200000, and BigStar+ 0x6 is BigStar 0x2
// plus TinyStars3 0x4.
void TrophyMgr::FillNameMaps()
{
    if (!mFlairNames.empty())
        return;
    mFlairNames = {{"Bowl", 0x1},          {"Drum", 0x2},          {"DrumHandle1", 0x4},  {"DrumHandle2", 0x8},
                   {"DrumHandle3", 0x10},  {"DrumHandle4", 0x20},  {"DrumHandle5", 0x40}, {"DrumHandle6", 0x80},
                   {"Handle1", 0x100},     {"Handle2", 0x200},     {"Handle3", 0x400},    {"Handle4", 0x800},
                   {"Handle5", 0x1000},    {"Handle6", 0x2000},    {"Lid", 0x4000},       {"Star", 0x8000},
                   {"Wheat", 0x10000},     {"WheatV", 0x20000},    {"Base1", 0x40000},    {"Base2", 0x80000},
                   {"Base3", 0x100000},    {"Base1b", 0x240000},   {"Base2b", 0x280000},  {"Base3b", 0x300000},
                   {"Mid1", 0x400000},     {"Mid2", 0x800000},     {"Mid3", 0x1000000},   {"Mid4", 0x2000000}};
    mMedalNames = {{"Medal", 0x1},      {"BigStar", 0x2},     {"BigStar+", 0x6},  {"Eagle", 0x8},
                   {"EagleW", 0x28},    {"Eagle+", 0x18},     {"EagleW+", 0x38},  {"MedStar1+", 0x140},
                   {"MedStar2", 0x80},  {"MedStar2+", 0x280}, {"Wheat", 0x400},   {"EagleWheat", 0x20},
                   {"TinyStars1", 0x100}, {"TinyStars2", 0x200}, {"MedStar1", 0x40}, {"TinyStars3", 0x4}, {"TinyStars4", 0x10}};
}

bool TrophyMgr::Init()
{
    // Every Init starts from scratch. Trophies still held by reference elsewhere outlive the clear
    // of mTrophies.
    mErrorText.clear();
    for (int& counter : mCaptionCounters)
        counter = 0;
    mCountableTrophies = 0;
    mTrophies.clear();
    mPageCaptions.clear();
    FillNameMaps();

    using C = Step::Caption;
    using D = Step::Def;
    // A sequence of -1 makes RunStep give each trophy its position within the step.
    auto repeat = [](int kind, int n, int colour) { return std::vector<D>(static_cast<size_t>(n), D{kind, -1, colour}); };
    auto join = [](std::vector<D> a, const std::vector<D>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<Step> steps;
    // Each trophy consumes two string ids. This step's eight trophies use 587 to 602, and the next
    // step starts at 603. The whole plan defines 121 trophies in 16 pages of eight, with one
    // caption per page.
    steps.push_back({{C{451, kNoCounter, ""}}, 587, -1, repeat(1, 8, kGold)});
    steps.push_back({{C{452, kNoCounter, ""}}, 603, -1, repeat(2, 8, kGold)});
    steps.push_back({{C{454, kNoCounter, ""}}, 619, -1, repeat(16, 8, kGold)});
    steps.push_back({{C{453, kNoCounter, ""}}, 635, -1, repeat(17, 8, kGold)});
    // Four pages of stages: silver then gold trophies for four ranks at a
    // time, and last the thirteenth rank with the trophies for several ranks.
    Step stages{{}, 459, 1, {}};
    // All four captions advance the adventure counter, so these pages read 1 to 4 of 6. The kind 9
    // and 10 steps bring it to 6.
    for (int page = 0; page < 4; ++page)
        stages.mCaptions.push_back(C{455, kAdventurePages, "6"});
    // Each group of four ranks gets its silver trophies (kind 11) and then its gold ones (kind
    // 12), with the rank as the sequence. That fills one page of eight per group. The thirteenth
    // rank and kinds 3 and 4 fill the fourth page.
    for (int group = 0; group < 3; ++group)
    {
        for (int rank = 4 * group; rank < 4 * group + 4; ++rank)
            stages.mDefs.push_back(D{11, rank, kSilver});
        for (int rank = 4 * group; rank < 4 * group + 4; ++rank)
            stages.mDefs.push_back(D{12, rank, kGold});
    }
    stages.mDefs.push_back(D{11, 12, kSilver});
    stages.mDefs = join(stages.mDefs, repeat(3, 3, kSilver));
    stages.mDefs.push_back(D{12, 12, kGold});
    stages.mDefs = join(stages.mDefs, repeat(4, 3, kGold));
    steps.push_back(stages);
    // The default colour by position within the step; a "color" attribute on the entry overrides
    // it.
    const int scoreColours[] = {kBronze, kBronze, kSilver, kSilver, kSilver, kGold, kGold, kGold};
    for (int kind : {9, 10})
    {
        Step step{{C{455, kAdventurePages, "6"}}, kind == 9 ? 555 : 571, 1, {}};
        for (int colour : scoreColours)
            step.mDefs.push_back(D{kind, -1, colour});
        steps.push_back(step);
    }
    steps.push_back({{C{456, kLevelPages, "2"}}, 523, 2, join(repeat(5, 4, kSilver), repeat(6, 4, kGold))});
    steps.push_back({{C{456, kLevelPages, "2"}}, 539, 2, join(repeat(7, 4, kGold), repeat(8, 4, kGold))});
    // Two captions, because the step's sixteen trophies (11 power-up, 2 of kind 14, 3 of kind 15)
    // fill two pages.
    Step challenge{{C{457, kChallengePages, "3"}, C{457, kChallengePages, "3"}}, 667, 5, {}};
    for (int bit : kPowerupTrophyBits)
        challenge.mDefs.push_back(D{13, bit, kGold});
    challenge.mDefs = join(challenge.mDefs, join(repeat(14, 2, kGold), repeat(15, 3, kGold)));
    steps.push_back(challenge);
    steps.push_back({{C{457, kChallengePages, "3"}}, 651, 5, repeat(18, 8, kGold)});
    steps.push_back({{C{458, kNoCounter, ""}}, 699, -1, repeat(19, 1, kGold)});

    // A DefinitionError throws out of RunStep. The trophies and captions added before it remain.
    try
    {
        for (const Step& step : steps)
            RunStep(step);
    }
    catch (const OakException& e)
    {
        mErrorText = e.what();
        return false;
    }
    return true;
}

// With no counter, the text is used as it stands. Otherwise the counter is advanced first and
// formatted with the total. For example, the third stage caption goes from 2 to 3 and reads with
// "3" and "6".
void TrophyMgr::AddCaption(int textId, int* counter, const char* total)
{
    if (counter == nullptr)
    {
        mPageCaptions.push_back(GetLocString(textId));
        return;
    }
    ++*counter;
    mPageCaptions.push_back(GetLocStringFormatted(textId, IntToLarkString(*counter), LarkString(total)));
}

void TrophyMgr::RunStep(const Step& step)
{
    for (const Step::Caption& caption : step.mCaptions)
        AddCaption(caption.mTextId, caption.mCounter == kNoCounter ? nullptr : &mCaptionCounters[caption.mCounter],
                   caption.mTotal);
    // mDefaultCount stays 0, so a trophy without a "count" attribute has a threshold of 0.
    mNextSequence = 0;
    mDefaultCount = 0;
    mCurrentMode = step.mMode;
    mNextStringId = step.mFirstStringId;
    for (size_t i = 0; i < step.mDefs.size(); ++i)
    {
        const Step::Def& def = step.mDefs[i];
        mCurrentKind = def.mKind;
        // Ranks and power-up bits where the kind needs them, else the
        // trophy's number within its step.
        mNextSequence = def.mSequence >= 0 ? def.mSequence : static_cast<int>(i);
        AddTrophy(def.mKind, mNextSequence, def.mColour);
    }
}

// Digit grouping is used unless the entry's "comma" attribute is 0.
LarkString TrophyMgr::FormatCountText(int textId, int count) const
{
    const LarkString number =
        GetLocAttrInt(textId, "comma", 1) != 0 ? FormatGroupedInt(count) : IntToLarkString(count);
    return GetLocStringFormatted(textId, number);
}

void TrophyMgr::DefinitionError(int stringId, const std::string& detail) const
{
    // Always throws, naming the entry and the problem.
    ThrowOakException("TrophyMgr: %s - %s", GetLocStringName(stringId).c_str(), detail.c_str());
}

// Text with a leading digit is read as a number and clamped to 1 to 7, so "0" gives 1 and "9"
// gives 7. Otherwise the text must equal a type name, case aside. Any other text, including none,
// reaches DefinitionError.
int TrophyMgr::ReadType(int stringId) const
{
    const std::string& text = GetLocAttrString(stringId, "trophy");
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])))
    {
        // The leading digits; "7x" is 7.
        long number = std::strtol(text.c_str(), nullptr, 10);
        if (number < 1)
            return 1;
        return number > 7 ? 7 : static_cast<int>(number);
    }
    for (int i = 0; i < 7; ++i)
        if (StrCompareNoCase(text.c_str(), kTypeNames[i]) == 0)
            return i + 1;
    DefinitionError(stringId, "Unknown trophy type: " + text);
}

// Splits the attribute at commas, spaces and tabs, skipping empty pieces that come from doubled
// separators. It ORs the looked-up bits together, ignoring case, so "Star, Lid" gives 0xC000. An
// unknown name throws.
uint32_t TrophyMgr::ReadBits(int stringId, const char* attribute,
                             const std::map<std::string, uint32_t, NoCaseLess>& names) const
{
    const std::string& text = GetLocAttrString(stringId, attribute);
    uint32_t bits = 0;
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t end = text.find_first_of(", \t", pos);
        const std::string name = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (name.empty())
            continue;
        auto it = names.find(name);
        if (it == names.end())
            DefinitionError(stringId, "Unknown flair: " + name);
        bits |= it->second;
    }
    return bits;
}

void TrophyMgr::AddTrophy(int kind, int sequence, int defaultColour)
{
    const int stringId = mNextStringId;
    mNextStringId += 2;
    RefPtr<TrophyInfo> trophy = new TrophyInfo();
    // The position in mTrophies, which is also the profile's trophy bit and the index into the
    // id-name table.
    trophy->mIndex = static_cast<int>(mTrophies.size());
    trophy->mStringId = stringId;
    trophy->mKind = kind;
    trophy->mSequence = sequence;
    ++mNextSequence;
    trophy->mMode = mCurrentMode;
    trophy->mCount = GetLocAttrInt(stringId, "count", mDefaultCount);
    trophy->mName = GetLocString(stringId);
    trophy->mDescription = GetLocString(stringId + 1);
    // If either text has a placeholder, both texts are rebuilt with the count.
    if (trophy->mName.Find("%s") >= 0 || trophy->mDescription.Find("%s") >= 0)
    {
        trophy->mName = FormatCountText(stringId, trophy->mCount);
        trophy->mDescription = FormatCountText(stringId + 1, trophy->mCount);
    }
    const int colour = GetLocAttrInt(stringId, "color", 0);
    // Attribute values 1 to 3 map to gold, silver and bronze; any other value keeps the step's
    // default.
    trophy->mColour = colour >= 1 && colour <= 3 ? colour - 1 : defaultColour;
    trophy->mType = ReadType(stringId);
    trophy->mFlairBits = ReadBits(stringId, "flair", mFlairNames);
    trophy->mMedalBits = ReadBits(stringId, "medal", mMedalNames);
    // A medal type always carries the base medal bit, whatever the attribute says.
    if (trophy->mType == TrophyInfo::kMedal)
        trophy->mMedalBits |= 1;
    // The sort key feeds OrderNewTrophies, which sorts in descending order. Kind 10 uses the
    // negated count, so a lower shot limit sorts first. Kinds 11 to 13 order by rank or power-up
    // bit.
    switch (kind)
    {
    case 10:
        trophy->mSortKey = -trophy->mCount;
        break;
    case 11:
    case 12:
    case 13:
        trophy->mSortKey = sequence;
        break;
    case 14:
    case 19:
        trophy->mSortKey = 0;
        break;
    default:
        trophy->mSortKey = trophy->mCount;
        break;
    }
    // The kind-19 trophy is left out of the countable total, matching CountEarned.
    if (kind != 19)
        ++mCountableTrophies;
    mTrophies.push_back(trophy);
}

TrophyInfo* TrophyMgr::GetTrophy(int index, bool buildPicture)
{
    if (index < 0 || index >= static_cast<int>(mTrophies.size()))
        return nullptr;
    TrophyInfo* trophy = mTrophies[static_cast<size_t>(index)].Get();
    if (buildPicture)
        trophy->GetImage(*this);
    return trophy;
}

// Linear search by mIndex. Because mIndex is the position, it finds the same trophy as GetTrophy
// without building a picture.
TrophyInfo* TrophyMgr::FindTrophy(int index) const
{
    for (const RefPtr<TrophyInfo>& trophy : mTrophies)
        if (trophy->mIndex == index)
            return trophy.Get();
    return nullptr;
}

int TrophyMgr::GetPageCount() const
{
    if (mTrophies.empty())
        return 1;
    // Rounds up to whole pages: 121 trophies give 120 / 8 + 1 = 16. An empty list still reports
    // one page.
    return (static_cast<int>(mTrophies.size()) - 1) / kTrophiesPerPage + 1;
}

int TrophyMgr::CountEarned() const
{
    int earned = 0;
    for (const RefPtr<TrophyInfo>& trophy : mTrophies)
        if (trophy->mEarned && trophy->mKind != 19)
            ++earned;
    return earned;
}

const LarkString& TrophyMgr::GetPageCaption(int page) const
{
    // Out-of-range pages get a reference to this static, which stays valid.
    static const LarkString kEmpty;
    if (page < 0 || page >= static_cast<int>(mPageCaptions.size()))
        return kEmpty;
    return mPageCaptions[static_cast<size_t>(page)];
}

}
