#include "levels/LevelInstance.h"

#include "FuzzRegressionFile.h"
#include "GameBench.h"
#include "PhysObj.h"
#include "levels/LevelInfo.h"
#include "objects/BlockRect.h"
#include "objects/Bullet.h"
#include "objects/GameObj.h"
#include "objects/GameObjectFactory.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "objects/ObjLayerMgr.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Lark;

namespace
{

// The game's factory for the life of a test, whatever another test left.
class GameFactoryScope
{
public:
    GameFactoryScope() : mOld(gPhysObjFactory) { gPhysObjFactory = CreateGameObject; }
    ~GameFactoryScope() { gPhysObjFactory = mOld; }

private:
    PhysObjFactoryFn mOld;
};

Bytes WriteLevel(LevelInstance& level)
{
    DataSync sync;
    sync.SetWriterMemory(256);
    level.SyncLevelStream(sync);
    return Written(sync);
}

RefPtr<Paddle> MakePaddle()
{
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(200, true);
    Vec2 centre(400.0f, 300.0f);
    paddle->SetPosition(&centre);
    return paddle;
}

// The stand-alone stream of one object's body at a version.
Bytes BodyOf(PhysObj& obj, int version)
{
    return WriteAt(version, [&](DataSync& s) { obj.Sync(s); });
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

Bytes Header(int version, int libVersion = 3, int objVersion = 3)
{
    Bytes b;
    PutLong(b, version);
    if (version >= 2)
    {
        PutLong(b, libVersion);
        if (libVersion == 3)
            PutLong(b, objVersion);
    }
    return b;
}

// A level of a paddle only, as the tables lay it out: header, par, the boss
// bit in its own byte, the ceiling, one new object of class 103, the paddle
// named by id 0, the layer state.
Bytes PaddleOnlyLevel(int par)
{
    RefPtr<Paddle> paddle = MakePaddle();
    ObjLayerMgr layers(nullptr);
    Bytes b = Header(113);
    b.push_back(static_cast<uint8_t>(par));
    b.push_back(0);  // boss bit clear, aligned
    Append(b, FloatBytes(50.0f));
    PutLong(b, 1);
    PutLong(b, -1);
    b.push_back(103);
    Append(b, BodyOf(*paddle, 113));
    PutLong(b, 0);
    Append(b, WriteAt(113, [&](DataSync& s) { layers.Sync(s); }));
    return b;
}

// The same level laid out field by field: header (113, library 3, objects
// 3), par 3, the boss bit's byte, ceiling 50.0, one entry: -1, class 103,
// the paddle (flag byte: collidable, visible, game data; position 400, 300; closed
// and convex; no game data; the paddle's three bit bytes; target angle 0,
// base radius 200, turn speed 0, radius 200, no held balls), the paddle as
// id 0, the layer state's empty flag byte. fuzz/make_seeds.py writes the
// same bytes as the level target's seed "paddle_only".
const Bytes kPaddleOnlyLevel = {
    0x71, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x48, 0x42, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x67, 0x0B, 0x00, 0x00, 0xC8, 0x43,
    0x00, 0x00, 0x96, 0x43, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

bool LoadBytes(LevelInstance& level, const Bytes& bytes, const std::string& path = "levels/test.bin")
{
    return level.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), path);
}

}

TEST(LevelFile, PaddleOnlyLevelIsItsTablesBytes)
{
    GameFactoryScope factory;
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    level->AddObject(MakePaddle().Get());
    level->GetLevelInfo()->SetPar(3);
    Bytes written = WriteLevel(*level);
    Bytes expected = PaddleOnlyLevel(3);
    EXPECT_EQ(written.size(), 62u);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written, kPaddleOnlyLevel);

    RefPtr<LevelInstance> read(new LevelInstance(nullptr));
    ASSERT_TRUE(LoadBytes(*read, written)) << read->GetErrorText().ToStdString();
    ASSERT_EQ(read->GetObjects().size(), 1u);
    EXPECT_EQ(read->GetPaddle(), read->GetObjects()[0].Get());
    EXPECT_EQ(read->GetPaddle()->GetRadius(), 200);
    EXPECT_EQ(read->GetLevelInfo()->GetPar(), 3);
    EXPECT_FLOAT_EQ(read->GetBallCeiling(), 50.0f);
    EXPECT_EQ(read->GetLevelVersion(), 113);
    EXPECT_EQ(WriteLevel(*read), written);
}

