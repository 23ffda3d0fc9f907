/*
 * Parses the level-definition document into adventure missions, par values, balance curves,
 * challenge settings and a powerup unlock order, then derives each mission's gold, silver and ball
 * targets. HandleDocument drives it: Reset restores defaults, ParseElements dispatches each start
 * element to a parser, and ApplyBalance runs last, once every mission is known. Par entries go
 * into mParMap, and levels listed inside missions look them up there. Queries then read
 * mAdventure, a lazily built path-to-mission map and the powerup multimap. The challenge-round
 * helpers and the developer file writers draw on the same parsed data, and random choices come
 * from program-wide shuffled pools.
 */
#include "levels/LevelParser.h"
#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"
#include "math/Interpolation.h"
#include "math/MersenneTwister.h"
#include "parse/StringScanner.h"
#include "platform/Platform.h"
#include "text/StringFormat.h"
#include "text/StringUtil.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace Lark
{

namespace
{

// Attribute names of the balance curves, in curve-index order; kBalanceDefaults below holds the
// matching starting value for each.
const char* const kBalanceNames[LevelParser::kBalanceCurveCount] = {
    "GoldParMult", "SilverParMult", "BallsParMult", "BallsParAdd",
    "MinBallsOverGold", "MinBallsOverSilver", "MaxBallsOverSilver", "MaxBalls"};
const float kBalanceDefaults[LevelParser::kBalanceCurveCount] = {0.7f, 1.0f, 2.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f};

// A balance attribute given as this value counts as absent.
constexpr float kAbsentBalance = -100000.0f;

// The random-level pools of the kinds 1, 2 and 3, kept for the life of the
// program so that all choices walk one shuffled pass.
std::vector<std::string> gRandomPools[3];

// Keeps a target within 1..1000: for example 0 or -5 become 1, and 1500 becomes 1000.
int ClampTarget(int value)
{
    if (value <= 0)
        return 1;
    return value > 1000 ? 1000 : value;
}

// Converts to int without undefined behaviour: NaN gives 0, and values beyond the int range
// saturate to INT_MAX or INT_MIN before the cast.
int Trunc(float value)
{
    // Only NaN compares unequal to itself.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31, so anything at or above it is treated as out of
    // range for the cast.
    if (value >= 2147483520.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

// Single-precision "x + 0.5" truncated.
int RoundHalfUp(float value)
{
    // The volatile store rounds the sum to single precision before truncation, so the result does
    // not depend on wider intermediate registers. For example 14.0 gives 14.5, which truncates to
    // 14.
    volatile float sum = value + 0.5f;
    return Trunc(sum);
}

// Walks from the second element upward and swaps each element k with the one at an index drawn by
// RandomIntBelow(k + 1).
void ShuffleNames(std::vector<std::string>& names)
{
    for (size_t k = 1; k < names.size(); ++k)
        std::swap(names[k], names[RandomIntBelow(static_cast<uint32_t>(k + 1))]);
}

// Sorts case-insensitively, then keeps one entry of each run that differs only in case, so "A.bin"
// and "a.bin" collapse to one.
void SortUniqueNoCase(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(), NoCaseLess());
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::string& a, const std::string& b) {
                                return StrCompareNoCase(a.c_str(), b.c_str()) == 0;
                            }),
                names.end());
}

// An attribute value for an XML file; level paths may hold '&', '"', '<'.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Writes text to "levels/" + name in the user data folder through a
// temporary file; false when it cannot.
bool WriteDeveloperFile(const std::string& name, const std::string& text)
{
    // Writing is only attempted when the app exists and debug keys are on.
    if (gLarkApp == nullptr || !gLarkApp->mDebugKeys)
        return false;
    if (GetAppDataDir().empty())
        return false;
    // Through a fresh temporary file, so that whatever a player left at the
    // name (a pipe, a link) is neither waited for nor written through.
    const std::string path = GetAppDataDir() + "levels/" + name;
    return WriteBytesToFileMakeDirs(path, text.data(), static_cast<long>(text.size()));
}

}

// Constructing runs Reset, so a new parser already holds the default balance, challenge and
// background values.
LevelParser::LevelParser()
{
    Reset();
}

LevelParser::~LevelParser() = default;

