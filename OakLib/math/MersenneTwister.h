#pragma once
#include <cstdint>
#include <string>

namespace Lark
{

// MT19937 with the standard initialisation, twist and tempering; every draw
// is the tempered 32-bit word with its top bit cleared (0 .. 2^31 - 1).
//
// A plain value type: copying it forks the sequence. The generator never
// seeds itself from the clock or from addresses, so the same seed always
// gives the same sequence (replays, demos and the network duel rely on it).
// Objects that need a reproducible sequence of their own hold an instance.
class MersenneTwister
{
public:
    static constexpr int kStateWords = 624;
    static constexpr size_t kStateBytes = kStateWords * 4;
    // The seed that 0 stands for, and the seed of a default-made generator.
    static constexpr uint32_t kDefaultSeed = 4357;
    static constexpr int32_t kMaxInt = 0x7FFFFFFF;

    MersenneTwister();
    explicit MersenneTwister(uint32_t seed);

    // Builds a generator from SaveState's bytes; the first draw regenerates
    // the words, so a state saved right after seeding or at the end of a
    // batch of 624 draws resumes the exact sequence.
    static MersenneTwister MersenneTwisterFromState(const std::string& state);

    // Standard init_genrand; a seed of 0 means kDefaultSeed.
    void SetSeed(uint32_t seed);

    // 0 .. 2^31 - 1.
    int32_t NextInt();
    // NextInt modulo n; n must not be 0 (0 is returned for it in release builds).
    uint32_t NextIntBelow(uint32_t n);
    // 0 .. x, both ends included.
    float NextFloat(float x);

    // The 624 state words in order, each little-endian: kStateBytes bytes.
    std::string SaveState() const;
    // kStateBytes bytes become the state words (regenerated at the next draw);
    // any other length seeds with kDefaultSeed instead.
    void SetState(const std::string& state);

private:
    void Twist();

    uint32_t mState[kStateWords];
    // Index of the next word to temper; above kStateWords - 1 means the
    // words are regenerated at the next draw.
    int32_t mIndex;
};

// The program's one shared generator. It starts seeded with kDefaultSeed;
// the application seeds it once at start-up (or from a demo file so that a
// recorded run repeats). Not locked: draw from the main thread only.
MersenneTwister& GetGlobalRandom();

// Shortcuts over the shared generator.
int32_t RandomInt();                // 0 .. 2^31 - 1
uint32_t RandomIntBelow(uint32_t n); // n must not be 0
float RandomFloatUpTo(float x);     // 0 .. x, both ends included
void SeedRandom(uint32_t seed);     // 0 means MersenneTwister::kDefaultSeed

}
