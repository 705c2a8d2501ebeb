/*
 * Builds navigation meshes from small scenes and checks what queries, agents and obstacles then
 * make of them. A test places geometry in a NavWorld, calls Build, and asks through the static
 * NavMesh functions or the service itself; geometry has to be in place before Build, since that is
 * when it is gathered. The two fixtures at the end build one shared layout in SetUp, and each of
 * their tests gets a fresh copy. Expected positions carry tolerances because the mesh only
 * approximates the source surfaces.
 */
#include "NavWorld.h"

#include "platform/navigation/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rv {
namespace {

using test::NavLog;
using test::NavWorld;

TEST(NavMeshBuild, FloorBecomesMeshAndBlockersDoNot) {
    NavWorld w;
    w.Floor();
    // Spans 2 to 4 on x and z and 0 to 2 on y, which gives the sample points below their meaning.
    w.Box("crate", Vec3(3, 1, 3), Vec3(2, 2, 2));  // not walkable, not even its top
    ASSERT_TRUE(w.Build());
    EXPECT_GT(w.nav.polygonCount(), 0);

    NavMeshHit hit;
    // The query point floats 0.5 above the floor, so the hit must keep x and z and report the drop
    // as its distance.
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(-4, 0.5f, 2), hit, 1.0f));
    EXPECT_NEAR(hit.position.x, -4, 0.01f);
    EXPECT_NEAR(hit.position.z, 2, 0.01f);
    EXPECT_NEAR(hit.position.y, 0, 0.2f);
    EXPECT_NEAR(hit.distance, 0.5f, 0.2f);

    // Inside the crate, and on it: nothing within reach.
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(3, 0, 3), hit, 0.5f));
    // This point lies on the crate's top face; the floor is 2 m below, well outside the 0.5 reach.
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(3, 2, 3), hit, 0.5f));
    // Agents keep (most of) their radius from blockers: the floor ends short of the crate.
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(4.0f, 0, 3), hit, 1.0f));
    // The crate's face is at x = 4, so the nearest floor must start between 0.25 and 0.6 m away
    // from it.
    EXPECT_GT(hit.position.x, 4.25f);
    EXPECT_LT(hit.position.x, 4.6f);
    // Beyond the floor's edge.
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(14, 0, 0), hit, 1.0f));
}

// A negative scale on one axis reverses the winding of every triangle. If the facing came from
// vertex order alone, the floor's top would count as a ceiling and the build would find nothing to
// walk on.
TEST(NavMeshBuild, WalkableSourceFacesUpEvenWhenMirrored) {
    NavWorld w;
    GameObject* floor = w.Box("floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10), true);
    floor->transform()->SetLocalScale(Vec3(-1, 1, 1));
    ASSERT_TRUE(w.Build());
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(1, 0, 1), hit, 0.3f));
    EXPECT_NEAR(hit.position.y, 0, 0.2f);
}

TEST(NavMeshBuild, SlopesSteeperThanTheLimitAreNotFloor) {
    // A triangle-list ramp 2 m deep: a 1 m rise is 26.6 degrees, 1.6 m is 38.7 degrees.
    auto buildRamp = [](float rise, float maxSlope) {
        // Settings are fixed when the world is constructed, so each slope limit needs a world of
        // its own.
        NavMeshSettings settings;
        settings.agentMaxSlope = maxSlope;
        NavWorld w(settings);
        GameObject* o = w.scene.CreateObject("ramp");
        auto* s = o->AddComponent<NavMeshSource>();
        s->shape = NavMeshSourceShape::Mesh;
        s->vertices = {{-3, 0, -1}, {3, 0, -1}, {-3, rise, 1}, {3, rise, 1}};
        // Both triangles are wound so that their normals point up; for the first, the edges (0,
        // rise, 2) and (6, 0, 0) give the normal (0, 12, -6 * rise).
        s->indices = {0, 2, 1, 1, 2, 3};
        // The ramp is the only geometry, so Build succeeds exactly when the slope is accepted as
        // floor.
        return w.Build();
    };
    EXPECT_TRUE(buildRamp(1.0f, 45));
    // 26.6 degrees is over the limit of 20, which leaves no floor at all. The same ramp passed at
    // 45, so the limit alone decides.
    EXPECT_FALSE(buildRamp(1.0f, 20));
    EXPECT_FALSE(buildRamp(1.6f, 30));
    EXPECT_TRUE(buildRamp(1.6f, 45));
}