// Returns every parsed collection to empty and every tunable to its default. Each curve of both
// balance kinds becomes a constant from kBalanceDefaults, and a fresh default mission replaces the
// previous one.
void LevelParser::Reset()
{
    mAdventure.clear();
    mLevelMissionMap.clear();
    mMissionIds.clear();
    mParMap.clear();
    mPowerupOrder.clear();
    mDefaultMission = new MissionInfo();
    mDefaultBackgroundPath.clear();
    // One default background and no offset keep the remainder in ParseMission defined even when
    // there is no MiscVals element.
    mNumDefBackgrounds = 1;
    mNumDefBackgroundsOffset = 0;
    mInAdventure = false;
    for (auto& kind : mBalance)
    {
        for (int i = 0; i < kBalanceCurveCount; ++i)
            kind[i].SetConstant(kBalanceDefaults[i]);
    }
    mChallengeBalls.SetConstant(1.0f);
    mChallengeGold = 0.4f;
    mLevelScoreMult = 50;
    mChallengeSilver = 0.6f;
    mPerfectPoints = 4;
    mGoldPoints = 3;
    mSilverPoints = 2;
    mPassPoints = 1;
}

// ApplyBalance must follow ParseElements, because the balance curves are indexed by mission number
// and every mission must exist first.
void LevelParser::HandleDocument()
{
    Reset();
    ParseElements();
    ApplyBalance();
}

// Parses sibling elements until a non-start element appears, and pushes that element back so the
// caller's ExpectEndElement consumes it. ParseAdventure calls this recursively for nested content.
void LevelParser::ParseElements()
{
    while (NextElement(true))
    {
        if (mElement.mKind != ParserElement::kStart)
        {
            PushBackElement();
            return;
        }
        const LarkString& name = mElement.mName;
        if (name.EqualsCString("IncludeFile"))
            HandleIncludeFile();
        else if (name.EqualsCString("IfDef"))
            HandleIfDef();
        else if (name.EqualsCString("Par"))
            ParsePar();
        else if (name.EqualsCString("DefMission"))
            ParseMission(true);
        else if (name.EqualsCString("Mission"))
            ParseMission(false);
        else if (name.EqualsCString("Adventure"))
            ParseAdventure();
        else if (name.EqualsCString("Challenge"))
            ParseChallenge();
        else if (name.EqualsCString("MiscVals"))
            ParseMiscVals();
        else if (name.EqualsCString("NormBalance"))
            ParseBalance(kNormalBalance);
        else if (name.EqualsCString("BossBalance"))
            ParseBalance(kBossBalance);
        else if (name.EqualsCString("PowerupOrder"))
            ParsePowerupOrder();
        else
            ThrowOakException("Unexpected element: %s", name.ToUTF8().c_str());
    }
}

void LevelParser::ParseMission(bool isDefault)
{
    // A DefMission element edits the shared default mission in place. Each Mission element starts
    // from a copy of that default's expressions, so a DefMission only affects the missions that
    // follow it.
    RefPtr<MissionInfo> mission = isDefault ? mDefaultMission : RefPtr<MissionInfo>(new MissionInfo());
    if (!isDefault)
        mission->CopyExpressions(*mDefaultMission);
    mission->ReadAttributes(mElement);
    if (!isDefault)
    {
        if (mission->GetId().empty())
            ThrowOakException("Missing mission id.");
        // Ids must be unique. The mission is registered before its levels are read, so the id is
        // claimed even if a level fails later.
        if (!mMissionIds.emplace(mission->GetId(), mission).second)
            ThrowOakException("Duplicate mission id: %s", mission->GetId().c_str());
    }
    while (NextElement(true))
    {
        if (mElement.mKind != ParserElement::kStart)
        {
            PushBackElement();
            break;
        }
        if (mElement.mName.EqualsCString("IfDef"))
        {
            HandleIfDef();
            continue;
        }
        // Only Level children are allowed, and only in a real mission. A DefMission takes no
        // levels.
        if (isDefault || !mElement.mName.EqualsCString("Level"))
            ThrowOakException("Unexpected element: %s", mElement.mName.ToUTF8().c_str());
        RefPtr<LevelInfo> level = new LevelInfo();
        // required is true, so a level whose path has no earlier Par entry throws here.
        ReadLevelElement(*level, true);
        mission->AddLevel(level.Get());
    }
    // Only missions inside an Adventure element join mAdventure and get a default background. A
    // mission outside it is reachable only by id.
    if (!isDefault)
    {
        if (mInAdventure)
        {
            if (mission->GetBackground().empty())
            {
                // Cycles through the default backgrounds using the mission count before this one
                // is appended. For example, 3 earlier missions, offset 0 and 4 backgrounds give
                // (3+0)%4+1 = 4, which becomes "background4.xml".
                int number = (GetMissionCount() + mNumDefBackgroundsOffset) % mNumDefBackgrounds + 1;
                mission->SetBackground(
                    FormatString("%sbackground%d.xml", mDefaultBackgroundPath.c_str(), number));
            }
            mAdventure.push_back(mission);
        }
        mission->ComputeTargets();
    }
    ExpectEndElement(true);
}

