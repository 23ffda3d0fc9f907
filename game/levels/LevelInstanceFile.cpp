// The level file: one stream of the level's par, boss flag, ball ceiling,
// objects, paddle and layer state, read and written by one operation.
#include "levels/LevelInstance.h"
#include "CollisionMgr.h"
#include "PhysObj.h"
#include "PhysSync.h"
#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "levels/LevelInfo.h"
#include "objects/GameObj.h"
#include "objects/GameObjectFactory.h"
#include "objects/MyBall.h"
#include "objects/ObjLayerMgr.h"
#include "objects/Paddle.h"
#include "play/SyncSaveVersion.h"
#include "streams/Buffer.h"
#include "text/StringFormat.h"

#include <algorithm>
#include <set>

namespace Lark
{

namespace
{

// Streams up to this version use the legacy layout.
constexpr int kLastLegacyVersion = 99;
// Thresholds of the legacy layout's optional fields.
constexpr int kLegacyBallListUntil = 12;
// The legacy fields are gated by version: for example a version 15 stream has the extras, the
// byte, the par and the layer count, but not the ceiling, period, move time or ping-pong fields.
constexpr int kLegacyExtrasSince = 5;
constexpr int kLegacyByteSince = 7;
constexpr int kLegacyDefaultParUntil = 10;
constexpr int kLegacyParSince = 11;
constexpr int kLegacyLayerCountSince = 14;
constexpr int kLegacyCeilingSince = 16;
constexpr int kLegacyPeriodSince = 18;
constexpr int kLegacyMoveTimeSince = 19;
constexpr int kLegacyPingPongSince = 20;
constexpr int kLegacyDefaultPar = 4;
constexpr float kLegacyCeiling = 1000.0f;

// Level streams hold the game's objects only, whatever factory the
// program has installed.
class GameFactoryScope
{
public:
    // The program's factory is saved on construction and put back by the destructor, so it is
    // restored even when a read throws part way through.
    GameFactoryScope() : mOld(gPhysObjFactory) { gPhysObjFactory = CreateGameObject; }
    ~GameFactoryScope() { gPhysObjFactory = mOld; }
    GameFactoryScope(const GameFactoryScope&) = delete;
    GameFactoryScope& operator=(const GameFactoryScope&) = delete;

private:
    PhysObjFactoryFn mOld;
};

// The value goes through 16 unsigned bits, so a read always yields 0 to 65535, and a written value
// above that range keeps only its low 16 bits (70000 is written as 4464).
void SyncU16(DataSync& sync, int& value)
{
    uint16_t v = static_cast<uint16_t>(value);
    sync.SyncShort(v);
    value = v;
}

}

// Current streams hold, in this order, the level definition, the ball ceiling, the object list,
// the paddle and the layer state; reading and writing walk the same order, so a change to one side
// must be made to both.
void LevelInstance::SyncLevelStream(DataSync& sync)
{
    GameFactoryScope factory;
    SyncSaveVersion(sync);
    int version = sync.GetVersion();
    if (version <= kLastLegacyVersion)
    {
        if (sync.IsWriting())
            ThrowOakException("Level streams of version %d are read only", version);
        SyncLegacyStream(sync);
        mLevelVersion = version;
        return;
    }
    // A read replaces the level, so the old content goes first; a write must leave the level
    // untouched.
    if (sync.IsReading())
        Clear();
    mLevelVersion = version;
    mLevelInfo->Sync(sync);
    SyncFiniteFloat(sync, mBallCeiling, "ball ceiling");
    SyncObjectList(sync);

    // Writing sends the current paddle through a local copy; reading fills the copy, and a stream
    // without a paddle is rejected before mPaddle is replaced.
    RefPtr<Paddle> paddle = mPaddle;
    sync.SyncRefCount(paddle);
    if (!paddle)
        ThrowOakException("Level has no paddle");
    mPaddle = paddle;
    // A reader places the paddle last in the list so that it is drawn last.
    if (sync.IsReading())
        MoveObjectToEnd(mPaddle.Get(), true);
    mLayerMgr->Sync(sync);
    // The broad phase and each object's level are set only after the whole stream, layers
    // included, was read without an exception.
    if (sync.IsReading())
        RegisterLoadedObjects();
}

void LevelInstance::SyncObjectList(DataSync& sync)
{
    // Writing sends the live size; reading overwrites count with the stream's value.
    int count = static_cast<int>(mObjects.size());
    sync.SyncLong(count);
    if (sync.IsWriting())
    {
        // The stream lists the paddle last, where a reader puts it, while
        // the live list is left as it is: writing the state (a save, a
        // rewind snapshot, a duel digest) must not change the level.
        const size_t paddle = FindObjectNode(mPaddle.Get());
        for (size_t i = 0; i < mObjects.size(); ++i)
            if (i != paddle)
                SyncPhysObjRef(sync, mObjects[i]);
        if (paddle < mObjects.size())
            SyncPhysObjRef(sync, mObjects[paddle]);
        return;
    }
    // Every entry takes at least its four-byte id.
    if (count < 0 || static_cast<int64_t>(count) * 4 > sync.GetReader()->GetBytesLeft())
        ThrowOakException("Level object count %d is out of range", count);
    // The list is emptied only after the count passed its range check.
    mObjects.clear();
    // Tracks the objects already read so that a repeated reference is caught.
    std::set<PhysObj*> seen;
    for (int i = 0; i < count; ++i)
    {
        RefPtr<PhysObj> obj;
        SyncPhysObjRef(sync, obj);
        // The broad phase must never hold one object twice, and the level
        // has no use for empty entries.
        if (!obj)
            ThrowOakException("Level object %d is empty", i);
        // insert reports false in second when the object is already in the set.
        if (!seen.insert(obj.Get()).second)
            ThrowOakException("Level lists object %d twice", i);
        mObjects.push_back(obj);
    }
}

// The paddle gets its level set separately, so it has one even when it is not in the object list.
void LevelInstance::RegisterLoadedObjects()
{
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        mCollisionMgr->AddObject(obj.Get());
        GameObj::SetLevelOf(obj.Get(), this);
    }
    GameObj::SetLevelOf(mPaddle.Get(), this);
}

