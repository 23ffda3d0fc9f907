/*
 * Tests SoundMgr by running its requests into a LarkAppBase whose sound manager hands out
 * RecordingInstance objects, each logging every call as "id:Call args" into one shared log. A test
 * sets the app's update count with SetNow, makes requests, then takes the log and compares it with
 * the calls it expects. The cases cover the repeat gap keyed by sound and pitch, which settings
 * reach an instance, a missing instance or manager, delayed requests counted in normal or paused
 * steps, queue order, and MarkPlayed. Table rows within one test share a bench, so each row sees
 * the state the rows before it left.
 */
#include "common/SoundMgr.h"

#include "app/LarkAppBase.h"
#include "sound/SoundInstance.h"
#include "sound/SoundManager.h"
#include "tests/support/SilentSoundInstance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
using Log = std::vector<std::string>;

// An instance that writes every call the player makes into the log.
class RecordingInstance : public SilentSoundInstance
{
public:
    // The tag puts the sound id before every log line, so sound 5's play logs "5:Play 01" and the
    // calls of several sounds can be told apart in one log.
    RecordingInstance(int32_t id, Log& log) : mTag(std::to_string(id) + ":"), mLog(log) {}

    // Release only logs: the instance stays alive in RecordingSounds::mInstances, and the tests
    // read a "Release" line with no "Play" as a dropped request.
    void Release() override { mLog.push_back(mTag + "Release"); }
    void AdjustPitch(double semitones) override { mLog.push_back(mTag + "Pitch " + Num(semitones)); }
    void SetVolume(double volume) override { mLog.push_back(mTag + "Volume " + Num(volume)); }
    void SetPan(int32_t pan) override { mLog.push_back(mTag + "Pan " + std::to_string(pan)); }
    // Each bool is written as 0 or 1, so "Play 01" means not looping and auto-released; returning
    // true reports a successful start to the player.
    bool Play(bool looping, bool autoRelease) override
    {
        mLog.push_back(mTag + "Play " + std::to_string(looping) + std::to_string(autoRelease));
        return true;
    }

private:
    // "%g" drops trailing zeros, so 0.5 logs as "0.5" and 2.0 as "2", which is the form the
    // expected strings use.
    static std::string Num(double v)
    {
        char text[32];
        snprintf(text, sizeof text, "%g", v);
        return text;
    }

    std::string mTag;
    // The log belongs to the RecordingSounds that made this instance; mInstances is declared after
    // mLog there, so the instances are destroyed before the log they write to.
    Log& mLog;
};

// Hands out recording instances, none for the ids in mNoInstance.
class RecordingSounds : public SoundManager
{
public:
    // Every call makes a fresh instance, even for the same id, and keeps it in mInstances so the
    // pointer stays valid after the player has released it.
    SoundInstance* GetSoundInstance(int32_t id) override
    {
        if (mNoInstance.count(id) != 0)
            return nullptr;
        mInstances.push_back(std::make_unique<RecordingInstance>(id, mLog));
        return mInstances.back().get();
    }

    Log mLog;
    std::set<int32_t> mNoInstance;
    std::vector<std::unique_ptr<RecordingInstance>> mInstances;
};

// An application (on the neutral platform) whose sound manager records, and
// whose update count the test sets.
struct SoundBench
{
    LarkAppBase mApp;
    RecordingSounds* mSounds = new RecordingSounds(); // owned by mApp
    SoundMgr mPlayer;

    // NoInstanceMeansNoSoundAndNoRecord clears mSoundManager for one request and then sets it
    // back, so the app still holds mSounds when the bench is destroyed.
    SoundBench() { mApp.mSoundManager = mSounds; }
    void SetNow(int32_t updates) { mApp.mUpdateCount = updates; }
    // Swapping leaves the recorder's log empty, so each check sees only the calls made since the
    // previous TakeLog.
    Log TakeLog()
    {
        Log log;
        log.swap(mSounds->mLog);
        return log;
    }
};

// Volume, pan and delay keep the SoundPlayParams defaults, which
// OnlyChangedSettingsReachTheInstance shows cause no volume or pan call.
SoundPlayParams Request(int32_t id, float pitch, int32_t gap)
{
    SoundPlayParams params(id, gap);
    params.mPitch = pitch;
    return params;
}
}