void LevelParser::ReadLevelElement(LevelInfo& level, bool required)
{
    // The par limit is checked before ApplyPar, so the value read from the element itself is
    // validated too.
    level.ReadElement(mElement);
    if (level.GetPar() > LevelInfo::kMaxStoredPar)
        ThrowOakException("Par value above %d for: %s", LevelInfo::kMaxStoredPar, level.GetPath().c_str());
    if (required)
        ApplyPar(level, true);
    ExpectEndElement(true);
}

// Records a standalone par entry keyed by path. Par entries must appear before any mission level
// that needs them.
void LevelParser::ParsePar()
{
    RefPtr<LevelInfo> level = new LevelInfo();
    level->ReadElement(mElement);
    ExpectEndElement(true);
    if (level->GetPath().empty())
        ThrowOakException("Par info requires path.");
    if (level->GetPar() < 1)
        ThrowOakException("Par info requires par value.");
    if (level->GetPar() > LevelInfo::kMaxStoredPar)
        ThrowOakException("Par value above %d for: %s", LevelInfo::kMaxStoredPar, level->GetPath().c_str());
    if (!mParMap.emplace(level->GetPath(), level).second)
        ThrowOakException("Par info already defined for: %s", level->GetPath().c_str());
}

// Copies par data from the matching Par entry onto the level. An empty path returns false even
// when required is set. An unknown path throws when required is set, and otherwise returns false.
bool LevelParser::ApplyPar(LevelInfo& level, bool required) const
{
    if (level.GetPath().empty())
        return false;
    auto entry = mParMap.find(level.GetPath());
    if (entry == mParMap.end())
    {
        if (required)
            ThrowOakException("Par value not found for: %s", level.GetPath().c_str());
        return false;
    }
    level.CopyPar(*entry->second);
    return true;
}

