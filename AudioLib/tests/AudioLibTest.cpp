/*
 * Exercises the public API end to end, covering each of these. Init and Free. Loading samples from
 * memory, from paths and from damaged data. Getting and freeing channels, with their attributes,
 * positions and flags. Ogg and WAVE streams opened from paths and through user file callbacks.
 * Push streams, pausing the whole output, and handle checks. Most tests run under a fixture that
 * initialises with no output device, so mixing happens only when the test calls MixOutput and each
 * value can be checked exactly. The device test instead waits for the end sync fired from the
 * audio thread.
 */
#include "AudioLib.h"

#include "FileTestFolder.h"
#include "support/TestSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace AudioLib;
using AudioLibTest::FixturePath;
using AudioLibTest::MakeOgg;
using AudioLibTest::ReadFixture;

namespace
{
// Starts the layer without an output device: it mixes only when the test
// calls MixOutput, so every step is the test's.
class AudioLibNoOutput : public testing::Test
{
protected:
    // 22050 is the rate the output is mixed at, and the frame counts worked out below depend on
    // it.
    void SetUp() override { ASSERT_TRUE(Init(kNoOutputDevice, 22050, 0, nullptr, nullptr)); }
    void TearDown() override { Free(); }

    std::vector<int16_t> MixFrames(uint32_t frames)
    {
        // The mixed output here has two interleaved values per frame.
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_TRUE(MixOutput(out.data(), frames));
        return out;
    }
};

Handle LoadFixture(const std::string& name, uint32_t max = 4)
{
    const std::string bytes = ReadFixture(name);
    // true marks the bytes as held in memory; max is how many channels the sample may hand out at
    // once.
    return SampleLoad(true, bytes.data(), 0, uint32_t(bytes.size()), max, 0);
}

// Counts kSyncEnd callbacks; each test that uses it resets it first.
std::atomic<int> gEnds{0};
void CountEnd(Handle, Handle, uint32_t, void*)
{
    ++gEnds;
}

// A file in memory read through the user-file functions.
struct MemoryFile
{
    std::string mBytes;
    uint64_t mPosition = 0;
    bool mClosed = false;
};

// The lambdas close the MemoryFile given as user, report its size, read from its position and seek
// within it.
const FileProcs kMemoryProcs = {
    [](void* user) { static_cast<MemoryFile*>(user)->mClosed = true; },
    [](void* user) { return uint64_t(static_cast<MemoryFile*>(user)->mBytes.size()); },
    [](void* buffer, uint32_t length, void* user) {
        MemoryFile* file = static_cast<MemoryFile*>(user);
        // At the end of the bytes left is 0, so a read returns 0 bytes.
        const uint64_t left = file->mBytes.size() - file->mPosition;
        const uint32_t count = uint32_t(std::min<uint64_t>(left, length));
        std::memcpy(buffer, file->mBytes.data() + file->mPosition, count);
        file->mPosition += count;
        return count;
    },
    [](uint64_t offset, void* user) {
        MemoryFile* file = static_cast<MemoryFile*>(user);
        // Seeking to exactly the size is allowed; seeking beyond it fails and keeps the position.
        if (offset > file->mBytes.size())
            return false;
        file->mPosition = offset;
        return true;
    },
};
}

TEST(AudioLib, CallsBeforeInitFailWithInit)
{
    const std::string bytes = ReadFixture("mono16_22050.wav");
    // Before Init every call fails and sets kErrorInit, Free included.
    EXPECT_EQ(SampleLoad(true, bytes.data(), 0, uint32_t(bytes.size()), 4, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), kErrorInit);
    EXPECT_EQ(StreamCreate(8000, 1, 0, kStreamProcPush, nullptr), 0u);
    EXPECT_EQ(ErrorGetCode(), kErrorInit);
    EXPECT_FALSE(Free());
    EXPECT_EQ(ErrorGetCode(), kErrorInit);
}

TEST_F(AudioLibNoOutput, SecondInitIsRefused)
{
    // A second Init fails with kErrorAlready and leaves the fixture's layer running for TearDown.
    EXPECT_FALSE(Init(kNoOutputDevice, 22050, 0, nullptr, nullptr));
    EXPECT_EQ(ErrorGetCode(), kErrorAlready);
}

