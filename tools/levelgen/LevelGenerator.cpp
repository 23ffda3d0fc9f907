#include "LevelGenerator.h"
#include "LevelDesigns.h"

#include "files/FileUtil.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <set>

namespace Lark
{

LevelGenerator::LevelGenerator() : mParser(new LevelParser())
{
}

LevelGenerator::~LevelGenerator() = default;

bool LevelGenerator::Fail(const std::string& error)
{
    mError = error;
    return false;
}

bool LevelGenerator::ReadList(const std::string& listPath)
{
    mEntries.clear();
    mError.clear();
    if (!mParser->Parse(listPath, false))
        return Fail(mParser->GetErrorText().ToUTF8());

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
            entry.mDesign = LevelDesigns::Find(entry.mPath);
            if (entry.mDesign == nullptr)
                return Fail(listPath + ": level " + entry.mPath + " of mission " + mission->GetId() +
                            " has no design");
            mEntries.push_back(entry);
        }
    }
    for (const LevelDesign& design : LevelDesigns::GetAll())
    {
        if (listed.count(design.mPath) == 0)
            return Fail(listPath + ": no mission plays the level " + design.mPath);
    }
    return true;
}

RefPtr<LevelInstance> LevelGenerator::Build(const Entry& entry)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    entry.mDesign->mBuild(*level);
    level->GetLevelInfo()->SetPar(entry.mPar);
    level->GetLevelInfo()->SetBoss(false);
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
        std::vector<uint8_t> bytes = Serialise(*level);
        level->Clear();
        if (!WriteBytesToFileMakeDirs(path, bytes.data(), static_cast<long>(bytes.size())))
            return Fail("cannot write " + path);
    }
    return true;
}

bool LevelGenerator::CheckAll(const std::string& folder)
{
    for (const Entry& entry : mEntries)
    {
        std::string path;
        if (!FilePath(folder, entry, path))
            return false;
        RefPtr<LevelInstance> loaded(new LevelInstance(nullptr));
        if (!loaded->Load(path))
            return Fail(loaded->GetErrorText().ToUTF8());
        RefPtr<LevelInstance> built = Build(entry);
        bool same = Serialise(*loaded) == Serialise(*built);
        loaded->Clear();
        built->Clear();
        if (!same)
            return Fail(path + " differs from the level levelgen builds");
    }
    return true;
}

}
