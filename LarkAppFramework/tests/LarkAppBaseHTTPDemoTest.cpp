/*
 * Records HTTP transfer results into one app's demo buffer, copies the bytes out and replays them
 * into a second app in playback. The checks show that DemoTakeHTTPResult hands out results only to
 * their own transfer, strictly in recorded order, and only once mUpdateCount reaches the update at
 * which each was recorded. Take packs the out-parameters into a Taken.
 */
#include "app/LarkAppBase.h"

#include "tests/support/TraceApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
struct Taken
{
    bool mTaken;
    int32_t mResult;
    std::string mContent;
};

Taken Take(LarkAppBase& app, int32_t transferId)
{
    // When nothing is taken, the result stays at -1 and the content stays empty.
    Taken taken{false, -1, ""};
    taken.mTaken = app.DemoTakeHTTPResult(transferId, taken.mResult, taken.mContent);
    return taken;
}

// Fills the body with deterministic bytes that include zeros, so a copy that stops at a null byte
// or truncates the length would fail the comparison.
std::string Body(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = char(i * 13 + i / 256);
    return body;
}
}

TEST(LarkAppBaseHTTPDemo, ResultsReplayForTheirOwnTransfer)
{
    // Above 65,535 bytes: the content's length field is 32 bits.
    const std::string big = Body(70000);
    std::vector<uint8_t> stream;
    {
        TraceApp app;
        app.mRecording = true;
        app.DemoRecordHTTPResult(5, 2, "");
        app.DemoRecordHTTPResult(6, 2, "");
        app.mUpdateCount = 3;
        app.DemoRecordHTTPResult(6, 0, "x");
        app.DemoRecordHTTPResult(5, 0, big);
        // Copied out before Clear empties the buffer.
        stream.assign(app.mDemoBuffer.GetDataPtr(), app.mDemoBuffer.GetDataPtr() + app.mDemoBuffer.GetDataLen());
        app.mRecording = false;
        app.mDemoBuffer.Clear();
    }

    TraceApp app;
    EXPECT_FALSE(Take(app, 5).mTaken) << "nothing outside playback";
    app.mPlayback = true;
    app.mDemoBuffer.SetDataBytes(stream.data(), stream.size());
    // Another transfer's result is left for it.
    EXPECT_FALSE(Take(app, 6).mTaken);
    Taken first = Take(app, 5);
    EXPECT_TRUE(first.mTaken);
    EXPECT_EQ(first.mResult, 2);
    // Transfer 6's first result becomes available only after transfer 5's, which was recorded
    // ahead of it, has been taken.
    EXPECT_EQ(Take(app, 6).mResult, 2);
    // The final results are due at update 3, not before.
    EXPECT_FALSE(Take(app, 5).mTaken);
    app.mUpdateCount = 3;
    // Even at update 3, transfer 5 must wait, because transfer 6's final result was recorded
    // first.
    EXPECT_FALSE(Take(app, 5).mTaken);
    Taken small = Take(app, 6);
    EXPECT_TRUE(small.mTaken);
    EXPECT_EQ(small.mContent, "x");
    Taken whole = Take(app, 5);
    EXPECT_TRUE(whole.mTaken);
    EXPECT_EQ(whole.mResult, 0);
    EXPECT_TRUE(whole.mContent == big);
    EXPECT_FALSE(Take(app, 5).mTaken) << "the stream is used up";
}
