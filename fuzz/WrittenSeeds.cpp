// Seeds that the game writes itself, for the targets whose inputs only play
// far when they are whole: a small level (a paddle, blocks and orbs) as the
// level's writer stores it, the editor's copy buffer of a group of its
// objects, and saved games of a relax game, a duel and a mission on it,
// each played by shots until its level is cleared and saved by the board.
//
//     fuzz_written_seeds <seeds folder>
//
// writes level/written/, copybuf/written/ and savegame/written/ below the
// folder (make_seeds.py leaves those in place). It fails when a game does
// not clear its level.
#include "FuzzInput.h"
#include "FuzzShots.h"

#include "PhysObj.h"
#include "Vec2.h"
#include "core/RefPtr.h"
#include "editor/LevelEditor.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "objects/BlockRect.h"
#include "objects/GameObjectFactory.h"
#include "objects/Material.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "play/MissionSetup.h"
#include "play/ReplayControl.h"
#include "play/RelaxSetup.h"
#include "play/ReplayMgr.h"
#include "streams/DataSync.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

const char* const kLevelPath = "levels/seed.bin";
// Shots a game may take to clear the level: one, so that the saved game's
// first replay clears it.
constexpr int kShotLimit = 1;
// Angles tried, in turn, until one clears the level.
constexpr int kAngleSteps = 48;
// Updates after the clearing shot for its replay to be kept.
constexpr int kKeepUpdates = 3000;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void Place(PhysObj* obj, float x, float y)
{
    Vec2 p(x, y);
    obj->SetPosition(&p);
}

// The seed level: a paddle in the middle, a row of vine blocks below it and
// an orb above, as the level's own stream writes it.
std::vector<uint8_t> WriteSeedLevel()
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(120, true);
    Place(paddle.Get(), 400.0f, 300.0f);
    level->AddObject(paddle.Get());
    for (int i = 0; i < 4; ++i)
    {
        RefPtr<BlockRect> block(new BlockRect());
        block->SetRadius(60, true);
        block->SetMaterialType(kMaterialVine, true, true);
        Place(block.Get(), 220.0f + 120.0f * static_cast<float>(i), 520.0f);
        level->AddObject(block.Get());
    }
    RefPtr<WaterBall> orb(new WaterBall());
    orb->SetMaterialType(kMaterialWood, true);
    Place(orb.Get(), 400.0f, 100.0f);
    level->AddObject(orb.Get());
    level->GetLevelInfo()->SetPar(3);
    DataSync sync;
    sync.SetWriterMemory(512);
    level->SyncLevelStream(sync);
    const DataWriter* writer = sync.GetWriter();
    std::vector<uint8_t> bytes(writer->GetData(), writer->GetData() + writer->GetLength());
    level->Clear();
    return bytes;
}

// The editor's copy buffer 1 of a group made of two blocks and an orb of
// the level: only the group is copied, its members go with it.
std::vector<uint8_t> WriteGroupBuffer()
{
    Board board(nullptr);
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    std::vector<uint8_t> bytes;
    if (!level->Load(kLevelPath))
        return bytes;
    LevelEditor editor(&board);
    editor.mEditorFolder = FuzzInput::Folder() + "LevelEditor/";
    editor.LoadLevel(level.Get());
    for (const RefPtr<PhysObj>& obj : level->GetObjects())
    {
        const int type = obj->GetClassType();
        if ((type == BlockRect::kClassType && editor.GetSelection().size() < 2) || type == WaterBall::kClassType)
            editor.AddToSelection(obj.Get());
        if (editor.GetSelection().size() == 3)
            break;
    }
    editor.MakeGroupObj();
    editor.CopyToBuffer(false, 1);
    LevelEditor::ResetEditorFlags();
    bytes = ReadBytes(editor.GetCopyBufferPath(1));
    level->Clear();
    return bytes;
}