// Marks everything parsed until the matching end element as adventure content. Nested Adventure
// elements are rejected.
void LevelParser::ParseAdventure()
{
    if (mInAdventure)
        ThrowOakException("Already in Adventure tag.");
    mInAdventure = true;
    // The destructor clears the flag on both normal return and exception, so a failed parse cannot
    // leave later missions marked as adventure missions.
    struct Restore
    {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{mInAdventure};
    ParseElements();
    ExpectEndElement(true);
}

void LevelParser::ParseChallenge()
{
    // Each attribute is optional; a missing attribute leaves the current value, which is the Reset
    // default or one set by an earlier Challenge element.
    mElement.GetAttributeFloatOpt("gold", mChallengeGold);
    mElement.GetAttributeFloatOpt("silver", mChallengeSilver);
    mElement.GetAttributeIntOpt("LevelScoreMult", mLevelScoreMult);
    ReadFrameList("balls", mChallengeBalls);
    mElement.GetAttributeIntOpt("PerfectPoints", mPerfectPoints);
    mElement.GetAttributeIntOpt("GoldPoints", mGoldPoints);
    mElement.GetAttributeIntOpt("SilverPoints", mSilverPoints);
    mElement.GetAttributeIntOpt("PassPoints", mPassPoints);
    ExpectEndElement(true);
}

void LevelParser::ParseMiscVals()
{
    std::string path;
    if (mElement.GetAttributeOpt("DefBackgroundPath", path))
    {
        mDefaultBackgroundPath = path;
        SetTrailingSeparator(mDefaultBackgroundPath);
    }
    // Both values are checked before either is stored, so a rejected element leaves the previous
    // settings intact.
    int number = mNumDefBackgrounds;
    int offset = mNumDefBackgroundsOffset;
    mElement.GetAttributeIntOpt("NumDefBackgrounds", number);
    mElement.GetAttributeIntOpt("NumDefBackgroundsOffset", offset);
    // The default backgrounds are numbered from 1 by a remainder: there must
    // be at least one, and the offset may not turn the number negative.
    if (number < 1)
        ThrowOakException("NumDefBackgrounds must be at least 1: %d", number);
    if (offset < 0)
        ThrowOakException("NumDefBackgroundsOffset must not be negative: %d", offset);
    mNumDefBackgrounds = number;
    mNumDefBackgroundsOffset = offset;
    ExpectEndElement(true);
}

// Reads a comma-separated list of value:frame pairs into a curve with 1-based frames. Only the
// first item may omit its frame, which then defaults to 1. For example "1.5, 2:4" stores 1.5 at
// index 0 and 2 at index 3. A missing or empty attribute leaves the curve unchanged. Otherwise the
// curve is first reset to constant 0.
void LevelParser::ReadFrameList(const char* name, GraphVal& curve)
{
    const std::string& text = mElement.GetAttribute(name);
    if (text.empty())
        return;
    curve.SetConstant(0.0f);
    StringScanner scanner(text, ',');
    bool first = true;
    for (;;)
    {
        std::string token = scanner.ReadToken(",", true);
        if (token.empty())
            return;
        float value = 0.0f;
        int frame = 1;
        int fields = std::sscanf(token.c_str(), "%f:%d", &value, &frame);
        if (fields < 1)
            ThrowOakException("Expecting val:frame for %s", name);
        if (fields < 2 && !first)
            ThrowOakException("Missing frame for %s", name);
        if (frame < 1)
            ThrowOakException("Frame can't be <= 0: %s", name);
        curve.SetValue(frame - 1, value);
        first = false;
    }
}

// The jump flag applies to every curve value read from this element.
void LevelParser::ParseBalance(int kind)
{
    bool jump = mElement.GetAttributeBool("jump", false);
    for (int i = 0; i < kBalanceCurveCount; ++i)
        ReadBalanceValue(kind, i, kBalanceNames[i], jump);
    ExpectEndElement(true);
}

// Adds a point to one balance curve at the current mission count, so the value takes effect from
// the next adventure mission. For example, after 5 missions it is set at frame 5, which
// ApplyBalance reads for mission index 5. A value equal to kAbsentBalance, or a missing attribute,
// leaves the curve unchanged.
void LevelParser::ReadBalanceValue(int kind, int index, const char* name, bool jump)
{
    float value = mElement.GetAttributeFloat(name, kAbsentBalance);
    if (value == kAbsentBalance)
        return;
    GraphVal& curve = mBalance[kind][index];
    const int frame = GetMissionCount();
    // With jump set, the curve's last entry is first written at this frame before the new value is
    // set there.
    if (jump)
        curve.SetValue(frame, curve.GetEntry(curve.GetCount() - 1));
    curve.SetValue(frame, value);
}

// Reads text such as "1 Name, 3 Other": a 1-based mission number followed by a powerup name. Each
// entry is stored at the zero-based index number - 1. Parsing stops at the first pair with no
// name, and a powerup may be listed only once.
void LevelParser::ParsePowerupOrder()
{
    ExpectElement(ParserElement::kText, true);
    const std::string text = mElement.mName.ToUTF8();
    StringScanner scanner(text, ',');
    std::set<PowerupBits> listed;
    for (;;)
    {
        int number = scanner.ReadInt(0);
        std::string name = scanner.ReadToken(", ", true);
        scanner.SkipChars(", ");
        if (name.empty())
            break;
        if (number < 1)
            ThrowOakException("Invalid level num: %d (for %s)", number, name.c_str());
        PowerupBits bit = PowerupBitFromName(name);
        if (bit == 0)
            ThrowOakException("Unknown powerup: %s", name.c_str());
        if (!listed.insert(bit).second)
            ThrowOakException("Duplicate powerup: %s", name.c_str());
        mPowerupOrder.emplace(number - 1, bit);
    }
    ExpectEndElement(true);
}

// Fills in the gold, silver and ball targets of every adventure mission from its stored par sum
// and the curve values at its index. Targets set by an expression are kept, but they still pass
// through the silver floor, ball cap and midpoint steps. Worked example with the defaults and par
// sum 20: gold = 14.5→14, silver = 20, balls = 40.5→40, low = 23, no upper cap, and mid = 27 is
// not below silver, so the result is 14/20/40.
void LevelParser::ApplyBalance()
{
    for (int i = 0; i < GetMissionCount(); ++i)
    {
        MissionInfo& mission = *mAdventure[i];
        // Boss missions read the BossBalance curves and all others read the NormBalance curves.
        const GraphVal* curves = mBalance[mission.IsBoss() ? kBossBalance : kNormalBalance];
        auto at = [&](int index) { return curves[index].GetValue(i); };
        const int p = mission.GetStoredParSum();
        int gold = mission.GetTarget(MissionInfo::kGoldTarget);
        int silver = mission.GetTarget(MissionInfo::kSilverTarget);
        int balls = mission.GetBalls();
        if (mission.GetGoldExpression().empty())
            gold = ClampTarget(RoundHalfUp(at(kGoldParMult) * static_cast<float>(p)));
        if (mission.GetSilverExpression().empty())
            silver = ClampTarget(RoundHalfUp(at(kSilverParMult) * static_cast<float>(p)));
        // Silver is never less than gold plus MinBallsOverGold.
        silver = std::max(silver, RoundHalfUp(static_cast<float>(gold) + at(kMinBallsOverGold)));
        if (mission.GetBallsExpression().empty())
        {
            volatile float product = static_cast<float>(p) * at(kBallsParMult);
            balls = RoundHalfUp(product + at(kBallsParAdd));
            int low = RoundHalfUp(static_cast<float>(silver) + at(kMinBallsOverSilver));
            int m = RoundHalfUp(at(kMaxBallsOverSilver));
            // A MaxBallsOverSilver below 1 means no upper limit relative to silver.
            int high = m >= 1 ? silver + m : 1000000;
            // The lower bound wins over the upper one if they cross, and the result is at least 1.
            balls = balls < low ? low : std::min(balls, high);
            if (balls <= 0)
                balls = 1;
        }
        // MaxBalls caps the ball count only when positive, and this cap also applies to
        // expression-set ball counts.
        int maxBalls = Trunc(at(kMaxBalls));
        if (maxBalls > 0 && balls > maxBalls)
            balls = maxBalls;
        // The 64-bit sum cannot overflow. Silver is pulled down to the gold–balls midpoint only
        // when that midpoint lies strictly between gold and silver.
        int mid = static_cast<int>((static_cast<int64_t>(gold) + balls) / 2);
        if (gold < mid && mid < silver)
            silver = mid;
        mission.SetTarget(MissionInfo::kGoldTarget, gold);
        mission.SetTarget(MissionInfo::kSilverTarget, silver);
        mission.SetBalls(balls);
    }
    // The curves are zeroed once applied; a new document starts from Reset again.
    for (auto& kind : mBalance)
    {
        for (GraphVal& curve : kind)
            curve.SetConstant(0.0f);
    }
}

// Returns null for an index outside the adventure list.
MissionInfo* LevelParser::GetMission(int index) const
{
    if (index < 0 || index >= GetMissionCount())
        return nullptr;
    return mAdventure[index].Get();
}

MissionInfo* LevelParser::GetMissionById(const std::string& id) const
{
    auto entry = mMissionIds.find(id);
    return entry == mMissionIds.end() ? nullptr : entry->second.Get();
}

int LevelParser::FindMissionOfLevel(const std::string& path) const
{
    for (int i = 0; i < GetMissionCount(); ++i)
    {
        if (mAdventure[i]->FindLevel(path) >= 0)
            return i;
    }
    return -1;
}

// Maps each level path to the index of its adventure mission. emplace keeps the first mission when
// a path appears twice.
void LevelParser::BuildLevelMissionMap()
{
    for (int i = 0; i < GetMissionCount(); ++i)
    {
        for (int j = 0; j < mAdventure[i]->GetLevelCount(); ++j)
            mLevelMissionMap.emplace(mAdventure[i]->GetLevel(j)->GetPath(), i);
    }
    if (gLarkApp != nullptr)
        gLarkApp->ClearUpdateBacklog(false);
}

// The map is built lazily on first use and is emptied again by Reset. An unknown path returns 0,
// which is also a valid mission index, so callers needing the difference must pass found.
int LevelParser::GetMissionIndexOfLevel(const std::string& path, bool* found)
{
    if (mLevelMissionMap.empty())
        BuildLevelMissionMap();
    auto entry = mLevelMissionMap.find(path);
    if (found != nullptr)
        *found = entry != mLevelMissionMap.end();
    return entry == mLevelMissionMap.end() ? 0 : entry->second;
}

int LevelParser::GetLevelNumber(const std::string& path, bool* found)
{
    bool inMission = false;
    int mission = GetMissionIndexOfLevel(path, &inMission);
    int index = inMission ? mAdventure[mission]->FindLevel(path) : -1;
    if (found != nullptr)
        *found = index >= 0;
    // Numbers levels as three per mission; for example level 1 of mission 2 gives 7.
    return index >= 0 ? mission * 3 + index : 0;
}

// Produces the sorted, case-insensitively unique, non-empty level paths of all adventure missions.
void LevelParser::GetAllMissionLevels(std::vector<std::string>& out) const
{
    out.clear();
    for (const RefPtr<MissionInfo>& mission : mAdventure)
    {
        for (int j = 0; j < mission->GetLevelCount(); ++j)
        {
            const std::string& path = mission->GetLevel(j)->GetPath();
            if (!path.empty())
                out.push_back(path);
        }
    }
    SortUniqueNoCase(out);
}

void LevelParser::GetBossLevels(std::vector<std::string>& out) const
{
    GetAllMissionLevels(out);
    // Keeps only paths whose first four characters match "boss" regardless of case.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const std::string& path) { return !StartsWithNoCase(path, "boss", 4); }),
              out.end());
}

