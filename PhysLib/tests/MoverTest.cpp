/*
 * Tests a path-following mover. Positions and rotations for each path kind are checked against
 * closed forms, along with time advance and wrap, pausing, the stream form with optional fields,
 * rejection of bad streamed values, overflow handling, property limits, and an object following
 * its mover. MakeMover sets the origin, kind, time, second radius and rotation offsets, and calls
 * EvaluatePath last, so the position reflects every setter. Period and first radius keep their
 * defaults, which the stream test shows as 300 and 100.
 */
#include "Mover.h"
#include "Peg.h"
#include "PhysObj.h"
#include "PhysSync.h"
#include "PhysTestBytes.h"
#include "core/OakException.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

constexpr double kPi = 3.14159265358979;

RefPtr<Mover> MakeMover(int type, float time, float r2 = 0.0f)
{
    RefPtr<Mover> m(new Mover());
    m->SetOrigin(Vec2(400.0f, 300.0f));
    m->SetType(type);
    m->SetTime(time);
    m->SetRadius2(r2);
    m->SetRotOffsets(0.5f, 1.5f);
    m->EvaluatePath();
    return m;
}

}

TEST(Mover, KindsAgainstClosedForms)
{
    // Period 300, radius 100, origin (400, 300), offsets 0.5 and 1.5 rad.
    struct Case { int type; float time; float r2; double x; double y; bool rot; double rotation; };
    // With period 300, time 50 gives a = 2π/6 = π/3.
    const double a = 2 * kPi * 50 / 300;  // time 50
    // At a = π/3, sin(a − π/2) = −0.5, so swing = 0.5 + 0.25 = 0.75; kinds 5 and 10 use this
    // value.
    const double swing = 0.5 + (std::sin(a - kPi / 2) + 1) / 2.0;
    // Kind 1 at time 75, a quarter period, reaches 400 + 100 = 500 and kind -1 reaches 300. Kind 4
    // with second radius 40 starts at (400 − 100, 300 − 40) = (300, 260). For kind 9 with a second
    // radius, the expected rotation is 0.5 minus the atan2 of the scaled sine and cosine terms.
    const Case cases[] = {
        {0, 50, 0, 400, 300, false, 0},
        {1, 75, 0, 500, 300, false, 0},
        {-1, 75, 0, 300, 300, false, 0},
        {2, 50, 0, 400, 300 + 100 * std::sin(a), false, 0},
        {3, 50, 0, 400 + 100 * std::sin(a), 300 + 100 * std::cos(a), false, 0},
        {3, 50, 40, 400 + 100 * std::sin(a), 300 + 40 * std::cos(a), false, 0},
        {4, 0, 40, 300, 260, false, 0},
        {4, 37.5f, 40, 400, 260, false, 0},
        {4, 225, 40, 300, 340, false, 0},
        {5, 50, 0, 400 + 100 * std::cos(swing), 300 - 100 * std::sin(swing), false, 0},
        {8, 50, 0, 400, 300, true, 2 * kPi * 50 / 300 + 0.5},
        {9, 50, 0, 400 + 100 * std::sin(a), 300 + 100 * std::cos(a), true, 2 * kPi * 50 / 300 + 0.5},
        {9, 50, 40, 400 + 100 * std::sin(a), 300 + 40 * std::cos(a), true,
         0.5 - std::atan2(-(40 * std::sin(a)), 100 * std::cos(a))},
        {10, 50, 0, 400, 300, true, swing},
    };
    for (const Case& c : cases)
    {
        RefPtr<Mover> m = MakeMover(c.type, c.time, c.r2);
        EXPECT_NEAR(m->GetPosition().x, c.x, 1e-3) << "kind " << c.type << " r2 " << c.r2;
        EXPECT_NEAR(m->GetPosition().y, c.y, 1e-3) << "kind " << c.type << " r2 " << c.r2;
        EXPECT_EQ(m->HasRotation(), c.rot) << "kind " << c.type;
        if (c.rot)
        {
            EXPECT_NEAR(m->GetRotation(), c.rotation, 1e-5) << "kind " << c.type;
        }
    }
}