// Every class the game stores, in list order, the paddle moved last, par
// and boss flag kept.
TEST(LevelFile, EveryClassRoundTripsInOrder)
{
    GameFactoryScope factory;
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    level->AddObject(MakePaddle().Get());
    RefPtr<BlockRect> block(new BlockRect());
    block->SetRadius(120, true);
    block->SetMaterialType(kMaterialStone, true, true);
    level->AddObject(block.Get());
    RefPtr<WaterBall> orb(new WaterBall());
    orb->SetMaterialType(kMaterialStone, true);
    level->AddObject(orb.Get());
    level->AddObject(new MyBall());
    level->AddObject(new Bullet());
    RefPtr<GroupObj> group(new GroupObj());
    level->AddObject(group.Get());
    level->GetLevelInfo()->SetPar(17);
    level->GetLevelInfo()->SetBoss(true);
    level->SetBallCeiling(75.0f);
    Bytes written = WriteLevel(*level);

    RefPtr<LevelInstance> read(new LevelInstance(nullptr));
    ASSERT_TRUE(LoadBytes(*read, written)) << read->GetErrorText().ToStdString();
    std::vector<int> classes;
    for (auto& obj : read->GetObjects())
        classes.push_back(obj->GetClassType());
    EXPECT_EQ(classes, (std::vector<int>{102, 101, 100, 107, 108, 103}));
    EXPECT_EQ(read->GetPaddle(), read->GetObjects().back().Get());
    EXPECT_EQ(read->GetLevelInfo()->GetPar(), 17);
    // The boss flag is stored; after a load the orbs decide it again.
    EXPECT_FALSE(read->GetLevelInfo()->IsBoss());
    EXPECT_FLOAT_EQ(read->GetBallCeiling(), 75.0f);
    // No game ball is taken from a file as a ball in play.
    EXPECT_TRUE(read->GetBalls().empty());
    for (auto& obj : read->GetObjects())
    {
        GameObj* data = GameObj::FromPhysObj(obj.Get());
        if (data != nullptr)
        {
            EXPECT_EQ(data->GetLevel(), read.Get());
        }
    }
    // The stream lists the paddle last: a second write is the reader's.
    read->GetLevelInfo()->SetBoss(true);
    EXPECT_EQ(WriteLevel(*read), WriteLevel(*level));

    RefPtr<LevelInstance> stream(new LevelInstance(nullptr));
    DataSync sync;
    sync.SetReaderBytes(written);
    stream->SyncLevelStream(sync);
    EXPECT_TRUE(stream->GetLevelInfo()->IsBoss());
}

// Levels written by earlier builds (114) and by the versions whose paddle
// is laid out as today's load, and are written back as 113.
TEST(LevelFile, RecentVersionsLoadAndAreWrittenAs113)
{
    GameFactoryScope factory;
    const Bytes good = PaddleOnlyLevel(3);
    for (int version : {109, 112, 113, 114})
    {
        Bytes b = good;
        b[0] = static_cast<uint8_t>(version);
        RefPtr<LevelInstance> read(new LevelInstance(nullptr));
        ASSERT_TRUE(LoadBytes(*read, b)) << version << ": " << read->GetErrorText().ToStdString();
        EXPECT_EQ(read->GetLevelVersion(), version);
        EXPECT_EQ(read->GetPaddle()->GetRadius(), 200) << version;
        EXPECT_EQ(WriteLevel(*read), good) << version;
    }
}

TEST(LevelFile, Version105HasNoBossBit)
{
    GameFactoryScope factory;
    Bytes b = Header(105);
    b.push_back(9);
    Append(b, FloatBytes(60.0f));  // the ceiling follows the par directly
    PutLong(b, 0);
    PutLong(b, -1);
    RefPtr<Paddle> paddle = MakePaddle();
    Append(b, BodyOf(*paddle, 105));
    ObjLayerMgr layers(nullptr);
    Append(b, WriteAt(105, [&](DataSync& s) { layers.Sync(s); }));
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    level->GetLevelInfo()->SetBoss(true);
    DataSync sync;
    sync.SetReaderBytes(b);
    level->SyncLevelStream(sync);
    EXPECT_EQ(sync.GetReader()->GetBytesLeft(), 0);
    EXPECT_EQ(level->GetLevelInfo()->GetPar(), 9);
    EXPECT_TRUE(level->GetLevelInfo()->IsBoss());
    EXPECT_FLOAT_EQ(level->GetBallCeiling(), 60.0f);
    // A paddle named only by the reference is the level's, outside the list.
    EXPECT_TRUE(level->GetObjects().empty());
    EXPECT_EQ(level->GetPaddle()->GetRadius(), 200);
}

