/*
 * Produces and verifies the data set's level files from a level list and a recipe file. ReadList
 * must run first: it collects one entry per distinct level path, cross-checked against the
 * recipes. WriteAll builds each entry's level from its recipe and writes the serialised bytes
 * under a folder. CheckAll loads those files back, requires each to match a fresh build byte for
 * byte, and rejects two files holding the same set of objects. Every failure goes through Fail,
 * which keeps the message in mError and returns false.
 */
#include "LevelGenerator.h"
#include "LevelRecipes.h"

#include "PhysObj.h"
#include "files/FileUtil.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/SyncSaveVersion.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <algorithm>
#include <map>
#include <set>

namespace Lark
{

LevelGenerator::LevelGenerator() : mParser(new LevelParser()), mRecipes(new LevelRecipes())
{
}

LevelGenerator::~LevelGenerator() = default;

bool LevelGenerator::Fail(const std::string& error)
{
    mError = error;
    return false;
}

bool LevelGenerator::ReadList(const std::string& listPath, const std::string& recipePath)
{
    // Clearing first means a failed read leaves no entries from an earlier call.
    mEntries.clear();
    mError.clear();
    if (!mRecipes->Read(recipePath))
        return Fail(mRecipes->GetError());
    if (!mParser->Parse(listPath, false))
        return Fail(mParser->GetErrorText().ToUTF8());

    // Paths compare without regard to case, so Foo.bin and foo.bin count as one level.
    std::set<std::string, NoCaseLess> listed;
    for (int m = 0; m < mParser->GetMissionCount(); ++m)
    {
        MissionInfo* mission = mParser->GetMission(m);
        for (int i = 0; i < mission->GetLevelCount(); ++i)
        {
            LevelInfo* level = mission->GetLevel(i);
            // A level may be played in more than one mission: one file.
            if (level->GetPath().empty() || !listed.insert(level->GetPath()).second)
                continue;
            Entry entry;
            entry.mPath = level->GetPath();
            entry.mPar = level->GetPar();
            entry.mBoss = level->IsBoss();
            entry.mRecipe = mRecipes->Find(entry.mPath);
            if (entry.mRecipe == nullptr)
                return Fail(listPath + ": level " + entry.mPath + " of mission " + mission->GetId() +
                            " has no recipe");
            // The recipe's par must equal the list's, e.g. list par 3 against recipe par 4 stops
            // the read.
            if (entry.mRecipe->mPar != entry.mPar)
                return Fail(listPath + ": level " + entry.mPath + " has par " + std::to_string(entry.mPar) +
                            ", its recipe " + std::to_string(entry.mRecipe->mPar));
            mEntries.push_back(entry);
        }
    }
    // The reverse check: a recipe that no mission lists is an error too.
    for (const MissionRecipe& mission : mRecipes->GetMissions())
    {
        for (const LevelRecipe& recipe : mission.mLevels)
        {
            if (listed.count(recipe.mName) == 0)
                return Fail(listPath + ": no mission plays the level " + recipe.mName);
        }
    }
    return true;
}

RefPtr<LevelInstance> LevelGenerator::Build(const Entry& entry)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    std::string error;
    // On failure the half-built level is cleared and a null pointer returned, with mError holding
    // the recipe's message.
    if (!LevelRecipes::Build(*entry.mRecipe, *level, error))
    {
        level->Clear();
        Fail(error);
        return RefPtr<LevelInstance>();
    }
    // Par and boss come from the list entry, set after the recipe has placed the objects.
    level->GetLevelInfo()->SetPar(entry.mPar);
    level->GetLevelInfo()->SetBoss(entry.mBoss);
    return level;
}

std::vector<uint8_t> LevelGenerator::Serialise(LevelInstance& level)
{
    DataSync sync;
    sync.SetWriterMemory(4096);
    level.SyncLevelStream(sync);
    const DataWriter* writer = sync.GetWriter();
    return std::vector<uint8_t>(writer->GetData(), writer->GetData() + writer->GetLength());
}

std::vector<std::vector<uint8_t>> LevelGenerator::ObjectKey(LevelInstance& level)
{
    std::vector<std::vector<uint8_t>> key;
    // Each object is written alone, preceded by the save version, and the blobs are sorted, so the
    // key ignores object order: two levels with the same objects in another order give equal keys.
    for (RefPtr<PhysObj>& obj : level.GetObjects())
    {
        DataSync sync;
        sync.SetWriterMemory(512);
        SyncSaveVersion(sync);
        SyncPhysObjRef(sync, obj);
        const DataWriter* writer = sync.GetWriter();
        key.emplace_back(writer->GetData(), writer->GetData() + writer->GetLength());
    }
    std::sort(key.begin(), key.end());
    return key;
}

bool LevelGenerator::FilePath(const std::string& folder, const Entry& entry, std::string& out)
{
    if (!ConfinePath(folder, entry.mPath, out))
        return Fail("level path " + entry.mPath + " leaves the folder " + folder);
    return true;
}

bool LevelGenerator::WriteAll(const std::string& folder)
{
    for (const Entry& entry : mEntries)
    {
        std::string path;
        if (!FilePath(folder, entry, path))
            return false;
        RefPtr<LevelInstance> level = Build(entry);
        if (!level)
            return false;
        std::vector<uint8_t> bytes = Serialise(*level);
        // The bytes are taken before the level is cleared.
        level->Clear();
        if (!WriteBytesToFileMakeDirs(path, bytes.data(), static_cast<long>(bytes.size())))
            return Fail("cannot write " + path);
    }
    return true;
}

bool LevelGenerator::CheckAll(const std::string& folder)
{
    std::map<std::vector<std::vector<uint8_t>>, std::string> seen;
    for (const Entry& entry : mEntries)
    {
        std::string path;
        if (!FilePath(folder, entry, path))
            return false;
        RefPtr<LevelInstance> loaded(new LevelInstance(nullptr));
        if (!loaded->Load(path))
            return Fail(loaded->GetErrorText().ToUTF8());
        RefPtr<LevelInstance> built = Build(entry);
        if (!built)
        {
            loaded->Clear();
            return false;
        }
        const bool same = Serialise(*loaded) == Serialise(*built);
        // emplace keeps the path first stored for a key, so first is this entry's own path unless
        // an earlier entry had the same objects.
        const std::string first = seen.emplace(ObjectKey(*loaded), entry.mPath).first->second;
        // Both levels are cleared before either result is acted on, so no failure return skips the
        // clearing.
        loaded->Clear();
        built->Clear();
        if (!same)
            return Fail(path + " differs from the level levelgen builds");
        if (first != entry.mPath)
            return Fail(path + " holds the same objects as " + first + ": the adventure plays that level twice");
    }
    return true;
}

}