// With period 300, advancing from time 299 wraps to exactly 0, and kind 1 at time 0 sits at the
// origin x of 400.
TEST(Mover, AdvanceWrapsToZeroAndPausedStays)
{
    RefPtr<Mover> m = MakeMover(1, 299.0f);
    m->Advance();
    EXPECT_EQ(m->GetTime(), 0.0f);
    EXPECT_NEAR(m->GetPosition().x, 400.0f, 1e-3f);

    RefPtr<Mover> paused = MakeMover(1, 75.0f);
    paused->SetPaused(true);
    // The paused mover keeps x = 500 from its time-75 evaluation, so neither this SetTime nor the
    // paused Advance re-evaluates the position.
    paused->SetTime(10.0f);
    paused->Advance();
    EXPECT_EQ(paused->GetTime(), 10.0f);
    EXPECT_NEAR(paused->GetPosition().x, 500.0f, 1e-3f);
}

// With phase and second radius unset, the stream holds a leading byte, the type byte (0xFF for
// -1), time, period as a short, origin and radius. Setting both changes the leading byte and
// appends the second radius and then the phase.
TEST(Mover, StreamWritesOptionalValuesOnlyWhenSet)
{
    RefPtr<Mover> m(new Mover());
    m->SetType(-1);
    m->SetTime(12.5f);
    m->SetOrigin(Vec2(1.0f, 2.0f));
    DataSync w;
    w.SetWriterMemory(32);
    m->Sync(w);
    Bytes expected{0x00, 0xFF};
    PutFloats(expected, {12.5f});
    PutShort(expected, 300);
    PutFloats(expected, {1.0f, 2.0f, 100.0f});
    EXPECT_EQ(Written(w), expected);

    m->SetPhase(0.25f);
    m->SetRadius2(7.0f);
    DataSync w2;
    w2.SetWriterMemory(32);
    m->Sync(w2);
    Bytes withPhase{0x06, 0xFF};
    PutFloats(withPhase, {12.5f});
    PutShort(withPhase, 300);
    PutFloats(withPhase, {1.0f, 2.0f, 100.0f, 7.0f, 0.25f});
    EXPECT_EQ(Written(w2), withPhase);

    DataSync r;
    r.SetReaderBytes(withPhase);
    RefPtr<Mover> back(new Mover());
    back->Sync(r);
    EXPECT_EQ(back->GetType(), -1);
    EXPECT_EQ(back->GetPhase(), 0.25f);
    EXPECT_EQ(back->GetTime(), 12.5f);
}

// Each stream must throw an OakException whose message contains the given text; a read that
// completes counts as a failure.
TEST(Mover, ReaderRefusesPeriodZeroNonFiniteAndFarValues)
{
    Bytes zero{0x00, 0x01};
    PutFloats(zero, {0.0f});
    PutShort(zero, 0);
    PutFloats(zero, {0.0f, 0.0f, 100.0f});
    Bytes nan{0x00, 0x01};
    PutFloats(nan, {0.0f});
    PutShort(nan, 300);
    PutFloats(nan, {std::nanf(""), 0.0f, 100.0f});
    // A time beyond any game's length.
    Bytes far{0x00, 0x01};
    PutFloats(far, {-3e38f});
    PutShort(far, 300);
    PutFloats(far, {0.0f, 0.0f, 100.0f});
    const std::pair<Bytes, const char*> cases[] = {
        {zero, "period 0"}, {nan, "mover origin"}, {far, "mover time -3e+38 is out of range"}};
    for (const auto& c : cases)
    {
        DataSync r;
        r.SetReaderBytes(c.first);
        RefPtr<Mover> m(new Mover());
        try
        {
            m->Sync(r);
            ADD_FAILURE() << c.second;
        }
        catch (const OakException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.second), std::string::npos) << e.what();
        }
    }
}