TEST_F(AudioLibNoOutput, SampleInfoAndDataAre16BitPcm)
{
    const Handle sample = LoadFixture("stereo8_11025.wav");
    ASSERT_NE(sample, 0u);
    SampleInfo info;
    ASSERT_TRUE(SampleGetInfo(sample, info));
    EXPECT_EQ(info.mFrequency, 11025u);
    EXPECT_EQ(info.mChannels, 2u);
    // 100 frames of 2 channels at 2 bytes each: the 8-bit file is reported as 16-bit PCM, so
    // neither the 8-bit flag nor the float flag is set.
    EXPECT_EQ(info.mLength, 100u * 2 * 2);
    EXPECT_EQ(info.mFlags & (kSample8Bits | kSampleFloat), 0u);
    std::vector<int16_t> pcm(info.mLength / 2);
    ASSERT_TRUE(SampleGetData(sample, pcm.data()));
    EXPECT_EQ(pcm[2], 0);      // frame 1 left: 0x80 + 0
    // The last value, the right side of frame 99, shows 8-bit samples scaled up by 256.
    EXPECT_EQ(pcm[199], -49 * 256);
}

TEST_F(AudioLibNoOutput, SampleLoadsFromAPathAndRefusesMissingOrDamagedFiles)
{
    EXPECT_NE(SampleLoad(false, FixturePath("mono16_22050.wav").c_str(), 0, 0, 1, 0), 0u);
    EXPECT_EQ(SampleLoad(false, FixturePath("missing.wav").c_str(), 0, 0, 1, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), kErrorFileOpen);
    // A file that holds only a header counts as damaged data (kErrorFileForm), not as a failure to
    // open.
    EXPECT_EQ(SampleLoad(false, FixturePath("header_only.wav").c_str(), 0, 0, 1, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), kErrorFileForm);
    const std::string ogg = MakeOgg(4000, 1, 22050);
    // The first twentieth of a valid Ogg file must also be refused as damaged.
    const std::string cut = ogg.substr(0, ogg.size() / 20);
    EXPECT_EQ(SampleLoad(true, cut.data(), 0, uint32_t(cut.size()), 1, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), kErrorFileForm);
}