TEST(NavMeshBuild, NoWalkableFloorLogsOnceAndEverythingFailsSafely) {
    // Declared before the world so that it also hears whatever the world logs from construction
    // on.
    NavLog log;
    NavWorld w;
    w.Box("pillar", Vec3(0, 2, 0), Vec3(1, 4, 1));  // blocks only
    NavMeshAgent* agent = w.Agent("walker", Vec3(0, 0, 0));
    NavMeshObstacle* obstacle = w.BoxObstacle("crate", Vec3(2, 0.5f, 0), Vec3(1, 1, 1));

    EXPECT_FALSE(w.Build());
    EXPECT_FALSE(w.nav.hasMesh());
    EXPECT_EQ(log.Count("no navigation mesh"), 1);

    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath(Vec3(0), Vec3(5, 0, 5), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(0), hit, 10));
    // A raycast returns true when the way is blocked. Without a mesh it reports blocked, so a
    // caller never takes a missing mesh for a clear line.
    EXPECT_TRUE(NavMesh::Raycast(Vec3(0), Vec3(5, 0, 0), hit));
    EXPECT_FALSE(agent->SetDestination(Vec3(5, 0, 5)));
    EXPECT_FALSE(agent->CalculatePath(Vec3(5, 0, 5), path));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(agent->isOnNavMesh());
    // Frames must also run without a mesh: the obstacle has nothing to carve and the agent stays
    // where it was put.
    w.Tick(10);
    EXPECT_FALSE(obstacle->isCarved());
    EXPECT_EQ(agent->transform()->position(), Vec3(0));
    // Still the one line from Build; the failed queries and the ten ticks must not add their own.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(NavMeshBuild, BuildsWhenASceneLoadsAndDropsTheMeshWhenItUnloads) {
    NavWorld w;
    w.scene.SetBuildList({
        {"arena",
         [](Scene& s) {
             GameObject* floor = s.CreateObject("floor");
             floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
             floor->AddComponent<NavMeshSource>()->size = Vec3(20, 1, 20);
             GameObject* walker = s.CreateObject("walker");
             walker->transform()->SetPosition(Vec3(-5, 1, 0));  // placed on load, snapped down
             walker->AddComponent<NavMeshAgent>();
         }},
        {"void", [](Scene&) {}},
    });
    // No Build call here: NavWorld registers the service as a scene listener, and the load itself
    // triggers the build.
    ASSERT_TRUE(w.scene.LoadSceneNow(0));
    EXPECT_TRUE(w.nav.hasMesh());
    auto* agent = w.scene.FindObjectOfType<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->isOnNavMesh());
    // The walker was placed at y = 1, so a height near 0 shows that it was moved onto the mesh.
    EXPECT_NEAR(agent->transform()->position().y, 0, 0.2f);
    EXPECT_TRUE(agent->SetDestination(Vec3(5, 0, 0)));

    // Created after the first load, so it counts only what the switch to the empty scene logs.
    NavLog log;
    ASSERT_TRUE(w.scene.LoadSceneNow(1));
    // The old mesh must go with its scene; otherwise queries would still find the arena's floor.
    EXPECT_FALSE(w.nav.hasMesh());
    EXPECT_EQ(log.Count("no navigation mesh"), 1);
    w.Tick(3);
}

TEST(NavMeshBuild, WorkerCountDoesNotChangeTheMesh) {
    // Returns the polygon count and the path corners as one pair. They are compared exactly,
    // without tolerance, so even a rounding difference between worker counts fails the test.
    auto corners = [](int workers) {
        NavMeshSettings settings;
        settings.buildThreads = workers;
        NavWorld w(settings);
        w.Floor(30);
        // The wall covers x from -20 to 20 on a floor reaching from -30 to 30, so a path from z =
        // -20 to z = 25 has to go round one of its ends.
        w.Box("wall", Vec3(0, 1, 5), Vec3(40, 2, 0.5f));
        w.Box("crate", Vec3(-12, 1, -7), Vec3(3, 2, 3));
        EXPECT_TRUE(w.Build());
        NavMeshPath path;
        w.nav.CalculatePath(Vec3(-20, 0, -20), Vec3(3, 0, 25), path);
        return std::make_pair(w.nav.polygonCount(), path.corners);
    };
    const auto one = corners(1);
    // More than two corners means the route bends, so the comparisons below cover more than a
    // straight line.
    EXPECT_GT(one.second.size(), 2u);
    EXPECT_EQ(corners(4), one);
    EXPECT_EQ(corners(3), one);
}

TEST(NavMeshBuild, GathererAddsGeometry) {
    NavWorld w;
    // The gatherer runs during Build and adds to the same input as the scene's sources, so it has
    // to be set first.
    w.nav.SetGatherer([](Scene&, NavMeshBuildInput& input) {
        input.AddBox(Mat4(1), Vec3(20, -0.5f, 0), Vec3(6, 1, 6), NavMeshArea::Walkable);
    });
    // This floor ends at x = 5 and the gathered box covers 17 to 23, so only the gatherer can
    // explain a hit at x = 20.
    w.Floor(5);
    ASSERT_TRUE(w.Build());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(0, 0, 0), hit, 0.3f));
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(20, 0, 0), hit, 0.3f));
}

