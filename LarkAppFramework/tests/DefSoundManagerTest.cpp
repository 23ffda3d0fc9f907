/*
 * Tests the sound manager on the real audio layer with no output device. The clock and the update
 * count come from fields that each test sets. Each test gets its own data folder, which is also
 * the working folder, with the sound cache inside it. The cache directory is a global, saved in
 * SetUp and restored in TearDown. The tests cover id allocation, Ogg over WAVE lookup, decoded Ogg
 * cached as PCM WAVE stamped with the source time, and rebuilding of odd or damaged cache entries.
 * They also cover pack loading, instance channels and sweeping, purging and take-over, plus small
 * checks of DefSoundInstance, DefSoundInfo::WriteWaveFile and the null SoundManager.
 */
#include "sound/DefSoundManager.h"

#include "core/PurgeEntry.h"
#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/PakBuilder.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "files/PathUtil.h"
#include "resources/SoundCachePath.h"
#include "sound/Bass24SoundManager.h"
#include "sound/DefSoundInfo.h"
#include "sound/DefSoundInstance.h"
#include "sound/SoundInstance.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/SoundTestFiles.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Lark;

namespace
{
// The real manager over the audio layer, without an output device, on a
// clock and update count that the test sets.
class TestSoundManager : public Bass24SoundManager
{
public:
    // mNow is the millisecond clock and mUpdates the update count that the overrides return, so
    // sweep timing and last-use counts depend only on what the test sets.
    uint32_t mNow = 5000;
    int32_t mUpdates = 0;

protected:
    uint32_t GetTimeMs() override { return mNow; }
    int32_t GetUpdateCount() override { return mUpdates; }
};

// Each test works in its own folder (the data files) with the cache folder
// inside it.
class DefSoundManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The cache directory is process-wide, so the old value is kept for TearDown. Otherwise
        // later tests would keep writing caches into this test's folder.
        mOldCache = GetCacheDir();
        SetCacheDir(mFolder.Path("cache") + "/");
        mManager = std::make_unique<TestSoundManager>();
        ASSERT_TRUE(mManager->Initialized());
    }
    void TearDown() override
    {
        // The manager is destroyed first, while this test's cache directory is still the one set.
        mManager.reset();
        SetCacheDir(mOldCache);
    }

    std::string Write(const std::string& name, const std::string& bytes) { return mFolder.Write(name, bytes); }
    // The path depends on the cache directory in effect at the call, so it must be taken after any
    // SetCacheDir in the test.
    std::string CachePathOf(const std::string& path) { return MakeSoundCachePath(GetCacheDir(), path); }
    DefSoundInfo* Entry(int32_t id) { return mManager->GetSoundInfo(id); }
    // Only the channel count is wanted. Length, rate and bits are read and dropped.
    uint16_t ChannelsOf(int32_t id)
    {
        uint32_t length = 0, rate = 0;
        uint16_t channels = 0, bits = 0;
        Entry(id)->GetFormat(length, channels, rate, bits);
        return channels;
    }

    // Members are built in declaration order and destroyed in reverse. So the no-output scope
    // exists before the manager, and the test folder exists before the working folder moves into
    // it.
    NoOutputDeviceScope mNoOutput;
    TestFolder mFolder;
    WorkingFolder mWorking{mFolder.Path()};
    std::string mOldCache;
    std::unique_ptr<TestSoundManager> mManager;
};

// Runs python3 with the script and one argument, each in single quotes, with stderr merged into
// the output. It returns all output, or an empty string if the pipe cannot be opened.
std::string RunPython(const std::string& script, const std::string& argument)
{
    const std::string command = "python3 -c '" + script + "' '" + argument + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    return output;
}
}

// Loading by name takes free ids from 255 down: blip gets 255 and hum 254. A repeated name returns
// its existing id without a second load. The lowest free id is still 0, and the data size is 2205
// × 2 + 2205 × 4 = 13230 bytes.
TEST_F(DefSoundManagerTest, LoadSoundByNameHandsOutIdsFromTheTop)
{
    Write("sounds/blip.wav", SoundFixture("blip.wav"));
    Write("sounds/hum.wav", SoundFixture("hum.wav"));
    EXPECT_EQ(mManager->LoadSoundByName("sounds/blip.wav"), 255);
    EXPECT_EQ(mManager->LoadSoundByName("sounds/hum.wav"), 254);
    EXPECT_EQ(mManager->LoadSoundByName("sounds/blip.wav"), 255);
    EXPECT_EQ(mManager->GetNumSounds(), 2);
    EXPECT_EQ(mManager->GetFreeSoundId(), 0);
    EXPECT_EQ(mManager->GetTotalDataSize(), 2205 * 2 + 2205 * 4);
}

