/*
 * Implements a Mersenne Twister generator over a word array refilled in blocks. Seeding or
 * SetState fills mState and sets mIndex so that the next draw runs Twist. NextInt then tempers one
 * word per call until the block is used up. The state can be saved and restored as bytes, and a
 * shared instance backs the free Random functions.
 */
#include "math/MersenneTwister.h"

#include <cassert>

namespace Lark
{

namespace
{

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

uint32_t Temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

}

MersenneTwister::MersenneTwister()
{
    SetSeed(kDefaultSeed);
}

MersenneTwister::MersenneTwister(uint32_t seed)
{
    SetSeed(seed);
}

MersenneTwister MersenneTwister::MersenneTwisterFromState(const std::string& state)
{
    MersenneTwister twister;
    twister.SetState(state);
    // An index past the end makes the first draw twist the loaded words.
    twister.mIndex = kStateWords + 1;
    return twister;
}

void MersenneTwister::SetSeed(uint32_t seed)
{
    // Seed 0 is replaced by kDefaultSeed, so it draws the same sequence as the default.
    mState[0] = seed != 0 ? seed : kDefaultSeed;
    for (int i = 1; i < kStateWords; ++i)
    {
        uint32_t prev = mState[i - 1];
        mState[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    mIndex = kStateWords;
}

void MersenneTwister::Twist()
{
    for (int k = 0; k < kStateWords; ++k)
    {
        uint32_t y = (mState[k] & kUpperMask) | (mState[(k + 1) % kStateWords] & kLowerMask);
        mState[k] = mState[(k + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    mIndex = 0;
}

int32_t MersenneTwister::NextInt()
{
    if (mIndex >= kStateWords)
        Twist();
    uint32_t y = Temper(mState[mIndex++]);
    // The top bit is cleared, so results lie in 0 to 2147483647.
    return static_cast<int32_t>(y & kLowerMask);
}

uint32_t MersenneTwister::NextIntBelow(uint32_t n)
{
    assert(n != 0 && "MersenneTwister::NextIntBelow: n must not be 0");
    uint32_t value = static_cast<uint32_t>(NextInt());
    // Modulo of the 31-bit value; when n is 0 in a build without asserts, the result is 0.
    return n != 0 ? value % n : 0;
}

float MersenneTwister::NextFloat(float x)
{
    // NextInt / 2147483647 lies in [0, 1], so the result lies between 0 and x, x included.
    return static_cast<float>(x * (NextInt() / 2147483647.0));
}

std::string MersenneTwister::SaveState() const
{
    std::string bytes(kStateBytes, '\0');
    for (int i = 0; i < kStateWords; ++i)
    {
        // Each word is stored low byte first, the order SetState reads.
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<char>((mState[i] >> (8 * b)) & 0xFF);
    }
    return bytes;
}

void MersenneTwister::SetState(const std::string& state)
{
    // A state of any other length resets to the default seed instead.
    if (state.size() != kStateBytes)
    {
        SetSeed(kDefaultSeed);
        return;
    }
    for (int i = 0; i < kStateWords; ++i)
    {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word |= static_cast<uint32_t>(static_cast<uint8_t>(state[i * 4 + b])) << (8 * b);
        mState[i] = word;
    }
    // The saved bytes hold no index: tempering old positions of new words
    // would mix two states, so the words are regenerated at the next draw.
    mIndex = kStateWords;
}

MersenneTwister& GetGlobalRandom()
{
    // Constructed on first use, so other start-up code may draw safely.
    static MersenneTwister sGlobal;
    return sGlobal;
}

int32_t RandomInt()
{
    return GetGlobalRandom().NextInt();
}

uint32_t RandomIntBelow(uint32_t n)
{
    return GetGlobalRandom().NextIntBelow(n);
}

float RandomFloatUpTo(float x)
{
    return GetGlobalRandom().NextFloat(x);
}

void SeedRandom(uint32_t seed)
{
    GetGlobalRandom().SetSeed(seed);
}

}