TEST(NavMeshBuild, DamagedInputIsSkippedNotFatal) {
    NavLog log;
    NavWorld w;
    NavMeshBuildInput input;
    input.AddBox(Mat4(1), Vec3(0, -0.5f, 0), Vec3(10, 1, 10), NavMeshArea::Walkable);
    const float nan = std::nanf("");
    input.AddTriangle(Vec3(nan, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), NavMeshArea::Walkable);
    input.indices.insert(input.indices.end(), {0, 1, 999});  // index out of range
    // Areas run parallel to the triangles, one entry per three indices, so the hand-made triangle
    // needs its own entry to keep the arrays in step.
    input.areas.push_back(NavMeshArea::Walkable);
    ASSERT_TRUE(w.nav.Build(input));
    // The NaN triangle and the one with index 999 are counted together in a single line.
    EXPECT_EQ(log.Count("2 build triangles dropped"), 1);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(0), hit, 0.3f));
}

// Floor -10..10 with a walled-in room around (5, 5) and an island at x = 20..26.
class NavMeshPathStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.Floor();
        w.Box("island", Vec3(23, -0.5f, 0), Vec3(6, 1, 6), true);
        // The room walls are centred 2 m from (5, 5) and are 4.4 m long, that is 4 m plus one wall
        // thickness, so they overlap at the corners and leave no gap.
        w.Box("room_w", Vec3(3, 1, 5), Vec3(0.4f, 2, 4.4f));
        w.Box("room_e", Vec3(7, 1, 5), Vec3(0.4f, 2, 4.4f));
        w.Box("room_s", Vec3(5, 1, 3), Vec3(4.4f, 2, 0.4f));
        w.Box("room_n", Vec3(5, 1, 7), Vec3(4.4f, 2, 0.4f));
        ASSERT_TRUE(w.Build());
    }
    NavWorld w;
};

TEST_F(NavMeshPathStatusTest, CompleteAcrossOpenFloor) {
    NavMeshPath path;
    // The straight line at x = -8 passes well clear of the room, so nothing forces a detour.
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(-8, 0, -8), Vec3(-8, 0, 8), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_NEAR(math::Distance(path.corners.front(), Vec3(-8, 0, -8)), 0, 0.2f);
    EXPECT_NEAR(math::Distance(path.corners.back(), Vec3(-8, 0, 8)), 0, 0.2f);
}

TEST_F(NavMeshPathStatusTest, PathAroundTheRoomBends) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(5, 0, 1), Vec3(5, 0, 9), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_GE(path.corners.size(), 4u);  // start, two corners of the room, end
    float length = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        length += math::Distance(path.corners[i - 1], path.corners[i]);
    }
    // The straight distance is 8 m, but the room blocks z from 2.8 to 7.2 on that line, so a real
    // detour must come out longer.
    EXPECT_GT(length, 9.0f);
}

