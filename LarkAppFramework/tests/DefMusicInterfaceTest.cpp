/*
 * Tests the music interface with fake songs that have no audio device, checking loading, fades,
 * volume, pause and take-over. FakeSong records what the interface asks of it: the play offset,
 * pause state, and the device volume at each apply. FakeMusicInterface creates FakeSong objects.
 * Each test starts with song id 2 loaded from "theme.ogg". Fades and global fades move one step
 * for each Update call, so tests drive time with RunUpdates and check the volume after each step.
 */
#include "sound/DefMusicInterface.h"

#include "sound/DefMusicInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
// A song without a device: it records what the interface asks of it.
class FakeSong : public DefMusicInfo
{
public:
    bool IsPaused() override { return mPaused; }
    // A paused song counts as not playing, so the interface's IsPlaying and IsActive can differ
    // for it.
    bool IsPlaying() override { return mPlaying && !mPaused; }
    void Pause() override { mPaused = true; }
    // Playing always clears the pause and records the offset, so a test can tell which offset the
    // interface passed.
    bool Play(int32_t offset, bool) override
    {
        mPlaying = true;
        mPaused = false;
        mLastOffset = offset;
        return true;
    }
    // Records the product of the song volume and the global master volume, the value a device
    // would receive.
    void ApplyVolume() override { mApplied.push_back(mVolume * gMusicMasterVolume); }
    void Resume() override { mPaused = false; }
    void Stop() override { mPlaying = false; }

    bool mPlaying = false;
    bool mPaused = false;
    // -99 is never passed by the interface in these tests, so any other value shows that Play ran.
    int32_t mLastOffset = -99;
    std::vector<float> mApplied; // the device volume at every apply
};

class FakeMusicInterface : public DefMusicInterface
{
public:
    // Any file name containing "missing" gives no song, which makes LoadMusic fail for that id.
    DefMusicInfo* CreateMusicInfo(const std::string& fileName) override
    {
        return fileName.find("missing") == std::string::npos ? new FakeSong() : nullptr;
    }
    // The cast holds only because this interface creates nothing but FakeSong objects.
    FakeSong* Song(int32_t id) { return static_cast<FakeSong*>(GetMusicInfo(id)); }
};

class DefMusicInterfaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mMusic.LoadMusic(2, "theme.ogg"));
        mSong = mMusic.Song(2);
    }
    void RunUpdates(int count)
    {
        for (int i = 0; i < count; ++i)
            mMusic.Update();
    }

    FakeMusicInterface mMusic;
    FakeSong* mSong = nullptr;
};
}

// Loading id 2 grows the table to 3 slots (ids 0 to 2). A second load of id 2 fails and keeps the
// first song and its file name. The calls with id -1, with a file the factory refuses, and with an
// unloaded id 7 change nothing.
TEST_F(DefMusicInterfaceTest, LoadKeepsAnExistingSongAndGrowsTheTable)
{
    EXPECT_EQ(mMusic.mSongs.size(), 3u);
    EXPECT_FALSE(mMusic.LoadMusic(2, "other.ogg"));
    EXPECT_EQ(mMusic.Song(2), mSong);
    EXPECT_EQ(mSong->mFileName, "theme.ogg");
    EXPECT_FALSE(mMusic.LoadMusic(-1, "theme.ogg"));
    EXPECT_FALSE(mMusic.LoadMusic(0, "missing.ogg"));
    EXPECT_FALSE(mMusic.IsSongLoaded(0));
    EXPECT_TRUE(mMusic.IsSongLoaded(2));
    mMusic.PlayMusic(7, 0, false); // no song: nothing
    mMusic.UnloadMusic(2);
    EXPECT_FALSE(mMusic.IsSongLoaded(2));
}