void LevelParser::GetLevelList(std::vector<std::string>& out, bool shuffle, int kind) const
{
    out.clear();
    if (kind == kBossLevels)
        GetBossLevels(out);
    else if (kind == kAdventureLevels)
        GetAllMissionLevels(out);
    else if (kind == kFolderLevels)
    {
        std::vector<std::string> names;
        ListDirectory("levels", names, false);
        for (const std::string& name : names)
        {
            // Folder levels are ".bin" files in "levels" whose names do not start with '_'.
            if (!name.empty() && name[0] != '_' && GetPathExtension(name) == ".bin")
                out.push_back(name);
        }
    }
    if (shuffle)
        ShuffleNames(out);
}

// Pops names from the pool for the kind. Bosses and folder levels have their own pools, and every
// other kind shares the adventure pool. A name is skipped when its mission index is above the
// hook's limit or when it is already in used. A skipped name is dropped from the pool, not put
// back.
std::string LevelParser::GetRandomLevel(int kind, std::set<std::string, NoCaseLess>* used, int mode)
{
    const int poolKind = (kind == kBossLevels || kind == kFolderLevels) ? kind : kAdventureLevels;
    std::vector<std::string>& pool = gRandomPools[poolKind - 1];
    const int limit = mProgressHook ? mProgressHook(mode) : INT_MAX;
    // Pass 0 drains what the previous calls left. If that yields nothing, the pool is refilled
    // with a freshly shuffled list and drained once more, and an empty string is returned if it is
    // still empty.
    for (int pass = 0; pass < 2; ++pass)
    {
        while (!pool.empty())
        {
            std::string name = pool.back();
            pool.pop_back();
            // Levels not in any mission report index 0, so folder levels always pass the limit.
            if (GetMissionIndexOfLevel(name, nullptr) > limit)
                continue;
            if (used != nullptr && !used->insert(name).second)
                continue;
            return "levels/" + name;
        }
        if (pass == 0)
            GetLevelList(pool, true, poolKind);
    }
    return std::string();
}