// A game started by start() on a fresh board, played by shots at angles
// from the first on until its level is cleared, then saved as name; its
// file's bytes, or none when no angle cleared the level.
std::vector<uint8_t> PlayAndSave(const std::string& name, const std::function<void(Board&)>& start)
{
    for (int step = 0; step < kAngleSteps; ++step)
    {
        const float angle = -3.1415927f + 6.2831853f * static_cast<float>(step) / kAngleSteps;
        Board board(nullptr);
        start(board);
        bool cleared = false;
        for (int shot = 0; shot < kShotLimit && !cleared; ++shot)
        {
            GameLogic* mode = board.GetLogic();
            RefPtr<LevelInstance> level(mode != nullptr ? mode->GetLevel() : nullptr);
            // The explosive ball goes off early in the shot and clears what
            // is near it.
            if (!level || !FuzzShots::Fire(board, angle, kPowerupExplosiveBall, 30))
                break;
            cleared = level->IsLevelEndReported();
        }
        // The shot that cleared the level is kept as a replay once its end
        // has played out.
        for (int i = 0; i < kKeepUpdates && cleared && board.GetLogic()->GetReplayMgr()->GetReplayCount() == 0; ++i)
            board.Update();
        std::vector<uint8_t> bytes;
        if (cleared && board.SaveGame(name, false))
            bytes = ReadBytes(FuzzInput::Folder() + "replays/" + name + ".replay");
        if (GameLogic* current = board.GetLogic())
        {
            if (MissionLogic* mission = dynamic_cast<MissionLogic*>(current))
                for (int i = 0; i < mission->GetRoundCount(); ++i)
                    if (LevelInstance* round = mission->GetRoundLevel(i))
                        round->Clear();
            if (current->GetLevel() != nullptr)
                current->GetLevel()->Clear();
        }
        board.SetLogic(nullptr);
        if (!bytes.empty())
        {
            std::printf("%s: cleared at angle %.3f\n", name.c_str(), angle);
            return bytes;
        }
    }
    return {};
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fuzz_written_seeds <seeds folder>\n");
        return 1;
    }
    const fs::path out = fs::absolute(argv[1]);
    // The game reads its level files from the working folder.
    if (chdir(FuzzInput::Folder().c_str()) != 0)
        return 1;
    gPhysObjFactory = CreateGameObject;
    InstallReplayMgr();
    InstallRelaxModes(nullptr);
    FuzzShots::InstallPlayer();

    const std::vector<uint8_t> levelFile = WriteSeedLevel();
    FuzzInput::Write(kLevelPath, levelFile.data(), levelFile.size());
    RefPtr<LevelInfo> info(new LevelInfo());
    info->SetPath("seed.bin");
    info->SetPar(3);
    RefPtr<MissionInfo> mission(new MissionInfo());
    mission->SetId("seed_mission");
    // Two rounds: clearing the first hands over to the second.
    mission->AddLevel(info.Get());
    RefPtr<LevelInfo> second(new LevelInfo());
    second->SetPath("seed.bin");
    second->SetPar(3);
    mission->AddLevel(second.Get());
    mission->SetTarget(MissionInfo::kGoldTarget, 3);
    mission->SetTarget(MissionInfo::kSilverTarget, 5);
    mission->SetTarget(MissionInfo::kBallsTarget, 10);

    struct Written
    {
        fs::path mPath;
        std::vector<uint8_t> mBytes;
    };
    const std::vector<Written> files = {
        {out / "level/written/paddle_blocks_orbs.bin", levelFile},
        {out / "copybuf/written/group_of_three.bin", WriteGroupBuffer()},
        {out / "savegame/written/relax.replay",
         PlayAndSave("relax", [](Board& board) { StartRelaxFile(&board, kLevelPath); })},
        {out / "savegame/written/duel.replay",
         PlayAndSave("duel", [&](Board& board) { StartDuelGame(&board, info.Get()); })},
        {out / "savegame/written/mission.replay", PlayAndSave("mission", [&](Board& board) {
             StartMissionGame(&board, mission.Get(), GameLogic::kModeMission);
             if (GameLogic* mode = board.GetLogic())
                 mode->FinishTransitions();
         })},
    };
    int status = 0;
    for (const Written& file : files)
    {
        if (file.mBytes.empty() || !WriteBytes(file.mPath, file.mBytes))
        {
            std::fprintf(stderr, "fuzz_written_seeds: %s was not written\n", file.mPath.string().c_str());
            status = 1;
            continue;
        }
        std::printf("%s: %zu bytes\n", file.mPath.string().c_str(), file.mBytes.size());
    }
    return status;
}
