// Collision step costs: one broad-phase and contact step of a busy level,
// and the 300 steps that the paddle's guide predicts for one ball.
#include "Ball.h"
#include "CollisionMgr.h"
#include "Line.h"
#include "Peg.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace Lark;

// Four walls and 96 pegs in a grid: 100 fixed shapes.
struct Level
{
    CollisionMgr mgr;
    // These vectors hold the references; mgr is only given raw pointers.
    std::vector<RefPtr<PhysObj>> fixed;
    std::vector<RefPtr<Ball>> balls;

    Level()
    {
        // Each row is x1, y1, x2, y2: the left, top, right and bottom sides of an 800 x 600 box.
        const float walls[4][4] = {{0, 600, 0, 0}, {0, 0, 800, 0}, {800, 0, 800, 600}, {800, 600, 0, 600}};
        for (const auto& w : walls)
            Add(RefPtr<PhysObj>(new Line(w[0], w[1], w[2], w[3])));
        for (int i = 0; i < 96; ++i)
        {
            RefPtr<Peg> peg(new Peg());
            peg->SetRadius(12.0f);
            // Twelve columns, eight rows: i = 13 gives (120, 155), and i = 95 gives (720, 485).
            Vec2 c(60.0f + 60.0f * static_cast<float>(i % 12), 100.0f + 55.0f * static_cast<float>(i / 12));
            peg->SetPosition(&c);
            Add(peg);
        }
    }

    void Add(const RefPtr<PhysObj>& obj)
    {
        fixed.push_back(obj);
        mgr.AddObject(obj.Get());
    }

    void AddBall(float x, float vx)
    {
        RefPtr<Ball> ball(new Ball());
        // Balls start at y 40, above the first row of pegs at y 100.
        Vec2 p(x, 40.0f);
        ball->SetVelocity(vx, 0.0f);
        ball->SetPosition(&p);
        balls.push_back(ball);
        mgr.AddObject(ball.Get());
    }

    // Every ball moves first, and then mgr updates once over all the shapes.
    void Step()
    {
        for (const RefPtr<Ball>& b : balls)
        {
            b->BeginStep();
            b->Update();
            b->EndStep();
        }
        mgr.Update();
    }
};

void BM_CollisionUpdate(benchmark::State& state)
{
    Level level;
    level.AddBall(200.0f, 2.0f);
    level.AddBall(400.0f, -1.0f);
    level.AddBall(610.0f, 0.5f);
    for (auto _ : state)
        level.Step();
}
BENCHMARK(BM_CollisionUpdate);

void BM_GuidePath300Steps(benchmark::State& state)
{
    Level level;
    level.AddBall(400.0f, 3.0f);
    // The ball is never reset, so each iteration carries on from where the last one left it.
    for (auto _ : state)
    {
        for (int i = 0; i < 300; ++i)
            level.Step();
    }
}
BENCHMARK(BM_GuidePath300Steps)->Unit(benchmark::kMicrosecond);

}
