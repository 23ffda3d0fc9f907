#pragma once

#include "core/RefPtr.h"
#include "levels/LevelParser.h"

#include <memory>
#include <string>
#include <vector>

namespace Lark
{
class LarkAppBase;
class MissionInfo;
class ResourceManager;
}

// The game's drawing set up without a window, as far as a level preview
// needs it: an application object, the data set's pictures of the
// start-up groups bound to the game's image ids, the block materials and
// the level list. Sounds and fonts are not loaded. The data folder becomes
// the working folder (the game reads its files relative to it); trace
// files go to the work folder, never into the data set.
class ThumbnailStudio
{
public:
    ThumbnailStudio();
    ~ThumbnailStudio();
    ThumbnailStudio(const ThumbnailStudio&) = delete;
    ThumbnailStudio& operator=(const ThumbnailStudio&) = delete;

    // False with GetError set when the art or the level list does not load.
    bool Open(const std::string& dataFolder, const std::string& workFolder);
    const std::string& GetError() const { return mError; }

    // The adventure's missions in order.
    std::vector<Lark::RefPtr<Lark::MissionInfo>> GetAdventure();
    // The twenty challenge rounds whose pictures the replays read
    // ("challenge01" .. "challenge20"): three levels of the list each, over
    // the round's challenge scenery.
    std::vector<Lark::RefPtr<Lark::MissionInfo>> GetChallengeRounds();

private:
    bool BindArt();

    std::string mError;
    std::unique_ptr<Lark::LarkAppBase> mApp;
    std::unique_ptr<Lark::ResourceManager> mArt;
    Lark::LevelParser mLevels;
};