// A missing file, a damaged WAVE, and ids outside 0 to 255 all fail, and none of them leaves a
// sound counted.
TEST_F(DefSoundManagerTest, FailedLoadLeavesTheIdFree)
{
    Write("sounds/broken.wav", "RIFF....WAVEnot really");
    EXPECT_EQ(mManager->LoadSoundByName("sounds/missing"), -1);
    EXPECT_EQ(mManager->LoadSoundByName("sounds/broken.wav"), -1);
    EXPECT_FALSE(mManager->LoadSound(3, "sounds/missing.wav"));
    EXPECT_EQ(mManager->GetNumSounds(), 0);
    EXPECT_FALSE(mManager->LoadSound(256, "sounds/blip.wav"));
    EXPECT_FALSE(mManager->LoadSound(-1, "sounds/blip.wav"));
}

// "sounds/both" has both files. Two channels show the stereo Ogg was taken over the mono WAVE.
// "sounds/wavonly" falls back to the WAVE, and the recorded path includes the extension.
TEST_F(DefSoundManagerTest, NameWithoutExtensionPrefersTheOggFile)
{
    Write("sounds/both.ogg", MakeOggFile(4410, 2, 22050));
    Write("sounds/both.wav", SoundFixture("blip.wav"));
    Write("sounds/wavonly.wav", SoundFixture("blip.wav"));
    ASSERT_TRUE(mManager->LoadSound(1, "sounds/both"));
    EXPECT_EQ(ChannelsOf(1), 2);
    ASSERT_TRUE(mManager->LoadSound(2, "sounds/wavonly"));
    EXPECT_EQ(ChannelsOf(2), 1);
    EXPECT_EQ(Entry(2)->mLoadedPath, "sounds/wavonly.wav");
}

// The decoded sound is read from the cache entry, which carries the source's mod time. No ".tmp"
// file is left beside it.
TEST_F(DefSoundManagerTest, DecodedOggIsCachedAsPcmWaveStampedWithTheSourceTime)
{
    const std::string source = Write("sounds/chime.ogg", MakeOggFile(6615, 2, 22050));
    ASSERT_TRUE(SetFileModTime(source, 1500000000));
    ASSERT_TRUE(mManager->LoadSound(7, "sounds/chime.ogg"));
    const std::string cache = CachePathOf("sounds/chime.ogg");
    EXPECT_EQ(Entry(7)->mLoadedPath, cache);
    EXPECT_EQ(GetFileModTime(cache), 1500000000);
    EXPECT_FALSE(FileExists(cache + ".tmp"));
    // Python's own reader (python3 is one of the project's packages) agrees
    // with the header and the data.
    const std::string answer = RunPython(
        "import sys, wave\nw = wave.open(sys.argv[1])\n"
        "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())",
        cache);
    // Two channels, 22050 Hz, 2-byte samples and 6615 frames, matching MakeOggFile(6615, 2,
    // 22050).
    EXPECT_EQ(answer, "2 22050 2 6615\n");
}

TEST_F(DefSoundManagerTest, CacheIsReadBackAndAStaleOneIsDecodedAgain)
{
    const std::string source = Write("music/theme.ogg", MakeOggFile(4410, 1, 22050));
    ASSERT_TRUE(SetFileModTime(source, 1400000000));
    ASSERT_TRUE(mManager->LoadSound(1, "music/theme.ogg"));
    const std::string cache = CachePathOf("music/theme.ogg");

    // A different (valid) WAVE file with the source's time stands in for
    // the cache: a load that reads it shows its size, not the Ogg's.
    FileTestFolder::WriteFile(cache, SoundFixture("hum.wav"));
    // An entry with the same mod time as its source counts as current and is loaded in place of
    // decoding.
    ASSERT_TRUE(SetFileModTime(cache, 1400000000));
    ASSERT_TRUE(mManager->LoadSound(2, "music/theme.ogg"));
    EXPECT_EQ(Entry(2)->GetDataSize(), 2205 * 4);
    EXPECT_EQ(Entry(2)->mLoadedPath, cache);

    // The source changes: decoded again, the cache rewritten and restamped.
    ASSERT_TRUE(SetFileModTime(source, 1400000100));
    ASSERT_TRUE(mManager->LoadSound(3, "music/theme.ogg"));
    EXPECT_EQ(Entry(3)->GetDataSize(), 4410 * 2);
    EXPECT_EQ(GetFileModTime(cache), 1400000100);
    ASSERT_TRUE(mManager->LoadSound(4, "music/theme.ogg"));
    EXPECT_EQ(Entry(4)->GetDataSize(), 4410 * 2);
}