TEST_F(NavMeshPathStatusTest, UnreachableTargetsArePartialToTheClosestReachablePoint) {
    struct Case {
        const char* name;
        Vec3 target;
        float maxEndDistance;  // how far the reachable end may be from the target
    };
    const Case cases[] = {
        {"walled-in room", Vec3(5, 0, 5), 3.0f},
        {"island", Vec3(21, 0, 0), 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshPath path;
        // A partial path still counts as success, so callers have to read the status to learn
        // whether the target is reached.
        ASSERT_TRUE(NavMesh::CalculatePath(Vec3(-5, 0, -5), c.target, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
        const Vec3 end = path.corners.back();
        EXPECT_GT(math::Distance(end, c.target), 1.0f);
        EXPECT_LT(math::Distance(end, c.target), c.maxEndDistance);
        // The end is itself reachable.
        EXPECT_EQ(w.PathStatus(Vec3(-5, 0, -5), end), NavMeshPathStatus::PathComplete);
    }
}

TEST_F(NavMeshPathStatusTest, OffMeshEndsAreInvalid) {
    const float nan = std::nanf("");
    const std::pair<Vec3, Vec3> cases[] = {
        {Vec3(0, 30, 0), Vec3(-5, 0, -5)},     // start far above
        {Vec3(-5, 0, -5), Vec3(100, 0, 100)},  // end far away
        {Vec3(-5, 0, -5), Vec3(nan, 0, 0)},
    };
    for (const auto& [from, to] : cases) {
        NavMeshPath path;
        // Filled beforehand so that a failed query has to clear the corners instead of leaving an
        // old path behind.
        path.corners = {Vec3(1)};
        EXPECT_FALSE(NavMesh::CalculatePath(from, to, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
        EXPECT_TRUE(path.corners.empty());
    }
}

TEST_F(NavMeshPathStatusTest, RaycastStopsAtWalls) {
    NavMeshHit hit;
    // False means that nothing stands between the two points.
    EXPECT_FALSE(NavMesh::Raycast(Vec3(-8, 0, -8), Vec3(-8, 0, 8), hit));
    ASSERT_TRUE(NavMesh::Raycast(Vec3(5, 0, 0), Vec3(5, 0, 9), hit));
    EXPECT_NEAR(hit.position.z, 3 - 0.2f - 0.4f, 0.3f);  // room wall less the agent radius
    // The normal points back along -z, towards the side the ray came from.
    EXPECT_LT(hit.normal.z, -0.9f);
}

// A sunken pool (floor at y = -1, x from 0 to 6) of restricted floor, left by
// restricted steps on its west side, |z| < 1, onto the walkable court.
class NavMeshRestrictedAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.Box("court_west", Vec3(-5, -0.5f, 0), Vec3(10, 1, 20), true);
        w.Box("court_east", Vec3(8, -0.5f, 0), Vec3(4, 1, 20), true);
        Restricted(w.Box("pool", Vec3(3, -1.5f, 0), Vec3(6, 1, 20), true));
        // Three nested boxes standing on the pool floor make the stairs. For k = 1 the top is at
        // -0.75 and the depth 1.05; for k = 3 they are -0.25 and 0.35. Each rise is 0.25,
        // including the last one up to the court at y = 0, and the highest step is next to the
        // court.
        for (int k = 1; k <= 3; ++k) {
            const float top = -1 + 0.25f * static_cast<float>(k);
            const float depth = 0.35f * static_cast<float>(4 - k);
            Restricted(
                w.Box("step", Vec3(depth / 2, (top - 1) / 2, 0), Vec3(depth, top + 1, 2), true));
        }
        ASSERT_TRUE(w.Build());
    }
    // Takes effect only if set before Build, which reads the sources.
    static void Restricted(GameObject* o) { o->GetComponent<NavMeshSource>()->restricted = true; }
    NavWorld w;
};

TEST_F(NavMeshRestrictedAreaTest, OnlyAllAreaQueriesFindRestrictedFloor) {
    NavMeshHit hit;
    // Without an area argument, restricted floor is left out, and the nearest walkable court is 3
    // m away.
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(3, -1, 5), hit, 0.5f));
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(3, -1, 5), hit, 0.5f, NavMeshAreas::All));
    EXPECT_NEAR(hit.position.y, -1, 0.2f);
    // Walkable floor is found either way.
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(-5, 0, 5), hit, 0.5f));
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(-5, 0, 5), hit, 0.5f, NavMeshAreas::All));
}

TEST_F(NavMeshRestrictedAreaTest, AllAreaPathsClimbOutByTheSteps) {
    NavMeshPath path;
    // Fails because the start is on restricted floor, which the default areas cannot match to the
    // mesh.
    EXPECT_FALSE(NavMesh::CalculatePath(Vec3(3, -1, 6), Vec3(-5, 0, 6), path));
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(3, -1, 6), Vec3(-5, 0, 6), path, NavMeshAreas::All));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    bool bySteps = false;
    for (const Vec3& c : path.corners) {
        // The steps cover |z| < 1 and x from 0 to 1.05; the bounds are a little wider because
        // corners need not lie exactly on them. A direct way out at z = 6 would mean climbing the
        // pool's 1 m side.
        bySteps = bySteps || (std::fabs(c.z) < 1.2f && c.x > -0.5f && c.x < 1.5f);
    }
    EXPECT_TRUE(bySteps);
}

TEST_F(NavMeshRestrictedAreaTest, AgentsDoNotPlanIntoRestrictedFloor) {
    NavMeshAgent* agent = w.Agent("walker", Vec3(-5, 0, 6));
    w.Tick();
    NavMeshPath path;
    ASSERT_TRUE(agent->CalculatePath(Vec3(-2, 0, 0), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_FALSE(agent->CalculatePath(Vec3(3, -1, 0), path));
    EXPECT_FALSE(agent->SetDestination(Vec3(3, -1, 0)));
    // The same trip works with all areas, so the agent was refused because of the area and not for
    // lack of a route.
    EXPECT_TRUE(NavMesh::CalculatePath(Vec3(-5, 0, 6), Vec3(3, -1, 0), path, NavMeshAreas::All));
}

}  // namespace
}  // namespace rv
