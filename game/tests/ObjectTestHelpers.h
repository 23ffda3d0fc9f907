#pragma once
#include "ByteTestHelpers.h"
#include "PhysObj.h"
#include "levels/LevelInstance.h"
#include "objects/GroupObj.h"
#include "objects/Paddle.h"
#include "play/GameLogic.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cstring>
#include <functional>

// A game mode for the objects' tests: the profile's settings, the mouse and
// the level flag are set by the test, and the calls the objects make are
// recorded.
class TestGameLogic : public Lark::GameLogic
{
public:
    explicit TestGameLogic(Lark::Board* board = nullptr) : GameLogic(board) {}

    int GetControlScheme() const override { return mScheme; }
    int GetMouseSpeed() const override { return mMouseSpeed; }
    void GetMousePosition(int& x, int& y) const override
    {
        x = mMouseX;
        y = mMouseY;
    }
    bool GetLevelFlag() const override { return mLevelFlag; }
    void NoteHitEvent(bool big) override { mHits.push_back(big); }
    void CountPowerupUse(int bit) override { mPowerupUses.push_back(bit); }
    bool HasTransition() const override { return mTransition; }

    int mScheme = 6;
    int mMouseSpeed = 2;
    int mMouseX = 512;
    int mMouseY = 384;
    bool mLevelFlag = false;
    bool mTransition = false;
    std::vector<bool> mHits;
    std::vector<int> mPowerupUses;
};

// Builds the game's objects and the library's shapes, so that streams of
// groups holding plain shapes can be read in tests.
inline Lark::PhysObj* TestObjectFactory(int classType)
{
    if (classType == Lark::GroupObj::kClassType)
        return new Lark::GroupObj();
    if (classType == Lark::Paddle::kClassType)
        return new Lark::Paddle();
    return Lark::CreatePhysLibObject(classType);
}

// Installs the test factory for the life of a test.
class FactoryScope
{
public:
    FactoryScope() : mOld(Lark::gPhysObjFactory) { Lark::gPhysObjFactory = TestObjectFactory; }
    ~FactoryScope() { Lark::gPhysObjFactory = mOld; }

private:
    Lark::PhysObjFactoryFn mOld;
};

// The bytes of one write at a stream version.
inline Bytes WriteAt(int version, const std::function<void(Lark::DataSync&)>& body)
{
    Lark::DataSync sync;
    sync.SetWriterMemory(64);
    sync.SetVersion(version);
    body(sync);
    sync.AlignToByte();
    return Written(sync);
}

// Reads bytes at a stream version; true when every byte was used.
inline bool ReadAt(int version, const Bytes& bytes, const std::function<void(Lark::DataSync&)>& body)
{
    Lark::DataSync sync;
    sync.SetReaderBytes(bytes);
    sync.SetVersion(version);
    body(sync);
    return sync.GetReader()->GetBytesLeft() == 0;
}

inline bool ContainsTagAfterCount(const Bytes& bytes, int32_t count)
{
    Bytes pattern;
    for (int i = 0; i < 4; ++i)
        pattern.push_back(static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i)));
    for (char c : {'T', 'C', 'E', 'V'})
        pattern.push_back(static_cast<uint8_t>(c));
    return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) != bytes.end();
}

// Little-endian pieces of hand-made streams.
inline void PutLong(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

inline void PutShort(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline Bytes FloatBytes(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Bytes b;
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return b;
}