// The cache lies in the player's folder: whatever stands at an entry, even
// stamped with the source's time, the load never waits on it nor reads past
// the bound. The sound is decoded from its source; the entry is written
// again where a rename can replace what stands there, and a folder stays.
TEST_F(DefSoundManagerTest, WhatStandsAtACacheEntryIsNeverWaitedForNorReadWhole)
{
    // mMake puts something other than a cache entry at the cache path. mRebuilt says whether the
    // load should replace it with a regular file.
    struct Case
    {
        const char* mWhat;
        void (*mMake)(const std::string& path);
        bool mRebuilt;
    };
    std::vector<Case> cases = {
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, true},
        {"a folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, false},
        {"a sparse file of 4 GB",
         [](const std::string& path)
         {
             FileTestFolder::WriteFile(path, "RIFF");
             // Extending the file to 4 << 30 = 4294967296 bytes makes a sparse file that starts
             // with "RIFF".
             ASSERT_EQ(::truncate(path.c_str(), int64_t(4) << 30), 0);
         },
         true},
        {"a file one byte over the bound",
         [](const std::string& path)
         {
             FileTestFolder::WriteFile(path, SoundFixture("hum.wav"));
             ASSERT_EQ(::truncate(path.c_str(), int64_t(kMaxSoundFileBytes) + 1), 0);
         },
         true},
        {"a link that leads nowhere",
         [](const std::string& path) { ASSERT_EQ(::symlink("nowhere", path.c_str()), 0); }, true},
        {"a link to itself",
         [](const std::string& path) { ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0); }, true},
        {"a link to /dev/zero",
         [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }, true},
        {"a damaged file",
         [](const std::string& path) { FileTestFolder::WriteFile(path, "RIFF and no more"); }, true},
    };
    // Root ignores file permissions, so mode 0 would not stop the read. The case is added only for
    // other users.
    if (::geteuid() != 0)
        cases.push_back({"a file without read permission",
                         [](const std::string& path)
                         {
                             FileTestFolder::WriteFile(path, SoundFixture("hum.wav"));
                             ASSERT_EQ(::chmod(path.c_str(), 0), 0);
                         },
                         true});
    const std::string source = Write("sounds/chime.ogg", MakeOggFile(2205, 1, 22050));
    ASSERT_TRUE(SetFileModTime(source, 1400000000));
    const std::string cache = CachePathOf("sounds/chime.ogg");
    int32_t id = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // remove_all also clears a folder left by the previous case, and the parent folder is
        // created again for the next one.
        std::filesystem::remove_all(cache);
        std::filesystem::create_directories(GetPathDir(cache));
        c.mMake(cache);
        // Stamped with the source's time, so that the entry looks current
        // (a link itself, never what it leads to).
        const struct timespec times[2] = {{1400000000, 0}, {1400000000, 0}};
        ::utimensat(AT_FDCWD, cache.c_str(), times, AT_SYMLINK_NOFOLLOW);
        // Each load uses a new id. The sound must always load whole, 2205 mono 16-bit frames =
        // 4410 bytes.
        ASSERT_TRUE(mManager->LoadSound(++id, "sounds/chime.ogg"));
        EXPECT_EQ(Entry(id)->GetDataSize(), 2205 * 2);
        if (c.mRebuilt)
        {
            // The odd entry was replaced by a regular file stamped with the source's time.
            EXPECT_EQ(Entry(id)->mLoadedPath, cache);
            EXPECT_EQ(GetPathKind(cache), PathKind::kFile);
            EXPECT_EQ(GetFileModTime(cache), 1400000000);
            // The next load reads the entry written again.
            ASSERT_TRUE(mManager->LoadSound(++id, "sounds/chime.ogg"));
            EXPECT_EQ(Entry(id)->GetDataSize(), 2205 * 2);
        }
        else
        {
            // A folder cannot be replaced by the entry, so the sound is loaded from its source
            // path and the folder stays.
            EXPECT_EQ(Entry(id)->mLoadedPath, "sounds/chime.ogg");
            EXPECT_TRUE(std::filesystem::is_directory(cache));
        }
    }
}

namespace
{
// A change of a whole cache entry's bytes, and the reason the trace gives.
struct EntryDamage
{
    // mWhat names the case, mChange makes the damaged copy of a whole entry, and mWhy is the
    // reason text expected in the trace.
    const char* mWhat;
    std::string (*mChange)(std::string entry);
    const char* mWhy;
};

// Writes the low `width` bytes of `value` at `at`, least significant first, on a copy. For
// example, PutLE(e, 22, 2, 2) writes the bytes 2 and 0. Callers keep at + width within the string.
std::string PutLE(std::string bytes, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + size_t(i)] = char(value >> (8 * i));
    return bytes;
}