TEST_F(AudioLibNoOutput, SampleGivesAtMostItsMaxChannels)
{
    const Handle sample = LoadFixture("mono16_22050.wav", 2);
    const Handle first = SampleGetChannel(sample, true);
    const Handle second = SampleGetChannel(sample, true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    // With max 2, a third request fails with kErrorNoChannel until ChannelFree gives a channel
    // back.
    EXPECT_EQ(SampleGetChannel(sample, true), 0u);
    EXPECT_EQ(ErrorGetCode(), kErrorNoChannel);
    EXPECT_TRUE(ChannelFree(first));
    EXPECT_NE(SampleGetChannel(sample, true), 0u);
}

TEST_F(AudioLibNoOutput, FreedSampleTakesItsChannelsAlong)
{
    const Handle sample = LoadFixture("mono16_22050.wav");
    const Handle channel = SampleGetChannel(sample, true);
    ASSERT_TRUE(ChannelPlay(channel, true));
    ASSERT_TRUE(SampleFree(sample));
    // Freeing the sample makes its channel's handle invalid, and the mix that follows is silence.
    EXPECT_FALSE(ChannelPlay(channel, true));
    EXPECT_EQ(ErrorGetCode(), kErrorHandle);
    EXPECT_EQ(ChannelIsActive(channel), kStopped);
    EXPECT_EQ(MixFrames(4), std::vector<int16_t>(8, 0));
}

TEST_F(AudioLibNoOutput, ChannelPlaysAtItsAttributes)
{
    const Handle sample = LoadFixture("mono16_22050.wav");
    const Handle channel = SampleGetChannel(sample, true);
    // 2205 mono frames at 2 bytes each.
    EXPECT_EQ(ChannelGetLength(channel, 0), 2205 * 2);
    ASSERT_TRUE(ChannelSetAttribute(channel, kAttribVolume, 0.5f));
    ASSERT_TRUE(ChannelSetAttribute(channel, kAttribPan, -1.0f));
    ASSERT_TRUE(ChannelPlay(channel, true));
    EXPECT_EQ(ChannelIsActive(channel), kPlaying);
    const std::vector<int16_t> out = MixFrames(2);
    // Pan fully left leaves the right side at 0. The left side, -5500, is half of the -11000 the
    // first frame gives at full volume in PausedOutputIsSilentAndKeepsItsPlace.
    EXPECT_EQ(out, (std::vector<int16_t>{-5500, 0, -5495, 0}));
    // Two mono frames played make 4 bytes.
    EXPECT_EQ(ChannelGetPosition(channel, 0), 4);

    ASSERT_TRUE(ChannelSetAttribute(channel, kAttribFrequency, 44100.0f));
    float frequency = 0;
    ASSERT_TRUE(ChannelGetAttribute(channel, kAttribFrequency, frequency));
    EXPECT_FLOAT_EQ(frequency, 44100.0f);
    // At 44100 Hz into a 22050 Hz output, each output frame moves two source frames, so 2000
    // frames pass the end of the 2205-frame sample.
    MixFrames(2000);
    EXPECT_EQ(ChannelIsActive(channel), kStopped);
    // NaN is refused as a volume.
    EXPECT_FALSE(ChannelSetAttribute(channel, kAttribVolume, NAN));
}

TEST_F(AudioLibNoOutput, LoopFlagAndPositions)
{
    const Handle channel = SampleGetChannel(LoadFixture("stereo16_44100.wav"), true);
    // The call returns the flags now in effect; a mask of zero reads them without changing
    // anything.
    EXPECT_EQ(ChannelFlags(channel, kFlagLoop, kFlagLoop), int32_t(kFlagLoop));
    EXPECT_EQ(ChannelFlags(channel, 0, 0), int32_t(kFlagLoop));
    EXPECT_TRUE(ChannelSetPosition(channel, 400 * 4, 0));
    // The file has 441 frames of 4 bytes (1764 bytes), so frame 442 lies past the end and fails
    // with kErrorPosition.
    EXPECT_FALSE(ChannelSetPosition(channel, 442 * 4, 0));
    EXPECT_EQ(ErrorGetCode(), kErrorPosition);
    // false keeps frame 400; the mix that follows covers 2000 source frames, so the channel is
    // still playing only because it loops.
    ASSERT_TRUE(ChannelPlay(channel, false));
    MixFrames(1000); // the 22050 Hz output plays the 44100 Hz sample twice as fast
    EXPECT_EQ(ChannelIsActive(channel), kPlaying);
    EXPECT_TRUE(ChannelPause(channel));
    EXPECT_EQ(ChannelIsActive(channel), kPaused);
    EXPECT_TRUE(ChannelStop(channel));
    EXPECT_EQ(ChannelIsActive(channel), kStopped);
}

TEST_F(AudioLibNoOutput, OggFileStreamReachesItsEndAndTheSyncFiresOnce)
{
    FileTestFolder folder;
    const std::string path = folder.Write("song.ogg", MakeOgg(11025, 2, 22050));
    const Handle stream = StreamCreateFile(false, path.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << ErrorGetCode();
    // 11025 stereo frames at 4 bytes each.
    EXPECT_EQ(ChannelGetLength(stream, 0), 11025 * 4);
    gEnds = 0;
    ASSERT_NE(ChannelSetSync(stream, kSyncEnd, 0, CountEnd, nullptr), 0u);
    ASSERT_TRUE(ChannelPlay(stream, true));
    EXPECT_TRUE(ChannelUpdate(stream, 200));
    // At most 20480 output frames, far more than the 11025 frames the stream holds at the same
    // rate.
    for (int block = 0; block < 20 && ChannelIsActive(stream) == kPlaying; ++block)
        MixFrames(1024);
    EXPECT_EQ(ChannelIsActive(stream), kStopped);
    EXPECT_EQ(gEnds.load(), 1);
    // A further mix after the end must not fire the sync again.
    MixFrames(1024);
    EXPECT_EQ(gEnds.load(), 1);
    // Played again from a byte position.
    ASSERT_TRUE(ChannelPlay(stream, true));
    // The position is given in bytes: frame 10000 of 4-byte stereo frames.
    ASSERT_TRUE(ChannelSetPosition(stream, 10000 * 4, 0));
    EXPECT_EQ(ChannelGetPosition(stream, 0), 10000 * 4);
    EXPECT_TRUE(StreamFree(stream));
    // Freeing the same handle a second time fails.
    EXPECT_FALSE(StreamFree(stream));
}

TEST_F(AudioLibNoOutput, UserFileStreamReadsThroughTheCallbacksAndClosesTheFile)
{
    MemoryFile file{MakeOgg(5000, 1, 22050)};
    const Handle stream = StreamCreateFileUser(0, 0, kMemoryProcs, &file);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(ChannelPlay(stream, true));
    const std::vector<int16_t> out = MixFrames(2000);
    int peak = 0;
    for (int16_t v : out)
        peak = std::max(peak, std::abs(int(v)));
    // The generated Ogg must reach a peak above 10000, so a silent decode fails the check.
    EXPECT_GT(peak, 10000);
    // The user file stays open while the stream lives and is closed by StreamFree.
    EXPECT_FALSE(file.mClosed);
    EXPECT_TRUE(StreamFree(stream));
    EXPECT_TRUE(file.mClosed);
}

TEST_F(AudioLibNoOutput, WaveStreamAndDamagedStreamFiles)
{
    MemoryFile wave{ReadFixture("stereo16_44100.wav")};
    const Handle stream = StreamCreateFileUser(0, 0, kMemoryProcs, &wave);
    ASSERT_NE(stream, 0u);
    EXPECT_TRUE(wave.mClosed); // decoded whole at once
    // 441 stereo frames of 4 bytes.
    EXPECT_EQ(ChannelGetLength(stream, 0), 441 * 4);

    const std::string ogg = MakeOgg(5000, 1, 22050);
    // Cuts of 0, 3 and 100 bytes of a valid Ogg must each fail with kErrorFileForm, and the file
    // must still be closed.
    for (size_t cut : {size_t(0), size_t(3), size_t(100)})
    {
        MemoryFile damaged{ogg.substr(0, cut)};
        EXPECT_EQ(StreamCreateFileUser(0, 0, kMemoryProcs, &damaged), 0u) << cut;
        EXPECT_EQ(ErrorGetCode(), kErrorFileForm);
        EXPECT_TRUE(damaged.mClosed);
    }
    EXPECT_EQ(StreamCreateFile(false, FixturePath("missing.ogg").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), kErrorFileOpen);
}

// A path names no file to read when something else stands there: the
// load fails at once (a named pipe with no writer would hold a plain open
// for good), for a sample as for a stream.
TEST_F(AudioLibNoOutput, PathsThatHoldNoFileFailAtOnce)
{
    FileTestFolder folder;
    const std::string pipe = folder / "pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Writing a file inside folder.wav makes folder.wav a directory.
    const std::string inside = folder.Write("folder.wav/inside", "");
    const std::string loop = folder / "loop.wav";
    // A symbolic link that points at itself.
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    for (const std::string& path : {pipe, folder / "folder.wav", loop, std::string("/dev/zero")})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(SampleLoad(false, path.c_str(), 0, 0, 1, 0), 0u);
        EXPECT_EQ(ErrorGetCode(), kErrorFileOpen);
        EXPECT_EQ(StreamCreateFile(false, path.c_str(), 0, 0, 0), 0u);
        EXPECT_EQ(ErrorGetCode(), kErrorFileOpen);
    }
}

TEST_F(AudioLibNoOutput, PushStreamPlaysWhatIsPut)
{
    const Handle stream = StreamCreate(22050, 1, 0, kStreamProcPush, nullptr);
    ASSERT_NE(stream, 0u);
    const int16_t pcm[] = {100, 200, 300};
    // The count returned is the bytes queued: 3 mono samples of 2 bytes.
    EXPECT_EQ(StreamPutData(stream, pcm, sizeof(pcm)), 6);
    ASSERT_TRUE(ChannelPlay(stream, true));
    const std::vector<int16_t> out = MixFrames(4);
    // Mono is copied to both sides, and the fourth frame, which has no data, is silent.
    EXPECT_EQ(out, (std::vector<int16_t>{100, 100, 200, 200, 300, 300, 0, 0}));
    // Running out of pushed data leaves the stream stalled, not stopped.
    EXPECT_EQ(ChannelIsActive(stream), kStalled);
    // Three channels are refused with kErrorIllegalParam.
    EXPECT_EQ(StreamCreate(22050, 3, 0, kStreamProcPush, nullptr), 0u);
    EXPECT_EQ(ErrorGetCode(), kErrorIllegalParam);
}

TEST_F(AudioLibNoOutput, PausedOutputIsSilentAndKeepsItsPlace)
{
    const Handle channel = SampleGetChannel(LoadFixture("mono16_22050.wav"), true);
    ASSERT_TRUE(ChannelPlay(channel, true));
    // Pausing the output silences the mix and the channel does not advance.
    ASSERT_TRUE(Pause());
    EXPECT_EQ(MixFrames(2), std::vector<int16_t>(4, 0));
    EXPECT_EQ(ChannelGetPosition(channel, 0), 0);
    ASSERT_TRUE(Start());
    // After Start the channel plays its first frame, unchanged by the paused mix.
    EXPECT_EQ(MixFrames(1)[0], -11000);
}

TEST_F(AudioLibNoOutput, StaleAndForeignHandlesFail)
{
    // An arbitrary number is no handle.
    EXPECT_FALSE(ChannelPlay(12345678, true));
    EXPECT_EQ(ErrorGetCode(), kErrorHandle);
    const Handle sample = LoadFixture("mono16_22050.wav");
    EXPECT_FALSE(ChannelPlay(sample, true)); // a sample is no channel
    // A sample handle given where a stream is expected returns -1.
    EXPECT_EQ(StreamPutData(sample, "ab", 2), -1);
    // A sample's channel is no stream, so StreamFree refuses it.
    EXPECT_FALSE(StreamFree(SampleGetChannel(sample, true)));
}

// The real device through SDL (the dummy driver in CI).
TEST(AudioLibDevice, StreamEndsOnTheAudioThreadAndCallsItsSync)
{
    // The test is skipped, not failed, when no device can be opened.
    if (!Init(kDefaultDevice, 44100, 0, nullptr, nullptr))
        GTEST_SKIP() << "no audio device (error " << ErrorGetCode() << ")";
    // Static so that the captureless lambda passed as the sync callback can reach them.
    static std::mutex lock;
    static std::condition_variable ended;
    static int endCount = 0;
    // Statics keep their values across repeated runs, so the count is reset here.
    endCount = 0;
    const Handle stream = StreamCreate(44100, 1, 0, kStreamProcPush, nullptr);
    ASSERT_NE(stream, 0u);
    FileTestFolder folder;
    // 2205 frames at 44100 Hz is a twentieth of a second.
    const std::string path = folder.Write("short.ogg", MakeOgg(2205, 1, 44100));
    const Handle song = StreamCreateFile(false, path.c_str(), 0, 0, 0);
    ASSERT_NE(song, 0u);
    ASSERT_NE(ChannelSetSync(song, kSyncEnd, 0,
                             [](Handle, Handle, uint32_t, void*) {
                                 std::lock_guard<std::mutex> hold(lock);
                                 ++endCount;
                                 ended.notify_all();
                             },
                             nullptr),
              0u);
    ASSERT_TRUE(ChannelPlay(song, true));
    {
        std::unique_lock<std::mutex> hold(lock);
        // A guard against a hang, not a measure: the event ends the wait.
        EXPECT_TRUE(ended.wait_for(hold, std::chrono::seconds(20), [] { return endCount > 0; }));
    }
    // By the time its end sync has run, the channel is stopped.
    EXPECT_EQ(ChannelIsActive(song), kStopped);
    EXPECT_TRUE(Free());
}