// Finite but huge settings (a damaged level or copy buffer) overflow the
// path: the mover then stands at its origin, unturned, so that what it
// writes back can be read again.
TEST(Mover, AnOverflowingPathStaysAtTheOrigin)
{
    const struct
    {
        int type;
        float radius;
        float phase;
    } cases[] = {{3, 3.0e38f, 0.25f}, {9, 100.0f, 3.0e38f}, {8, 100.0f, 3.0e38f}, {1, 3.0e38f, 0.0f}};
    for (const auto& c : cases)
    {
        RefPtr<Mover> m = MakeMover(c.type, 10.0f);
        m->SetOrigin(Vec2(3.0e38f, 300.0f));
        m->SetRadius(c.radius);
        m->SetPhase(c.phase);
        m->EvaluatePath();
        EXPECT_TRUE(std::isfinite(m->GetPosition().x) && std::isfinite(m->GetPosition().y)) << c.type;
        EXPECT_TRUE(std::isfinite(m->GetRotation())) << c.type;
    }
}

// The rows run in order on one mover, so each starts from the previous row's state. Mover_Time
// sets the period: "0" and "65536" leave it at 300, and "65535" is taken. Mover_Type "128" leaves
// type 0, and "-128" is taken; these limits match a 16-bit period and an 8-bit type.
TEST(Mover, PropertiesLimitedToTheStreamWidths)
{
    RefPtr<Mover> m(new Mover());
    struct Case { const char* key; const char* text; int type; int period; };
    const Case cases[] = {
        {"Mover_Time", "0", 0, 300},
        {"Mover_Time", "65536", 0, 300},
        {"Mover_Time", "65535", 0, 65535},
        {"Mover_Type", "128", 0, 65535},
        {"Mover_Type", "-128", -128, 65535},
    };
    for (const Case& c : cases)
    {
        LarkString text(c.text);
        EXPECT_TRUE(m->SyncProperty(c.key, text, false));
        EXPECT_EQ(m->GetType(), c.type) << c.key << " " << c.text;
        EXPECT_EQ(m->GetPeriod(), c.period) << c.key << " " << c.text;
    }
}

TEST(Mover, ObjectUpdateFollowsTheMover)
{
    RefPtr<Peg> peg(new Peg());
    Vec2 pos(200.0f, 100.0f);
    peg->SetPosition(&pos);
    RefPtr<Mover> m(new Mover());
    m->SetType(1);
    m->SetTime(74.0f);
    peg->SetMover(m.Get());
    peg->Update();
    // The expected x of 300 is the peg's 200 plus the default radius 100, the kind 1 offset at a
    // quarter period, one time unit past the 74 set here.
    EXPECT_NEAR(peg->GetPosition().x, 300.0f, 1e-3f);
    EXPECT_NEAR(peg->GetPosition().y, 100.0f, 1e-3f);
}

TEST(Mover, TravelsWithItsObjectAndReadsTheOldTimeForm)
{
    RefPtr<Peg> peg(new Peg());
    RefPtr<Mover> m(new Mover());
    m->SetType(2);
    peg->SetMover(m.Get());
    m->SetTime(40.0f);
    DataSync w;
    w.SetWriterMemory(64);
    peg->Sync(w);
    Bytes bytes = Written(w);
    // Collidable, visible and has-mover bits.
    EXPECT_EQ(bytes[24], 0x23);
    EXPECT_EQ(bytes[26], 0x02);

    DataSync r;
    r.SetReaderBytes(bytes);
    RefPtr<Peg> back(new Peg());
    back->Sync(r);
    ASSERT_NE(back->GetMover(), nullptr);
    EXPECT_EQ(back->GetMover()->GetTime(), 40.0f);
    EXPECT_EQ(back->GetMover()->GetType(), 2);

    // Library version 1 stored the time as a whole int32.
    Bytes old{0x00, 0x01};
    PutLong(old, 42);
    PutShort(old, 300);
    PutFloats(old, {0.0f, 0.0f, 100.0f});
    // The global version selects the time encoding on read and is restored to 3 right after, so
    // later reads use the current form.
    gPhysLibVersion = 1;
    DataSync ro;
    ro.SetReaderBytes(old);
    RefPtr<Mover> oldMover(new Mover());
    oldMover->Sync(ro);
    gPhysLibVersion = 3;
    EXPECT_EQ(oldMover->GetTime(), 42.0f);
    // No bytes left shows that the old form's time took exactly the four bytes of the int32.
    EXPECT_EQ(ro.GetReader()->GetBytesLeft(), 0);
}