// The chime: 2205 frames of 16-bit mono, 4410 bytes after the 44 of the
// header. Every kind of damage of an entry the game wrote whole.
const EntryDamage kEntryDamages[] = {
    {"the data cut short", [](std::string e) { return e.substr(0, 44 + 2000); },
     "holds 2000 bytes of sound where its header says 4410"},
    {"one byte of the data cut", [](std::string e) { return e.substr(0, e.size() - 1); },
     "holds 4409 bytes of sound where its header says 4410"},
    {"cut inside its header", [](std::string e) { return e.substr(0, 30); },
     "ends inside its header (30 of 44 bytes)"},
    {"nothing but its header", [](std::string e) { return e.substr(0, 44); },
     "holds 0 bytes of sound where its header says 4410"},
    {"a data size past the end", [](std::string e) { return PutLE(e, 40, 4410 + 1000, 4); },
     "holds 4410 bytes of sound where its header says 5410"},
    {"a data size that overflows the RIFF size", [](std::string e) { return PutLE(e, 40, 0xFFFFFFFFu, 4); },
     "holds 4410 bytes of sound where its header says 4294967295"},
    {"no data", [](std::string e) { return PutLE(e.substr(0, 44), 40, 0, 4); }, "holds no sound"},
    {"bytes after the data", [](std::string e) { return e + std::string(100, '\x7f'); },
     "holds 4510 bytes of sound where its header says 4410"},
    {"a RIFF size past the end", [](std::string e) { return PutLE(e, 4, 4410 + 36 + 1000, 4); },
     "has a RIFF size of 5446 for 4410 bytes of sound"},
    {"a RIFF size that overflowed", [](std::string e) { return PutLE(e, 4, 35, 4); },
     "has a RIFF size of 35 for 4410 bytes of sound"},
    {"a float format tag", [](std::string e) { return PutLE(e, 20, 3, 2); },
     "is no PCM WAVE file of the cache's form"},
    {"a damaged data tag", [](std::string e) { return PutLE(e, 36, 0x00746164, 4); },
     "is no PCM WAVE file of the cache's form"},
    {"a longer fmt chunk", [](std::string e) { return PutLE(e, 16, 18, 4); },
     "is no PCM WAVE file of the cache's form"},
    {"no channels", [](std::string e) { return PutLE(e, 22, 0, 2); }, "has format fields that disagree"},
    {"two channels in a mono entry", [](std::string e) { return PutLE(e, 22, 2, 2); },
     "has format fields that disagree"},
    {"8 bits where 16 were written", [](std::string e) { return PutLE(e, 34, 8, 2); },
     "has format fields that disagree"},
    {"a rate of 0", [](std::string e) { return PutLE(e, 24, 0, 4); }, "has format fields that disagree"},
    {"another rate", [](std::string e) { return PutLE(e, 24, 44100, 4); }, "has format fields that disagree"},
    {"a byte rate that disagrees", [](std::string e) { return PutLE(e, 28, 22050, 4); },
     "has format fields that disagree"},
    {"a block size that disagrees", [](std::string e) { return PutLE(e, 32, 4, 2); },
     "has format fields that disagree"},
};
}

