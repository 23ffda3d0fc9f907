#pragma once

#include "common/WrappedImage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ImageLib
{
class Image;
}

namespace Lark
{
class Board;
class MissionInfo;
}

// Draws the pictures that ship with the art from the real levels, through
// the game's own scenery and thumbnail drawing on boards of its own:
// - the mission's picture: for each of its levels, the mission's scenery as
//   the game shows it while that level is played (round i scrolled i
//   screens on), without the level, 350 x 262 a level, stacked with the
//   last level on top; missions over the same scenery with as many levels
//   have the same picture, drawn once;
// - each level over its part of that picture, as the replay browser draws
//   a saved game's level (the scenery is not drawn again), 350 x 262;
// - each level over the relax scenery, as the relax preview draws it
//   (the tool's mode 1), 256 x 192.
class ThumbnailRenderer
{
public:
    // Takes a picture: its path below the data folder (in the design-size
    // art folder) and its pixels, or null when the game drew none. The
    // pixels live only for the call.
    using Sink = std::function<void(const std::string& path, ImageLib::Image* image)>;

    explicit ThumbnailRenderer(Sink sink);
    ~ThumbnailRenderer();
    ThumbnailRenderer(const ThumbnailRenderer&) = delete;
    ThumbnailRenderer& operator=(const ThumbnailRenderer&) = delete;

    // The mission's picture and, with levels, its levels' two pictures each.
    void RenderMission(Lark::MissionInfo& mission, bool levels);

private:
    // The mission picture and its parts, one a level.
    struct Scenery
    {
        std::unique_ptr<ImageLib::Image> mPicture;
        std::vector<Lark::WrappedImageRef> mParts;
    };

    const Scenery& DrawScenery(Lark::MissionInfo& mission);
    // Hands the level's thumbnail to the sink under the path.
    void Take(const std::string& path, Lark::MemoryImage* image);

    Sink mSink;
    std::unique_ptr<Lark::Board> mBoard;
    std::map<std::string, Scenery> mScenery; // by background file and level count
};
