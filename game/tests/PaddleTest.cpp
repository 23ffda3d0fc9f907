/*
 * Checks the paddle's shape, how power-up flags and shot starts change it, and its serialised
 * stream in current, snapshot, legacy and damaged forms. TestPaddle opens the protected fields so
 * a test can give each one a non-default value. WritePaddle and ReadPaddle wrap WriteAt and ReadAt
 * for one paddle. ReadPaddle presets a target angle so a test can tell whether a stream carried
 * one. Round-trip tests compare the rewritten bytes, so a field that is read wrongly or out of
 * order shows as a mismatch.
 */
#include "objects/Paddle.h"
#include "Line.h"
#include "ObjectTestHelpers.h"
#include "core/OakException.h"
#include "graphics/MemoryImage.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

// Reaches the state that other parts of the game set (pictures, beam,
// growth, fly-in), so that tests can fill and inspect every field.
class TestPaddle : public Paddle
{
public:
    // A bare in-memory image makes the cached-picture pointer non-null, so a test can see whether
    // a call drops it.
    void GiveCachedImage() { mCachedImage = new MemoryImage(static_cast<GraphicsHost*>(nullptr)); }
    void GiveGuidePath() { mGuidePath.assign(3, Vec2(1.0f, 2.0f)); }
    size_t GuidePathSize() const { return mGuidePath.size(); }

    void FillEveryField()
    {
        mRotationEnabled = false;
        mBulletTime = mBeamFired = mGuide = mTractorBeam = mGrowPaddle = mMultiBall = mSticky = mBoost = true;
        mBeamRearm = true;
        mBeamOffscreen = false;
        mSlowMotion = 37;
        mGrowPowerupTime.Assign(12.5f);
        mSlowMotionHold = 300;
        mSlowMotionScale = 0.2f;
        mNewBallFade = 20;
        mFlyInTimer = 40;
        mFlyInOrigin = Vec2(12.0f, 580.0f);
        mGrowFrom = 100;
        mGrowTo = 250;
        mGrowDuration = 10;
        mGrowAnim.Assign(3.25f);
        mBeamTimer = 17;
        // The beam corners include negative values and values past 1000, which the stream must
        // keep as written.
        const int quad[4][2] = {{-40, 12}, {900, -3}, {1030, 800}, {5, 700}};
        std::memcpy(mBeamQuad, quad, sizeof(quad));
        mBeamDuration = 99;
        mTargetAngle = 0.75f;
        mAngularSpeed = -0.05f;
        // The two radius calls leave the base at 180 and the current radius at 220, so a stream
        // must keep them apart.
        SetRadius(180, true);
        SetRadius(220, false);
        // The qualified call uses Poly's SetRotation directly rather than any Paddle override.
        Poly::SetRotation(0.5f);
        Vec2 p(390.0f, 310.0f);
        SetPosition(&p);
    }

    int BeamDuration() const { return mBeamDuration; }
    bool BeamOffscreen() const { return mBeamOffscreen; }
    int BeamCorner(int i, int j) const { return mBeamQuad[i][j]; }
};

Bytes WritePaddle(Paddle& paddle, int version)
{
    return WriteAt(version, [&](DataSync& s) { paddle.Sync(s); });
}

// Reads a paddle written by the game into a fresh one.
RefPtr<TestPaddle> ReadPaddle(const Bytes& bytes, int version, float presetTarget = 0.0f)
{
    RefPtr<TestPaddle> paddle(new TestPaddle());
    // The preset target angle lets the legacy tests see whether a stream overwrote it.
    paddle->SetTargetAngle(presetTarget);
    EXPECT_TRUE(ReadAt(version, bytes, [&](DataSync& s) { paddle->Sync(s); }));
    return paddle;
}

}