// The game writes a cache entry whole, so an entry that is not exactly what
// it wrote (cut, sizes past the end or overflowing, bytes after the data,
// format fields that disagree, no data) is damage: the sound is decoded
// again and played whole, the entry written whole again, with a trace.
// Also when the data is loaded again after a purge.
TEST_F(DefSoundManagerTest, ACacheEntryThatIsNotWholeIsDecodedAgainAndWrittenWhole)
{
    // Traces go to a folder of this test, where the end of the test reads them back from
    // trace1.txt and trace2.txt.
    const std::string traces = mFolder.Path("traces");
    std::filesystem::create_directories(traces);
    DataFolderScope traceFolder(traces);
    CloseTraceFile();
    const std::string source = Write("sounds/chime.ogg", MakeOggFile(2205, 1, 22050));
    ASSERT_TRUE(SetFileModTime(source, 1400000000));
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/chime.ogg"));
    const std::string cache = CachePathOf("sounds/chime.ogg");
    // The first entry, written from a good decode, is the byte-for-byte reference for every
    // rebuilt entry.
    const std::string whole = FileTestFolder::ReadFile(cache);
    ASSERT_EQ(whole.size(), 44u + 4410u);

    // The damaged copy is restamped with the source's time. Otherwise staleness alone would force
    // a decode, and damage detection would go untested.
    auto damage = [&](const EntryDamage& d)
    {
        FileTestFolder::WriteFile(cache, d.mChange(whole));
        ASSERT_TRUE(SetFileModTime(cache, 1400000000));
    };
    // The sound must be loaded with all 4410 bytes from the cache path, and the entry must be
    // rewritten identical to the reference with the source's time.
    auto expectWhole = [&](int32_t id)
    {
        EXPECT_TRUE(Entry(id)->mLoaded);
        EXPECT_EQ(Entry(id)->GetDataSize(), 4410);
        EXPECT_EQ(Entry(id)->mLoadedPath, cache);
        const std::string written = FileTestFolder::ReadFile(cache);
        EXPECT_TRUE(written == whole) << written.size() << " bytes written again";
        EXPECT_EQ(GetFileModTime(cache), 1400000000);
    };
    int32_t id = 0;
    for (const EntryDamage& d : kEntryDamages)
    {
        SCOPED_TRACE(d.mWhat);
        damage(d);
        ASSERT_TRUE(mManager->LoadSound(++id, "sounds/chime.ogg"));
        expectWhole(id);
        // Loaded again after a purge, from an entry damaged since.
        std::vector<PurgeEntry> purge;
        // Only this entry's purge function is run, dropping its data. If it is still loaded, the
        // rest of this case means nothing and is skipped.
        mManager->CollectPurgeableSounds(purge);
        for (PurgeEntry& p : purge)
            if (p.mObject == Entry(id))
                p.mFunction(p.mObject);
        if (Entry(id)->mLoaded)
        {
            ADD_FAILURE() << "not purged";
            continue;
        }
        // The entry is damaged again while the data is purged, so the reload done by
        // GetSoundInstance meets damage too.
        damage(d);
        SoundInstance* instance = mManager->GetSoundInstance(id);
        EXPECT_NE(instance, nullptr);
        // The instance only served to trigger the reload.
        if (instance != nullptr)
            instance->Release();
        expectWhole(id);
    }
    CloseTraceFile();
    const std::string trace =
        FileTestFolder::ReadFile(traces + "/trace1.txt") + FileTestFolder::ReadFile(traces + "/trace2.txt");
    for (const EntryDamage& d : kEntryDamages)
    {
        const std::string line =
            "Sound cache entry " + cache + " " + d.mWhy + ": the sound is decoded again\n";
        size_t count = 0;
        // Searching on from at + 1 counts every occurrence. Rows that share a reason raise the
        // count, so only a lower bound is checked.
        for (size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1))
            ++count;
        // Once at the load, once at the load after the purge (the rows that
        // give the same reason add theirs).
        EXPECT_GE(count, 2u) << d.mWhat << "\n" << trace;
    }
}

// Both files go into the pack with mod time 1300000000. The Ogg is decoded and its cache entry
// takes the pack entry's time. The WAVE loads straight from its pack path.
TEST_F(DefSoundManagerTest, SoundsInThePackLoadThroughItAndTheCacheTakesTheEntryTime)
{
    std::string error;
    PakBuilder builder;
    const std::string ogg = MakeOggFile(2205, 1, 22050);
    const std::string wav = SoundFixture("hum.wav");
    ASSERT_TRUE(builder.AddFile("packed/chime.ogg", std::vector<uint8_t>(ogg.begin(), ogg.end()), 1300000000, error));
    ASSERT_TRUE(builder.AddFile("packed/hum.wav", std::vector<uint8_t>(wav.begin(), wav.end()), 1300000000, error));
    ASSERT_TRUE(builder.Write(mFolder.Path("data.pak"), error)) << error;
    ASSERT_TRUE(OpenPakFile(mFolder.Path("data.pak"), 0));
    const bool chime = mManager->LoadSound(1, "packed/chime");
    const bool hum = mManager->LoadSound(2, "packed/hum");
    // The pack is closed and the global interface deleted before any assertion. A failing ASSERT
    // returns early and would otherwise leave them for later tests.
    ClosePakFile();
    delete gPakInterface;
    gPakInterface = nullptr;
    ASSERT_TRUE(chime);
    ASSERT_TRUE(hum);
    EXPECT_EQ(Entry(1)->GetDataSize(), 2205 * 2);
    EXPECT_EQ(GetFileModTime(CachePathOf("packed/chime.ogg")), 1300000000);
    EXPECT_EQ(Entry(2)->GetDataSize(), 2205 * 4);
    EXPECT_EQ(Entry(2)->mLoadedPath, "packed/hum.wav");
}

// A file stands where the cache folder should be, so no entry can be written. The sound still
// decodes and loads from its source path.
TEST_F(DefSoundManagerTest, UnwritableCacheStillLoadsTheSound)
{
    Write("sounds/chime.ogg", MakeOggFile(2205, 1, 22050));
    Write("blocked", "a file where the cache folder should be");
    SetCacheDir(mFolder.Path("blocked") + "/");
    ASSERT_TRUE(mManager->LoadSound(5, "sounds/chime.ogg"));
    EXPECT_EQ(Entry(5)->mLoadedPath, "sounds/chime.ogg");
    EXPECT_EQ(Entry(5)->GetDataSize(), 2205 * 2);
}