// Legacy streams are only read: the objects first, then a ball list up to version 12, then the
// version-gated fields that follow.
void LevelInstance::SyncLegacyStream(DataSync& sync)
{
    int version = sync.GetVersion();
    Clear();
    SyncObjectList(sync);
    if (version <= kLegacyBallListUntil)
    {
        int count = 0;
        sync.SyncLong(count);
        if (count < 0 || static_cast<int64_t>(count) * 4 > sync.GetReader()->GetBytesLeft())
            ThrowOakException("Level ball count %d is out of range", count);
        // These balls are read only to advance the stream and are discarded when the function
        // returns.
        std::vector<RefPtr<MyBall>> dropped;
        for (int i = 0; i < count; ++i)
        {
            RefPtr<MyBall> ball;
            sync.SyncRefCount(ball);
            dropped.push_back(ball);
        }
    }

    // Balls placed in an old level mark the height balls may reach; they
    // and the objects of retired kinds leave the level.
    mBallCeiling = kLegacyCeiling;
    // Balls listed in an old level are never kept as game balls.
    mBalls.clear();
    std::vector<RefPtr<PhysObj>> kept;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        GameObj::SetLevelOf(obj.Get(), this);
        if (obj->GetClassType() == MyBall::kClassType)
        {
            // The ceiling is the lowest y among the placed balls: with balls at 300 and 120 it
            // becomes 120, and with no balls it stays at 1000 unless a stored ceiling replaces it
            // below.
            mBallCeiling = std::min(mBallCeiling, obj->GetPosition().y);
            continue;
        }
        GameObj* data = GameObj::FromPhysObj(obj.Get());
        // Objects whose game data reports itself obsolete are dropped from the level.
        if (data != nullptr && data->IsObsolete())
            continue;
        kept.push_back(obj);
    }
    mObjects.swap(kept);
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        mCollisionMgr->AddObject(obj.Get());
        // When several paddles are listed, the last one in the list becomes the level's paddle.
        if (obj->GetClassType() == Paddle::kClassType)
            mPaddle = static_cast<Paddle*>(obj.Get());
    }
    MoveObjectToEnd(mPaddle.Get(), true);

    // Four unless a par is stored, is nonzero and falls within the allowed range.
    int par = kLegacyDefaultPar;
    if (version >= kLegacyExtrasSince)
    {
        for (int i = 0; i < 4; ++i)
        {
            int16_t ignored = 0;
            sync.SyncShort(ignored);
        }
    }
    if (version >= kLegacyByteSince)
    {
        uint8_t ignored = 0;
        sync.SyncByte(ignored);
    }
    if (version >= kLegacyParSince)
    {
        // A stored par of 0 means the default of 4.
        SyncU16(sync, par);
        if (par == 0)
            par = kLegacyDefaultPar;
        // The level's own stream keeps the par in a byte: a larger one would
        // load, then fail every save, rewind and duel turn of the level.
        if (par > LevelInfo::kMaxStoredPar)
            ThrowOakException("Level par %d is out of range (1 to %d)", par, LevelInfo::kMaxStoredPar);
        // A second 16-bit field follows the par; it is read and ignored.
        int ignored = 0;
        SyncU16(sync, ignored);
    }
    // Levels up to version 10 always use the default par.
    if (version <= kLegacyDefaultParUntil)
        par = kLegacyDefaultPar;
    mLevelInfo->SetPar(par);
    if (version >= kLegacyLayerCountSince)
    {
        uint8_t layers = 0;
        // A single byte holds the count, so it lies between 0 and 255.
        sync.SyncByte(layers);
        mLayerMgr->SetLayerCount(layers);
    }
    if (version >= kLegacyCeilingSince)
    {
        // A stored ceiling replaces the one derived from the placed balls.
        int ceiling = 0;
        sync.SyncLong(ceiling);
        mBallCeiling = static_cast<float>(ceiling);
    }
    if (version >= kLegacyPeriodSince)
    {
        int period = 0;
        sync.SyncLong(period);
        // A negative period is rejected.
        if (period < 0)
            ThrowOakException("Level layer period %d is out of range", period);
        mLayerMgr->SetPeriod(period);
    }
    if (version >= kLegacyMoveTimeSince)
    {
        int moveTime = 0;
        sync.SyncLong(moveTime);
        if (moveTime < 0)
            ThrowOakException("Level layer move time %d is out of range", moveTime);
        mLayerMgr->SetMoveTime(moveTime);
    }
    if (version >= kLegacyPingPongSince)
    {
        bool pingPong = false;
        sync.SyncBool(pingPong);
        sync.AlignToByte();
        mLayerMgr->SetPingPong(pingPong);
    }
}