TEST(Paddle, RadiusIsClampedAndShapesTheRectangle)
{
    struct Case
    {
        int set;
        int stored;
        float half;
    };
    // Radii are clamped to 2..1000, and the half-width is the stored radius halved in integers (7
    // → 3).
    for (const Case& c : {Case{1, 2, 1.0f}, Case{5000, 1000, 500.0f}, Case{7, 7, 3.0f}, Case{200, 200, 100.0f}})
    {
        Paddle paddle;
        paddle.SetRadius(c.set, true);
        EXPECT_EQ(paddle.GetRadius(), c.stored) << c.set;
        EXPECT_EQ(paddle.GetBaseRadius(), c.stored) << c.set;
        const std::vector<Vec2>& points = paddle.GetPoints();
        // Five points outline the four edges.
        ASSERT_EQ(points.size(), 5u);
        EXPECT_EQ(points[0].x, -c.half) << c.set;
        EXPECT_EQ(points[2].x, c.half) << c.set;
    }
}

TEST(Paddle, SettingTheSameRadiusRebuildsNothing)
{
    TestPaddle paddle;
    paddle.SetRadius(100, true);
    paddle.GiveCachedImage();
    const Line* edge = paddle.GetEdges()[0].Get();
    // Setting the same value keeps the same edge objects and the picture. A new value drops the
    // picture, and the false flag leaves the base radius at 100.
    paddle.SetRadius(100, false);
    EXPECT_EQ(paddle.GetEdges()[0].Get(), edge);
    EXPECT_NE(paddle.GetCachedImage(), nullptr);
    paddle.SetRadius(120, false);
    EXPECT_EQ(paddle.GetCachedImage(), nullptr);
    EXPECT_EQ(paddle.GetBaseRadius(), 100);
}

// Segments in order: left end, the long side at +8, right end, and the
// front at -8 (towards smaller y at angle 0).
TEST(Paddle, SegmentThreeIsTheFront)
{
    Paddle paddle;
    paddle.SetRadius(100, true);
    Vec2 p(400.0f, 300.0f);
    paddle.SetPosition(&p);
    const auto& edges = paddle.GetEdges();
    ASSERT_EQ(edges.size(), 4u);
    // Radius 100 at x 400 puts the ends at 350 and 450, and the long sides at 308 and 292, 8
    // either side of the centre.
    EXPECT_EQ(edges[0]->GetStart().x, 350.0f);
    EXPECT_EQ(edges[0]->GetEnd().x, 350.0f);
    EXPECT_EQ(edges[1]->GetStart().y, 308.0f);
    EXPECT_EQ(edges[2]->GetStart().x, 450.0f);
    EXPECT_EQ(edges[3]->GetStart().y, 292.0f);
    EXPECT_EQ(edges[3]->GetEnd().y, 292.0f);
    EXPECT_EQ(paddle.GetClassType(), 103);
    EXPECT_EQ(paddle.GetBouncy(), 1.0f);
    EXPECT_EQ(paddle.GetRolly(), 0.0f);
}

// Which power-up flags change the paddle's picture.
TEST(Paddle, PowerupsDropThePictureOnlyForThoseItShows)
{
    struct Case
    {
        PowerupBits bits;
        bool drops;
    };
    // Guide, multi-ball and laser-ball keep the cached picture; each other flag listed drops it.
    const Case cases[] = {
        {kPowerupGuide, false},      {kPowerupMultiBall, false},   {kPowerupLaserBall, false},
        {kPowerupBulletTime, true},  {kPowerupStickyPaddle, true}, {kPowerupTractorBeam, true},
        {kPowerupGrowPaddle, true},  {kPowerupBoost, true},
    };
    for (const Case& c : cases)
    {
        RefPtr<LevelInstance> level(new LevelInstance(nullptr));
        RefPtr<TestPaddle> paddle(new TestPaddle());
        paddle->SetRadius(100, true);
        level->AddObject(paddle.Get());
        level->SetActivePowerups(c.bits);
        paddle->GiveCachedImage();
        level->ApplyPaddlePowerups();
        EXPECT_EQ(paddle->GetCachedImage() == nullptr, c.drops) << c.bits;
        // Each case sets a single flag, so HasGuide and HasMultiBall are true only in their own
        // case.
        EXPECT_EQ(paddle->HasGuide(), c.bits == kPowerupGuide);
        EXPECT_EQ(paddle->HasMultiBall(), c.bits == kPowerupMultiBall);
        level->Clear();
    }
}