// An Ogg cut to a tenth of its size and a file of junk both fail. No cache entry is written and no
// sound is counted.
TEST_F(DefSoundManagerTest, DamagedOggFailsToLoadAndWritesNoCache)
{
    const std::string ogg = MakeOggFile(4410, 1, 22050);
    Write("sounds/cut.ogg", ogg.substr(0, ogg.size() / 10));
    Write("sounds/noise.ogg", "OggS and then nothing that an Ogg file holds");
    EXPECT_FALSE(mManager->LoadSound(1, "sounds/cut.ogg"));
    EXPECT_FALSE(mManager->LoadSound(2, "sounds/noise.ogg"));
    EXPECT_FALSE(FileExists(CachePathOf("sounds/cut.ogg")));
    EXPECT_EQ(mManager->GetNumSounds(), 0);
}

// With looping play (first argument), 32 instances fill every channel, and the 33rd request gets
// none. Instance 5 then plays once with auto-release. The 22050 Hz blip's 2205 frames take 4410
// frames at 44100 Hz, and 10 more pass its end. That frees exactly one channel.
TEST_F(DefSoundManagerTest, AtMost32InstancesAndAFinishedAutoReleaseOneMakesRoom)
{
    Write("blip.wav", SoundFixture("blip.wav"));
    ASSERT_TRUE(mManager->LoadSound(0, "blip.wav"));
    std::vector<SoundInstance*> instances;
    for (int i = 0; i < 32; ++i)
    {
        SoundInstance* instance = mManager->GetSoundInstance(0);
        ASSERT_NE(instance, nullptr) << i;
        instance->Play(true, false);
        instances.push_back(instance);
    }
    EXPECT_EQ(mManager->GetSoundInstance(0), nullptr);
    // One of them plays once, releasing itself, and ends.
    instances[5]->Play(false, true);
    MixAudio(2205 * 2 + 10); // the 22050 Hz blip at 44100 Hz
    EXPECT_FALSE(instances[5]->IsPlaying());
    EXPECT_NE(mManager->GetSoundInstance(0), nullptr);
    EXPECT_EQ(mManager->GetSoundInstance(0), nullptr);
}

// Released instances keep their channels until a sweep, and a sweep runs only when 1000 ms have
// passed since the last one. At 10900 the third instance takes empty channel 2. At 11001 the sweep
// frees channels 0 and 1, and the fourth instance takes channel 0.
TEST_F(DefSoundManagerTest, FinishedInstancesAreSweptAtMostOnceASecond)
{
    Write("blip.wav", SoundFixture("blip.wav"));
    ASSERT_TRUE(mManager->LoadSound(0, "blip.wav"));
    mManager->mNow = 10000; // the first search sweeps and notes the time
    SoundInstance* first = mManager->GetSoundInstance(0);
    SoundInstance* second = mManager->GetSoundInstance(0);
    first->Release();
    second->Release();
    mManager->mNow = 10900; // within the second: an empty channel is taken
    SoundInstance* third = mManager->GetSoundInstance(0);
    EXPECT_EQ(mManager->mChannels[0], first);
    EXPECT_EQ(mManager->mChannels[1], second);
    EXPECT_EQ(mManager->mChannels[2], third);
    mManager->mNow = 11001; // a second later the released ones go
    SoundInstance* fourth = mManager->GetSoundInstance(0);
    EXPECT_EQ(mManager->mChannels[0], fourth);
    EXPECT_EQ(mManager->mChannels[1], nullptr);
    EXPECT_EQ(mManager->mChannels[2], third);
}

// Releasing sound 9 stops its playing instance and refuses new ones. Calls on the old instance
// afterwards still return normally, and it can still be released.
TEST_F(DefSoundManagerTest, ReleasingASoundWhilePlayingSilencesItsInstances)
{
    Write("hum.wav", SoundFixture("hum.wav"));
    ASSERT_TRUE(mManager->LoadSound(9, "hum.wav"));
    SoundInstance* instance = mManager->GetSoundInstance(9);
    ASSERT_NE(instance, nullptr);
    instance->Play(true, false);
    mManager->ReleaseSound(9);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(mManager->GetSoundInstance(9), nullptr);
    MixAudio(1000);
    instance->SetVolume(0.5); // on a channel that is gone: harmless
    instance->Release();
    EXPECT_TRUE(instance->IsReleased());
    EXPECT_EQ(mManager->GetNumSounds(), 0);
}