// Version 10: par 4, the ceiling from the highest ball (else 1000), no ball
// and no block of a retired kind stays, the last paddle wins.
TEST(LevelFile, LegacyVersion10)
{
    GameFactoryScope factory;
    struct Case
    {
        std::vector<float> ballHeights;
        float ceiling;
    };
    for (const Case& c : {Case{{320.0f, 140.0f, 500.0f}, 140.0f}, Case{{}, 1000.0f}})
    {
        RefPtr<Paddle> first = MakePaddle();
        RefPtr<Paddle> second = MakePaddle();
        second->SetRadius(150, true);
        RefPtr<BlockRect> kept(new BlockRect());
        kept->SetRadius(100, true);
        RefPtr<BlockRect> retired(new BlockRect());
        retired->SetRadius(999, true);
        Bytes retiredBody = BodyOf(*retired, 10);
        // The retired kind is the byte after the block's length.
        const uint8_t length[] = {0xE7, 0x03};
        auto at = std::search(retiredBody.begin(), retiredBody.end(), std::begin(length), std::end(length));
        ASSERT_NE(at, retiredBody.end());
        *(at + 2) = 9;

        std::vector<Bytes> entries;
        std::vector<int> codes;
        entries.push_back(BodyOf(*first, 10));
        codes.push_back(103);
        for (float y : c.ballHeights)
        {
            RefPtr<MyBall> ball(new MyBall());
            Vec2 p(300.0f, y);
            ball->SetPosition(&p);
            entries.push_back(BodyOf(*ball, 10));
            codes.push_back(100);
        }
        entries.push_back(BodyOf(*kept, 10));
        codes.push_back(102);
        entries.push_back(retiredBody);
        codes.push_back(102);
        entries.push_back(BodyOf(*second, 10));
        codes.push_back(103);
        entries.push_back(BodyOf(*kept, 10));
        codes.push_back(102);

        Bytes b = Header(10);
        PutLong(b, static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            PutLong(b, -1);
            b.push_back(static_cast<uint8_t>(codes[i]));
            Append(b, entries[i]);
        }
        PutLong(b, 0);  // the old list of balls in play
        for (int i = 0; i < 4; ++i)
            PutShort(b, 7);
        b.push_back(1);

        RefPtr<LevelInstance> level(new LevelInstance(nullptr));
        ASSERT_TRUE(LoadBytes(*level, b)) << level->GetErrorText().ToStdString();
        std::vector<int> classes;
        for (auto& obj : level->GetObjects())
            classes.push_back(obj->GetClassType());
        EXPECT_EQ(classes, (std::vector<int>{103, 102, 102, 103}));
        EXPECT_EQ(level->GetPaddle(), level->GetObjects().back().Get());
        EXPECT_EQ(level->GetPaddle()->GetRadius(), 150);
        EXPECT_EQ(level->GetLevelInfo()->GetPar(), 4);
        EXPECT_FLOAT_EQ(level->GetBallCeiling(), c.ceiling);
        EXPECT_TRUE(level->GetBalls().empty());
        EXPECT_EQ(level->GetLevelVersion(), 10);
    }
}

