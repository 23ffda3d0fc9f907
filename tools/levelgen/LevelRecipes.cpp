/*
 * Reads a line-based recipe of stages, missions and levels into recipe structs, builds each level
 * recipe into game objects inside a LevelInstance, and writes the XML level list from the same
 * recipes. ReadText strips comments and blanks and hands each line to ReadLine, which attaches a
 * mission to the latest stage and a level to the latest mission, then rejects duplicate ids and
 * names regardless of case. Build runs each part through a PartBuilder, which first places orbs or
 * blocks and then applies movers, layers and groups only to what that part made, and adds the
 * paddle last. WriteList emits pars and missions in recipe order.
 */
#include "LevelRecipes.h"
#include "LevelDesigns.h"

#include "Mover.h"
#include "files/FileUtil.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/GroupObj.h"
#include "objects/Material.h"
#include "objects/ObjLayerGroup.h"
#include "objects/ObjLayerMgr.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "text/LarkString.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace Lark
{

namespace
{

// The play field is 800 by 600, so (400, 300) is its centre; parts default to it and paired blocks
// mirror about x = 400 as 800 - x.
constexpr float kCentreX = 400.0f;
constexpr float kCentreY = 300.0f;
constexpr float kPi = 3.14159265f;

// Degrees to radians: 90 gives about 1.5708.
float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// Splits on any whitespace and drops empty runs: "a  b" gives {"a", "b"}, a blank text gives none.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Strips spaces, tabs and carriage returns from both ends; a text holding nothing else becomes
// empty, so "  x \r" gives "x".
std::string Trim(const std::string& text)
{
    size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

// At least one character, each an ASCII letter, digit or '_'; mission ids and level names pass
// through here before they become file names and XML attributes.
bool ValidName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
    {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// The objects one part made, for its modifiers.
struct PartObjects
{
    // Every object the part added, in creation order; mBlocks holds just the blocks among them,
    // for the block-only modifiers.
    std::vector<PhysObj*> mAll;
    std::vector<BlockRect*> mBlocks;
};

// Builds one part into the level. It holds references to the level and the part, so it must not
// outlive either, and records each object it adds in mMade for ApplyModifiers.
class PartBuilder
{
public:
    PartBuilder(LevelInstance& level, const RecipePart& part) : mLevel(level), mPart(part) {}

    bool Build(std::string& error);

private:
    // The scale property is written only when it differs from 1, and the respawn id only when the
    // part sets "respawn", so a plain orb carries neither.
    void AddOrb(float x, float y, int shell, float scale)
    {
        RefPtr<WaterBall> orb(new WaterBall());
        orb->SetMaterialType(shell, true);
        if (scale != 1.0f)
            SetProperty(orb.Get(), "Orb_Scale", std::to_string(scale));
        // Each orb looks towards the paddle, so the files repeat exactly.
        orb->SetFacing(x < kCentreX ? 1 : 0);
        Vec2 position(x, y);
        orb->SetPosition(&position);
        const std::string respawn = mPart.Text("respawn", "");
        if (!respawn.empty())
            SetProperty(orb.Get(), "Orb_RespawnId", respawn);
        mLevel.AddObject(orb.Get());
        mMade.mAll.push_back(orb.Get());
    }

    // The length goes in as the block's radius and the rotation is in radians; RebuildShape runs
    // after position and rotation are set.
    void AddBlock(float x, float y, int length, float rotation, int material)
    {
        RefPtr<BlockRect> block(new BlockRect());
        block->SetRadius(length, false);
        block->SetMaterialType(material, false, true);
        Vec2 position(x, y);
        block->SetPosition(&position);
        block->SetRotation(rotation);
        block->RebuildShape();
        mLevel.AddObject(block.Get());
        mMade.mAll.push_back(block.Get());
        mMade.mBlocks.push_back(block.Get());
    }

    // Sets a named property from its text form.
    static void SetProperty(PhysObj* obj, const char* key, const std::string& value)
    {
        LarkString text(value);
        obj->SyncProperty(LarkString(key), text, false);
    }

    // The shell list cycles over the orbs: with shell=1,2 orbs 0, 1, 2 get 1, 2, 1. List never
    // returns an empty vector here, since both an absent key and a value with no numbers give {0},
    // so the modulo always has a divisor; values are truncated to int.
    int ShellAt(int i) const
    {
        std::vector<float> shells = mPart.List("shell", {0.0f});
        return static_cast<int>(shells[static_cast<size_t>(i) % shells.size()]);
    }

    int Material() const { return mPart.Int("mat", kMaterialWood); }

    bool BuildShapes(std::string& error);
    bool ApplyModifiers(std::string& error);

    LevelInstance& mLevel;
    const RecipePart& mPart;
    PartObjects mMade;
};

// Dispatches on the part kind; cx, cy and scale are read once even though only some kinds use
// them.
bool PartBuilder::BuildShapes(std::string& error)
{
    const std::string& kind = mPart.mKind;
    const float cx = mPart.Float("cx", kCentreX);
    const float cy = mPart.Float("cy", kCentreY);
    const float scale = mPart.Float("scale", 1.0f);
    if (kind == "arc")
    {
        // n orbs evenly from "from" to "to" (a whole turn leaves the end out).
        const int n = mPart.Int("n", 0);
        const float r = mPart.Float("r", 200.0f);
        const float from = mPart.Float("from", 0.0f);
        const float to = mPart.Float("to", 360.0f);
        // A span of at least 359.5 degrees divides by n so the last item does not land on the
        // first; a shorter span divides by n - 1 so both ends get one. From 0 to 360 with n=4
        // gives 0, 90, 180, 270; from 0 to 90 with n=4 gives 0, 30, 60, 90; n=1 puts one at
        // "from".
        const bool whole = std::fabs(to - from) >= 359.5f;
        const float step = n <= 1 ? 0.0f : (to - from) / static_cast<float>(whole ? n : n - 1);
        for (int i = 0; i < n; ++i)
        {
            float a = Radians(from + step * static_cast<float>(i));
            // y is subtracted because the field's y grows downwards, so 90 degrees lies above the
            // centre: r=200 at 90 degrees gives (400, 100).
            AddOrb(cx + r * std::cos(a), cy - r * std::sin(a), ShellAt(i), scale);
        }
    }
    else if (kind == "row")
    {
        const int n = mPart.Int("n", 0);
        const float y = mPart.Float("y", 80.0f);
        const float from = mPart.Float("from", 200.0f);
        const float to = mPart.Float("to", 600.0f);
        for (int i = 0; i < n; ++i)
        {
            // Orbs spread evenly from "from" to "to", both ends included: 200 to 600 with n=3
            // gives 200, 400, 600, and a single orb sits at the midpoint, 400.
            float x = n <= 1 ? (from + to) / 2.0f : from + (to - from) * static_cast<float>(i) / static_cast<float>(n - 1);
            AddOrb(x, y, ShellAt(i), scale);
        }
    }
    else if (kind == "orb" || kind == "boss")
    {
        AddOrb(mPart.Float("x", kCentreX), mPart.Float("y", 80.0f), ShellAt(0), scale);
        if (kind == "boss")
        {
            // The boss is the orb just added, the last in mAll. Its respawn id comes from "id"
            // (default "boss") and overwrites any "respawn" AddOrb set; the respawn rate is
            // written only when given.
            PhysObj* orb = mMade.mAll.back();
            SetProperty(orb, "Orb_Boss", "y");
            SetProperty(orb, "Orb_RespawnId", mPart.Text("id", "boss"));
            if (mPart.Has("rate"))
                SetProperty(orb, "Orb_BossRespawnRate", mPart.Text("rate", "0"));
        }
    }
    else if (kind == "ramps")
    {
        const int len = mPart.Int("len", 160);
        // Two mirrored ramps with opposite tilt, the left one at -tilt: x=140 puts them at 140 and
        // 660.
        const float tilt = Radians(mPart.Float("tilt", 25.0f));
        const float y = mPart.Float("y", 540.0f);
        const float x = mPart.Float("x", 140.0f);
        AddBlock(x, y, len, -tilt, Material());
        AddBlock(800.0f - x, y, len, tilt, Material());
    }
    else if (kind == "walls")
    {
        const int len = mPart.Int("len", 220);
        const float x = mPart.Float("x", 60.0f);
        const float y = mPart.Float("y", kCentreY);
        // A quarter turn stands both walls upright, mirrored about the centre.
        AddBlock(x, y, len, kPi / 2.0f, Material());
        AddBlock(800.0f - x, y, len, kPi / 2.0f, Material());
    }
    else if (kind == "floor" || kind == "ceiling")
    {
        const int len = mPart.Int("len", 260);
        // The floor defaults to y 585 and the ceiling to 15, each 15 units inside the field's
        // edge.
        const float y = mPart.Float("y", kind == "floor" ? 585.0f : 15.0f);
        AddBlock(mPart.Float("x", kCentreX), y, len, 0.0f, Material());
    }
    else if (kind == "spokes" || kind == "ring")
    {
        // Blocks about (cx, cy) at radius r: along the radius ("spokes") or
        // across it ("ring").
        const int n = mPart.Int("n", 0);
        const float r = mPart.Float("r", 250.0f);
        const float from = mPart.Float("from", 0.0f);
        const float to = mPart.Float("to", 360.0f);
        const bool whole = std::fabs(to - from) >= 359.5f;
        const float step = n <= 1 ? 0.0f : (to - from) / static_cast<float>(whole ? n : n - 1);
        const int len = mPart.Int("len", 80);
        for (int i = 0; i < n; ++i)
        {
            float degrees = from + step * static_cast<float>(i);
            float a = Radians(degrees);
            // A spoke lies along its angle; a ring block adds a quarter turn so it lies across the
            // radius. A whole turn with n=4 places blocks at 0, 90, 180 and 270 degrees.
            float rotation = kind == "spokes" ? a : a + kPi / 2.0f;
            AddBlock(cx + r * std::cos(a), cy - r * std::sin(a), len, rotation, Material());
        }
    }
    else if (kind == "block")
    {
        AddBlock(mPart.Float("x", kCentreX), mPart.Float("y", 80.0f), mPart.Int("len", 100),
                 Radians(mPart.Float("rot", 0.0f)), Material());
    }
    else
    {
        // IsKnownPart lists exactly the kinds handled above, so a recipe read by ReadText never
        // reaches this branch.
        error = "unknown part " + kind;
        return false;
    }
    return true;
}

// Runs after BuildShapes and touches only this part's objects; spawn order and the infinite flag
// apply to its blocks alone.
bool PartBuilder::ApplyModifiers(std::string& error)
{
    for (BlockRect* block : mMade.mBlocks)
    {
        if (mPart.Has("spawn"))
            block->SetSpawnOrder(mPart.Int("spawn", 1));
        if (mPart.Int("infinite", 0) != 0)
            block->SetInfiniteUp(true);
    }
    if (mPart.Has("move"))
    {
        // type, radius, period in updates[, phase in cycles]
        std::vector<float> m = mPart.List("move", {});
        // m[0] is the mover type and m[2] the period, both truncated to int; m[1] is the radius.
        if (m.size() < 3)
        {
            error = "move needs type,radius,period";
            return false;
        }
        // Each object gets its own Mover so it can carry its own phase, and the phase keeps only
        // its fraction. With phase 0.25 and stagger 0.5, objects 0, 1, 2 get 0.25, 0.75 and 0.25
        // (from 1.25); a phase of -0.25 becomes 0.75.
        for (size_t i = 0; i < mMade.mAll.size(); ++i)
        {
            RefPtr<Mover> mover(new Mover());
            mover->SetType(static_cast<int>(m[0]));
            mover->SetRadius(m[1]);
            mover->SetPeriod(static_cast<int>(m[2]));
            // Neighbours of one part swing out of step by "stagger" cycles.
            float phase = m.size() > 3 ? m[3] : 0.0f;
            phase += mPart.Float("stagger", 0.0f) * static_cast<float>(i);
            mover->SetPhase(phase - std::floor(phase));
            mMade.mAll[i]->SetMover(mover.Get());
        }
    }
    if (mPart.Has("layer"))
    {
        // shot|cycle,dx,dy: a second layer with every object of the part
        // moved by (dx, dy).
        std::string text = mPart.Text("layer", "");
        // The text splits at its first comma into mode and offsets, and the offsets go through a
        // scratch RecipePart so they parse like any number list: "cycle,0,-40" gives mode cycle
        // and d {0, -40}. Without a comma d stays empty and the check below fails; empty items are
        // skipped, so "shot,,5" gives one value and fails too.
        size_t comma = text.find(',');
        std::string mode = text.substr(0, comma);
        RecipePart offsets;
        offsets.mValues["d"] = comma == std::string::npos ? "" : text.substr(comma + 1);
        std::vector<float> d = offsets.List("d", {});
        if ((mode != "shot" && mode != "cycle") || d.size() != 2)
        {
            error = "layer needs shot|cycle,dx,dy";
            return false;
        }
        // Position 1 receives the offset copy of the object's place; position 0 is selected again
        // before ApplyCurrent, so the object's group ends on its first position.
        for (PhysObj* obj : mMade.mAll)
        {
            ObjLayerGroup* group = GameObj::GetOrCreateObjLayerGroupOf(obj);
            group->SetPositionCount(2);
            group->SelectPosition(1);
            Vec2 p = obj->GetPosition();
            group->SetEntryPosition(p.x + d[0], p.y + d[1]);
            group->SelectPosition(0);
            group->ApplyCurrent();
        }
        ObjLayerMgr* layers = mLevel.GetLayerMgr();
        // The count only ever rises to 2; a higher count from another part stays.
        if (layers->GetLayerCount() < 2)
            layers->SetLayerCount(2);
        if (mode == "cycle")
            layers->EnableAutoCycle();
    }
    // The sign of "group" picks the mover type, 8 or -8, and its magnitude the period: group=-300
    // gives type -8 with period 300.
    if (mPart.Has("group"))
    {
        // The part's objects ride on a group turning once per "group"
        // updates (negative: the other way) about (gx, gy).
        RefPtr<GroupObj> group(new GroupObj());
        Vec2 centre(mPart.Float("gx", kCentreX), mPart.Float("gy", kCentreY));
        group->SetPosition(&centre);
        std::vector<RefPtr<PhysObj>> members(mMade.mAll.begin(), mMade.mAll.end());
        group->SetMembers(members);
        int period = mPart.Int("group", 600);
        RefPtr<Mover> spin(new Mover());
        spin->SetType(period < 0 ? -8 : 8);
        spin->SetPeriod(std::abs(period));
        group->SetMover(spin.Get());
        // The group is added after its members, which the shape step already added to the level.
        mLevel.AddObject(group.Get());
    }
    return true;
}

bool PartBuilder::Build(std::string& error)
{
    // Modifiers run only when the shapes succeeded; error holds the message of whichever step
    // failed.
    return BuildShapes(error) && ApplyModifiers(error);
}

}

// The fallback applies only when the key is absent: a present value is parsed by strtof, so
// "12abc" gives 12 and a value with no leading number gives 0.
float RecipePart::Float(const std::string& key, float fallback) const
{
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : std::strtof(it->second.c_str(), nullptr);
}

// atoi reads the leading integer: "2.7" gives 2 and a present non-numeric value gives 0, not the
// fallback.
int RecipePart::Int(const std::string& key, int fallback) const
{
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : std::atoi(it->second.c_str());
}

std::string RecipePart::Text(const std::string& key, const std::string& fallback) const
{
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : it->second;
}

// Empty items are skipped, so "1,,2" gives {1, 2}; a present value that yields no numbers also
// returns the fallback.
std::vector<float> RecipePart::List(const std::string& key, const std::vector<float>& fallback) const
{
    auto it = mValues.find(key);
    if (it == mValues.end())
        return fallback;
    std::vector<float> values;
    std::stringstream in(it->second);
    std::string item;
    while (std::getline(in, item, ','))
    {
        if (!item.empty())
            values.push_back(std::strtof(item.c_str(), nullptr));
    }
    return values.empty() ? fallback : values;
}

// The kinds BuildShapes handles; "design" is not among them because ReadLine handles it on its
// own.
bool LevelRecipes::IsKnownPart(const std::string& kind)
{
    static const std::set<std::string> kinds = {"arc",  "row",    "orb",    "boss", "ramps", "walls",
                                                "floor", "ceiling", "spokes", "ring", "block"};
    return kinds.count(kind) != 0;
}

bool LevelRecipes::Fail(int line, const std::string& message)
{
    mError = mName + ":" + std::to_string(line) + ": " + message;
    return false;
}

// Binary mode keeps carriage returns in the text; Trim strips them from each line.
bool LevelRecipes::Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        mError = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ReadText(text.str(), path);
}

// Clears earlier results first, so a second read starts fresh; on failure whatever was read before
// the failing line stays in place.
bool LevelRecipes::ReadText(const std::string& text, const std::string& name)
{
    mMissions.clear();
    mStages.clear();
    mError.clear();
    mName = name;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        // '#' starts a comment anywhere on a line, so no value can contain '#'.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = Trim(line);
        if (!line.empty() && !ReadLine(line, number))
            return false;
    }
    // Both sets compare without regard to case, as Find does, so "A1" and "a1" clash; level names
    // are checked with their ".bin".
    std::set<std::string, NoCaseLess> names;
    std::set<std::string, NoCaseLess> ids;
    for (const MissionRecipe& mission : mMissions)
    {
        if (!ids.insert(mission.mId).second)
            return Fail(0, "duplicate mission id " + mission.mId);
        for (const LevelRecipe& level : mission.mLevels)
        {
            if (!names.insert(level.mName).second)
                return Fail(level.mLine, "duplicate level " + level.mName);
        }
    }
    return true;
}

bool LevelRecipes::ReadLine(const std::string& line, int number)
{
    std::vector<std::string> words = SplitWords(line);
    // ReadText passes only trimmed, non-empty lines, so there is always a first word.
    const std::string& head = words[0];
    if (head == "stage")
    {
        StageRecipe stage;
        // Stages must come as 1, 2, 3 in order; a missing or non-numeric number reads as 0 and
        // fails.
        stage.mNumber = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
        if (stage.mNumber != static_cast<int>(mStages.size()) + 1)
            return Fail(number, "stages are numbered 1, 2, ... in order");
        // The title is the text after the number word: "stage 2 The Deep" finds "2" at 6, starts
        // at 7, and trims to "The Deep".
        size_t title = line.find(words.size() > 1 ? words[1] : head) + (words.size() > 1 ? words[1].size() : 0);
        stage.mTitle = Trim(line.substr(title));
        mStages.push_back(stage);
        return true;
    }
    if (head == "mission")
    {
        if (mStages.empty())
            return Fail(number, "a mission before the first stage");
        if (words.size() < 2 || !ValidName(words[1]))
            return Fail(number, "a mission needs an id of letters, digits and '_'");
        MissionRecipe mission;
        mission.mId = words[1];
        // A mission belongs to the latest stage seen.
        mission.mStage = mStages.back().mNumber;
        RecipePart settings;
        for (size_t i = 2; i < words.size(); ++i)
        {
            size_t eq = words[i].find('=');
            if (eq == std::string::npos)
                return Fail(number, "expected key=value: " + words[i]);
            settings.mValues[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        mission.mAce = settings.Int("ace", 0);
        mission.mBackground = settings.Text("background", "");
        // ace is required and at least 1; an empty background lets WriteList pick the stage's
        // default.
        if (mission.mAce < 1)
            return Fail(number, "mission " + mission.mId + " needs ace=<n> of at least 1");
        mMissions.push_back(mission);
        return true;
    }
    if (head != "level")
        return Fail(number, "unknown line: " + head);
    if (mMissions.empty())
        return Fail(number, "a level before the first mission");
    if (words.size() < 3 || !ValidName(words[1]))
        return Fail(number, "a level needs a name of letters, digits and '_' and par=<n>");
    LevelRecipe level;
    // ".bin" is appended here; WriteList strips the last four characters again.
    level.mName = words[1] + ".bin";
    level.mLine = number;
    // The rest: level settings, then parts separated by '|'.
    std::string rest = line.substr(line.find(words[1]) + words[1].size());
    std::vector<std::string> pieces;
    std::stringstream split(rest);
    std::string piece;
    while (std::getline(split, piece, '|'))
        pieces.push_back(Trim(piece));
    std::vector<std::string> first = SplitWords(pieces[0]);
    // Level settings lead the first piece; the first word without '=' starts
    // the first part.
    size_t w = 0;
    RecipePart settings;
    for (; w < first.size() && first[w].find('=') != std::string::npos; ++w)
    {
        size_t eq = first[w].find('=');
        settings.mValues[first[w].substr(0, eq)] = first[w].substr(eq + 1);
    }
    // Only "par" and "paddle" are read from the settings, par within 1..255 and the paddle length
    // defaulting to 200.
    level.mPar = settings.Int("par", 0);
    level.mPaddle = settings.Int("paddle", 200);
    if (level.mPar < 1 || level.mPar > 255)
        return Fail(number, "level " + words[1] + " needs par=<1..255>");
    std::string firstPart;
    for (size_t i = w; i < first.size(); ++i)
        firstPart += (firstPart.empty() ? "" : " ") + first[i];
    // The first piece keeps only its part words: "par=3 arc n=5" becomes "arc n=5". A first piece
    // of settings alone, as in "level x par=3 | arc", becomes empty and fails as an empty part.
    pieces[0] = firstPart;
    for (const std::string& text : pieces)
    {
        std::vector<std::string> parts = SplitWords(text);
        if (parts.empty())
            return Fail(number, "an empty part");
        // A "design" piece marks the level as coded; any other pieces are still parsed and stored,
        // but Build ignores them for a coded level.
        if (parts[0] == "design")
        {
            level.mCoded = true;
            continue;
        }
        if (!IsKnownPart(parts[0]))
            return Fail(number, "unknown part " + parts[0]);
        RecipePart part;
        part.mKind = parts[0];
        for (size_t i = 1; i < parts.size(); ++i)
        {
            size_t eq = parts[i].find('=');
            if (eq == std::string::npos)
                return Fail(number, "expected key=value: " + parts[i]);
            part.mValues[parts[i].substr(0, eq)] = parts[i].substr(eq + 1);
        }
        level.mParts.push_back(part);
    }
    // A coded layout must exist in LevelDesigns under the name with ".bin".
    if (level.mCoded && LevelDesigns::Find(level.mName) == nullptr)
        return Fail(number, "no coded design " + level.mName);
    if (!level.mCoded && level.mParts.empty())
        return Fail(number, "level " + words[1] + " has no parts");
    mMissions.back().mLevels.push_back(level);
    return true;
}

// A linear, case-insensitive search over every level name, ".bin" included; the pointer refers
// into mMissions and stays valid only until the next read.
const LevelRecipe* LevelRecipes::Find(const std::string& path) const
{
    for (const MissionRecipe& mission : mMissions)
    {
        for (const LevelRecipe& level : mission.mLevels)
        {
            if (StrCompareNoCase(level.mName.c_str(), path.c_str()) == 0)
                return &level;
        }
    }
    return nullptr;
}

// A coded layout builds itself and returns before the timer restart and the paddle, so it gets
// neither from here.
bool LevelRecipes::Build(const LevelRecipe& recipe, LevelInstance& level, std::string& error)
{
    if (recipe.mCoded)
    {
        // ReadLine rejects a coded level without a layout, so Find is not null for recipes read by
        // ReadText.
        LevelDesigns::Find(recipe.mName)->mBuild(level);
        return true;
    }
    for (const RecipePart& part : recipe.mParts)
    {
        // Parts build in recipe order; at the first failure the level name is prefixed to the
        // error and the objects of earlier parts stay in the level.
        PartBuilder builder(level, part);
        if (!builder.Build(error))
        {
            error = recipe.mName + ": " + error;
            return false;
        }
    }
    // A loaded level starts its layer timer afresh; so does a built one, so
    // that both write the same stream.
    if (level.GetLayerMgr()->GetPeriod() > 0)
        level.GetLayerMgr()->RestartTimer();
    // The paddle goes in last, at the field's centre, with the recipe's length.
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(recipe.mPaddle, true);
    Vec2 centre(kCentreX, kCentreY);
    paddle->SetPosition(&centre);
    level.AddObject(paddle.Get());
    return true;
}

}

namespace Lark
{

namespace
{

// The mission number (from 1) at which each power-up can first be chosen:
// the thirteen power-ups over the first stages, then the choice of two and
// the shuffle.
const char* const kPowerupOrder =
    "1 Guide, 3 StickyPaddle, 6 MultiBall, 9 BulletTime, 12 LaserBall, 15 DoOver, 18 GrowPaddle, "
    "21 Border, 24 ExplosiveBall, 27 TractorBeam, 30 KatamariBall, 33 Boost, 36 BonusBall, "
    "40 ChooseTwo, 48 Shuffle";

}

std::string LevelRecipes::WriteList() const
{
    // One default background per stage, matching the "background<stage>.xml" each stage gets by
    // default below.
    int backgrounds = static_cast<int>(mStages.size());
    std::ostringstream out;
    out << "<!-- Glimmerfall's level list, written by tools/levelgen from its recipe\n"
           "     (tools/levelgen/adventure.txt): edit the recipe and let levelgen's\n"
           "     list mode write this file again. The default backgrounds, the\n"
           "     balance of medal targets, the challenges, the par of every level\n"
           "     file, the order in which power-ups unlock, and the adventure:\n"
        << mMissions.size() << " missions in " << mStages.size()
        << " stages, each stage ending with its boss. -->\n\n";
    out << "<MiscVals DefBackgroundPath=\"\" NumDefBackgrounds=\"" << backgrounds
        << "\" NumDefBackgroundsOffset=\"0\"/>\n\n";
    out << "<Challenge gold=\"0.45\" silver=\"0.65\" LevelScoreMult=\"50\" balls=\"1.6,1.25:20\" "
           "PerfectPoints=\"40000\" GoldPoints=\"25000\" SilverPoints=\"15000\" PassPoints=\"5000\"/>\n\n";
    for (const MissionRecipe& mission : mMissions)
        for (const LevelRecipe& level : mission.mLevels)
            out << "<Par path=\"" << level.mName.substr(0, level.mName.size() - 4) << "\" par=\"" << level.mPar
                << "\"/>\n";
    out << "\n<!-- Each power-up with the mission number (from 1) from which on it can\n"
           "     be chosen; one line, as names end at a comma or a space. -->\n";
    out << "<PowerupOrder>" << kPowerupOrder << "</PowerupOrder>\n\n";
    // Targets start generous and tighten from the seventh stage on; bosses
    // give a little more room.
    out << "<NormBalance GoldParMult=\"1.0\" SilverParMult=\"1.4\" BallsParMult=\"2.2\" BallsParAdd=\"2\" "
           "MinBallsOverGold=\"1\" MinBallsOverSilver=\"3\"/>\n";
    out << "<BossBalance GoldParMult=\"1.1\" SilverParMult=\"1.5\" BallsParMult=\"2.4\" BallsParAdd=\"3\" "
           "MinBallsOverGold=\"1\" MinBallsOverSilver=\"4\"/>\n\n";
    out << "<Adventure>\n";
    int stage = 0;
    for (const MissionRecipe& mission : mMissions)
    {
        // A stage comment is written whenever the stage changes; stages number from 1, hence stage
        // - 1 as the index, and stage 7 also gets tighter balance lines.
        if (mission.mStage != stage)
        {
            stage = mission.mStage;
            const StageRecipe& s = mStages[static_cast<size_t>(stage - 1)];
            out << "\n  <!-- Stage " << stage << ": " << s.mTitle << " -->\n";
            if (stage == 7)
                out << "  <NormBalance GoldParMult=\"0.85\" SilverParMult=\"1.2\" BallsParMult=\"1.9\"/>\n"
                       "  <BossBalance GoldParMult=\"0.95\" SilverParMult=\"1.3\" BallsParMult=\"2.1\"/>\n";
        }
        out << "  <Mission id=\"" << mission.mId << "\" ace=\"" << mission.mAce << "\"";
        // Each stage plays in front of its own scenery unless the recipe
        // names another.
        const std::string background =
            mission.mBackground.empty() ? "background" + std::to_string(stage) + ".xml" : mission.mBackground;
        out << " background=\"" << background << "\"";
        out << ">\n";
        for (const LevelRecipe& level : mission.mLevels)
            out << "    <Level path=\"" << level.mName.substr(0, level.mName.size() - 4) << "\"/>\n";
        out << "  </Mission>\n";
    }
    out << "</Adventure>\n";
    return out.str();
}

}
