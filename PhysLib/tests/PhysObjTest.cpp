/*
 * Tests how physics objects are streamed and how their properties behave. A Peg's body is written
 * through DataSync and compared with byte streams built by the PhysTestBytes helpers, then read
 * back. Shared objects go through the SyncPhysObjRef factory, which writes each object once and
 * refers to it by id after that. Damaged streams must throw OakException with a recognisable
 * message. Version records set the globals that new objects take, and the property interface is
 * driven with text values. Tests that change the version globals run under a fixture that resets
 * both to 3.
 */
#include "PhysObj.h"
#include "Mover.h"
#include "Peg.h"
#include "PhysSync.h"
#include "PhysTestBytes.h"
#include "core/OakException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Lark;

namespace
{

// Builds the default Peg body: two fixed floats, the box x - r to x + r and y - r to y + r, the
// flag byte 0x03, then the circle. The 24 bytes of floats put the flag at offset 24 and the
// circle's x, y and r at offsets 25, 29 and 33.
Bytes DefaultPegBody(float x, float y, float r)
{
    Bytes b;
    PutFloats(b, {0.75f, 1.4f, x - r, x + r, y - r, y + r});
    b.push_back(0x03);
    PutFloats(b, {x, y, r});
    return b;
}

template<class Fn>
Bytes Write(Fn fn)
{
    // The writer gets 64 bytes. A default peg body is 37 bytes, and the three references in the
    // factory test come to 50.
    DataSync sync;
    sync.SetWriterMemory(64);
    fn(sync);
    return Written(sync);
}

RefPtr<PhysObj> ReadRef(const Bytes& bytes)
{
    DataSync sync;
    sync.SetReaderBytes(bytes);
    RefPtr<PhysObj> obj;
    SyncPhysObjRef(sync, obj);
    return obj;
}

// Returns the OakException message, or an empty string when reading succeeds, so a caller can
// check both that reading failed and why.
std::string ReadError(const Bytes& bytes)
{
    try
    {
        ReadRef(bytes);
    }
    catch (const OakException& e)
    {
        return e.what();
    }
    return "";
}

class PhysVersionGuard : public ::testing::Test
{
protected:
    // Resets both version globals after each test, so a test that lowers them does not change how
    // later tests write or build objects.
    void TearDown() override
    {
        gPhysLibVersion = 3;
        gPhysObjVersion = 3;
    }
};

}

TEST(PhysObj, DefaultPegStreamIsFactorsBoxFlagsAndCircle)
{
    RefPtr<Peg> peg(new Peg());
    Vec2 pos(100.0f, 50.0f);
    peg->SetPosition(&pos);
    Bytes body = Write([&](DataSync& s) { peg->Sync(s); });
    // With the default radius of 20 around (100,50), the box runs from 80 to 120 in x and from 30
    // to 70 in y.
    EXPECT_EQ(body, DefaultPegBody(100.0f, 50.0f, 20.0f));
}

TEST(PhysObj, OptionalFieldsFollowTheFlagByteInOrder)
{
    RefPtr<Peg> peg(new Peg());
    peg->SetUserInt(7);
    peg->SetEditorInt(-1);
    peg->SetUserId("ab");
    peg->SetVisible(false);
    Bytes expected;
    PutFloats(expected, {0.75f, 1.4f, -20.0f, 20.0f, -20.0f, 20.0f});
    // Each of the four optional settings adds a bit to the flag byte. Their values follow in a
    // fixed order: two longs, then a string with its length first; the hidden state adds no bytes
    // of its own.
    expected.push_back(0x01 | 0x04 | 0x10 | 0x40);
    PutLong(expected, 7);
    PutLong(expected, -1);
    PutShort(expected, 2);
    expected.push_back('a');
    expected.push_back('b');
    PutFloats(expected, {0.0f, 0.0f, 20.0f});
    EXPECT_EQ(Write([&](DataSync& s) { peg->Sync(s); }), expected);

    DataSync sync;
    sync.SetReaderBytes(expected);
    RefPtr<Peg> back(new Peg());
    back->Sync(sync);
    EXPECT_EQ(back->GetUserInt(), 7);
    EXPECT_EQ(back->GetEditorInt(), -1);
    EXPECT_EQ(back->GetUserId(), "ab");
    EXPECT_FALSE(back->IsVisible());
    // Collidable was never changed, so reading must leave it at its default.
    EXPECT_TRUE(back->IsCollidable());
}

TEST(PhysObj, ReadingResetsUserIntSoZeroRoundTrips)
{
    RefPtr<Peg> source(new Peg());
    Bytes bytes = Write([&](DataSync& s) { source->Sync(s); });
    RefPtr<Peg> target(new Peg());
    // The target holds non-default values before reading a stream with no optional fields. Reading
    // must clear them; otherwise a written zero could not be told apart from a leftover value.
    target->SetUserInt(5);
    target->SetUserId("x");
    DataSync sync;
    sync.SetReaderBytes(bytes);
    target->Sync(sync);
    EXPECT_EQ(target->GetUserInt(), 0);
    EXPECT_EQ(target->GetUserId(), "");
}