// Reads through the application when one is attached; otherwise the file is read directly.
bool LevelInstance::ReadBuffer(const std::string& path, Buffer& buffer) const
{
    if (mApp != nullptr)
        return mApp->ReadBufferFromFile(path, buffer, false);
    return ReadFileToBuffer(path, buffer);
}

// The error text is reset and the path recorded before the read, so both describe this attempt
// even if it fails.
bool LevelInstance::Load(const std::string& path)
{
    mErrorText = LarkString();
    mFilePath = path;
    Buffer buffer;
    if (!ReadBuffer(path, buffer))
    {
        mErrorText = LarkString("Level Not Found: " + path);
        return false;
    }
    DataSync sync;
    sync.SetReaderBuffer(buffer);
    return LoadFromSync(sync, path);
}

bool LevelInstance::LoadFromMemory(const void* data, int length, const std::string& path)
{
    mErrorText = LarkString();
    mFilePath = path;
    DataSync sync;
    sync.SetReaderMemory(data, length, false);
    return LoadFromSync(sync, path);
}

// Only an OakException is turned into a false result; the level is then cleared and AfterLoad is
// skipped.
bool LevelInstance::LoadFromSync(DataSync& sync, const std::string& path)
{
    try
    {
        SyncLevelStream(sync);
    }
    catch (const OakException& e)
    {
        mErrorText = LarkString(FormatString("Error reading %s: %s", path.c_str(), e.what()));
        Clear();
        return false;
    }
    AfterLoad();
    return true;
}

// For a current stream the paddle is certain to be set here, because SyncLevelStream throws when
// it has none.
void LevelInstance::AfterLoad()
{
    mPaddle->SetRotation(0.0f);
    mLayerMgr->RestartTimer();
    ComputeBonusTarget();
    UpdateBossState();
    if (mApp != nullptr)
        mApp->ClearUpdateBacklog(false);
}

// A current stream keeps the level definition right after the version, so only that part is read;
// a legacy stream is read whole into a throwaway level. The result is null when the file cannot be
// read or when reading throws an OakException.
RefPtr<LevelInfo> LevelInstance::ReadLevelInfo(const std::string& path)
{
    Buffer buffer;
    bool read = gLarkApp != nullptr ? gLarkApp->ReadBufferFromFile(path, buffer, false)
                                    : ReadFileToBuffer(path, buffer);
    if (!read)
        return nullptr;
    try
    {
        GameFactoryScope factory;
        DataSync sync;
        sync.SetReaderBuffer(buffer);
        SyncSaveVersion(sync);
        if (sync.GetVersion() > kLastLegacyVersion)
        {
            RefPtr<LevelInfo> info(new LevelInfo());
            info->Sync(sync);
            return info;
        }
        // The reader is rewound to the start and the version reset, so SyncLevelStream reads the
        // version again itself.
        sync.ResetReader();
        sync.SetVersion(0);
        RefPtr<LevelInstance> level(new LevelInstance(nullptr));
        level->SyncLevelStream(sync);
        return level->mLevelInfo;
    }
    catch (const OakException&)
    {
        return nullptr;
    }
}

// The new level has no game logic, and AfterLoad is never run for it; the result is null when the
// file cannot be read or when reading throws an OakException.
RefPtr<LevelInstance> LevelInstance::LoadNew(const std::string& path)
{
    Buffer buffer;
    bool read = gLarkApp != nullptr ? gLarkApp->ReadBufferFromFile(path, buffer, false)
                                    : ReadFileToBuffer(path, buffer);
    if (!read)
        return nullptr;
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    try
    {
        DataSync sync;
        sync.SetReaderBuffer(buffer);
        level->SyncLevelStream(sync);
    }
    catch (const OakException&)
    {
        return nullptr;
    }
    return level;
}

}
