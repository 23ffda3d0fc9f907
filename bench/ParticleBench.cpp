// The particle library's cost per game update: 10,000 live data-driven
// particles updated (aim: within 1 ms, a tenth of an update), and drawn
// additively into a 1024 x 768 software canvas.
#include "Emitter.h"
#include "Particle.h"
#include "ParticleDesc.h"
#include "ParticleRandom.h"
#include "ParticleSystem.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "math/MersenneTwister.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

using namespace Lark;

constexpr int kParticles = 10000;

// A board's system holding one emitter of 10,000 sparks spread over the
// screen, moving, spinning, falling and fading by curves as a file's
// effects do. The emitter emits nothing more itself.
struct Scene
{
    // The 16 x 16 picture every particle draws, referenced by the particle description through the
    // shared image made below.
    MemoryImage spark;
    RefPtr<ParticleDesc> desc;
    RefPtr<EmitterDesc> emitterDesc;
    ParticleSystem board;
    // Seeded, so every run places and aims the 10,000 sparks the same way.
    MersenneTwister random{2024};

    Scene()
    {
        spark.Create(16, 16);
        uint32_t* bits = spark.GetBits();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Distance from the picture's centre as a fraction of 8 pixels: the centre pixels
                // give about 0.09 and alpha 232, (0, 7) gives 0.94 and alpha 15, and a corner
                // gives 1.33, clamped to alpha 0.
                const double d = std::hypot(x - 7.5, y - 7.5) / 8.0;
                const uint32_t alpha = uint32_t(255.0 * std::max(0.0, 1.0 - d));
                // Alpha in the top byte over white colour channels.
                bits[y * 16 + x] = (alpha << 24) | 0xFFFFFF;
            }
        spark.BitsChanged();
        SharedImageRef image;
        image.AssignImage(&spark);
        desc = new ParticleDesc(image);
        desc->mVelocityOverLife.SetConstant(1.0f);
        desc->mVelocityOverLife.SetValue(100, 0.2f);
        desc->mSizeOverLife.SetValue(100, 0.5f);
        desc->mSpinOverLife.SetValue(100, 0.0f);
        desc->mAlpha.SetValue(100, 0.0f);
        desc->mRed.SetValue(100, 64.0f);
        emitterDesc = new EmitterDesc("Bench");
        emitterDesc->AddParticleDesc(desc.Get());
        // With no particles emitted, the count stays at kParticles, which the items-processed
        // figures below rely on.
        emitterDesc->mNumber.SetConstant(0.0f);
        auto* emitter = new Emitter(emitterDesc.Get());
        board.AddParticle(emitter);
        for (int i = 0; i < kParticles; ++i)
        {
            auto* p = new Particle(desc.Get(), emitter);
            // A life of 1,073,741,824, far more than a benchmark run's updates.
            p->mLife = 1 << 30;
            p->mX = random.NextFloat(1024.0f);
            p->mY = random.NextFloat(768.0f);
            const float angle = random.NextFloat(6.2831853f);
            p->mDirectionX = std::cos(angle);
            // The y part is negated: an angle of pi / 2 gives a direction of (0, -1).
            p->mDirectionY = -std::sin(angle);
            p->mSpeed = 0.5f;
            p->mSpin = 0.05f;
            p->mWeight = 0.0001f;
            p->mMotionRandomness = 0.01f;
            p->mRotation = angle;
            p->mAdditive = true;
            emitter->AddParticle(p);
        }
    }
};

void BM_Update10000Particles(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.board.Update());
    // Items per second here is particles updated per second.
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Update10000Particles)->Unit(benchmark::kMicrosecond);

void BM_Draw10000ParticlesInSoftware(benchmark::State& state)
{
    Scene scene;
    scene.board.Update();
    MemoryImage canvas;
    canvas.Create(1024, 768);
    for (auto _ : state)
    {
        // Made inside the loop, so building the Graphics is part of each timed draw.
        Graphics g(&canvas);
        scene.board.Draw(&g);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Draw10000ParticlesInSoftware)->Unit(benchmark::kMillisecond);

}
