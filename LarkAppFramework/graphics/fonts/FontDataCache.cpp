// The cache file of a font: one serialised stream of the font data.
#include "graphics/fonts/FontData.h"

#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "files/FileUtil.h"
#include "files/LarkFileTable.h"
#include "core/OakException.h"
#include "files/PakFile.h"
#include "files/PathUtil.h"
#include "graphics/fonts/FontLayer.h"

namespace Lark
{

namespace
{

// The fewest bytes one layer takes in a stream of any version (its fixed
// fields and empty strings and vectors); layer counts are checked against
// the bytes that remain before anything is made.
const int64_t kMinLayerBytes = 64;

}

void FontData::Sync(DataSync& sync)
{
    if (!sync.SyncVersion(kCacheVersion, 2, kCacheVersion))
        ThrowOakException("Invalid FontData version");
    sync.SyncLong(mDefaultPointSize);
    if (sync.GetVersion() <= 3)
        sync.SyncString(mSourceFile);
    sync.SyncBytes(mCharMap, 256);
    SyncLayers(sync);
    if (sync.IsReading())
    {
        mCharMap[0xA0] = 0x20;
        mCharMap[0x01] = 0x2D;
        mInitialized = true;
    }
}

void FontData::SyncLayers(DataSync& sync)
{
    int32_t count = static_cast<int32_t>(mLayers.size());
    sync.SyncLong(count);
    if (sync.IsWriting())
    {
        for (auto& layer : mLayers)
            layer->Sync(sync);
        return;
    }
    DataReader* reader = sync.GetReader();
    const int64_t remaining = int64_t(reader->GetLength()) - reader->GetPos();
    if (count < 0 || int64_t(count) * kMinLayerBytes > remaining)
        ThrowOakException("FontData: layer count %d beyond the data", count);
    ClearLayers();
    for (int32_t i = 0; i < count; ++i)
    {
        mLayers.emplace_back(new FontLayer(this));
        FontLayer* layer = mLayers.back().get();
        layer->Sync(sync);
        mLayerMap[layer->mName] = layer; // a later layer of the same name wins
    }
}

bool FontData::LoadCache(FontHost* host, const std::string& cacheFile, const std::string& imageFolder)
{
    mHost = host;
    mSourceFile = cacheFile;
    Buffer buffer;
    if (!ReadFileToBuffer(cacheFile, buffer))
    {
        // A cache listed in the pack but empty stands for a font without
        // layers.
        if (gLarkFileTable != nullptr && gLarkFileTable->FindEntry(cacheFile) != nullptr)
        {
            mInitialized = true;
            return true;
        }
        return false;
    }
    try
    {
        DataSync sync;
        sync.SetReaderBuffer(buffer);
        Sync(sync);
    }
    catch (const OakException&)
    {
        ClearLayers();
        mInitialized = false;
        return false;
    }
    std::string folder = imageFolder.empty() ? GetPathDir(cacheFile, true) : AppendPathSeparator(imageFolder);
    if (!LoadLayerImages(folder))
        mInitialized = false;
    return mInitialized;
}

bool FontData::SaveCache(const std::string& file)
{
    if (!mInitialized)
        return false;
    DataSync sync;
    sync.SetWriterMemory(1024);
    Sync(sync);
    DataWriter* writer = sync.GetWriter();
    return WriteBytesToFileMakeDirs(file, writer->GetData(), writer->GetLength());
}

bool FontData::LoadLayerImages(const std::string& folder)
{
    if (!mInitialized)
        return false;
    if (mHost == nullptr)
        return true;
    for (auto& layer : mLayers)
    {
        if (!layer->LoadImage(folder))
            return false;
    }
    return true;
}

}