// One row per request, in order: the sound at a pitch plays unless it played
// at that pitch fewer than gap updates before.
TEST(SoundMgr, TheRepeatGapDropsRequestsPerSoundAndPitch)
{
    struct Case
    {
        int32_t now;
        int32_t id;
        float pitch;
        int32_t gap;
        bool plays;
        const char* why;
    };
    // Worked through: at update 2 a gap-0 play records the time 2; at update 3 with gap 5 the
    // request drops (3 - 2 < 5), at 6 it drops again, and at 7 it plays (7 - 2 = 5) because drops
    // do not record a time.
    const Case cases[] = {
        {0, 5, 0.0f, 1, true, "first play"},
        {0, 5, 0.0f, 1, false, "same update, gap 1"},
        {1, 5, 0.0f, 1, true, "next update"},
        {1, 5, -7.0f, 1, true, "another pitch is another key"},
        {1, 6, 0.0f, 1, true, "another sound"},
        {2, 5, 0.0f, 0, true, "gap 0 always plays"},
        {2, 5, 0.0f, 0, true, "... and again"},
        {3, 5, 0.0f, 5, false, "gap 0 refreshed the time"},
        {6, 5, 0.0f, 5, false, "four updates later"},
        {7, 5, 0.0f, 5, true, "five updates later; the dropped ones did not refresh it"},
        {7, 5, -7.0f, -3, true, "a negative gap means no test"},
    };
    SoundBench bench;
    for (const Case& c : cases)
    {
        bench.SetNow(c.now);
        bench.mPlayer.Play(Request(c.id, c.pitch, c.gap));
        const std::string tag = std::to_string(c.id) + ":";
        Log expected;
        // A pitch of -7 is expected as "Pitch -7": to_string of the whole number matches the "%g"
        // text; pitch 0 expects no pitch call at all.
        if (c.pitch != 0.0f)
            expected.push_back(tag + "Pitch " + std::to_string(static_cast<int>(c.pitch)));
        // A dropped request still gets an instance, which is released without being played, so it
        // logs "Release" after any pitch call.
        expected.push_back(tag + (c.plays ? "Play 01" : "Release"));
        EXPECT_EQ(bench.TakeLog(), expected) << c.why;
    }
}

TEST(SoundMgr, OnlyChangedSettingsReachTheInstance)
{
    SoundBench bench;
    bench.mPlayer.Play(Request(3, 0.0f, 0));
    EXPECT_EQ(bench.TakeLog(), Log({"3:Play 01"})) << "volume 1, pitch 0, pan 0: no calls";

    SoundPlayParams params(4, 0);
    params.mVolume = 0.5f;
    params.mPitch = 2.0f;
    params.mPan = -0.25f;
    bench.mPlayer.Play(params);
    // The pan of -0.25 is expected at the instance as -2500, and the calls come in the order
    // volume, pitch, pan, play.
    EXPECT_EQ(bench.TakeLog(), Log({"4:Volume 0.5", "4:Pitch 2", "4:Pan -2500", "4:Play 01"}));
}

TEST(SoundMgr, NoInstanceMeansNoSoundAndNoRecord)
{
    SoundBench bench;
    bench.mSounds->mNoInstance.insert(9);
    bench.mPlayer.PlaySoundId(9, 100);
    EXPECT_TRUE(bench.TakeLog().empty());
    // Because no instance was made, no play time was recorded, so the following request with the
    // same id and gap plays.
    EXPECT_FALSE(bench.mPlayer.IsRepeatBlocked(9, 100)) << "nothing recorded";
    bench.mSounds->mNoInstance.clear();
    bench.mPlayer.PlaySoundId(9, 100);
    EXPECT_EQ(bench.TakeLog(), Log({"9:Play 01"}));

    bench.mApp.mSoundManager = nullptr;
    bench.mPlayer.PlaySoundId(10, 0);
    bench.mApp.mSoundManager = bench.mSounds;
    EXPECT_TRUE(bench.TakeLog().empty()) << "no sound manager: nothing plays";
}

