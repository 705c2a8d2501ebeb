// Navigation costs: building a 60 x 60 arena, one crowd tick with 12 and 48
// agents walking to random targets, the same 12-agent tick on raw Detour
// (what the component layer costs), carving an obstacle on and off, and a
// tick beside many carved obstacles at rest (their cost should be none).
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/detail/ServiceAccess.h"
#include "platform/scene/Scene.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace rv {
namespace {

// Simulated seconds for each tick, in both the service runs and the raw Detour run, so 100 warm-up
// ticks are 2 s of walking.
constexpr float kStep = 0.02f;
// Half the side of the square arena, which is centred on the origin. The floor, the walls and the
// range of random points are all derived from it.
constexpr float kHalf = 30.0f;
constexpr float kArrived = 0.5f;

GameObject* StaticBox(Scene& scene, const Vec3& center, const Vec3& size, bool walkable) {
    GameObject* o = scene.CreateObject("static");
    o->transform()->SetPosition(center);
    auto* s = o->AddComponent<NavMeshSource>();
    s->size = size;
    s->walkable = walkable;
    return o;
}

// Floor, perimeter walls, two inner walls and six carving obstacles.
void MakeArena(Scene& scene) {
    // The floor is 1 high and centred at y = -0.5, so its top lies at y = 0, the height
    // RandomPoint uses. The walls are 2 high and centred at y = 1, so they stand on it.
    StaticBox(scene, Vec3(0, -0.5f, 0), Vec3(2 * kHalf, 1, 2 * kHalf), true);
    StaticBox(scene, Vec3(0, 1, kHalf), Vec3(2 * kHalf, 2, 0.5f), false);
    StaticBox(scene, Vec3(0, 1, -kHalf), Vec3(2 * kHalf, 2, 0.5f), false);
    StaticBox(scene, Vec3(kHalf, 1, 0), Vec3(0.5f, 2, 2 * kHalf), false);
    StaticBox(scene, Vec3(-kHalf, 1, 0), Vec3(0.5f, 2, 2 * kHalf), false);
    StaticBox(scene, Vec3(-10, 1, 8), Vec3(16, 2, 0.5f), false);
    StaticBox(scene, Vec3(12, 1, -6), Vec3(0.5f, 2, 18), false);
    const Vec3 spots[6] = {{-20, 0.5f, -20}, {0, 0.5f, -18}, {20, 0.5f, 18},
                           {-18, 0.5f, 20},  {4, 0.5f, 4},   {22, 0.5f, -20}};
    for (int i = 0; i < 6; ++i) {
        GameObject* o = scene.CreateObject("obstacle");
        o->transform()->SetPosition(spots[i]);
        auto* ob = o->AddComponent<NavMeshObstacle>();
        // Boxes and cylinders alternate, so both carving shapes are part of the arena, three of
        // each.
        if (i % 2 == 0) {
            ob->SetSize(Vec3(2, 1, 2));
        } else {
            ob->SetShape(NavMeshObstacleShape::Cylinder);
            ob->SetRadius(0.8f);
        }
    }
}

// Stays 2 units inside the edge, so x and z run from -28 to 28. The point may still fall in an
// inner wall or an obstacle, so callers that need a place on the mesh must look one up.
Vec3 RandomPoint(std::mt19937& rng) {
    std::uniform_real_distribution<float> d(-kHalf + 2, kHalf - 2);
    return Vec3(d(rng), 0, d(rng));
}

// Leaves height out, since targets may be raw points at y = 0 while an agent's own height comes
// from the mesh.
float Flat(const Vec3& a, const Vec3& b) {
    return math::Distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
}

void Medians(benchmark::internal::Benchmark* b) {
    b->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

// Argument: build workers (0 = the default, up to 4).
void BM_NavMeshBuildArena(benchmark::State& state) {
    Scene scene;
    NavMeshSettings settings;
    settings.buildThreads = static_cast<int>(state.range(0));
    NavMeshService nav(settings);
    MakeArena(scene);
    for (auto _ : state) {
        benchmark::DoNotOptimize(nav.Build(scene));
    }
    state.counters["polygons"] = static_cast<double>(nav.polygonCount());
}
// Unit comes after Apply because Medians sets microseconds and the later call wins. Real time is
// used because a build may spread over worker threads, whose work the main thread's CPU time would
// not show.
BENCHMARK(BM_NavMeshBuildArena)
    ->Arg(1)
    ->Arg(0)
    ->Apply(Medians)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Agents with targets; arrived ones get a new random target (same rule in both variants).
struct Walkers {
    // Parallel arrays: targets[i] belongs to agents[i].
    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> targets;
};

// Retries until `count` samples have landed on the mesh, so the mesh must be built before the
// call; without one the loop would not end.
Walkers SpawnWalkers(Scene& scene, NavMeshService& nav, int count, std::mt19937& rng) {
    Walkers w;
    while (static_cast<int>(w.agents.size()) < count) {
        NavMeshHit hit;
        if (!nav.SamplePosition(RandomPoint(rng), hit, 0.5f)) {
            continue;
        }
        GameObject* o = scene.CreateObject("walker");
        o->transform()->SetPosition(hit.position);
        w.agents.push_back(o->AddComponent<NavMeshAgent>());
        // The first target is the agent's own starting place, so it counts as arrived and the
        // first Retarget sends it off.
        w.targets.push_back(hit.position);
    }
    return w;
}

void Retarget(Walkers& w, std::mt19937& rng) {
    for (size_t i = 0; i < w.agents.size(); ++i) {
        NavMeshAgent* a = w.agents[i];
        // An agent without a path gets a new target at once, however far the old one is. Otherwise
        // the flat distance decides: at (3, 0, 4) with target (3, 0, 4.4) it is 0.4, below 0.5, so
        // the agent has arrived.
        if (!a->hasPath() || Flat(a->transform()->position(), w.targets[i]) < kArrived) {
            w.targets[i] = RandomPoint(rng);
            a->SetDestination(w.targets[i]);
        }
    }
}

void BM_CrowdTick(benchmark::State& state) {
    Scene scene;
    NavMeshService nav;
    MakeArena(scene);
    nav.Build(scene);
    std::mt19937 rng(7);
    Walkers w = SpawnWalkers(scene, nav, static_cast<int>(state.range(0)), rng);
    for (int i = 0; i < 100; ++i) {  // get everyone walking
        Retarget(w, rng);
        nav.PhysicsStep(kStep);
    }
    for (auto _ : state) {
        // Retargeting is timed with the step here and in the raw variant, so the two loops cover
        // the same work.
        Retarget(w, rng);
        nav.PhysicsStep(kStep);
    }
}
BENCHMARK(BM_CrowdTick)->Arg(12)->Arg(48)->Apply(Medians);

// The same walk straight on DetourCrowd, on the service's mesh.
void BM_RawDetourCrowdTick(benchmark::State& state) {
    Scene scene;
    NavMeshService nav;
    MakeArena(scene);
    nav.Build(scene);
    // The mesh and query still belong to `nav`. The crowd is declared after it and so is destroyed
    // first, while the mesh it points into still exists.
    detail::NavMeshData* data = detail::NavMeshServiceAccess::Data(nav);
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(count, 0.8f, data->navMesh.get());
    crowd->getEditableFilter(0)->setIncludeFlags(detail::kWalkFlag);
    // The zeroed fields matter: query filter type 0 selects the filter whose flags were just set.
    dtCrowdAgentParams params{};
    params.radius = 0.4f;
    params.height = 1.8f;
    params.maxAcceleration = 8;
    params.maxSpeed = 3.5f;
    // Both ranges scale with the radius: 0.4 gives 4.8 for neighbours and 12 for path shortening.
    params.collisionQueryRange = params.radius * 12;
    params.pathOptimizationRange = params.radius * 30;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;

    std::mt19937 rng(7);
    // Half extents, so the search box is 2 x 3.6 x 2 around the point.
    const float ext[3] = {1, 1.8f, 1};
    auto nearest = [&](const Vec3& p, dtPolyRef& ref, Vec3& out) {
        // Cleared first, so a search that finds nothing reads as a miss.
        ref = 0;
        data->query->findNearestPoly(&p[0], ext, &data->filter, &ref, &out[0]);
        return ref != 0;
    };
    std::vector<Vec3> targets;
    while (static_cast<int>(targets.size()) < count) {
        dtPolyRef ref = 0;
        Vec3 at{0};
        if (nearest(RandomPoint(rng), ref, at)) {
            // A new crowd fills its slots in order, so agent i matches targets[i]; `retarget`
            // relies on this.
            crowd->addAgent(&at[0], &params);
            targets.push_back(at);
        }
    }
    auto retarget = [&] {
        for (int i = 0; i < count; ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            const Vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
            if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || Flat(at, targets[i]) < kArrived) {
                targets[i] = RandomPoint(rng);
                dtPolyRef ref = 0;
                Vec3 onMesh{0};
                if (nearest(targets[i], ref, onMesh)) {
                    crowd->requestMoveTarget(i, ref, &onMesh[0]);
                }
            }
        }
    };
    for (int i = 0; i < 100; ++i) {
        retarget();
        crowd->update(kStep, nullptr);
    }
    for (auto _ : state) {
        retarget();
        crowd->update(kStep, nullptr);
    }
}
BENCHMARK(BM_RawDetourCrowdTick)->Arg(12)->Apply(Medians);

// One obstacle switched on, carved, switched off, carved out: two tile rebuilds.
void BM_ObstacleToggle(benchmark::State& state) {
    Scene scene;
    NavMeshService nav;
    MakeArena(scene);
    nav.Build(scene);
    std::mt19937 rng(7);
    Walkers w = SpawnWalkers(scene, nav, 12, rng);
    GameObject* o = scene.CreateObject("ball");
    o->transform()->SetPosition(Vec3(-5, 0.25f, -5));
    auto* ball = o->AddComponent<NavMeshObstacle>();
    ball->SetShape(NavMeshObstacleShape::Cylinder);
    ball->SetRadius(0.25f);
    ball->SetHeight(0.5f);
    for (auto _ : state) {
        // Each state needs its own step, or the service would never see the obstacle off. One
        // iteration therefore holds two full ticks with 12 walkers as well as the carving.
        ball->SetEnabled(false);
        Retarget(w, rng);
        nav.PhysicsStep(kStep);
        ball->SetEnabled(true);
        Retarget(w, rng);
        nav.PhysicsStep(kStep);
    }
}
BENCHMARK(BM_ObstacleToggle)->Apply(Medians);

// One navigation tick with no agents beside `range(0)` carved balls at rest.
void BM_ObstaclesAtRest(benchmark::State& state) {
    Scene scene;
    NavMeshService nav;
    MakeArena(scene);
    nav.Build(scene);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject* o = scene.CreateObject("ball");
        // Rows of 20, 2.5 apart: ball 45 has column 5 and row 2, so it lies at x = -12.5, z = -20.
        o->transform()->SetPosition(Vec3(-25 + 2.5f * (i % 20), 0.25f, -25 + 2.5f * (i / 20)));
        auto* ball = o->AddComponent<NavMeshObstacle>();
        ball->SetShape(NavMeshObstacleShape::Cylinder);
        ball->SetRadius(0.25f);
        ball->SetHeight(0.5f);
    }
    // Gives the service one untimed step to take in the new balls, so the loop measures them at
    // rest.
    nav.PhysicsStep(kStep);
    for (auto _ : state) {
        nav.PhysicsStep(kStep);
    }
}
// The run with 0 balls is the baseline, still with the arena's own six obstacles; the difference
// to 200 is what the resting balls cost.
BENCHMARK(BM_ObstaclesAtRest)->Arg(0)->Arg(200)->Apply(Medians);

}  // namespace
}  // namespace rv
