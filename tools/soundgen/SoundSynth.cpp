/*
 * Synthesises sound effects and looping music as 16-bit PCM from built-in tables rather than from
 * files. Each effect is a list of layers; MakeEffect sizes a mono buffer to the latest layer end,
 * adds each layer into it through RenderLayer, and shares one Noise generator seeded from the
 * sound id across those layers. Normalise then scales the effect's peak to 0.8 and converts it to
 * PCM. MakeMusic picks one of four Tune rows, and RenderTune computes a stereo arpeggio, bass and
 * pulse sample by sample. EffectIds lists the table's ids in table order, and FileBase turns an id
 * into a lower-case name.
 */
#include "SoundSynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

namespace Lark
{

namespace
{

// Effects and music both use 22050 Hz; effects come out mono and music stereo.
const double kPi = 3.14159265358979323846;
const uint32_t kEffectRate = 22050;
const uint32_t kMusicRate = 22050;

// Only kSine, kSquare and kSaw go through Oscillator, while RenderLayer handles kNoise and kBell
// itself; any other value reaching Oscillator falls to its sine default.
enum Wave
{
    kSine,
    kSquare,
    kSaw,
    kNoise, // low-passed white noise; the frequencies are the filter's corner
    kBell,  // a sine with two inharmonic partials, for metal and chimes
};

// One voice of an effect. Times in seconds, frequencies in Hz; the pitch
// (or noise corner) glides exponentially from mFrom to mTo over the voice.
struct Layer
{
    Wave mWave;
    // Offset of the voice from the start of the effect, which lets layers play in sequence, as in
    // a rising arpeggio.
    double mStart;
    double mLength;
    double mFrom;
    double mTo;
    double mAmp;
    double mDecay;   // 1/s of the exponential fade; 0 keeps the level
    double mTremolo; // Hz of a full-depth wobble; 0 for none
};

struct Effect
{
    const char* mId;
    std::initializer_list<Layer> mLayers;
};

// Semitones above middle C to Hz.
#define N(s) (261.625565 * std::exp2((s) / 12.0))

// Each layer reads in field order: wave, start, length, from, to, amplitude, decay, tremolo. For
// example, the first SOUND_MORVI_BOING layer is a 0.7 s sine gliding from 180 to 520 Hz at 0.8,
// fading at 4/s with a 9 Hz wobble; N(12) is 523.25 Hz.
const Effect kEffects[] = {
    {"SOUND_MORVI_BOING", {{kSine, 0, 0.7, 180, 520, 0.8, 4, 9}, {kSine, 0, 0.7, 90, 260, 0.3, 5, 0}}},
    {"SOUND_MORVI_WHOOSH", {{kNoise, 0, 0.8, 300, 4000, 0.9, 3, 0}}},
    {"SOUND_ANGRYBOSS", {{kSaw, 0, 0.9, 95, 70, 0.6, 2, 7}, {kNoise, 0, 0.9, 400, 200, 0.3, 3, 7}}},
    {"SOUND_ANGRYBOSS2", {{kSaw, 0, 1.1, 80, 55, 0.6, 1.5, 5}, {kSquare, 0, 1.1, 120, 90, 0.2, 2, 5}}},
    {"SOUND_BONUSBALL",
     {{kSine, 0, 0.2, N(12), N(12), 0.5, 8, 0}, {kSine, 0.08, 0.2, N(16), N(16), 0.5, 8, 0},
      {kSine, 0.16, 0.2, N(19), N(19), 0.5, 8, 0}, {kSine, 0.24, 0.4, N(24), N(24), 0.6, 5, 0}}},
    {"SOUND_BONUSBALL_FLY", {{kSine, 0, 0.5, 400, 1600, 0.6, 3, 0}, {kNoise, 0, 0.5, 2000, 6000, 0.2, 4, 0}}},
    {"SOUND_BOSSREGEN", {{kSaw, 0, 1.0, 110, 330, 0.5, 1, 6}, {kSine, 0, 1.0, 220, 660, 0.3, 1, 0}}},
    {"SOUND_BUTTON_CLICK", {{kSine, 0, 0.04, 2400, 2400, 0.6, 120, 0}}},
    {"SOUND_CRASH1", {{kNoise, 0, 0.5, 3000, 800, 0.9, 8, 0}}},
    {"SOUND_CRASH2", {{kNoise, 0, 0.6, 2200, 500, 0.9, 6, 0}, {kSine, 0, 0.2, 120, 60, 0.4, 15, 0}}},
    {"SOUND_FIREWORKEXPLODE1", {{kNoise, 0, 1.2, 1500, 300, 1.0, 4, 0}, {kNoise, 0.15, 0.8, 6000, 3000, 0.3, 6, 23}}},
    {"SOUND_FIREWORKEXPLODE2", {{kNoise, 0, 1.0, 1100, 250, 1.0, 5, 0}, {kNoise, 0.1, 0.8, 5000, 2500, 0.3, 6, 31}}},
    {"SOUND_FIREWORKLAUNCH1", {{kNoise, 0, 0.8, 800, 2500, 0.5, 2, 0}, {kSine, 0, 0.8, 900, 2200, 0.25, 2, 0}}},
    {"SOUND_FORCEFIELDHIT", {{kSquare, 0, 0.3, 120, 110, 0.4, 10, 30}, {kSine, 0, 0.3, 240, 220, 0.4, 10, 0}}},
    {"SOUND_FORCEFIELDTURNOFF", {{kSquare, 0, 0.7, 240, 40, 0.4, 3, 25}}},
    {"SOUND_EXPLODE", {{kNoise, 0, 1.0, 900, 150, 1.0, 4, 0}, {kSine, 0, 0.4, 90, 40, 0.6, 8, 0}}},
    {"SOUND_FANFARE3",
     {{kSquare, 0, 0.2, N(7), N(7), 0.3, 3, 0}, {kSquare, 0.15, 0.2, N(12), N(12), 0.3, 3, 0},
      {kSquare, 0.3, 0.2, N(16), N(16), 0.3, 3, 0}, {kSquare, 0.45, 0.8, N(19), N(19), 0.35, 2, 6},
      {kSine, 0.45, 0.8, N(7), N(7), 0.3, 2, 0}}},
    {"SOUND_FOULTIP", {{kSine, 0, 0.15, 900, 500, 0.6, 15, 0}}},
    {"SOUND_HOLEINONE",
     {{kBell, 0, 0.6, N(24), N(24), 0.5, 4, 0}, {kBell, 0.1, 0.6, N(28), N(28), 0.5, 4, 0},
      {kBell, 0.2, 0.9, N(31), N(31), 0.5, 3, 0}}},
    {"SOUND_LASERBALL", {{kSquare, 0, 0.25, 2000, 300, 0.4, 6, 0}}},
    {"SOUND_LOSE",
     {{kSaw, 0, 0.3, N(7), N(7), 0.35, 3, 0}, {kSaw, 0.25, 0.3, N(3), N(3), 0.35, 3, 0},
      {kSaw, 0.5, 0.7, N(-2), N(-4), 0.35, 2, 5}}},
    {"SOUND_MEDALGOLD",
     {{kBell, 0, 1.2, N(24), N(24), 0.4, 2.5, 0}, {kBell, 0, 1.2, N(28), N(28), 0.3, 2.5, 0},
      {kBell, 0.12, 1.1, N(31), N(31), 0.3, 2.5, 0}, {kBell, 0.24, 1.0, N(36), N(36), 0.3, 2.5, 0}}},
    {"SOUND_MEDALSILVER",
     {{kBell, 0, 1.0, N(21), N(21), 0.45, 3, 0}, {kBell, 0.12, 0.9, N(26), N(26), 0.35, 3, 0},
      {kBell, 0.24, 0.8, N(33), N(33), 0.3, 3, 0}}},
    {"SOUND_MINIONREGEN", {{kSaw, 0, 0.6, 200, 500, 0.4, 2, 9}}},
    {"SOUND_PADDLEBONK", {{kSine, 0, 0.15, 180, 70, 0.8, 22, 0}, {kNoise, 0, 0.05, 1500, 800, 0.2, 40, 0}}},
    {"SOUND_PADDLEGROW", {{kSine, 0, 0.45, 200, 520, 0.5, 2, 12}, {kSquare, 0, 0.45, 100, 260, 0.1, 2, 0}}},
    {"SOUND_PADDLESLIDER", {{kNoise, 0, 0.06, 3000, 2000, 0.5, 40, 0}}},
    {"SOUND_PASSROUND",
     {{kSine, 0, 0.25, N(12), N(12), 0.4, 5, 0}, {kSine, 0.1, 0.25, N(16), N(16), 0.4, 5, 0},
      {kSine, 0.2, 0.25, N(19), N(19), 0.4, 5, 0}, {kBell, 0.3, 0.7, N(24), N(24), 0.4, 3, 0}}},
    {"SOUND_PASSLEVEL",
     {{kSquare, 0, 0.25, N(0), N(0), 0.25, 3, 0}, {kSquare, 0.12, 0.25, N(4), N(4), 0.25, 3, 0},
      {kSquare, 0.24, 0.25, N(7), N(7), 0.25, 3, 0}, {kSquare, 0.36, 0.9, N(12), N(12), 0.3, 2, 5},
      {kBell, 0.36, 0.9, N(24), N(24), 0.3, 3, 0}}},
    {"SOUND_POP", {{kSine, 0, 0.08, 900, 300, 0.8, 30, 0}, {kNoise, 0, 0.02, 5000, 5000, 0.2, 100, 0}}},
    {"SOUND_POWERUP_ERROR", {{kSquare, 0, 0.12, 150, 150, 0.4, 5, 0}, {kSquare, 0.16, 0.16, 110, 110, 0.4, 5, 0}}},
    {"SOUND_SCREENWIPE_ORB_IN", {{kNoise, 0, 0.55, 500, 3500, 0.7, 3, 0}, {kSine, 0, 0.55, 300, 800, 0.2, 3, 0}}},
    {"SOUND_SCREENWIPE_PADDLE_IN", {{kNoise, 0, 0.55, 3500, 500, 0.7, 3, 0}, {kSine, 0, 0.55, 700, 250, 0.2, 3, 0}}},
    {"SOUND_SHUFFLE",
     {{kSine, 0, 0.07, N(19), N(19), 0.4, 20, 0}, {kSine, 0.08, 0.07, N(14), N(14), 0.4, 20, 0},
      {kSine, 0.16, 0.07, N(23), N(23), 0.4, 20, 0}, {kSine, 0.24, 0.07, N(17), N(17), 0.4, 20, 0},
      {kSine, 0.32, 0.15, N(24), N(24), 0.4, 12, 0}}},
    {"SOUND_STAMP", {{kSine, 0, 0.25, 120, 50, 0.9, 14, 0}, {kNoise, 0, 0.15, 1200, 400, 0.5, 20, 0}}},
    {"SOUND_STICKY", {{kSine, 0, 0.3, 320, 120, 0.6, 6, 18}}},
    {"SOUND_TALLY", {{kSine, 0, 0.04, 1500, 1500, 0.5, 80, 0}}},
    {"SOUND_TROPHY",
     {{kBell, 0, 1.4, N(19), N(19), 0.4, 2, 0}, {kBell, 0.15, 1.3, N(24), N(24), 0.4, 2, 0},
      {kBell, 0.3, 1.2, N(28), N(28), 0.4, 2, 0}, {kSine, 0, 1.4, N(7), N(7), 0.2, 2, 4}}},
    {"SOUND_TRACTORBEAM_OUT", {{kSaw, 0, 0.5, 600, 150, 0.35, 3, 14}, {kSine, 0, 0.5, 1200, 300, 0.2, 3, 0}}},
    {"SOUND_WHOOSH1", {{kNoise, 0, 0.35, 600, 3000, 0.7, 5, 0}}},
    {"SOUND_WHOOSH2", {{kNoise, 0, 0.45, 2500, 500, 0.7, 4, 0}}},
    {"SOUND_BALLFIRE", {{kSquare, 0, 0.15, 300, 900, 0.35, 10, 0}, {kNoise, 0, 0.08, 4000, 2000, 0.2, 30, 0}}},
    {"SOUND_LAVABREAK", {{kNoise, 0, 0.8, 1200, 200, 0.8, 4, 9}, {kSine, 0, 0.3, 100, 50, 0.5, 10, 0}}},
    {"SOUND_LAVAHIT1", {{kNoise, 0, 0.3, 900, 400, 0.7, 10, 13}}},
    {"SOUND_LAVAHIT2", {{kNoise, 0, 0.35, 700, 300, 0.7, 9, 17}}},
    {"SOUND_STEELBREAK", {{kBell, 0, 0.8, 620, 600, 0.6, 5, 0}, {kNoise, 0, 0.3, 6000, 2000, 0.5, 12, 0}}},
    {"SOUND_STEELHIT", {{kBell, 0, 0.4, 880, 870, 0.6, 10, 0}}},
    {"SOUND_STONEBREAK", {{kNoise, 0, 0.5, 1500, 300, 0.9, 8, 0}, {kSine, 0, 0.2, 140, 70, 0.4, 15, 0}}},
    {"SOUND_STONEHIT", {{kNoise, 0, 0.15, 1800, 600, 0.7, 25, 0}, {kSine, 0, 0.1, 200, 120, 0.4, 30, 0}}},
    {"SOUND_VINEBREAK", {{kNoise, 0, 0.4, 2500, 900, 0.7, 8, 21}, {kSaw, 0, 0.15, 300, 150, 0.3, 20, 0}}},
    {"SOUND_VINEHIT", {{kSaw, 0, 0.12, 420, 260, 0.4, 25, 0}, {kNoise, 0, 0.08, 3000, 1500, 0.3, 30, 0}}},
    {"SOUND_VINEGROW", {{kNoise, 0, 0.6, 800, 2800, 0.5, 2, 11}, {kSine, 0, 0.6, 200, 400, 0.2, 2, 0}}},
    {"SOUND_WOODBREAK", {{kNoise, 0, 0.35, 2000, 600, 0.8, 10, 0}, {kSine, 0, 0.12, 380, 250, 0.5, 25, 0}}},
    {"SOUND_WATERBALLHIT", {{kSine, 0, 0.2, 700, 250, 0.7, 12, 25}}},
    {"SOUND_NETALERT", {{kSine, 0, 0.15, 880, 880, 0.5, 6, 0}, {kSine, 0.18, 0.2, 1175, 1175, 0.5, 6, 0}}},
    {"SOUND_NETCHAT", {{kSine, 0, 0.06, 1320, 1320, 0.4, 25, 0}, {kSine, 0.08, 0.08, 1760, 1760, 0.4, 25, 0}}},
    {"SOUND_BALLLOAD", {{kSine, 0, 0.05, 2000, 1800, 0.4, 60, 0}, {kSine, 0.03, 0.2, 300, 700, 0.4, 10, 0}}},
    {"SOUND_SPAWN_BLOCK", {{kBell, 0, 0.5, 500, 1000, 0.35, 5, 0}, {kNoise, 0, 0.4, 3000, 6000, 0.2, 6, 0}}},
    {"SOUND_SPAWN_ORBSHELL", {{kSine, 0, 0.5, 600, 1400, 0.4, 4, 16}, {kBell, 0.1, 0.4, 1400, 1400, 0.2, 6, 0}}},
};

#undef N

// A small deterministic noise source.
class Noise
{
public:
    // Folds each byte of the seed into the state by xor and then a multiply by a 64-bit prime, so
    // each sound id gets its own repeatable sequence.
    explicit Noise(const std::string& seed)
    {
        for (unsigned char c : seed)
            mState = (mState ^ c) * 1099511628211ull;
    }
    double Next()
    {
        // One linear congruential step with 64-bit wrap-around.
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        // The top 31 bits divided by 2^31 lie in [0, 2), so the result lies in [-1, 1); a top part
        // of 0 gives -1.0.
        return double(uint32_t(mState >> 33)) / 2147483648.0 - 1.0;
    }

private:
    uint64_t mState = 14695981039346656037ull;
};

double Oscillator(Wave wave, double phase)
{
    // Wraps the phase into [0, 1), so callers may let the phase grow without bound.
    const double p = phase - std::floor(phase);
    switch (wave)
    {
    case kSquare:
        return p < 0.5 ? 0.7 : -0.7;
    case kSaw:
        return 2.0 * p - 1.0;
    default:
        return std::sin(2.0 * kPi * p);
    }
}

void RenderLayer(const Layer& layer, uint32_t rate, Noise& noise, std::vector<double>& mix)
{
    // Both values are truncated to whole frames; a start of 0.08 s at 22050 Hz gives frame 1764.
    const size_t first = size_t(layer.mStart * rate);
    const size_t count = size_t(layer.mLength * rate);
    // Bell layers use all three phases, one per partial; square, saw and sine layers use only the
    // first.
    double phase[3] = {0.0, 0.0, 0.0};
    // State of the one-pole low-pass that shapes the noise; it starts at zero for each layer.
    double low = 0.0;
    // Stops at the end of the mix, so a layer running past the buffer is cut; MakeEffect sizes the
    // mix so that this does not happen for table entries.
    for (size_t i = 0; i < count && first + i < mix.size(); ++i)
    {
        const double t = double(i) / rate;
        const double along = layer.mLength > 0 ? t / layer.mLength : 0.0;
        // Exponential glide: for 180 to 520 Hz, halfway through the voice the frequency is 180 *
        // sqrt(520/180), about 306 Hz.
        const double hz = layer.mFrom * std::pow(layer.mTo / layer.mFrom, along);
        // A 3 ms attack and a 10 ms release keep every edge click-free.
        double level = std::min(1.0, t / 0.003) * std::min(1.0, (layer.mLength - t) / 0.01);
        // The decay is applied on top of the edge ramps; a decay of 4 at t = 0.5 s scales the
        // level by e^-2, about 0.135.
        level *= layer.mAmp * std::exp(-layer.mDecay * t);
        if (layer.mTremolo > 0)
            level *= 0.6 + 0.4 * std::cos(2.0 * kPi * layer.mTremolo * t);
        double v = 0.0;
        if (layer.mWave == kNoise)
        {
            // Filter coefficient for the corner frequency; 1000 Hz at 22050 Hz gives about 0.248,
            // and higher corners let more of the noise through.
            const double a = 1.0 - std::exp(-2.0 * kPi * hz / rate);
            low += a * (noise.Next() - low);
            // Doubled because the filter lowers the level of the white noise.
            v = low * 2.0;
        }
        else if (layer.mWave == kBell)
        {
            // Partials at 1, 2.76 and 5.40 times the pitch; partial k also fades as e^(-3kt), so
            // the fundamental is left undamped here while the upper partials die away first.
            const double ratios[3] = {1.0, 2.76, 5.40};
            const double amps[3] = {0.6, 0.3, 0.15};
            for (int k = 0; k < 3; ++k)
            {
                phase[k] += hz * ratios[k] / rate;
                v += amps[k] * std::sin(2.0 * kPi * phase[k]) * std::exp(-t * 3.0 * k);
            }
        }
        else
        {
            // The phase is accumulated per sample instead of being computed as hz*t, so the wave
            // stays continuous while the pitch glides.
            phase[0] += hz / rate;
            v = Oscillator(layer.mWave, phase[0]);
        }
        // Layers add into the mix, and their sum may pass 1.0; Normalise rescales it later.
        mix[first + i] += v * level;
    }
}

int16_t ToPcm(double value)
{
    value = std::max(-1.0, std::min(1.0, value));
    // Full scale maps to ±32000, a little under the int16 limit; 1.0 becomes 32000.
    return int16_t(std::lround(value * 32000.0));
}

// Scales the mix to a peak of `peak` and converts it.
std::vector<int16_t> Normalise(const std::vector<double>& mix, double peak)
{
    // Starting just above zero avoids dividing by zero; an all-silent mix stays silent.
    double top = 1e-9;
    for (double v : mix)
        top = std::max(top, std::fabs(v));
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = ToPcm(mix[i] * peak / top);
    return pcm;
}

// One loop of music: a chord progression with an arpeggio, a bass line and
// a soft pulse, in stereo. Chords are semitones above middle C.
struct Tune
{
    double mBar;      // seconds per bar
    // Notes per bar; each note lasts mBar / mSteps seconds.
    int mSteps;       // arpeggio notes per bar
    // One three-note chord per bar, cycling every four bars.
    int mChords[4][3];
    Wave mLead;
    double mLeadAmp;
    // A value of 0 turns off the pulse, as in the first tune.
    double mPulseAmp;
    int mBars;
};

// Loop lengths are 8, 6.4, 6.4 and 4 seconds.
const Tune kTunes[4] = {
    // 1 menus: calm, A minor - F - C - G
    {2.0, 8, {{-3, 0, 4}, {-7, -3, 0}, {0, 4, 7}, {-5, -1, 2}}, kSine, 0.22, 0.0, 4},
    // 2 play: brisk, C - A minor - F - G
    {1.6, 8, {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}}, kSquare, 0.12, 0.08, 4},
    // 3 boss: low and tense, D minor - B flat - G minor - A
    {1.6, 16, {{-10, -7, -3}, {-14, -10, -7}, {-17, -14, -10}, {-15, -11, -8}}, kSaw, 0.10, 0.12, 4},
    // 4 a won round: bright, C - F - G - C
    {1.0, 8, {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {12, 16, 19}}, kSquare, 0.14, 0.06, 4},
};

SynthSound RenderTune(const Tune& tune, uint32_t rate)
{
    // For the first tune this is 22050 * 2.0 * 4 = 176400 frames.
    const size_t frames = size_t(rate * tune.mBar * tune.mBars);
    std::vector<double> left(frames), right(frames);
    const double step = tune.mBar / tune.mSteps;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        const int chord = int(t / tune.mBar) % 4;
        const int note = int(t / step) % tune.mSteps;
        const double inNote = std::fmod(t, step);
        // The arpeggio cycles through the chord tones, lifts notes 6 and 7 of each group of eight
        // by an octave, and lifts everything by another octave. In the second tune's first bar,
        // note 6 gives 0 + 12 + 12 = 24, which is 1046.5 Hz.
        const int pitch = tune.mChords[chord][note % 3] + (note % 8 >= 6 ? 12 : 0) + 12;
        const double hz = 261.625565 * std::pow(2.0, pitch / 12.0);
        // Each note decays at 6/s, with ramps of about 3.3 ms at both ends.
        const double env = std::exp(-inNote * 6.0) * std::min(1.0, inNote * 300.0) *
                           std::min(1.0, (step - inNote) * 300.0);
        // The phase comes from hz*t, which jumps when the note changes; the envelope is at zero at
        // each note edge, so the jump stays silent.
        const double lead = tune.mLeadAmp * Oscillator(tune.mLead, hz * t) * env;
        // The bass is the chord's first tone two octaves down; -3 - 24 = -27 gives about 55 Hz.
        const double bassHz = 261.625565 * std::pow(2.0, (tune.mChords[chord][0] - 24) / 12.0);
        const double inBar = std::fmod(t, tune.mBar);
        // Ramps of 10 ms at each bar edge cover the jumps in pitch and phase between bars.
        const double bass = 0.25 * std::sin(2.0 * kPi * bassHz * t) * std::min(1.0, inBar * 100.0) *
                            std::min(1.0, (tune.mBar - inBar) * 100.0);
        const double beat = std::fmod(t, tune.mBar / 4);
        // A 60 Hz thump restarts at each quarter bar and decays at 30/s.
        const double pulse = tune.mPulseAmp * std::sin(2.0 * kPi * 60.0 * beat) * std::exp(-beat * 30.0);
        // The lead leans left and the bass leans right, while the pulse is equal on both sides.
        left[i] = lead * 0.8 + bass * 0.5 + pulse;
        right[i] = lead * 0.4 + bass * 0.8 + pulse;
    }
    SynthSound out;
    out.mChannels = 2;
    out.mRate = rate;
    // Frames are interleaved as left, right.
    out.mPcm.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        out.mPcm[2 * i] = ToPcm(left[i]);
        out.mPcm[2 * i + 1] = ToPcm(right[i]);
    }
    return out;
}

}