TEST(PhysObj, FactoryWritesASharedObjectOnceThenById)
{
    RefPtr<PhysObj> peg(new Peg());
    RefPtr<PhysObj> none;
    Bytes bytes = Write([&](DataSync& s) {
        SyncPhysObjRef(s, peg);
        SyncPhysObjRef(s, peg);
        SyncPhysObjRef(s, none);
    });
    Bytes expected;
    // -1 marks a new object and is followed by its class type byte and body. The second reference
    // to the same object is written as id 0, and the null reference is the final four bytes.
    PutLong(expected, -1);
    expected.push_back(3);
    Bytes body = DefaultPegBody(0.0f, 0.0f, 20.0f);
    expected.insert(expected.end(), body.begin(), body.end());
    PutLong(expected, 0);
    expected.insert(expected.end(), {0xFE, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(bytes, expected);

    DataSync sync;
    sync.SetReaderBytes(bytes);
    // c starts out holding a Peg, which shows that reading a null reference clears an existing
    // pointer.
    RefPtr<PhysObj> a, b, c(new Peg());
    SyncPhysObjRef(sync, a);
    SyncPhysObjRef(sync, b);
    SyncPhysObjRef(sync, c);
    ASSERT_TRUE(a);
    // Both reads give the same object, so the id refers back to the first one read.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a->GetClassType(), 3);
    EXPECT_FALSE(c);
}

TEST(PhysObj, DamagedStreamsGiveTheirErrors)
{
    Bytes unknown;
    PutLong(unknown, -1);
    unknown.push_back(99);

    Bytes nanPos;
    PutLong(nanPos, -1);
    nanPos.push_back(3);
    Bytes body = DefaultPegBody(0.0f, 0.0f, 20.0f);
    nanPos.insert(nanPos.end(), body.begin(), body.end());
    Bytes infRadius = nanPos;
    float nan = std::numeric_limits<float>::quiet_NaN();
    float inf = std::numeric_limits<float>::infinity();
    // Four bytes of id and one type byte come before the body, so the circle's x sits at 5 + 25
    // and its radius at 5 + 33.
    std::memcpy(&nanPos[5 + 25], &nan, 4);
    std::memcpy(&infRadius[5 + 33], &inf, 4);

    // Twenty bytes end inside the box floats. Its expected text is empty, so any thrown message
    // matches.
    Bytes truncated(nanPos.begin(), nanPos.begin() + 20);

    Bytes badId;
    // Id 4 refers to an object that was never read from this stream.
    PutLong(badId, 4);

    struct Case { const char* name; Bytes bytes; const char* error; };
    const Case cases[] = {
        {"unknown type", unknown, "DataSync: Unknown factory type"},
        {"NaN centre", nanPos, "peg centre"},
        {"infinite radius", infRadius, "peg radius"},
        {"truncated", truncated, ""},
        {"unknown id", badId, "GetRefCountForRead"},
    };
    for (const Case& c : cases)
    {
        std::string error = ReadError(c.bytes);
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(PhysVersionGuard, VersionRecordOfOlderAndNewerLibraries)
{
    Bytes v2;
    PutLong(v2, 2);
    DataSync sync;
    sync.SetReaderBytes(v2);
    // Reading an older record of 2 succeeds, lowers gPhysObjVersion to 2 and consumes exactly one
    // long. Objects built afterwards take that version.
    EXPECT_TRUE(SyncPhysLibVersion(sync));
    EXPECT_EQ(gPhysObjVersion, 2);
    EXPECT_EQ(sync.GetReader()->GetPos(), 4);
    RefPtr<Peg> built(new Peg());
    EXPECT_EQ(built->GetObjVersion(), 2);

    Bytes v4;
    PutLong(v4, 4);
    DataSync newer;
    newer.SetReaderBytes(v4);
    // A record of 4, newer than 3, is refused.
    EXPECT_FALSE(SyncPhysLibVersion(newer));

    gPhysLibVersion = 1;
    gPhysObjVersion = 3;
    // Even with gPhysLibVersion at 1, the written record is two longs of 3.
    Bytes written = Write([](DataSync& s) { SyncPhysLibVersion(s); });
    Bytes expected;
    PutLong(expected, 3);
    PutLong(expected, 3);
    EXPECT_EQ(written, expected);
}

TEST(PhysObj, MoverPropertiesAttachAndDrop)
{
    RefPtr<Peg> peg(new Peg());
    Vec2 pos(50.0f, 60.0f);
    peg->SetPosition(&pos);
    LarkString zero("0");
    // Type "0" reports false and leaves no mover attached.
    EXPECT_FALSE(peg->SyncProperty("Mover_Type", zero, false));
    EXPECT_EQ(peg->GetMover(), nullptr);

    LarkString three("3");
    EXPECT_TRUE(peg->SyncProperty("Mover_Type", three, false));
    ASSERT_NE(peg->GetMover(), nullptr);
    // The mover's origin is taken from the peg's position at the moment it attaches, and 160 is
    // that origin's 60 plus 100.
    EXPECT_FLOAT_EQ(peg->GetMover()->GetOrigin().x, 50.0f);
    EXPECT_FLOAT_EQ(peg->GetMover()->GetOrigin().y, 60.0f);
    // Kind 3 at time 0 sits below the origin by the radius.
    EXPECT_NEAR(peg->GetPosition().y, 160.0f, 1e-3f);

    // Setting the type back to "0" drops the mover that was attached.
    EXPECT_FALSE(peg->SyncProperty("Mover_Type", zero, false));
    EXPECT_EQ(peg->GetMover(), nullptr);
}

TEST(PhysObj, VisCollIsBothFlags)
{
    RefPtr<Peg> peg(new Peg());
    peg->SetVisible(false);
    LarkString text;
    // With the last argument true, the property is read out into text, giving "n" for a hidden
    // peg. With false, "y" sets both visible and collidable.
    EXPECT_TRUE(peg->SyncProperty("PhysObj_VisColl", text, true));
    EXPECT_EQ(text.ToStdString(), "n");
    LarkString yes("y");
    EXPECT_TRUE(peg->SyncProperty("PhysObj_VisColl", yes, false));
    EXPECT_TRUE(peg->IsVisible());
    EXPECT_TRUE(peg->IsCollidable());
    LarkString any;
    // Unknown property names report false.
    EXPECT_FALSE(peg->SyncProperty("Unknown", any, true));
}

TEST(PhysObj, VelocityAtWithoutTurnIsTheStepDisplacement)
{
    RefPtr<Peg> peg(new Peg());
    // BeginStep records the start at (0,0), so after the move to (3,-4) the step's displacement is
    // (3,-4). With no turn, any point, here (500,500), gets that same velocity.
    peg->BeginStep();
    Vec2 to(3.0f, -4.0f);
    peg->SetPosition(&to);
    peg->EndStep();
    Vec2 point(500.0f, 500.0f), normal(0.0f, 1.0f);
    Vec2 v = peg->GetVelocityAt(nullptr, &point, &normal);
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_FLOAT_EQ(v.y, -4.0f);
}

TEST(PhysObj, LibraryFactoryBuildsTheFourShapes)
{
    // Class types 1 to 4 each build one shape whose class type matches, while 0, 5 and 100 build
    // nothing.
    const std::pair<int, int> cases[] = {{1, kShapeLine}, {2, kShapeBall}, {3, kShapePeg}, {4, kShapePoly}, {0, 0}, {5, 0}, {100, 0}};
    for (const auto& c : cases)
    {
        RefPtr<PhysObj> obj(CreatePhysLibObject(c.first));
        if (c.second == 0)
        {
            EXPECT_FALSE(obj) << c.first;
            continue;
        }
        ASSERT_TRUE(obj) << c.first;
        EXPECT_EQ(obj->GetShapeKind(), c.second);
        EXPECT_EQ(obj->GetClassType(), c.first);
    }
}

TEST(PhysObj, DimensionPropertiesMoveAndTurn)
{
    RefPtr<Peg> peg(new Peg());
    RefPtr<Mover> m(new Mover());
    m->SetType(1);
    peg->SetMover(m.Get());
    LarkString x("250");
    // Dim_X moves the peg and moves the attached mover's position and origin along with it.
    EXPECT_TRUE(peg->SyncProperty("Dim_X", x, false));
    EXPECT_EQ(peg->GetPosition().x, 250.0f);
    // The path moved with the object.
    EXPECT_EQ(m->GetPosition().x, 250.0f);
    EXPECT_EQ(m->GetOrigin().x, 250.0f);

    RefPtr<PhysObj> poly(CreatePhysLibObject(kShapePoly));
    LarkString deg("90");
    EXPECT_TRUE(poly->SyncProperty("Dim_Rotation", deg, false));
    // Dim_Rotation takes degrees and stores radians, so 90 becomes pi / 2, and reading it back
    // gives "90" again.
    EXPECT_FLOAT_EQ(poly->GetRotation(), 90.0f * 3.1415927f / 180.0f);
    LarkString out;
    EXPECT_TRUE(poly->SyncProperty("Dim_Rotation", out, true));
    EXPECT_EQ(out.ToStdString(), "90");
}
