/*
 * Holds what a level list entry says about a level: the level file's path, from XML or a setter,
 * with the boss flag derived from it. The medal targets and the shot limit are scaled from the
 * par, and the par and boss flag are streamed through DataSync. The thumbnail is either loaded
 * from shipped art or rendered, and it is written as PNG to a cache whose path depends on the
 * relax variant, the mission id and gThumbnailMode.
 */
#include "levels/LevelInfo.h"
#include "play/Board.h"
#include "app/LarkAppBase.h"
#include "common/DisplayMode.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PakInterface.h"
#include "files/PathUtil.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/PNGCodec.h"
#include "parse/ParserElement.h"
#include "streams/DataSync.h"
#include "text/StringUtil.h"

#include <memory>

namespace Lark
{

int gThumbnailMode = 0;

namespace
{

// Streams above this version carry the boss flag.
constexpr int kBossFlagAfter = 105;

int ClampTarget(int value)
{
    // Targets stay within 1 to 1000, so a par of 0 gives a target of 1.
    if (value <= 0)
        return 1;
    return value > 1000 ? 1000 : value;
}

// Single precision on purpose: at exact multiples the float product decides
// (par 10 gives gold 7, a double product would give 6).
int ScaledPar(int par, float factor)
{
    volatile float product = static_cast<float>(par) * factor;
    return static_cast<int>(product);
}

}

LevelInfo::LevelInfo() = default;

LevelInfo::~LevelInfo() = default;

void LevelInfo::ReadElement(const ParserElement& element)
{
    std::string path;
    if (element.GetAttributeOpt("path", path))
        mPath = path;
    element.GetAttributeIntOpt("par", mPar);
    // For example, "boss3" becomes "boss3.bin", while "a.lvl" stays as it is.
    if (!mPath.empty() && mPath.find('.') == std::string::npos)
        mPath += ".bin";
    UpdateBossFlag();
}

void LevelInfo::SetPath(const std::string& path)
{
    mPath = path;
    UpdateBossFlag();
}

void LevelInfo::UpdateBossFlag()
{
    // The prefix test ignores case, so "Boss_01.bin" is a boss level.
    mBoss = mPath.size() >= 4 && StartsWithNoCase(mPath, "boss", 4);
}

std::string LevelInfo::GetFilePath() const
{
    return mPath.empty() ? std::string() : "levels/" + mPath;
}

int LevelInfo::GetTarget(int kind) const
{
    // Par 10 on a boss level gives gold 9, silver 11 and a shot limit of max(25, 17) = 25. On a
    // normal level it gives gold 7, silver 10 and a limit of max(20, 15) = 20.
    if (mBoss)
    {
        int boss = ClampTarget(ScaledPar(mPar, 0.9f));
        if (kind == kGoldTarget)
            return boss;
        if (kind == kSilverTarget)
            return boss + 2;
        int limit = ScaledPar(mPar, 2.5f);
        return limit > mPar + 7 ? limit : mPar + 7;
    }
    if (kind == kGoldTarget)
        return ClampTarget(ScaledPar(mPar, 0.7f));
    if (kind == kSilverTarget)
        return ClampTarget(mPar);
    int limit = ScaledPar(mPar, 2.0f);
    return limit > mPar + 5 ? limit : mPar + 5;
}

int LevelInfo::GetMedalForShots(int shots) const
{
    // A shot count equal to a target earns that medal.
    if (shots <= GetTarget(kGoldTarget))
        return 0;
    if (shots <= GetTarget(kSilverTarget))
        return 1;
    return 2;
}

void LevelInfo::Sync(DataSync& sync)
{
    // Only writing is checked, because a byte that is read always fits.
    if (sync.IsWriting() && (mPar < 0 || mPar > kMaxStoredPar))
        ThrowOakException("Level par %d does not fit the level file (0 to 255)", mPar);
    uint8_t par = static_cast<uint8_t>(mPar);
    sync.SyncByte(par);
    mPar = par;
    if (sync.GetVersion() > kBossFlagAfter)
    {
        sync.SyncBool(mBoss);
        // Pads to the next byte boundary after the flag.
        sync.AlignToByte();
    }
}

MemoryImage* LevelInfo::GetThumbnailImage() const
{
    return mThumbnail ? mThumbnail->Get() : nullptr;
}

void LevelInfo::SetThumbnail(MemoryImage* image)
{
    // The wrapper is given ownership of the image and replaces any previous thumbnail.
    mThumbnail = image != nullptr ? new WrappedImage(image, true) : nullptr;
}

void LevelInfo::ClearThumbnail()
{
    mThumbnail = nullptr;
}

void LevelInfo::RenderThumbnail(int width)
{
    // Switching to the relax variant first drops a thumbnail held for the other variant.
    SetRelaxVariant(true);
    std::unique_ptr<Board> own;
    Board* board = gAppBoard;
    if (board == nullptr)
    {
        // Without an application board, a temporary board is made and deleted on return.
        own.reset(new Board(nullptr));
        board = own.get();
    }
    RenderLevelThumbnailHeadless(board, this, width);
}

void LevelInfo::SetRelaxVariant(bool relax)
{
    if (relax == mRelax)
        return;
    mRelax = relax;
    // The cache and art paths depend on mRelax, so a held thumbnail belongs to the old variant and
    // is dropped.
    if (GetThumbnailImage() != nullptr)
        mThumbnail = nullptr;
}

std::string LevelInfo::SafeFileName(const std::string& name)
{
    std::string out;
    // For example, "a/b c.bin" becomes "abc.bin", so separators are dropped too.
    for (char c : name)
    {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
        if (keep)
            out += c;
    }
    return out;
}

std::string LevelInfo::GetThumbnailCachePath() const
{
    std::string name = SafeFileName(GetPathFileName(mPath, true));
    std::string cache = GetCacheDir();
    // Mode 3 writes to a debug folder and the relax variant to its own folder. Anything else is
    // prefixed with the mission id.
    if (gThumbnailMode == 3)
        return cache + "thumbnails_debug/" + name + ".png";
    if (mRelax)
        return cache + "thumbnails_relax/" + name + ".png";
    return cache + "thumbnails/" + SafeFileName(mMissionId) + "_" + name + ".png";
}

std::string LevelInfo::GetThumbnailArtPath() const
{
    std::string name = SafeFileName(GetPathFileName(mPath, true));
    // Display mode 0 reads the art from the "res_800/" tree.
    std::string folder = std::string(GetDisplayMode() == 0 ? "res_800/" : "") + "images/";
    if (mRelax)
        return folder + "thumbnails/relax/" + name + ".jpg";
    return folder + "thumbnails/mission/" + SafeFileName(mMissionId) + "_" + name + ".jpg";
}

bool LevelInfo::LoadThumbnail(const std::string& missionId)
{
    // A thumbnail already held returns at once, without storing this mission id.
    if (GetThumbnailImage() != nullptr)
        return true;
    mMissionId = missionId;
    std::string path = GetThumbnailArtPath();
    // A file time of 0 is taken as a missing file. The pak is asked when one is loaded, and
    // otherwise the file system.
    int64_t time = gPakInterface != nullptr ? gPakInterface->GetFileTime(path) : GetFileModTime(path);
    if (time == 0 || gLarkApp == nullptr)
        return false;
    ImageLoadParams request(path, true);
    SetThumbnail(gLarkApp->GetImageFromFile(request, true, true));
    return GetThumbnailImage() != nullptr;
}

bool LevelInfo::NeedsThumbnail(const std::string& missionId)
{
    mMissionId = missionId;
    return !FileExists(GetThumbnailCachePath());
}

bool LevelInfo::WriteThumbnailPNG()
{
    MemoryImage* image = GetThumbnailImage();
    if (image == nullptr || gThumbnailMode == 0 || gThumbnailMode == 4)
        return true;
    std::string path = GetThumbnailCachePath();
    // The folder is made before the image's bits are checked.
    MakeDirectoryTree(GetPathDir(path));
    uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return false;
    std::unique_ptr<ImageLib::Image> png(
        ImageLib::Image::ImageFromBits(bits, image->GetWidth(), image->GetHeight(), false));
    if (!ImageLib::WritePNGImage(path, png.get()))
        return false;
    // The PNG gets the level file's modification time when that time is known, that is, non-zero.
    int64_t levelTime = GetFileModTime(GetFilePath());
    if (levelTime != 0)
        SetFileModTime(path, levelTime);
    return true;
}

}