std::string LevelParser::GetRandomLevelExcept(int mode, const std::string& name)
{
    // Seeding used with the excluded name makes GetRandomLevel reject it like an already chosen
    // level.
    std::set<std::string, NoCaseLess> used{name};
    return GetRandomLevel(kAdventureLevels, &used, mode);
}

void LevelParser::ClearRandomPools()
{
    for (auto& pool : gRandomPools)
        pool.clear();
}

void LevelParser::GetPowerupsUnlockedAt(int missionIndex, std::vector<PowerupBits>& out) const
{
    out.clear();
    auto range = mPowerupOrder.equal_range(missionIndex);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
}

// Counts unlock entries whose mission index is at most progress, and reports whether the
// choose-two or shuffle entries fall in that range. The early break relies on the multimap
// iterating in ascending mission order. Values above 0xFFFFFE are not counted but can still set
// the flags.
int LevelParser::CountPowerupsUnlocked(int progress, bool* chooseTwo, bool* shuffle) const
{
    if (chooseTwo != nullptr)
        *chooseTwo = false;
    if (shuffle != nullptr)
        *shuffle = false;
    int count = 0;
    for (const auto& entry : mPowerupOrder)
    {
        if (entry.first > progress)
            break;
        if (entry.second <= 0xFFFFFE)
            ++count;
        if (entry.second == kPowerupChooseTwo && chooseTwo != nullptr)
            *chooseTwo = true;
        if (entry.second == kPowerupShuffle && shuffle != nullptr)
            *shuffle = true;
    }
    return count;
}