// With a cap of 0.5 and a step of 0.125, four updates give 0.125, 0.25, 0.375 and 0.5. The fifth
// stays at 0.5 and zeroes mVolumeAdd, so later updates no longer apply anything.
TEST_F(DefMusicInterfaceTest, FadeInRisesByTheStepPerUpdateToTheCap)
{
    mMusic.SetSongMaxVolume(2, 0.5);
    mMusic.FadeIn(2, 0, 0.125, false);
    EXPECT_TRUE(mSong->mPlaying);
    EXPECT_EQ(mSong->mLastOffset, 0);
    const float expected[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.5f};
    for (float volume : expected)
    {
        mMusic.Update();
        EXPECT_FLOAT_EQ(mSong->mVolume, volume);
    }
    EXPECT_EQ(mSong->mVolumeAdd, 0.0f);
    const size_t applies = mSong->mApplied.size();
    RunUpdates(3); // no fade: the song is not touched
    EXPECT_EQ(mSong->mApplied.size(), applies);
}

// Starting at 1.0 with a step of 0.25, three updates give 0.25 and the song still plays. Two more
// end the fade at 0. The stop flag alone decides whether the song keeps playing.
TEST_F(DefMusicInterfaceTest, FadeOutTimeline)
{
    struct Case
    {
        bool stop;
        bool playingAfter;
    };
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(c.stop ? "stop when faded" : "keep playing");
        mMusic.PlayMusic(2, 0, false);
        EXPECT_FLOAT_EQ(mSong->mVolume, 1.0f);
        mMusic.FadeOut(2, c.stop, 0.25);
        EXPECT_TRUE(mMusic.IsFadingOut(2));
        RunUpdates(3);
        EXPECT_FLOAT_EQ(mSong->mVolume, 0.25f);
        EXPECT_TRUE(mSong->mPlaying);
        RunUpdates(2); // 0, then below 0: clamped and finished
        EXPECT_FLOAT_EQ(mSong->mVolume, 0.0f);
        EXPECT_FALSE(mMusic.IsFadingOut(2));
        EXPECT_EQ(mSong->mPlaying, c.playingAfter);
    }
}

// At volume 0 there is nothing to fade, so no fade starts and only mStopOnFade is set. The song
// keeps playing through later updates.
TEST_F(DefMusicInterfaceTest, FadeOutOfASilentSongOnlyRecordsTheStopFlag)
{
    mMusic.PlayMusic(2, 0, false);
    mMusic.SetSongVolume(2, 0.0);
    mMusic.FadeOut(2, true, 0.1);
    EXPECT_FALSE(mMusic.IsFadingOut(2));
    EXPECT_TRUE(mSong->mStopOnFade);
    RunUpdates(5);
    EXPECT_TRUE(mSong->mPlaying);
}

TEST_F(DefMusicInterfaceTest, FadeOutAllFadesEverySong)
{
    ASSERT_TRUE(mMusic.LoadMusic(0, "menu.ogg"));
    mMusic.FadeOutAll(true, 0.5);
    EXPECT_TRUE(mMusic.IsFadingOut(0));
    EXPECT_TRUE(mMusic.IsFadingOut(2));
}

// A cap of 0.4 below the current 1.0 clamps the volume and applies it at once. Raising the cap to
// 0.9 later does not raise the volume.
TEST_F(DefMusicInterfaceTest, MaxVolumeBelowTheVolumeLowersItAtOnce)
{
    mMusic.PlayMusic(2, 0, false);
    mMusic.SetSongMaxVolume(2, 0.4);
    EXPECT_FLOAT_EQ(mSong->mVolume, 0.4f);
    EXPECT_FLOAT_EQ(mSong->mApplied.back(), 0.4f);
    mMusic.SetSongMaxVolume(2, 0.9);
    EXPECT_FLOAT_EQ(mSong->mVolume, 0.4f);
}