TEST(Paddle, ClearingGuideEmptiesThePath)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    RefPtr<TestPaddle> paddle(new TestPaddle());
    level->AddObject(paddle.Get());
    level->SetActivePowerups(kPowerupGuide);
    level->ApplyPaddlePowerups();
    paddle->GiveGuidePath();
    level->SetActivePowerups(0);
    level->ApplyPaddlePowerups();
    // Turning the guide off must empty a path already worked out.
    EXPECT_EQ(paddle->GuidePathSize(), 0u);
    level->Clear();
}

TEST(Paddle, ShotStartTakesBoostAndRearm)
{
    struct Case
    {
        PowerupBits bits;
        bool boost;
        bool rearm;
    };
    // Boost alone stays as boost; with tractor beam and multi-ball also set, the shot start gives
    // beam rearm and no boost. The guide path is emptied in every case.
    for (const Case& c : {Case{0, false, false}, Case{kPowerupBoost, true, false},
                          Case{kPowerupBoost | kPowerupTractorBeam | kPowerupMultiBall, false, true}})
    {
        RefPtr<LevelInstance> level(new LevelInstance(nullptr));
        RefPtr<TestPaddle> paddle(new TestPaddle());
        level->AddObject(paddle.Get());
        level->SetActivePowerups(c.bits);
        paddle->GiveGuidePath();
        paddle->OnStartShot();
        EXPECT_EQ(paddle->HasBoost(), c.boost) << c.bits;
        EXPECT_EQ(paddle->HasBeamRearm(), c.rearm) << c.bits;
        EXPECT_EQ(paddle->GuidePathSize(), 0u);
        level->Clear();
    }
}

// The cap goes at once to every ball the paddle holds, and to each ball of
// the shots after; a launch takes its speed from it, not from the level.
TEST(Paddle, BallSpeedCapReachesTheHeldBallsAndLaterShots)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    RefPtr<TestPaddle> paddle(new TestPaddle());
    paddle->SetRadius(200, true);
    Vec2 centre(400.0f, 300.0f);
    paddle->SetPosition(&centre);
    level->AddObject(paddle.Get());
    level->SetActivePowerups(kPowerupMultiBall);
    paddle->ApplyPowerups();
    paddle->OnStartShot();
    // Multi-ball gives two held balls at the shot start.
    ASSERT_EQ(paddle->GetHeldBalls().size(), 2u);
    const float cap = 60.0f;
    paddle->SetBallSpeedCap(cap);
    for (int shot = 0; shot < 2; ++shot)
    {
        SCOPED_TRACE(shot == 0 ? "held" : "next shot");
        ASSERT_EQ(paddle->GetHeldBalls().size(), 2u);
        for (const StickyBall& held : paddle->GetHeldBalls())
        {
            EXPECT_EQ(held.mBall->GetSpeedCap(), cap);
            const float y = held.mBall->GetPosition().y;
            // The launch speed squared is (y − cap) × 2 × 0.08; for example, y 300 gives 240 ×
            // 0.16 = 38.4.
            EXPECT_NEAR(held.mBall->GetLaunchSpeedSquared(), (y - cap) * 2.0f * 0.08f, 1e-3f);
        }
        // The next shot's new balls must carry the same cap.
        paddle->OnStartShot();
    }
    level->Clear();
}

// The current stream with every optional field set comes back as it was,
// beam corners off the screen included.
TEST(Paddle, CurrentStreamRoundTripsEveryField)
{
    // The stream is written and read in snapshot mode, and the flag is cleared before the checks
    // so later tests are unaffected.
    gInGameSnapshot = true;
    TestPaddle paddle;
    paddle.FillEveryField();
    Bytes bytes = WritePaddle(paddle, 113);
    RefPtr<TestPaddle> copy = ReadPaddle(bytes, 113);
    // Writing the copy again must give the same bytes.
    EXPECT_EQ(WritePaddle(*copy, 113), bytes);
    gInGameSnapshot = false;
    EXPECT_EQ(copy->GetRadius(), 220);
    EXPECT_EQ(copy->GetBaseRadius(), 180);
    EXPECT_EQ(copy->GetTargetAngle(), 0.75f);
    EXPECT_EQ(copy->GetRotation(), 0.5f);
    EXPECT_EQ(copy->GetPosition().x, 390.0f);
    EXPECT_EQ(copy->BeamDuration(), 99);
    EXPECT_FALSE(copy->BeamOffscreen());
    EXPECT_EQ(copy->BeamCorner(0, 0), -40);
    EXPECT_EQ(copy->BeamCorner(1, 1), -3);
    EXPECT_FALSE(copy->IsRotationEnabled());
    ASSERT_EQ(copy->GetEdges().size(), 4u);
    // The shape follows the radius and rotation that were read.
    EXPECT_NEAR(copy->GetEdges()[0]->GetStart().x, paddle.GetEdges()[0]->GetStart().x, 1e-4f);
}

