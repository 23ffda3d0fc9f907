#pragma once
#include "common/WrappedImage.h"
#include "core/RefCount.h"

#include <string>

namespace Lark
{

class DataSync;
class MemoryImage;
class ParserElement;

// The thumbnail tool's mode while it runs; 0 in normal play. Mode 3 makes
// debug thumbnails; modes 0 and 4 write none.
extern int gThumbnailMode;

// One playable level as the level list names it: the level file, its par,
// whether it is a boss level, and its preview picture. The medal targets
// and the shot limit derive from the par.
class LevelInfo : public RefCount
{
public:
    // Target kinds of GetTarget.
    enum
    {
        kGoldTarget = 0,
        kSilverTarget = 1,
        kShotLimit = 2
    };
    // The largest par a level stream holds (one byte).
    static constexpr int kMaxStoredPar = 255;

    LevelInfo();
    ~LevelInfo() override;

    // A Level element's "path" and "par"; a path without '.' gets ".bin".
    void ReadElement(const ParserElement& element);
    // Stores the path unchanged and derives the boss flag from it.
    void SetPath(const std::string& path);
    void UpdateBossFlag();
    void CopyPar(const LevelInfo& other) { mPar = other.mPar; }
    // "levels/" + path, "" without a path.
    std::string GetFilePath() const;
    const std::string& GetPath() const { return mPath; }
    bool IsBoss() const { return mBoss; }
    void SetBoss(bool boss) { mBoss = boss; }
    int GetPar() const { return mPar; }
    void SetPar(int par) { mPar = par; }
    int GetListIndex() const { return mListIndex; }
    void SetListIndex(int index) { mListIndex = index; }

    // Gold (0), silver (1) or, for any other kind, the shot limit.
    int GetTarget(int kind) const;
    // 0 gold, 1 silver, 2 neither.
    int GetMedalForShots(int shots) const;

    // Par (one byte) and, in streams above version 105, the boss flag.
    // Writing a par the byte cannot hold throws.
    void Sync(DataSync& sync);

    WrappedImage* GetThumbnail() const { return mThumbnail.Get(); }
    MemoryImage* GetThumbnailImage() const;
    // Takes ownership of image.
    void SetThumbnail(MemoryImage* image);
    void ClearThumbnail();
    void SetRelaxVariant(bool relax);
    bool IsRelaxVariant() const { return mRelax; }
    const std::string& GetMissionId() const { return mMissionId; }

    std::string GetThumbnailCachePath() const;
    std::string GetThumbnailArtPath() const;
    // The shipped thumbnail of the mission; true when one is held.
    bool LoadThumbnail(const std::string& missionId);
    // Stores the mission id; true when no generated thumbnail exists.
    bool NeedsThumbnail(const std::string& missionId);
    // A fresh thumbnail of the level, width pixels wide (256 when 0),
    // rendered on the application's board (or one of its own): the relax
    // variant, played briefly and drawn.
    void RenderThumbnail(int width);
    // Writes the thumbnail as PNG to the cache path; false when the write
    // failed (nothing to write is not a failure).
    bool WriteThumbnailPNG();

    // Keeps only the characters [A-Za-z0-9_.-] of a name that becomes part
    // of a file name.
    static std::string SafeFileName(const std::string& name);

private:
    bool mBoss = false;
    std::string mPath;      // relative to "levels/"
    int mPar = 0;
    WrappedImageRef mThumbnail;
    std::string mMissionId;
    bool mRelax = false;
    int mListIndex = -1;
};

}
