/*
 * Checks that DecodeSample turns WAVE fixtures and generated Ogg Vorbis data into interleaved
 * 16-bit PCM with the right channels, rate and frame count, and that damaged, cut or byte-flipped
 * input either decodes to whole frames or fails with an error code. OggReader's seeking is checked
 * on its own at the end. Fixture bytes come from ReadFixture; Ogg bytes come from MakeOgg, a
 * 12000-amplitude sine encoded on the fly.
 */
#include "SampleDecoder.h"

#include "AudioLib.h"
#include "OggReader.h"
#include "SampleData.h"
#include "support/TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace AudioLib;
using AudioLibTest::MakeOgg;
using AudioLibTest::ReadFixture;

namespace
{
// Resets error to kErrorOk before each decode, so a code left from an earlier call in the same
// test cannot pass as this call's result.
bool Decode(const std::string& bytes, SampleData& out, int32_t& error)
{
    error = kErrorOk;
    return DecodeSample(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error);
}
}

TEST(SampleDecoder, WaveFilesBecome16BitPcm)
{
    struct Case
    {
        const char* file;
        uint32_t channels, frequency, frames;
        int16_t firstLeft, lastLeft, lastRight;
    };
    // Values as fixtures/make_fixtures.py writes them; 8-bit and float data
    // are scaled to 16 bits.
    const Case cases[] = {
        {"mono16_22050.wav", 1, 22050, 2205, -11000, 11040, 11040},
        {"stereo16_44100.wav", 2, 44100, 441, 0, 440, -440},
        {"stereo8_11025.wav", 2, 11025, 100, 0, 49 * 256, -49 * 256},
        {"float32_8000.wav", 1, 8000, 80, 16384, -16384, -16384},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        SampleData data;
        int32_t error = 0;
        // On failure the decoder's error code is printed, and the remaining checks for this
        // fixture are skipped.
        ASSERT_TRUE(Decode(ReadFixture(c.file), data, error)) << error;
        EXPECT_EQ(data.mChannels, c.channels);
        EXPECT_EQ(data.mFrequency, c.frequency);
        EXPECT_EQ(data.FrameCount(), c.frames);
        EXPECT_EQ(data.ByteLength(), c.frames * c.channels * 2);
        EXPECT_NEAR(data.mPcm.front(), c.firstLeft, 1);
        // The index size - channels is the first sample of the last frame, its left channel. For
        // mono it is the same sample as back(), which is why the mono cases give equal lastLeft
        // and lastRight.
        EXPECT_NEAR(data.mPcm[data.mPcm.size() - c.channels], c.lastLeft, 1);
        // A tolerance of 1 absorbs rounding when 8-bit and float data are scaled to 16 bits.
        EXPECT_NEAR(data.mPcm.back(), c.lastRight, 1);
    }
}

TEST(SampleDecoder, OggVorbisDecodesToItsFramesAndRate)
{
    struct Case
    {
        uint32_t channels, frequency, frames;
    };
    // 11025 frames at 22050 Hz is half a second of mono; 4410 frames at 44100 Hz is a tenth of a
    // second of stereo.
    const Case cases[] = {{1, 22050, 11025}, {2, 44100, 4410}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.frequency);
        SampleData data;
        int32_t error = 0;
        ASSERT_TRUE(Decode(MakeOgg(c.frames, c.channels, c.frequency), data, error)) << error;
        EXPECT_EQ(data.mChannels, c.channels);
        EXPECT_EQ(data.mFrequency, c.frequency);
        EXPECT_EQ(data.FrameCount(), c.frames);
        // The encoded sine's amplitude (12000) survives within a tenth.
        int peak = 0;
        for (int16_t v : data.mPcm)
            peak = std::max(peak, std::abs(int(v)));
        // Vorbis is lossy (MakeOgg encodes at quality 0.3), so the peak is compared within 1200
        // rather than exactly.
        EXPECT_NEAR(peak, 12000, 1200);
    }
}