// From 0.8 to 0 over 100 updates, the step is 0.008. After 50 updates the volume is 0.4, after 99
// it is 0.008, and the 100th lands exactly on 0.
TEST_F(DefMusicInterfaceTest, GlobalFadeReachesItsTargetOnTheLastUpdate)
{
    mMusic.SetVolume(0.8);
    mMusic.PlayMusic(2, 0, false);
    mMusic.SetGlobalFade(0.0, 100);
    RunUpdates(50);
    EXPECT_NEAR(gMusicMasterVolume, 0.4f, 1e-6);
    RunUpdates(49);
    EXPECT_NEAR(gMusicMasterVolume, 0.008f, 1e-6);
    mMusic.Update();
    EXPECT_EQ(gMusicMasterVolume, 0.0f);
    EXPECT_EQ(mSong->mApplied.back(), 0.0f);
    mMusic.SetVolume(0.6); // the fade is over: nothing overrides this
    RunUpdates(10);
    EXPECT_FLOAT_EQ(gMusicMasterVolume, 0.6f);
}

// The master volume is mVolumeScale times the set volume, 0.5 × 0.5 = 0.25, and the song applies
// 1.0 × 0.25.
TEST_F(DefMusicInterfaceTest, VolumeScaleAndMasterReachEverySong)
{
    mMusic.mVolumeScale = 0.5f;
    mMusic.PlayMusic(2, 0, false);
    mMusic.SetVolume(0.5);
    EXPECT_FLOAT_EQ(gMusicMasterVolume, 0.25f);
    EXPECT_FLOAT_EQ(mSong->mApplied.back(), 0.25f);
}

// The test expects the flag to be reported as true once, and as false on the next check.
TEST_F(DefMusicInterfaceTest, SongEndedIsToldOnce)
{
    EXPECT_FALSE(mMusic.CheckSongEnded());
    gSongEnded = true; // as the audio thread sets it
    EXPECT_TRUE(mMusic.CheckSongEnded());
    EXPECT_FALSE(mMusic.CheckSongEnded());
}

// Pausing an idle song leaves it alone. A paused song stays active but does not play. Only playing
// songs are marked suspended when the output pauses with mPauseSongsWithOutput set, and unpausing
// the output clears the mark.
TEST_F(DefMusicInterfaceTest, PauseResumeAndSuspend)
{
    ASSERT_TRUE(mMusic.LoadMusic(0, "menu.ogg"));
    FakeSong* menu = mMusic.Song(0);
    mMusic.PlayMusic(2, 0, false);
    mMusic.PauseMusic(0); // not playing: stays as it is
    EXPECT_FALSE(menu->mPaused);
    mMusic.PauseAllMusic();
    EXPECT_TRUE(mSong->mPaused);
    EXPECT_TRUE(mMusic.IsActive(2));
    EXPECT_FALSE(mMusic.IsPlaying(2));
    mMusic.ResumeAllMusic();
    EXPECT_TRUE(mMusic.IsPlaying(2));

    mMusic.SetOutputPaused(true); // songs follow the output only when asked
    EXPECT_TRUE(mMusic.IsPlaying(2));
    mMusic.mPauseSongsWithOutput = true;
    mMusic.SetOutputPaused(true);
    EXPECT_TRUE(mSong->mSuspended);
    EXPECT_FALSE(menu->mSuspended);
    mMusic.SetOutputPaused(false);
    EXPECT_TRUE(mMusic.IsPlaying(2));
    EXPECT_FALSE(mSong->mSuspended);
}

// The new interface loads the same ids from the same file names. A plain MusicInterface offers
// nothing to take over, so the take-over fails.
TEST_F(DefMusicInterfaceTest, TakeOverLoadsTheSameIds)
{
    FakeMusicInterface other;
    EXPECT_TRUE(other.TakeOverMusic(&mMusic));
    ASSERT_TRUE(other.IsSongLoaded(2));
    EXPECT_EQ(other.Song(2)->mFileName, "theme.ogg");
    MusicInterface null;
    EXPECT_FALSE(other.TakeOverMusic(&null));
}