TEST(LevelFile, LoadErrors)
{
    GameFactoryScope factory;
    TestFolder folder;
    Bytes good = PaddleOnlyLevel(3);

    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    ASSERT_TRUE(LoadBytes(*level, good));
    std::string missing = folder.Path("levels/none.bin");
    EXPECT_FALSE(level->Load(missing));
    EXPECT_EQ(level->GetErrorText().ToStdString(), "Level Not Found: " + missing);
    EXPECT_EQ(level->GetObjects().size(), 1u) << "a missing file leaves the level as it was";

    auto withHeader = [&](const Bytes& header) {
        Bytes b(header.size() + good.size() - 12);
        std::copy(good.begin() + 12, good.end(), std::copy(header.begin(), header.end(), b.begin()));
        return b;
    };
    Bytes unknownClass = good;
    unknownClass[12 + 1 + 1 + 4 + 4 + 4] = 3;  // a plain peg
    Bytes unknownId = good;
    size_t paddleRef = good.size() - 4 - 1;
    unknownId[paddleRef] = 5;
    Bytes emptyEntry = good;
    for (int i = 0; i < 4; ++i)
        emptyEntry[22 + i] = 0xFF;
    emptyEntry[22] = 0xFE;  // -2: no object
    Bytes noPaddle = good;
    noPaddle[paddleRef] = 0xFE;
    for (int i = 1; i < 4; ++i)
        noPaddle[paddleRef + i] = 0xFF;

    struct Case
    {
        Bytes bytes;
        std::string message;
    };
    std::vector<Case> cases = {
        {withHeader(Bytes{0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0}), "Invalid save version: 0"},
        {withHeader(Bytes{115, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0}), "Invalid save version: 115"},
        {withHeader(Bytes{113, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0}), "Invalid PhysLib version: 4"},
        {unknownClass, "Unsupported PhysObj class type: 3"},
        {unknownId, "DataSync: GetRefCountForRead id not found - 5"},
        {Bytes(good.begin(), good.begin() + 30), "DataReader: attempt to read past end."},
        {emptyEntry, "Level object 0 is empty"},
        {noPaddle, "Level has no paddle"},
    };
    for (const Case& c : cases)
    {
        std::string path = folder.Write("levels/bad.bin", c.bytes);
        ASSERT_TRUE(LoadBytes(*level, good));
        EXPECT_FALSE(level->Load(path));
        EXPECT_EQ(level->GetErrorText().ToStdString(), "Error reading " + path + ": " + c.message);
        EXPECT_TRUE(level->GetObjects().empty());
        EXPECT_EQ(level->GetPaddle(), level->GetSparePaddle());
        EXPECT_EQ(gPhysLibVersion, 3);
    }
}

// One object named twice would be registered twice with the broad phase.
TEST(LevelFile, ObjectListedTwiceIsRefused)
{
    GameFactoryScope factory;
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    level->AddObject(MakePaddle().Get());
    Bytes b = WriteLevel(*level);
    // Count 2, the second entry the id of the first (0).
    b[18] = 2;
    Bytes tail(b.begin() + static_cast<long>(b.size()) - 5, b.end());
    b.resize(b.size() - 5);
    PutLong(b, 0);
    Append(b, tail);
    RefPtr<LevelInstance> read(new LevelInstance(nullptr));
    EXPECT_FALSE(LoadBytes(*read, b));
    EXPECT_EQ(read->GetErrorText().ToStdString(), "Error reading levels/test.bin: Level lists object 1 twice");
}

// The first mission's first level with a chain of 24 groups added (each
// the only member of the one before, each turned), as fuzzing wrote it:
// refused with the reader's error instead of taking minutes to place.
TEST(LevelFile, GroupsNestedTooDeepAreRefused)
{
    std::vector<uint8_t> bytes = ReadFuzzRegression("level", "nested-groups-slow.bin");
    ASSERT_FALSE(bytes.empty());
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    EXPECT_FALSE(LoadBytes(*level, bytes));
    EXPECT_EQ(level->GetErrorText().ToStdString(),
              "Error reading levels/test.bin: GroupObj: groups are nested too deep");
    EXPECT_TRUE(level->GetObjects().empty());
}

TEST(LevelFile, WriterRefusesParAboveAByte)
{
    GameFactoryScope factory;
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    level->GetLevelInfo()->SetPar(256);
    DataSync sync;
    sync.SetWriterMemory(64);
    EXPECT_THROW(level->SyncLevelStream(sync), OakException);
}

TEST(LevelFile, ReadersOfADefinitionAndANewLevel)
{
    GameFactoryScope factory;
    TestFolder folder;
    std::string path = folder.Write("levels/one.bin", PaddleOnlyLevel(12));
    RefPtr<LevelInfo> info = LevelInstance::ReadLevelInfo(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetPar(), 12);
    EXPECT_TRUE(info->GetPath().empty());
    RefPtr<LevelInstance> level = LevelInstance::LoadNew(path);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetObjects().size(), 1u);
    EXPECT_FALSE(LevelInstance::ReadLevelInfo(folder.Path("levels/none.bin")));
    std::string bad = folder.Write("levels/bad.bin", Bytes{115, 0, 0, 0});
    EXPECT_FALSE(LevelInstance::ReadLevelInfo(bad));
    EXPECT_FALSE(LevelInstance::LoadNew(bad));
}