TEST(SampleDecoder, DamagedFilesFailClearly)
{
    const std::string ogg = MakeOgg(4000, 1, 22050);
    struct Case
    {
        const char* name;
        std::string bytes;
        int32_t error;
    };
    // Every case must fail with kErrorFileForm; no case may pass as an empty sound.
    const Case cases[] = {
        {"empty", "", kErrorFileForm},
        {"not a sound", "hello, this is text and no sound at all", kErrorFileForm},
        {"Ogg magic only", "OggS", kErrorFileForm},
        {"Ogg cut in its headers", ogg.substr(0, 60), kErrorFileForm},
        {"Ogg first page only", ogg.substr(0, 58), kErrorFileForm},
        {"WAVE header only", ReadFixture("header_only.wav"), kErrorFileForm},
        {"WAVE without channels", ReadFixture("no_channels.wav"), kErrorFileForm},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SampleData data;
        int32_t error = 0;
        EXPECT_FALSE(Decode(c.bytes, data, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(SampleDecoder, WaveWhoseDataChunkOverstatesItsLengthKeepsWhatItHas)
{
    SampleData data;
    // Decode resets error itself, so reusing this variable across the calls below is harmless.
    int32_t error = 0;
    // SDL takes the bytes that are there; a failure would do as well, but
    // never a read past the end or a 2 GB allocation.
    if (Decode(ReadFixture("huge_data.wav"), data, error))
        EXPECT_LE(data.FrameCount(), 4u);
    else
        EXPECT_EQ(error, kErrorFileForm);

    // A data chunk claiming 4 GB is cut to the 8 bytes that follow (SDL
    // would allocate the claimed length first); any other chunk that runs
    // past the file refuses it.
    std::string wav = ReadFixture("mono16_22050.wav").substr(0, 36);
    // The first 36 bytes of the fixture end just before its data chunk, so the new data chunk
    // follows with 8 bytes of samples, which is 4 mono 16-bit frames.
    wav += std::string("data\xff\xff\xff\xff", 8) + std::string(8, '\x10');
    ASSERT_TRUE(Decode(wav, data, error));
    EXPECT_EQ(data.FrameCount(), 4u);
    std::string badFormat = wav;
    // Setting the top byte to 0x7f makes the fmt length at least 0x7f000000, far beyond the
    // 52-byte file. This is the "other chunk" case that must be refused.
    badFormat[16] = '\x7f'; // the fmt chunk's length
    badFormat[19] = '\x7f';
    EXPECT_FALSE(Decode(badFormat, data, error));
    EXPECT_EQ(error, kErrorFileForm);
}

// Robustness on damaged input: every cut and a spread of flipped bytes of a
// valid Ogg and WAVE file either decode or fail cleanly (the sanitizers
// catch any read outside the data).
TEST(SampleDecoder, CutAndFlippedFilesNeverCrash)
{
    const std::string files[] = {MakeOgg(3000, 2, 22050), ReadFixture("mono16_22050.wav"),
                                 ReadFixture("stereo8_11025.wav")};
    int decoded = 0;
    int failed = 0;
    for (const std::string& file : files)
    {
        // The step is 1 + size/97, so there are about 97 cuts per file. A 970-byte file steps by
        // 11 and decodes the prefixes of length 0, 11, …, 968, which is 89 cuts.
        for (size_t cut = 0; cut < file.size(); cut += 1 + file.size() / 97)
        {
            SampleData data;
            int32_t error = 0;
            (Decode(file.substr(0, cut), data, error) ? decoded : failed)++;
        }
        // A fixed seed keeps the flipped positions identical on every run, so a failure can be
        // reproduced.
        uint32_t seed = 12345;
        for (int round = 0; round < 120; ++round)
        {
            std::string damaged = file;
            for (int flip = 0; flip < 4; ++flip)
            {
                // The linear congruential step wraps modulo 2^32. The bits above 8 pick the byte,
                // and the top byte picks an XOR mask from 1 to 255, which is never zero, so each
                // flip changes its byte.
                seed = seed * 1103515245u + 12345u;
                damaged[(seed >> 8) % damaged.size()] ^= char(1 + (seed >> 24) % 255);
            }
            SampleData data;
            int32_t error = 0;
            if (Decode(damaged, data, error))
            {
                ++decoded;
                // A damaged file that still decodes must yield mono or stereo and whole frames
                // only.
                EXPECT_TRUE(data.mChannels == 1 || data.mChannels == 2);
                EXPECT_EQ(data.mPcm.size() % data.mChannels, 0u);
            }
            else
            {
                ++failed;
                EXPECT_NE(error, kErrorOk);
            }
        }
    }
    // Both counts must be positive: the damage has to produce some failures, and it must not break
    // every file.
    EXPECT_GT(failed, 0);
    EXPECT_GT(decoded, 0);
}

TEST(OggReader, SeeksToAFrame)
{
    // 8000 frames at 8000 Hz is one second of mono audio.
    const std::string ogg = MakeOgg(8000, 1, 8000);
    OggReader reader;
    int32_t error = 0;
    ASSERT_TRUE(reader.OpenMemory(reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size(), error));
    EXPECT_EQ(reader.TotalFrames(), 8000);
    ASSERT_TRUE(reader.SeekFrame(7000));
    int16_t block[2000];
    // After seeking to frame 7000 only 1000 frames remain, so a request for 2000 returns 1000.
    // Failed() staying false shows that a short read at the end is not an error.
    EXPECT_EQ(reader.Read(block, 2000), 1000u);
    EXPECT_FALSE(reader.Failed());
}
