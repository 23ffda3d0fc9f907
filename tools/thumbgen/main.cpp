// thumbgen: draws the thumbnails that ship with the game's art from the
// data set's own levels and scenery, with the game's own preview drawing,
// and writes them as JPEG files into both art folders of the data set:
//
//   images/thumbnails/mission/<mission>.jpg         the mission's picture
//   images/thumbnails/mission/<mission>_<level>.jpg  each level of a mission
//   images/thumbnails/relax/<level>.jpg              each level, relax mode
//
// and the same below res_800/ (the pictures are read at their own size in
// either art resolution).
//
//   thumbgen <data folder> <work folder> [<part> <parts>]
//
// With a part, only that share of the missions is drawn (with their
// levels), so that several runs share the work: the missions over one
// scenery go to one part, which draws that scenery once. The work folder
// takes the run's trace.
// Exits 1 on any error, naming the picture.

#include "ThumbnailRenderer.h"
#include "ThumbnailStudio.h"

#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/JPEGCodec.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

const char* const kSmallArtFolder = "res_800/";

int Usage()
{
    std::fprintf(stderr, "usage: thumbgen <data folder> <work folder> [<part> <parts>]\n");
    return 1;
}

struct Tally
{
    int mFiles = 0;
    int64_t mBytes = 0;
    bool mFailed = false;
};

// The picture as JPEG in the design-size art folder, and the same file in
// the 800 x 600 one.
void Write(const std::string& path, ImageLib::Image* image, Tally& tally)
{
    if (image == nullptr)
    {
        std::fprintf(stderr, "thumbgen: %s: the game drew no picture\n", path.c_str());
        tally.mFailed = true;
        return;
    }
    const std::string small = kSmallArtFolder + path;
    MakeDirectoryTree(GetPathDir(path));
    MakeDirectoryTree(GetPathDir(small));
    if (!ImageLib::WriteJPEGImage(path, image) || !CopyFile(path, small, true))
    {
        std::fprintf(stderr, "thumbgen: %s: cannot be written\n", path.c_str());
        tally.mFailed = true;
        return;
    }
    tally.mFiles += 2;
    tally.mBytes += 2 * int64_t(GetFileSize(path));
}

// The part of every mission: the missions over one scenery together, each
// group to the part with the least work so far (counted in pictures).
std::vector<int> AssignParts(const std::vector<RefPtr<MissionInfo>>& missions, size_t withLevels, int parts)
{
    std::map<std::string, std::vector<size_t>> groups;
    std::vector<std::string> order;
    for (size_t i = 0; i < missions.size(); ++i)
    {
        const std::string& scenery = missions[i]->GetBackground();
        if (groups.find(scenery) == groups.end())
            order.push_back(scenery);
        groups[scenery].push_back(i);
    }
    std::vector<int> assigned(missions.size(), 0);
    std::vector<int> work(size_t(parts), 0);
    for (const std::string& scenery : order)
    {
        const size_t least = size_t(std::min_element(work.begin(), work.end()) - work.begin());
        for (size_t i : groups[scenery])
        {
            assigned[i] = int(least);
            work[least] += 1 + (i < withLevels ? 2 * missions[i]->GetLevelCount() : 0);
        }
    }
    return assigned;
}

bool ParsePart(int argc, char** argv, int& part, int& parts)
{
    part = 0;
    parts = 1;
    if (argc == 3)
        return true;
    if (argc != 5)
        return false;
    part = std::atoi(argv[3]);
    parts = std::atoi(argv[4]);
    return parts >= 1 && part >= 0 && part < parts;
}

}

int main(int argc, char** argv)
{
    int part = 0;
    int parts = 1;
    if (!ParsePart(argc, argv, part, parts))
        return Usage();
    const auto start = std::chrono::steady_clock::now();
    Tally tally;
    {
        ThumbnailStudio studio;
        if (!studio.Open(argv[1], argv[2]))
        {
            std::fprintf(stderr, "thumbgen: %s\n", studio.GetError().c_str());
            return 1;
        }
        ThumbnailRenderer renderer([&tally](const std::string& path, ImageLib::Image* image)
                                   { Write(path, image, tally); });
        const std::vector<RefPtr<MissionInfo>> adventure = studio.GetAdventure();
        const std::vector<RefPtr<MissionInfo>> rounds = studio.GetChallengeRounds();
        std::vector<RefPtr<MissionInfo>> missions = adventure;
        missions.insert(missions.end(), rounds.begin(), rounds.end());
        const std::vector<int> assigned = AssignParts(missions, adventure.size(), parts);
        for (size_t i = 0; i < missions.size(); ++i)
        {
            if (assigned[i] != part)
                continue;
            // The challenge rounds' levels are chosen at random each time:
            // only their picture is read.
            renderer.RenderMission(*missions[i], i < adventure.size());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("thumbgen: part %d of %d: %d pictures, %lld bytes, %.1f s\n", part + 1, parts, tally.mFiles,
                static_cast<long long>(tally.mBytes), seconds);
    return tally.mFailed ? 1 : 0;
}