// Each row queues one delayed request and then runs game steps: 'U' a
// normal step, 'P' a paused one; the request plays after the step at
// playsAfter (1-based), or never (0).
TEST(SoundMgr, DelayedRequestsCountGameSteps)
{
    struct Case
    {
        int32_t delay;
        bool whilePaused;
        const char* steps;
        int playsAfter;
    };
    // Worked through row 2: only 'U' steps count, and the tenth 'U' is the fifteenth step; row 3
    // plays while paused, so every step counts and it plays after step 10.
    const Case cases[] = {
        {10, false, "UUUUUUUUUU", 10},
        {10, false, "PPPUUUUUPPUUUUUP", 15},
        {10, true, "PPPUUUUUPPUUUUUP", 10},
        {1, false, "PU", 2},
        {3, false, "PPPPP", 0},
        {0, false, "", -1}, // at once, before any step
    };
    for (const Case& c : cases)
    {
        SoundBench bench;
        SoundPlayParams params(7, 0);
        params.mDelay = c.delay;
        params.mPlaysWhilePaused = c.whilePaused;
        bench.mPlayer.Play(params);
        // -1 stands for a play at request time, before any step; 0 means not played yet.
        int playedAfter = bench.TakeLog().empty() ? 0 : -1;
        for (int i = 0; c.steps[i] != 0; ++i)
        {
            if (c.steps[i] == 'U')
                bench.mPlayer.Update();
            else
                bench.mPlayer.UpdatePaused();
            if (!bench.TakeLog().empty())
            {
                // A second play of the one queued request would find playedAfter already set.
                EXPECT_EQ(playedAfter, 0) << c.steps << ": played twice";
                playedAfter = i + 1;
            }
        }
        EXPECT_EQ(playedAfter, c.playsAfter) << c.steps << " delay " << c.delay;
    }
}

TEST(SoundMgr, RequestsDueTogetherPlayInQueueOrder)
{
    SoundBench bench;
    // Delays 2, 1 and 2: sound 2 is due after the first update, sounds 1 and 3 together after the
    // second, and those two keep the order they were queued in.
    bench.mPlayer.PlaySoundIdDelayed(1, 2, 0);
    bench.mPlayer.PlaySoundIdDelayed(2, 1, 0);
    bench.mPlayer.PlaySoundIdDelayed(3, 2, 0);
    bench.mPlayer.Update();
    EXPECT_EQ(bench.TakeLog(), Log({"2:Play 01"}));
    bench.mPlayer.Update();
    EXPECT_EQ(bench.TakeLog(), Log({"1:Play 01", "3:Play 01"}));
    EXPECT_EQ(bench.mPlayer.GetQueueSize(), 0);

    // A restart drops the queue but not the record of last plays.
    bench.mPlayer.PlaySoundIdDelayed(4, 1, 0);
    bench.mPlayer.ClearQueue();
    bench.mPlayer.Update();
    EXPECT_TRUE(bench.TakeLog().empty());
    // Sound 1 played in this test, and its play time survives ClearQueue.
    EXPECT_TRUE(bench.mPlayer.IsRepeatBlocked(1, 1));
}

TEST(SoundMgr, MarkPlayedBlocksWithoutPlaying)
{
    SoundBench bench;
    bench.SetNow(10);
    // MarkPlayed records update 10 as sound 5's last play but makes no instance, so the log stays
    // empty.
    bench.mPlayer.MarkPlayed(5);
    EXPECT_TRUE(bench.TakeLog().empty());
    struct Case
    {
        int32_t now;
        int32_t gap;
        bool blocked;
    };
    // Worked through: at 12 with gap 3 the sound is blocked (12 - 10 = 2 < 3), at 13 it is free (3
    // is not below 3); a gap of 0 or a negative gap never blocks.
    const Case cases[] = {{10, 1, true}, {12, 3, true}, {13, 3, false}, {12, 0, false}, {12, -1, false}};
    for (const Case& c : cases)
    {
        bench.SetNow(c.now);
        EXPECT_EQ(bench.mPlayer.IsRepeatBlocked(5, c.gap), c.blocked) << c.now << " gap " << c.gap;
    }
    EXPECT_FALSE(bench.mPlayer.IsRepeatBlocked(6, 100)) << "never played";
    bench.SetNow(12);
    // The blocked request still gets an instance, which is released instead of played.
    bench.mPlayer.PlaySoundId(5, 3);
    EXPECT_EQ(bench.TakeLog(), Log({"5:Release"}));
}