// Of three channels, only sound 1's auto-release instance is dropped. The kept one and sound 2's
// auto-release one remain, so 2 channels stay filled.
TEST_F(DefSoundManagerTest, ReleaseInstancesOfDropsOnlyAutoReleaseInstancesOfThatSound)
{
    Write("blip.wav", SoundFixture("blip.wav"));
    Write("hum.wav", SoundFixture("hum.wav"));
    ASSERT_TRUE(mManager->LoadSound(1, "blip.wav"));
    ASSERT_TRUE(mManager->LoadSound(2, "hum.wav"));
    mManager->GetSoundInstance(1)->Play(true, true);
    mManager->GetSoundInstance(1)->Play(true, false);
    mManager->GetSoundInstance(2)->Play(true, true);
    mManager->ReleaseInstancesOf(1);
    int left = 0;
    for (SoundInstance* instance : mManager->mChannels)
        left += instance != nullptr ? 1 : 0;
    EXPECT_EQ(left, 2);
}

// Both instances stop. The auto-release one also ends released, and the other stays held.
TEST_F(DefSoundManagerTest, StopAllSoundsKeepsAutoRelease)
{
    Write("hum.wav", SoundFixture("hum.wav"));
    ASSERT_TRUE(mManager->LoadSound(1, "hum.wav"));
    SoundInstance* once = mManager->GetSoundInstance(1);
    SoundInstance* kept = mManager->GetSoundInstance(1);
    once->Play(true, true);
    kept->Play(true, false);
    mManager->StopAllSounds();
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_TRUE(once->IsAutoRelease());
    EXPECT_FALSE(kept->IsAutoRelease());
    EXPECT_TRUE(once->IsReleased());
    EXPECT_FALSE(kept->IsReleased());
}

// A sound's last use is the update count at its load: blip at 10, hum at 20. Range 0 to 15 counts
// 4410 bytes, 15 to 20 counts none, and 0 to 100 counts both. A playing sound counts only in
// ranges that reach the current count, so 35 to 40 with the count at 40 counts blip, and 35 to 39
// does not.
TEST_F(DefSoundManagerTest, UsedDataSizeCountsByLastUseAndPlaying)
{
    Write("blip.wav", SoundFixture("blip.wav"));
    Write("hum.wav", SoundFixture("hum.wav"));
    mManager->mUpdates = 10;
    ASSERT_TRUE(mManager->LoadSound(1, "blip.wav"));
    mManager->mUpdates = 20;
    ASSERT_TRUE(mManager->LoadSound(2, "hum.wav"));
    const int32_t blip = 2205 * 2;
    const int32_t hum = 2205 * 4;
    EXPECT_EQ(mManager->GetDataSizeUsedBetween(0, 15), blip);
    EXPECT_EQ(mManager->GetDataSizeUsedBetween(15, 20), 0);
    EXPECT_EQ(mManager->GetDataSizeUsedBetween(0, 100), blip + hum);
    mManager->mUpdates = 30;
    SoundInstance* playing = mManager->GetSoundInstance(1);
    playing->Play(true, false);
    // Up to now: the playing sound counts whatever its last use.
    mManager->mUpdates = 40;
    EXPECT_EQ(mManager->GetDataSizeUsedBetween(35, 40), blip);
    EXPECT_EQ(mManager->GetDataSizeUsedBetween(35, 39), 0);
}

// Only the idle sound is offered for purging. Its function frees and returns 4410 bytes, and the
// next GetSoundInstance loads the data again.
TEST_F(DefSoundManagerTest, PurgeDropsDataOfIdleSoundsAndTheNextUseLoadsItAgain)
{
    Write("blip.wav", SoundFixture("blip.wav"));
    Write("hum.wav", SoundFixture("hum.wav"));
    ASSERT_TRUE(mManager->LoadSound(1, "blip.wav"));
    ASSERT_TRUE(mManager->LoadSound(2, "hum.wav"));
    mManager->GetSoundInstance(2)->Play(true, false);
    std::vector<PurgeEntry> entries;
    mManager->CollectPurgeableSounds(entries);
    ASSERT_EQ(entries.size(), 1u); // the playing one is kept
    EXPECT_EQ(entries[0].mObject, Entry(1));
    EXPECT_EQ(entries[0].mFunction(entries[0].mObject), 2205 * 2);
    EXPECT_FALSE(Entry(1)->mLoaded);
    EXPECT_EQ(Entry(1)->GetDataSize(), 0);
    ASSERT_NE(mManager->GetSoundInstance(1), nullptr);
    EXPECT_TRUE(Entry(1)->mLoaded);
}

