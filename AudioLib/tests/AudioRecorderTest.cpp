#include "AudioLib.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace AudioLib;

namespace
{

// What the recording procedure has been handed, on the audio thread.
struct Captured
{
    std::mutex lock;
    std::condition_variable more;
    size_t bytes = 0;
};

bool CountCaptured(Handle, const void*, uint32_t length, void* user)
{
    Captured& captured = *static_cast<Captured*>(user);
    std::lock_guard<std::mutex> hold(captured.lock);
    captured.bytes += length;
    captured.more.notify_all();
    return true;
}

}

// ctest runs this program with SDL's disk driver (SDL_AUDIODRIVER=disk),
// whose capture device reads a file: the test writes known samples there
// (SDL_DISKAUDIOFILEIN) and the recording must deliver them, first to the
// recording procedure and then through ChannelGetData. With another driver
// (a run by hand) it records from the real device when there is one, and
// skips without.
TEST(AudioRecorder, RecordsWhatTheCaptureDeviceDelivers)
{
    FileTestFolder folder;
    std::vector<int16_t> samples(3200); // 0.2 s at 16 kHz, mono
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(int(i) * 7 - 11000);
    const std::string input = folder.Write(
        "capture.raw", std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    const char* wanted = std::getenv("SDL_AUDIODRIVER");
    const bool fromFile = wanted != nullptr && std::string(wanted) == "disk";

    if (!RecordInit(-1))
    {
        ASSERT_FALSE(fromFile) << "no capture (error " << ErrorGetCode() << ")";
        GTEST_SKIP() << "no capture (error " << ErrorGetCode() << ")";
    }
    EXPECT_FALSE(RecordInit(-1));
    EXPECT_EQ(ErrorGetCode(), kErrorAlready);
    Captured captured;
    const Handle recording = RecordStart(16000, 1, 0, CountCaptured, &captured);
    if (recording == 0)
    {
        const int error = ErrorGetCode();
        RecordFree();
        ASSERT_FALSE(fromFile) << "no capture device (error " << error << ")";
        GTEST_SKIP() << "no capture device (error " << error << ")";
    }
    if (fromFile)
    {
        const size_t wantedBytes = samples.size() * 2;
        {
            std::unique_lock<std::mutex> hold(captured.lock);
            // A guard against a hang, not a measure: the data ends the wait.
            EXPECT_TRUE(captured.more.wait_for(hold, std::chrono::seconds(20),
                                               [&] { return captured.bytes >= wantedBytes; }));
        }
        ASSERT_GE(ChannelGetData(recording, nullptr, 0), int32_t(wantedBytes));
        std::vector<int16_t> got(samples.size());
        ASSERT_EQ(ChannelGetData(recording, got.data(), uint32_t(wantedBytes)), int32_t(wantedBytes));
        EXPECT_EQ(got, samples);
    }
    EXPECT_GE(ChannelGetData(recording, nullptr, 0), 0);
    EXPECT_TRUE(ChannelPause(recording));
    EXPECT_TRUE(ChannelPlay(recording, false));
    EXPECT_EQ(ChannelGetData(recording + 1000, nullptr, 0), -1);
    EXPECT_TRUE(RecordFree());
    EXPECT_EQ(ChannelGetData(recording, nullptr, 0), -1);
}
