#include "imagecodecs/ImageLoader.h"

#include "imagecodecs/BMPReader.h"
#include "imagecodecs/GIFReader.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/JPEGCodec.h"
#include "imagecodecs/PNGCodec.h"
#include "imagecodecs/TGACodec.h"

#include "files/LarkFileTable.h"
#include "files/LarkFileTableInfo.h"
#include "threads/Mutex.h"
#include "threads/MutexLock.h"
#include "files/PakFile.h"
#include "files/PathUtil.h"
#include "text/StringUtil.h"

#include <exception>
#include <memory>

namespace Lark
{

std::atomic<bool> gImageOnlyListedFiles{true};
std::atomic<bool> gImageUseFolderPrefix{true};
std::atomic<bool> gImageTryUnderscoreAlpha{true};

namespace
{

// Guards the two folder strings: the loading thread reads them while the
// main thread may set them.
Mutex& FolderMutex()
{
    static Mutex mutex;
    return mutex;
}

std::string gImageFolderPrefix;
std::string gImageAltFolder;

}

void SetImageFolderPrefix(const std::string& prefix)
{
    MutexLock lock(FolderMutex());
    gImageFolderPrefix = AppendPathSeparator(prefix);
}

std::string GetImageFolderPrefix()
{
    MutexLock lock(FolderMutex());
    return gImageFolderPrefix;
}

void SetImageAltFolder(const std::string& folder)
{
    MutexLock lock(FolderMutex());
    gImageAltFolder = folder;
}

std::string GetImageAltFolder()
{
    MutexLock lock(FolderMutex());
    return gImageAltFolder;
}

void SetImageTryUnderscoreAlpha(bool on)
{
    gImageTryUnderscoreAlpha = on;
}

}