// A stream written outside a snapshot reads inside one and the reverse: the
// placeholder stands where the off-screen flag stands.
TEST(Paddle, SnapshotFlagCrossesBothWays)
{
    for (bool writeInSnapshot : {false, true})
    {
        TestPaddle paddle;
        paddle.FillEveryField();
        gInGameSnapshot = writeInSnapshot;
        Bytes bytes = WritePaddle(paddle, 113);
        // The reader is in the other mode from the writer. The beam duration comes back as 99 only
        // when the writer was in a snapshot, and as 50 otherwise.
        gInGameSnapshot = !writeInSnapshot;
        RefPtr<TestPaddle> copy = ReadPaddle(bytes, 113);
        gInGameSnapshot = false;
        EXPECT_EQ(copy->GetTargetAngle(), 0.75f) << writeInSnapshot;
        EXPECT_EQ(copy->GetRadius(), 220) << writeInSnapshot;
        EXPECT_EQ(copy->BeamDuration(), writeInSnapshot ? 99 : 50) << writeInSnapshot;
    }
    // Before version 107 the three beam bits are absent.
    TestPaddle paddle;
    paddle.FillEveryField();
    // Version 106 loses the rearm bit but still carries the target angle.
    RefPtr<TestPaddle> copy = ReadPaddle(WritePaddle(paddle, 106), 106);
    EXPECT_FALSE(copy->HasBeamRearm());
    EXPECT_EQ(copy->GetTargetAngle(), 0.75f);
}

// Legacy streams: version 3 stops after the old-origin mark, 15 adds the
// game data and takes the rotation as target, 16 carries the target.
TEST(Paddle, LegacyVersions)
{
    struct Case
    {
        int version;
        float expectedTarget;
    };
    for (const Case& c : {Case{3, 1.25f}, Case{15, 0.5f}, Case{16, 0.75f}})
    {
        TestPaddle paddle;
        paddle.FillEveryField();
        paddle.SetUserInt(7);
        Bytes bytes = WritePaddle(paddle, c.version);
        // The preset 1.25 shows which versions leave the target alone (3), take it from the
        // rotation (15) or read it (16).
        RefPtr<TestPaddle> copy = ReadPaddle(bytes, c.version, 1.25f);
        EXPECT_EQ(copy->GetTargetAngle(), c.expectedTarget) << c.version;
        EXPECT_EQ(copy->GetRadius(), 220) << c.version;
        // In every legacy version the base radius comes back equal to the current 220, not 180.
        EXPECT_EQ(copy->GetBaseRadius(), 220) << c.version;
        EXPECT_EQ(copy->GetRotation(), 0.5f) << c.version;
        // The 7 set before writing comes back only from version 3; later versions read 0.
        EXPECT_EQ(copy->GetUserInt(), c.version >= 4 ? 0 : 7) << c.version;
    }
}

TEST(Paddle, LegacyOldOriginMarkMovesThePaddle)
{
    TestPaddle paddle;
    paddle.FillEveryField();
    Bytes bytes = WritePaddle(paddle, 3);
    // The final byte of a version-3 stream is the old-origin mark. Setting it to 1 moves the read
    // paddle 6 towards smaller y, edges included.
    bytes.back() = 1;
    RefPtr<TestPaddle> copy = ReadPaddle(bytes, 3);
    EXPECT_EQ(copy->GetPosition().x, 390.0f);
    EXPECT_EQ(copy->GetPosition().y, 304.0f);
    EXPECT_EQ(copy->GetEdges()[3]->GetStart().y, paddle.GetEdges()[3]->GetStart().y - 6.0f);
}