int LevelParser::GetPowerupMission(PowerupBits bit) const
{
    for (const auto& entry : mPowerupOrder)
    {
        if (entry.second == bit)
            return entry.first;
    }
    return -1;
}

void LevelParser::GetPowerupOrder(std::vector<PowerupBits>& out) const
{
    out.clear();
    for (const auto& entry : mPowerupOrder)
    {
        if (entry.second <= 0xFFFFFE)
            out.push_back(entry.second);
    }
}

bool LevelParser::HasPowerupUnlocked(int progress) const
{
    // The first entry has the smallest mission index, so reaching it means at least one unlock has
    // happened.
    return !mPowerupOrder.empty() && progress >= mPowerupOrder.begin()->first;
}

// Builds a challenge round of three distinct random levels. Round 20 is always a boss round. Par
// is applied where a Par entry exists, and the targets and numbered background are then filled in.
RefPtr<MissionInfo> LevelParser::MakeChallengeMission(int n, bool boss)
{
    RefPtr<MissionInfo> mission = new MissionInfo();
    if (n == 20)
        boss = true;
    if (boss)
        mission->SetId("boss");
    const int kind = boss ? kBossLevels : kAdventureLevels;
    std::set<std::string, NoCaseLess> used;
    while (mission->GetLevelCount() < 3)
    {
        std::string path = GetRandomLevel(kind, &used, 0);
        // Without any acceptable level the round cannot be made: refusing
        // here keeps the round from holding levels without a file.
        if (path.empty())
            ThrowOakException(kNoLevelsText);
        std::string name = GetPathFileName(path, false);
        // Names starting with "boss" are skipped in normal rounds but stay in used, so they are
        // not drawn again within this call.
        if (!boss && StartsWithNoCase(name, "boss", 4))
            continue;
        RefPtr<LevelInfo> level = new LevelInfo();
        level->SetPath(name);
        ApplyPar(*level, false);
        mission->AddLevel(level.Get());
    }
    ComputeChallengeTargets(*mission, n);
    mission->SetBackground(GetChallengeBackground(n));
    return mission;
}

// Targets are fractions of the round's par sum, and balls is scaled by the challenge curve at
// frame n - 1. For example, par 30 with gold 0.4 and silver 0.6 gives 12 and 18. A boss round uses
// the ball count as gold, and one more than that as silver.
void LevelParser::ComputeChallengeTargets(MissionInfo& mission, int n) const
{
    mission.ComputeParSum();
    const int p = mission.GetStoredParSum();
    const float fp = static_cast<float>(p);
    int gold = ClampTarget(RoundHalfUp(mChallengeGold * fp));
    int silver = ClampTarget(RoundHalfUp(mChallengeSilver * fp));
    volatile float product = fp * mChallengeBalls.GetValue(n - 1);
    int balls = ClampTarget(RoundHalfUp(product));
    if (mission.IsBoss())
    {
        gold = balls;
        silver = balls + 1;
    }
    mission.SetTarget(MissionInfo::kGoldTarget, gold);
    mission.SetTarget(MissionInfo::kSilverTarget, silver);
    mission.SetBalls(balls);
}

// Interpolates points inside the band the shot count falls in: up to gold, then up to silver, then
// up to the ball limit. Later rounds are then boosted by the LevelScoreMult percentage; for
// example, round 3 at 50 doubles the points. The result is rounded up to a multiple of 5000, so
// 12001 becomes 15000.
int LevelParser::GetChallengeScore(const MissionInfo& mission, int shots, int n) const
{
    const int gold = mission.GetTarget(MissionInfo::kGoldTarget);
    const int silver = mission.GetTarget(MissionInfo::kSilverTarget);
    const int balls = mission.GetBalls();
    int64_t points;
    if (shots <= gold)
        points = InterpolateInt(shots, mPerfectPoints, mGoldPoints, gold);
    else if (shots <= silver)
        points = InterpolateInt(shots - gold, mGoldPoints, mSilverPoints, silver - gold);
    else
        points = InterpolateInt(shots - silver, mSilverPoints, mPassPoints, balls - silver);
    if (mLevelScoreMult > 0)
        points += points * (n - 1) * mLevelScoreMult / 100;
    int64_t score = (points + 4999) / 5000 * 5000;
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, score)));
}

