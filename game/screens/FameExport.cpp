/*
 * Writes developer exports of the trophy data: two PNG pictures per trophy, and two text files
 * that list every trophy's key and description. File names join a zero-padded trophy index with a
 * key made of the name's ASCII letters and digits. For each picture, the trophy's name is emptied
 * while its image is rebuilt, then put back. The silhouette is painted over that same image after
 * the first file is written. The image is dropped at the end, so the next draw builds it again.
 */
#include "screens/FameExport.h"

#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/PNGCodec.h"
#include "progress/TrophyInfo.h"
#include "progress/TrophyMgr.h"
#include "text/LarkString.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace Lark
{

namespace
{

constexpr uint32_t kSilhouette = 0x003A3A; // RGB of the "still to earn" pictures
// The picture loop runs at most this many times and stops early at the first trophy the manager
// does not return.
constexpr int kMaxExported = TrophyInfo::kTrophyCount;
constexpr int kMaxTexts = 1000;

// For example, index 7, middle "u_" and key "Gold" give "trophy007_u_Gold.png". Indices above 999
// simply take more digits.
std::string Numbered(int index, const char* middle, const std::string& key)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "trophy%03d_%s", index, middle);
    return prefix + key + ".png";
}

// Returns false, with a trace, when the image or its bits are null, or when the PNG cannot be made
// or written.
bool WritePicture(const std::string& path, MemoryImage* image)
{
    uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits != nullptr)
    {
        // Borrows the pixels (the copy does not own them).
        std::unique_ptr<ImageLib::Image> png(
            ImageLib::Image::ImageFromBits(bits, image->GetWidth(), image->GetHeight(), false));
        if (png && ImageLib::WritePNGImage(path, png.get()))
            return true;
    }
    TracePrintf("Trophy export: cannot write %s\n", path.c_str());
    return false;
}

// Every pixel becomes the silhouette colour; its alpha stays.
void MakeSilhouette(MemoryImage* image)
{
    uint32_t* bits = image->GetBits();
    const int64_t count = image->GetPixelCount();
    for (int64_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0xFF000000u) | kSilhouette;
    // Tells the image that its pixels were changed directly through the bits pointer.
    image->BitsChanged();
}

}

// Compares raw code points against ASCII ranges, so accented and other non-ASCII letters are
// dropped. For example, "Sky-High 2!" gives "SkyHigh2". A name with no such characters gives an
// empty key and a file such as "trophy003_.png".
std::string TrophyFileKey(const LarkString& name)
{
    std::string key;
    for (int i = 0; i < name.Length(); ++i)
    {
        const uint32_t ch = name.CharAt(i);
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            key += static_cast<char>(ch);
    }
    return key;
}

int ExportTrophyPictures(TrophyMgr& manager, const std::string& folder)
{
    // Made when missing; one an earlier export made is written into again.
    MakeDirectoryTree(folder);
    // The directory call's result is not used; stat confirms that the folder now exists and is a
    // directory.
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        TracePrintf("Trophy export: cannot create %s\n", folder.c_str());
        return 0;
    }
    int written = 0;
    for (int t = 0; t < kMaxExported; ++t)
    {
        TrophyInfo* trophy = manager.GetTrophy(t, true);
        if (trophy == nullptr)
            break;
        // The key is taken before the name is blanked below.
        const std::string key = TrophyFileKey(trophy->mName);
        const LarkString name = trophy->mName;
        trophy->DropImage();
        // With an empty name, the rebuilt image has no caption; the real name is restored right
        // after.
        trophy->mName = LarkString();
        MemoryImage* picture = trophy->GetImage(manager);
        trophy->mName = name;
        // A null picture still reaches WritePicture, which traces the failure and adds nothing to
        // the count.
        written += WritePicture(folder + Numbered(t, "", key), picture) ? 1 : 0;
        if (picture != nullptr)
        {
            // Changes the same image in place, so it must come after the first write.
            MakeSilhouette(picture);
            written += WritePicture(folder + Numbered(t, "u_", key), picture) ? 1 : 0;
        }
        trophy->DropImage(); // made again with its caption when next drawn
    }
    return written;
}

bool ExportTrophyTexts(TrophyMgr& manager, const std::string& folder)
{
    std::string texts;
    std::string names;
    for (int t = 0; t < kMaxTexts; ++t)
    {
        TrophyInfo* trophy = manager.GetTrophy(t, false);
        if (trophy == nullptr)
            break;
        const std::string key = TrophyFileKey(trophy->mName);
        // Each trophy adds its key line, its description line and a blank line.
        texts += key + "\n" + trophy->mDescription.ToStdString() + "\n\n";
        names += "\"" + key + "\",\n";
    }
    bool ok = true;
    // Both files are attempted even when the first one fails.
    for (const auto& file : {std::make_pair("trophies.txt", &texts), std::make_pair("trophies_names.txt", &names)})
    {
        const std::string path = folder + file.first;
        if (!WriteBytesToFileMakeDirs(path, file.second->data(), static_cast<long>(file.second->size())))
        {
            TracePrintf("Trophy export: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

}