// Damaged streams: an error or a clamp, never a crash.
TEST(Paddle, DamagedStreams)
{
    TestPaddle paddle;
    paddle.SetRadius(100, true);
    Bytes bytes = WritePaddle(paddle, 113);
    // The tail: target angle, base radius, speed, radius, held-ball count.
    const size_t tail = bytes.size() - 16;

    // Three streams must throw: a NaN target angle, a held-ball count raised to 3, and a stream
    // cut 3 bytes short.
    Bytes nanTarget = bytes;
    Bytes nan = FloatBytes(std::nanf(""));
    std::copy(nan.begin(), nan.end(), nanTarget.begin() + tail);
    Bytes heldBalls = bytes;
    heldBalls[bytes.size() - 4] = 3;
    for (const Bytes& damaged : {nanTarget, heldBalls, Bytes(bytes.begin(), bytes.end() - 3)})
    {
        Paddle copy;
        EXPECT_THROW(ReadAt(113, damaged, [&](DataSync& s) { copy.Sync(s); }), OakException);
    }

    // With tail widths of 4 + 2 + 4 + 2 + 4, the base radius starts at tail+4 and the radius at
    // tail+10. A zero base clamps to 2 and 0xFFFF clamps to 1000 rather than throwing.
    Bytes zeroRadius = bytes;
    zeroRadius[tail + 4] = 0;
    zeroRadius[tail + 5] = 0;
    zeroRadius[tail + 10] = 0xFF;
    zeroRadius[tail + 11] = 0xFF;
    RefPtr<TestPaddle> copy = ReadPaddle(zeroRadius, 113);
    EXPECT_EQ(copy->GetBaseRadius(), 2);
    EXPECT_EQ(copy->GetRadius(), 1000);
}

// The slow-motion scale becomes the game's time step, which sounds and the
// fast-forward divide by: a stream may hold only what the game sets.
TEST(Paddle, SlowMotionScaleOutsideTheGamesIsRefused)
{
    struct Case
    {
        float scale;
        bool read;
    };
    const Case cases[] = {{0.05f, true}, {1.0f, true}, {0.0f, false}, {1e-30f, false}, {-0.2f, false}, {1.5f, false}};
    for (const Case& c : cases)
    {
        TestPaddle paddle;
        paddle.SetRadius(100, true);
        paddle.StartSlowMotion(0.25f, 10);
        Bytes bytes = WritePaddle(paddle, 113);
        // The bytes of 0.25 must occur exactly once, so the patch lands on the slow-motion scale
        // and nowhere else.
        const Bytes written = FloatBytes(0.25f);
        auto at = std::search(bytes.begin(), bytes.end(), written.begin(), written.end());
        ASSERT_NE(at, bytes.end());
        ASSERT_EQ(std::search(at + 1, bytes.end(), written.begin(), written.end()), bytes.end());
        const Bytes scale = FloatBytes(c.scale);
        std::copy(scale.begin(), scale.end(), at);
        Paddle copy;
        if (c.read)
            EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { copy.Sync(s); })) << c.scale;
        else
            EXPECT_THROW(ReadAt(113, bytes, [&](DataSync& s) { copy.Sync(s); }), OakException) << c.scale;
    }
}

TEST(Paddle, RadiusProperty)
{
    Paddle paddle;
    LarkString text("150");
    // Dim_Radius text sets both radii and reads back as the same decimal text; Dim_X is answered
    // too.
    EXPECT_TRUE(paddle.SyncProperty(LarkString("Dim_Radius"), text, false));
    EXPECT_EQ(paddle.GetRadius(), 150);
    EXPECT_EQ(paddle.GetBaseRadius(), 150);
    LarkString out;
    EXPECT_TRUE(paddle.SyncProperty(LarkString("Dim_Radius"), out, true));
    EXPECT_EQ(out.ToStdString(), "150");
    EXPECT_TRUE(paddle.SyncProperty(LarkString("Dim_X"), out, true));
}