std::string LevelParser::GetChallengeBackground(int n)
{
    // Cycles through 20 backgrounds: n = 21 reuses number 01, and n below 1 is treated as 1.
    return FormatString("challenge/background_challenge%02d.xml", (std::max(n, 1) - 1) % 20 + 1);
}

// Asks for confirmation, then renders and clears thumbnails for every adventure mission, plus up
// to 20 challenge rounds in modes 4 and 5. gThumbnailMode is set for the duration and restored on
// both exit paths shown.
void LevelParser::CreateThumbnails(int mode)
{
    const int savedMode = gThumbnailMode;
    gThumbnailMode = mode;
    LarkAppBase* app = gLarkApp;
    if (app == nullptr || app->MsgBox("Create debug thumbnails?", "Create Thumbnails?", 33) != 1)
    {
        gThumbnailMode = savedMode;
        return;
    }
    std::vector<RefPtr<MissionInfo>> missions = mAdventure;
    if (mode == 4 || mode == 5)
    {
        // Adding rounds stops at the first round that cannot be filled, keeping the ones already
        // made.
        for (int i = 1; i <= 20; ++i)
        {
            try
            {
                RefPtr<MissionInfo> challenge = MakeChallengeMission(i, false);
                challenge->SetId(FormatString("challenge%02d", i));
                missions.push_back(challenge);
            }
            catch (const OakException&)
            {
                // No level qualifies: no challenge rounds to draw.
                break;
            }
        }
    }
    for (const RefPtr<MissionInfo>& mission : missions)
    {
        // Mode 1 renders every level individually; the other modes render only missions that
        // report needing thumbnails.
        if (mode == 1)
        {
            for (int i = 0; i < mission->GetLevelCount(); ++i)
            {
                LevelInfo* level = mission->GetLevel(i);
                level->RenderThumbnail(0);
                level->ClearThumbnail();
            }
        }
        else if (mission->NeedsThumbnail())
        {
            mission->RenderLevelThumbnails();
            mission->ClearLevelThumbnails();
        }
        if (app->mPlatform != nullptr)
            app->mPlatform->PumpEvents();
    }
    gThumbnailMode = savedMode;
}

// Writes every par entry back as Par elements, in the map's key order, with paths escaped for the
// attribute.
bool LevelParser::WriteParFile() const
{
    std::string text;
    for (const auto& entry : mParMap)
        text += FormatString("<Par path=\"%s\" par=\"%d\" />\n", Escaped(entry.first).c_str(),
                             entry.second->GetPar());
    return WriteDeveloperFile("par.xml", text);
}

// Lists folder levels that no adventure mission uses, and mission paths used more than once. Paths
// are compared case-insensitively. A path used three times appears twice under "Reused".
bool LevelParser::WriteUnusedLevels() const
{
    std::set<std::string, NoCaseLess> usedPaths;
    std::vector<std::string> reused;
    for (const RefPtr<MissionInfo>& mission : mAdventure)
    {
        for (int j = 0; j < mission->GetLevelCount(); ++j)
        {
            const std::string& path = mission->GetLevel(j)->GetPath();
            if (!usedPaths.insert(path).second)
                reused.push_back(path);
        }
    }
    std::vector<std::string> files;
    GetLevelList(files, false, kFolderLevels);
    std::vector<std::string> unused;
    for (const std::string& name : files)
    {
        if (usedPaths.count(name) == 0)
            unused.push_back(name);
    }
    std::sort(unused.begin(), unused.end(), NoCaseLess());
    std::sort(reused.begin(), reused.end(), NoCaseLess());
    std::string text = "Unused:\n";
    for (const std::string& name : unused)
        text += name + "\n";
    text += "\nReused:\n";
    for (const std::string& name : reused)
        text += name + "\n";
    return WriteDeveloperFile("_unused.txt", text);
}

}