// The new manager loads id 17 from the same file. A plain SoundManager has nothing to hand over,
// so the take-over fails.
TEST_F(DefSoundManagerTest, TakeOverLoadsTheSameIds)
{
    Write("blip.wav", SoundFixture("blip.wav"));
    ASSERT_TRUE(mManager->LoadSound(17, "blip.wav"));
    TestSoundManager other;
    ASSERT_TRUE(other.TakeOverSounds(mManager.get()));
    EXPECT_EQ(other.GetSoundInfo(17)->mFileName, "blip.wav");
    EXPECT_TRUE(other.GetSoundInfo(17)->mLoaded);
    SoundManager null;
    EXPECT_FALSE(other.TakeOverSounds(&null));
}

namespace
{
// Counts the back end's volume calls.
class CountingInstance : public DefSoundInstance
{
public:
    // Counts ApplyVolume calls. The other back-end hooks do nothing.
    int mApplied = 0;
    void AdjustPitch(double) override {}
    int32_t BackEndQuery() override { return 0; }
    void BackEndHook() override {}
    void ApplyVolume() override { ++mApplied; }
    void ApplyPan() override {}
    bool IsForSound(DefSoundInfo*) override { return false; }
};

// Tells the format it is given (by default 32-bit float).
class FixedFormatSoundInfo : public DefSoundInfo
{
public:
    // By default it reports 16 bytes of 32-bit mono at 8000 Hz, a format the WAVE cache writer
    // refuses.
    uint32_t mLength = 16;
    uint16_t mBits = 32;
    bool GetFormat(uint32_t& length, uint16_t& channels, uint32_t& rate, uint16_t& bits) override
    {
        length = mLength;
        channels = 1;
        rate = 8000;
        bits = mBits;
        return true;
    }
    // Writes `length` zero bytes and succeeds only if all were written.
    bool WriteData(FILE* file, uint32_t length) override
    {
        const std::string zeros(length, '\0');
        return std::fwrite(zeros.data(), 1, length, file) == length;
    }
};
}

// Setting the flag to its current value (false) applies nothing. A real change applies once, and
// SetVolume and SetBaseVolume apply once each, for a total of 3.
TEST(DefSoundInstance, IgnoreMasterVolumeAppliesOnlyOnAChange)
{
    CountingInstance instance;
    instance.SetIgnoreMasterVolume(false);
    EXPECT_EQ(instance.mApplied, 0);
    instance.SetIgnoreMasterVolume(true);
    EXPECT_EQ(instance.mApplied, 1);
    instance.SetVolume(0.5);
    instance.SetBaseVolume(0.5);
    EXPECT_EQ(instance.mApplied, 3);
}

// Stop(false) pauses the instance and drops auto-release, so it is not released. Playing again
// clears the pause, and an explicit Release releases it.
TEST(DefSoundInstance, PlayPauseAndResume)
{
    CountingInstance instance;
    EXPECT_FALSE(instance.IsPlaying());
    instance.Play(false, true);
    EXPECT_TRUE(instance.IsPlaying());
    EXPECT_TRUE(instance.IsAutoRelease());
    instance.Stop(false);
    EXPECT_TRUE(instance.mPaused);
    EXPECT_FALSE(instance.IsPlaying());
    EXPECT_FALSE(instance.IsReleased()); // not auto-release any more
    instance.Play(false, true);
    EXPECT_FALSE(instance.mPaused);
    instance.Release();
    EXPECT_TRUE(instance.IsReleased());
}

// 32-bit data cannot be tagged as PCM, so nothing is written. At 16 bits, lengths of 0 and 15
// bytes (no data, or half a 2-byte frame) are refused without a file, and 16 bytes are written.
TEST(DefSoundInfo, WaveCacheRefusesAFormatItCannotTagAsPcm)
{
    TestFolder folder;
    FixedFormatSoundInfo info;
    EXPECT_FALSE(info.WriteWaveFile(folder.Path("float.wav"), 1000));
    EXPECT_FALSE(FileExists(folder.Path("float.wav")));
    // No data, or a part of a frame: an entry its reader would take for
    // damage at every start is not written.
    info.mBits = 16;
    info.mLength = 0;
    EXPECT_FALSE(info.WriteWaveFile(folder.Path("empty.wav"), 1000));
    info.mLength = 15;
    EXPECT_FALSE(info.WriteWaveFile(folder.Path("odd.wav"), 1000));
    info.mLength = 16;
    EXPECT_TRUE(info.WriteWaveFile(folder.Path("whole.wav"), 1000));
    EXPECT_FALSE(FileExists(folder.Path("empty.wav")));
    EXPECT_FALSE(FileExists(folder.Path("odd.wav")));
}

// The null manager reports success: it is initialized, returns id 0 for any name, and gives no
// instances.
TEST(SoundManager, NullManagerSucceedsSilently)
{
    SoundManager null;
    EXPECT_TRUE(null.Initialized());
    EXPECT_EQ(null.LoadSoundByName("anything"), 0);
    EXPECT_EQ(null.GetSoundInstance(0), nullptr);
}