// Ids come out in the order of the kEffects table.
std::vector<std::string> SoundSynth::EffectIds()
{
    std::vector<std::string> ids;
    for (const Effect& e : kEffects)
        ids.push_back(e.mId);
    return ids;
}

std::string SoundSynth::FileBase(const std::string& soundId)
{
    // The prefix is removed only when it is present; "SOUND_POP" becomes "pop".
    std::string base = soundId.compare(0, 6, "SOUND_") == 0 ? soundId.substr(6) : soundId;
    for (char& c : base)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return base;
}

bool SoundSynth::MakeEffect(const std::string& soundId, SynthSound& out)
{
    for (const Effect& e : kEffects)
    {
        if (soundId != e.mId)
            continue;
        // The effect lasts until the latest layer ends; for SOUND_BONUSBALL that is 0.24 + 0.4 =
        // 0.64 s, which gives 14112 frames plus one.
        double length = 0.0;
        for (const Layer& layer : e.mLayers)
            length = std::max(length, layer.mStart + layer.mLength);
        std::vector<double> mix(size_t(length * kEffectRate) + 1);
        // Seeded from the id, so an effect renders the same samples every time; the layers draw in
        // turn from one continuing sequence.
        Noise noise(soundId);
        for (const Layer& layer : e.mLayers)
            RenderLayer(layer, kEffectRate, noise, mix);
        out.mChannels = 1;
        out.mRate = kEffectRate;
        // The loudest sample becomes 0.8, which is 25600.
        out.mPcm = Normalise(mix, 0.8);
        return true;
    }
    // An unknown id leaves out unchanged.
    return false;
}

bool SoundSynth::MakeMusic(int track, SynthSound& out)
{
    // Tracks 1 to 4 map to kTunes rows 0 to 3; any other track leaves out unchanged.
    if (track < 1 || track > 4)
        return false;
    out = RenderTune(kTunes[track - 1], kMusicRate);
    return true;
}

}
