// 2D physics step cost: 1,000 dynamic bodies, one fixed step (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_runtime.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

using namespace Engine;

namespace {

struct World {
    std::unique_ptr<Runtime> runtime = Bench::MakeRuntime();
    World() { PhysicsWorld::Current().SetAutoSimulation(false); }
};

// `count` boxes and circles (0.9 across) in a grid `spacing` apart, with a floor under them when asked.
void Fill(int count, bool floor, float spacing) {
    if (floor) {
        SceneObject* g = SceneObject::Create("Floor");
        g->transform()->SetPosition({0, -1, 0});
        g->Add<BoxCollider2D>()->SetSize({100, 1});
    }
    const int columns = 40;
    for (int i = 0; i < count; ++i) {
        SceneObject* o = SceneObject::Create("Body");
        float x = -20.0f * spacing + static_cast<float>(i % columns) * spacing;
        float y = static_cast<float>(i / columns) * spacing;
        o->transform()->SetPosition({x, y, 0});
        o->Add<Rigidbody2D>();
        if (i % 2 == 0)
            o->Add<BoxCollider2D>()->SetSize({0.9f, 0.9f});
        else
            o->Add<CircleCollider2D>()->SetRadius(0.45f);
    }
}

// Bodies in the air: integration, broad phase and the write-back to 1,000 transforms.
void BM_Step1000Falling(benchmark::State& state) {
    World w;
    Fill(1000, false, 1.5f);
    PhysicsWorld::Current().Simulate(0.02f);
    for (auto _ : state) PhysicsWorld::Current().Simulate(0.02f);
    state.counters["bodies"] = PhysicsWorld::Current().bodyCount();
}
BENCHMARK(BM_Step1000Falling)->Unit(benchmark::kMillisecond);

// A settled pile: every body in contact, every pair in the enter/stay bookkeeping.
void BM_Step1000Pile(benchmark::State& state) {
    World w;
    Fill(1000, true, 1.05f);
    for (int i = 0; i < 300; ++i) PhysicsWorld::Current().Simulate(0.02f);
    for (auto _ : state) PhysicsWorld::Current().Simulate(0.02f);
    state.counters["pairs"] = PhysicsWorld::Current().touchingPairCount();
}
BENCHMARK(BM_Step1000Pile)->Unit(benchmark::kMillisecond);

// A query with 1,000 bodies in the world: the sync of moved transforms dominates.
void BM_OverlapPointAmong1000(benchmark::State& state) {
    World w;
    Fill(1000, true, 1.05f);
    for (int i = 0; i < 50; ++i) PhysicsWorld::Current().Simulate(0.02f);
    for (auto _ : state) benchmark::DoNotOptimize(Physics2D::OverlapPoint({0.1f, 0.1f}));
}
BENCHMARK(BM_OverlapPointAmong1000)->Unit(benchmark::kMicrosecond);

// The drawing panel rebuilds its stroke's outline every frame while the finger moves: a stroke
// of `n` resampled points (each stored twice) as one polygon, split and handed to Box2D, then
// the frame's step.
void BM_StrokeOutlineRebuild(benchmark::State& state) {
    World w;
    const int n = static_cast<int>(state.range(0));
    std::vector<Vector2> pts;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) * 0.2f;
        Vector2 p{t, std::sin(t * 0.7f) * 2.0f};
        pts.push_back(p);
        pts.push_back(p);
    }
    // The outline: the right side from the end back to the start, then the left side.
    std::vector<Vector2> front, back;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vector2 d = pts[i] - pts[i + 1];
        Vector2 nrm = Vector2{d.y, -d.x}.Normalized() * 0.15f;
        front.insert(front.begin(), pts[i] - nrm);
        back.push_back(pts[i] + nrm);
        if (i + 2 == pts.size()) {
            front.insert(front.begin(), pts[i + 1] - nrm);
            back.push_back(pts[i + 1] + nrm);
        }
    }
    front.insert(front.end(), back.begin(), back.end());
    SceneObject* line = SceneObject::Create("Line");
    auto* poly = line->Add<PolygonCollider2D>();
    std::vector<Vector2> longer = front;
    longer.push_back(front.back() + Vector2{0.01f, -0.2f});  // the stroke grew: a real rebuild
    bool flip = false;
    for (auto _ : state) {
        poly->SetPoints((flip = !flip) ? longer : front);
        PhysicsWorld::Current().Simulate(0.02f);
    }
    state.counters["outline"] = static_cast<double>(front.size());
    state.counters["pieces"] = poly->shapeCount();
}
BENCHMARK(BM_StrokeOutlineRebuild)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