namespace ImageLib
{

using Lark::ImageLoadParams;

namespace
{

enum ReaderSlot
{
    kSlotJPEG,
    kSlotGIF,
    kSlotPNG,
    kSlotJPEG2000,
    kSlotTGA,
    kSlotBMP,
    kSlotCount
};

struct ReaderChoice
{
    ReaderSlot mSlot;
    const char* mExtension;
};

// The order in which the extensions are tried.
const ReaderChoice kReaderOrder[] = {
    {kSlotJPEG, ".jpg"},     {kSlotPNG, ".png"}, {kSlotGIF, ".gif"},
    {kSlotJPEG2000, ".jp2"}, {kSlotTGA, ".tga"}, {kSlotBMP, ".bmp"},
};

std::atomic<ImageReader> gReaders[kSlotCount] = {};

// The pack table's answer for a path: false when no table is loaded;
// otherwise true, with listed set when the table has the path and then the
// width and height it records for it.
bool LookUpPackTable(const std::string& path, bool& listed, int64_t& width, int64_t& height)
{
    const Lark::LarkFileTable* table = Lark::gLarkFileTable;
    if (table == nullptr)
        return false;
    const Lark::LarkFileTableInfo* entry = table->FindEntry(path);
    listed = entry != nullptr;
    if (entry != nullptr)
    {
        width = entry->mWidth;
        height = entry->mHeight;
    }
    return true;
}

Image* ReadNothing(const std::string&, const ImageLoadParams&)
{
    return nullptr;
}

Image* ReadPNGPath(const std::string& path, const ImageLoadParams& params)
{
    return ReadPNGFile(path, params);
}

// A reader never lets an exception out of the loader: running out of
// memory on a picture is a failed load.
Image* CallReader(ImageReader reader, const std::string& path, const ImageLoadParams& params)
{
    try
    {
        return reader(path, params);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

struct SplitName
{
    std::string mBase;      // the name without its extension
    std::string mExtension; // from the '.' on, or ""
};

SplitName SplitFileName(const std::string& name)
{
    return SplitName{Lark::RemovePathExtension(name), Lark::GetPathExtension(name)};
}

ImageLoadParams FolderRequest(const ImageLoadParams& params, const std::string& folder, bool keepPrefixStep)
{
    ImageLoadParams copy = params;
    copy.mUseAltFolder = false;
    copy.mUseFolderPrefix = keepPrefixStep && params.mUseFolderPrefix;
    if (!copy.mFileName.empty())
        copy.mFileName = folder + copy.mFileName;
    if (!copy.mAlphaName.empty())
        copy.mAlphaName = folder + copy.mAlphaName;
    return copy;
}

std::string FoundName(const ImageLoadParams& copy)
{
    return copy.mFileName.empty() ? copy.mAlphaName : copy.mFileName;
}

// One slot of the reader table, for base + extension. Does nothing when an
// image was already found, the slot is empty or the name's own extension
// is another one.
void TryImageReader(ReaderSlot slot, const std::string& extension, const SplitName& name,
                    const ImageLoadParams& params, std::unique_ptr<Image>& found)
{
    const ImageReader reader = gReaders[slot].load();
    if (found || reader == nullptr)
        return;
    if (!name.mExtension.empty() && Lark::StringToLower(name.mExtension) != extension)
        return;
    const std::string path = name.mBase + extension;
    bool listed = false;
    int64_t width = 0;
    int64_t height = 0;
    if (LookUpPackTable(path, listed, width, height))
    {
        if (!listed && Lark::gImageOnlyListedFiles)
            return;
        if (listed && params.mSizeOnly && IsSaneImageSize(width, height))
        {
            found.reset(new Image());
            found->mWidth = int32_t(width);
            found->mHeight = int32_t(height);
            found->mPath = path;
            return;
        }
    }
    // A listed file whose reader fails is a failed load like any other.
    found.reset(CallReader(reader, path, params));
    if (found)
        found->mPath = path;
}

Image* LoadSeparateAlpha(const std::string& name, bool sizeOnly)
{
    ImageLoadParams request(name, false);
    request.mUseAltFolder = false;
    request.mUseFolderPrefix = false;
    request.mSizeOnly = sizeOnly;
    return GetImage(request);
}

// Step 5 of the loader: the alpha picture, merged into the colour picture
// or turned into a mask when there is none.
Image* AddAlpha(ImageLoadParams& params, const SplitName& name, std::unique_ptr<Image> color)
{
    std::unique_ptr<Image> alpha;
    if (!params.mAlphaName.empty())
    {
        alpha.reset(LoadSeparateAlpha(params.mAlphaName, false));
        if (!alpha)
            params.mError = "Alpha image not found: " + params.mAlphaName;
    }
    else if (params.mFindSeparateAlpha)
    {
        alpha.reset(LoadSeparateAlpha(name.mBase + "_", params.mSizeOnly));
        if (!alpha && Lark::gImageTryUnderscoreAlpha)
        {
            const std::string folder = Lark::GetPathDir(name.mBase, true);
            alpha.reset(LoadSeparateAlpha(folder + "_" + Lark::GetPathFileName(name.mBase), params.mSizeOnly));
        }
        if (alpha && params.mSizeOnly)
            return alpha.release();
    }
    if (alpha && color)
    {
        if (params.mGridColumns > 1 || params.mGridRows > 1)
        {
            if (!color->CopyGridAlphaFrom(*alpha, params.mGridColumns, params.mGridRows))
                params.mError = "GridAlphaImage size mismatch between " + params.mFileName + " and " +
                                params.mAlphaName;
        }
        else if (!color->CopyAlphaFrom(*alpha))
        {
            params.mError = "AlphaImage size mismatch between " + params.mFileName + " and " + params.mAlphaName;
        }
        return color.release();
    }
    if (alpha)
    {
        alpha->MakeAlphaMask(params.mAlphaColor);
        return alpha.release();
    }
    return color.release();
}

// Step 2 of the loader: the art-resolution folder. Sets handled when the
// prefixed picture exists, whatever the answer.
Image* LoadWithFolderPrefix(ImageLoadParams& params, const std::string& prefix, bool& handled)
{
    // A name built from the art folder already carries the prefix: it names
    // the prefixed picture itself, and the picture without the prefix gives
    // the logical size.
    auto carries = [&prefix](const std::string& name) { return name.compare(0, prefix.size(), prefix) == 0; };
    const bool prefixed = !params.mFileName.empty() ? carries(params.mFileName) : carries(params.mAlphaName);
    ImageLoadParams copy = FolderRequest(params, prefixed ? std::string() : prefix, false);
    std::unique_ptr<Image> image(GetImage(copy));
    handled = image != nullptr;
    if (!image)
        return nullptr;
    params.mFoundPath = FoundName(copy);
    ImageLoadParams base = params;
    base.mUseAltFolder = false;
    base.mUseFolderPrefix = false;
    if (prefixed)
    {
        for (std::string* name : {&base.mFileName, &base.mAlphaName})
            if (carries(*name))
                name->erase(0, prefix.size());
    }
    base.MakeSizeOnly();
    std::unique_ptr<Image> baseImage(GetImage(base));
    if (!baseImage)
        return nullptr;
    image->SetLogicalSize(baseImage->mWidth, baseImage->mHeight);
    params.mError = copy.mError;
    return image.release();
}

}

Image* GetImage(ImageLoadParams& params)
{
    const std::string altFolder = Lark::GetImageAltFolder();
    if (!altFolder.empty() && params.mUseAltFolder)
    {
        ImageLoadParams copy = FolderRequest(params, altFolder, true);
        Image* image = GetImage(copy);
        if (image != nullptr)
        {
            params.mFoundPath = FoundName(copy);
            return image;
        }
    }
    const std::string prefix = Lark::GetImageFolderPrefix();
    if (!prefix.empty() && params.mUseFolderPrefix && Lark::gImageUseFolderPrefix)
    {
        bool handled = false;
        Image* image = LoadWithFolderPrefix(params, prefix, handled);
        if (handled)
            return image;
    }

    params.mFoundPath.clear();
    const SplitName name = SplitFileName(params.mFileName);
    std::unique_ptr<Image> color;
    for (const ReaderChoice& choice : kReaderOrder)
        TryImageReader(choice.mSlot, choice.mExtension, name, params, color);
    if (!color || !params.mSizeOnly)
        return AddAlpha(params, name, std::move(color));
    return color.release();
}

void InstallJPEGReader()
{
    gReaders[kSlotJPEG] = &ReadJPEGImage;
}

void InstallGIFReader()
{
    gReaders[kSlotGIF] = &ReadGIFImage;
}

void InstallPNGReader()
{
    gReaders[kSlotPNG] = &ReadPNGPath;
}

void InstallJPEG2000Reader()
{
    gReaders[kSlotJPEG2000] = &ReadNothing;
}

void InstallTGAReader()
{
    gReaders[kSlotTGA] = &ReadTGAImage;
}

void InstallBMPReader()
{
    gReaders[kSlotBMP] = &ReadBMPImage;
}

void DisableJPEGReader()
{
    gReaders[kSlotJPEG] = &ReadNothing;
}

void InstallDefaultReaders()
{
    InstallJPEGReader();
    InstallGIFReader();
    InstallPNGReader();
}

void InstallAllReaders()
{
    InstallDefaultReaders();
    InstallJPEG2000Reader();
    InstallTGAReader();
    InstallBMPReader();
}

void RemoveAllReaders()
{
    for (std::atomic<ImageReader>& reader : gReaders)
        reader = nullptr;
}

void Shutdown()
{
}

}
