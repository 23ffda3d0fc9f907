#pragma once

// Helpers of the resource manager tests: the fixture folder, the test's
// folder (optionally holding a copy of the small data set), loading a
// group step by step, a sound manager that keeps what it was asked, and a
// text listing of a manager's records for comparisons.

#include "resources/ResourceManager.h"
#include "sound/SoundManager.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"

#include "files/FileUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace ResourceTest
{

inline std::string FixturePath(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/resources/" + name;
}

// The test's own folder (TestFolder), which may start as a copy of the
// small data set.
class TempFolder : public TestFolder
{
public:
    explicit TempFolder(bool copyDataSet = false)
    {
        if (copyDataSet)
            std::filesystem::copy(FixturePath("dataset"), Path(), std::filesystem::copy_options::recursive);
    }
};

// Loads the group one step at a time; returns the number of steps.
inline int LoadStepCount(Lark::ResourceManager& manager, const std::string& group)
{
    manager.StartLoadResources(group);
    int steps = 0;
    while (manager.LoadNextResource())
        ++steps;
    return steps;
}

// Sounds by name: a file that exists gets the next id (from 0), a missing
// file fails. mFreeIds limits how many ids remain. Any thread.
class RecordingSoundManager : public Lark::SoundManager
{
public:
    int32_t LoadSoundByName(const std::string& fileName) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mFreeIds <= 0 || !Lark::FileExists(fileName))
            return -1;
        --mFreeIds;
        int32_t id = mNextId++;
        mLoaded[id] = fileName;
        return id;
    }
    bool LoadSound(int32_t id, const std::string& fileName) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!Lark::FileExists(fileName))
            return false;
        mLoaded[id] = fileName;
        return true;
    }
    void ReleaseSound(int32_t id) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mReleased.push_back(id);
        mLoaded.erase(id);
    }
    bool SetBaseVolume(int32_t id, double volume) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mVolumes[id] = volume;
        return true;
    }
    int32_t GetFreeSoundId() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mFreeIds > 0 ? mNextId : -1;
    }

    std::mutex mLock;
    int32_t mNextId = 0;
    int32_t mFreeIds = 256;
    std::map<int32_t, std::string> mLoaded;
    std::vector<int32_t> mReleased;
    std::map<int32_t, double> mVolumes;
};

// An application on the test platform with a recording sound manager.
class ResourceApp : public Lark::TraceApp
{
public:
    ResourceApp()
    {
        mSounds = new RecordingSoundManager();
        mSoundManager = mSounds; // the application owns it
    }
    RecordingSoundManager* mSounds;
};

// One line per record in definition order: kind, id, group, path and the
// kind's fields, so two managers compare as text.
inline std::string DescribeRecords(const Lark::ResourceManager& manager)
{
    using Lark::ResourceManager;
    std::string out;
    char line[1024];
    for (const auto& entry : manager.mAllResources)
    {
        const ResourceManager::BaseRes& r = *entry;
        std::snprintf(line, sizeof(line), "%d %s [%s] %s tex=%d reload=%d delay=%d prog=%d empty=%d attrs=%zu",
                      r.mType, r.mId.c_str(), r.mResGroup.c_str(), r.mPath.c_str(), r.mTexGroup, r.mReload,
                      r.mDelay, r.mFromProgram, r.mEmpty, r.mXMLAttributes.Size());
        out += line;
        if (r.mType == ResourceManager::RES_IMAGE)
        {
            const auto& i = static_cast<const ResourceManager::ImageRes&>(r);
            std::string frames;
            for (int32_t v : i.mAnimInfo.mPerFrameDelay)
                frames += std::to_string(v) + ",";
            frames += "/";
            for (int32_t v : i.mAnimInfo.mFrameMap)
                frames += std::to_string(v) + ",";
            std::snprintf(line, sizeof(line),
                          " | alpha=%s grid=%s variant=%s flags=%#x autoalpha=%d pal=%d dd=%d purge=%d %dx%d "
                          "min16=%d alphacolor=%#x anim=%d delay=%d frames=%d total=%d %s",
                          i.mAlphaImage.c_str(), i.mAlphaGridImage.c_str(), i.mVariant.c_str(), i.mFlags,
                          i.mAutoFindAlpha, i.mPalettize, i.mDDSurface, i.mPurgeBits, i.mRows, i.mCols,
                          i.mMinAlpha16, unsigned(i.mAlphaColor), i.mAnimInfo.mAnimType, i.mAnimInfo.mFrameDelay,
                          i.mAnimInfo.mNumFrames, i.mAnimInfo.mTotalAnimTime, frames.c_str());
            out += line;
        }
        else if (r.mType == ResourceManager::RES_SOUND)
        {
            const auto& s = static_cast<const ResourceManager::SoundRes&>(r);
            std::snprintf(line, sizeof(line), " | volume=%.3f pan=%d", s.mVolume, s.mPan);
            out += line;
        }
        else
        {
            const auto& f = static_cast<const ResourceManager::FontRes&>(r);
            std::snprintf(line, sizeof(line),
                          " | image=%s tags=%s scale=%.2f purge=%d sys=%d b=%d i=%d u=%d shadow=%d,%d "
                          "shadowcolor=%#x outlinecolor=%#x size=%d outline=%d",
                          f.mImagePath.c_str(), f.mTags.c_str(), double(f.mScale), f.mPurgeBits, f.mSysFont,
                          f.mBold, f.mItalic, f.mUnderline, f.mShadowX, f.mShadowY, unsigned(f.mShadowColor),
                          unsigned(f.mOutlineColor), f.mPointSize, f.mOutlineWidth);
            out += line;
        }
        out += "\n";
    }
    return out;
}

}
