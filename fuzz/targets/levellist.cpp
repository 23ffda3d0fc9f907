// The level list: the file read as the game loads it, then the queries the
// game makes of a list that parses (missions, level numbers, random levels,
// challenge rounds and scores, power-up order). A round that cannot be drawn
// throws, as the game catches it.
#include "FuzzInput.h"

#include "core/OakException.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"

#include <filesystem>
#include <system_error>

using namespace Lark;

namespace
{

void ReadAndQuery()
{
    LevelParser parser;
    if (!parser.Parse("levels/levels.xml", false))
        return;
    for (int i = 0; i < parser.GetMissionCount(); ++i)
    {
        MissionInfo* mission = parser.GetMission(i);
        mission->ApplyBallBalance();
        if (mission->GetLevelCount() > 0)
            parser.GetLevelNumber(mission->GetLevel(0)->GetPath(), nullptr);
    }
    std::vector<PowerupBits> order;
    parser.GetPowerupOrder(order);
    parser.CountPowerupsUnlocked(3, nullptr, nullptr);
    LevelParser::ClearRandomPools();
    for (int n : {1, 20, 21})
    {
        try
        {
            RefPtr<MissionInfo> challenge = parser.MakeChallengeMission(n, false);
            parser.GetChallengeScore(*challenge, 5, n);
        }
        catch (const OakException&)
        {
            // No levels for the round: the game's board says so.
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write("levels/levels.xml", data, size);
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path(error);
    std::filesystem::current_path(FuzzInput::Folder(), error);
    if (!error)
        ReadAndQuery();
    std::filesystem::current_path(previous, error);
    return 0;
}
