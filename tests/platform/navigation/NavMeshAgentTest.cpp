/*
 * Walks agents over a small navigation mesh one tick at a time and checks where they go, how they
 * turn and brake, and what they report. The fixture builds a bare floor before each test; a test
 * then adds agents, gives them destinations and ticks the world. Path state can be read as soon as
 * a destination is set, while position, rotation and velocity change with the ticks. Geometry
 * added later counts only after another Build. The last test runs two separate worlds and compares
 * them, so it does without the fixture.
 */
#include "NavWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rv {
namespace {

using test::NavLog;
using test::NavWorld;

// Distance on the ground plane. Height is left out because the mesh may lie a little off the
// floor; tests that care about it allow 0.15 m.
float Flat(const Vec3& a, const Vec3& b) {
    return math::Distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
}
// Degrees from +z towards +x, between -180 and 180: facing +z gives 0 and facing +x gives 90.
float Yaw(const Transform* t) {
    const Vec3 f = t->forward();
    return std::atan2(f.x, f.z) * math::kRad2Deg;
}

class NavMeshAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.Floor();
        ASSERT_TRUE(w.Build());
    }
    // Ticks until the agent has come to rest (or the time runs out).
    void RunUntilStill(NavMeshAgent* agent, float seconds = 15) {
        const int ticks = static_cast<int>(seconds / Time::kDefaultFixedDeltaTime);
        for (int i = 0; i < ticks; ++i) {
            w.Tick();
            // An agent starts from rest, so the first ticks are not judged; otherwise the wait
            // could end before the walk began. Running out of time is not a failure here, so
            // callers check the position afterwards.
            if (i > 10 && math::Length(agent->velocity()) < 1e-3f) {
                return;
            }
        }
    }
    NavWorld w;
};

TEST_F(NavMeshAgentTest, ArrivesWithinItsStoppingDistance) {
    for (float stop : {0.0f, 1.5f, 3.0f}) {
        SCOPED_TRACE(stop);
        NavMeshAgent* agent = w.Agent("walker", Vec3(-8, 0, -8));
        agent->stoppingDistance = stop;
        const Vec3 target(8, 0, 6);
        ASSERT_TRUE(agent->SetDestination(target));
        // No tick has passed yet: the path is found within SetDestination, and its length and
        // status can be read at once.
        EXPECT_FALSE(agent->pathPending());
        EXPECT_TRUE(agent->hasPath());
        EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
        // Nothing stands in the way, so the path is the straight line: 16 m by 14 m, about 21.3 m.
        EXPECT_NEAR(agent->remainingDistance(), Flat(Vec3(-8, 0, -8), target), 0.3f);

        float topSpeed = 0;
        // Same rule for rest as RunUntilStill, written out here to catch the top speed on the way.
        for (int i = 0; i < 750 && !(i > 10 && math::Length(agent->velocity()) < 1e-3f); ++i) {
            w.Tick();
            const Vec3 v = agent->velocity();
            topSpeed = std::max(topSpeed, math::Length(Vec3(v.x, 0, v.z)));
        }
        const float left = Flat(agent->transform()->position(), target);
        EXPECT_LE(left, stop + 0.15f);
        // With a stopping distance of 1.5 the agent must end between 0.5 and 1.65 m from the
        // target. With 0 this lower bound is -1 and holds anyway.
        EXPECT_GE(left, stop - 1.0f);  // braked near the stopping distance, not at the target
        EXPECT_LE(agent->remainingDistance(), stop + 0.15f);
        EXPECT_LT(math::Length(agent->velocity()), 0.01f);
        EXPECT_LE(topSpeed, agent->speed + 0.01f);
        // Together with the line above: the agent really gets up to speed but doesn't overshoot
        // it.
        EXPECT_GT(topSpeed, agent->speed * 0.9f);
        EXPECT_TRUE(agent->hasPath());
        w.scene.Destroy(agent->gameObject());
        // The destroy lands during this tick, so the next round's agent has the starting spot to
        // itself.
        w.Tick();
    }
}

TEST_F(NavMeshAgentTest, PartialDestinationEndsAtTheClosestReachablePoint) {
    // The four walls overlap at their corners and close off a room around (5, 0, 5) with no door.
    w.Box("room_w", Vec3(3, 1, 5), Vec3(0.4f, 2, 4.4f));
    w.Box("room_e", Vec3(7, 1, 5), Vec3(0.4f, 2, 4.4f));
    w.Box("room_s", Vec3(5, 1, 3), Vec3(4.4f, 2, 0.4f));
    w.Box("room_n", Vec3(5, 1, 7), Vec3(4.4f, 2, 0.4f));
    ASSERT_TRUE(w.Build());
    NavMeshAgent* agent = w.Agent("walker", Vec3(-5, 0, -5));
    // A target that can't be reached is still accepted; only the status tells that the path stops
    // short.
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 5)));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    // destination() keeps the point asked for, while the path ends outside the walls, whose outer
    // faces are 2.2 m from the room's centre.
    EXPECT_GT(Flat(agent->pathEndPosition(), agent->destination()), 1.0f);
    RunUntilStill(agent);
    EXPECT_LT(Flat(agent->transform()->position(), agent->pathEndPosition()), 0.2f);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshAgentTest, TurnsTowardItsMovementAtItsAngularSpeed) {
    NavMeshAgent* agent = w.Agent("walker", Vec3(0, 0, 0));
    agent->angularSpeed = 90;
    ASSERT_NEAR(Yaw(agent->transform()), 0, 1e-3f);
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));  // along +x: yaw 90
    w.Tick();
    const float firstTick = Yaw(agent->transform());
    EXPECT_GT(firstTick, 0.5f);
    // The most one tick may turn: 90 degrees a second over 0.02 s is 1.8 degrees.
    EXPECT_LE(firstTick, 90 * Time::kDefaultFixedDeltaTime + 0.01f);
    w.Tick(50);
    // Within about 8 degrees of +x. At 1.8 degrees a tick, the 51 ticks so far allow just under
    // 92, enough for the quarter turn.
    EXPECT_GT(agent->transform()->forward().x, 0.99f);

    NavMeshAgent* fixed = w.Agent("fixed", Vec3(0, 0, 4));
    fixed->updateRotation = false;
    const Quat before = fixed->transform()->rotation();
    ASSERT_TRUE(fixed->SetDestination(Vec3(8, 0, 4)));
    w.Tick(50);
    EXPECT_GT(fixed->transform()->position().x, 1.0f);
    EXPECT_EQ(fixed->transform()->rotation(), before);
}

TEST_F(NavMeshAgentTest, StoppedAndResetAgentsBrakeToAStop) {
    NavMeshAgent* agent = w.Agent("walker", Vec3(-8, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));
    w.Tick(60);
    ASSERT_GT(math::Length(agent->velocity()), 3.0f);

    agent->isStopped = true;
    w.Tick(50);
    EXPECT_LT(math::Length(agent->velocity()), 1e-3f);
    // Stopping only holds the agent; the path is kept, so clearing isStopped below is enough to
    // walk on without a new destination.
    EXPECT_TRUE(agent->hasPath());
    const float heldAt = agent->transform()->position().x;
    w.Tick(20);
    EXPECT_NEAR(agent->transform()->position().x, heldAt, 1e-3f);

    agent->isStopped = false;
    RunUntilStill(agent);
    EXPECT_LT(Flat(agent->transform()->position(), Vec3(8, 0, 0)), 0.15f);

    ASSERT_TRUE(agent->SetDestination(Vec3(-8, 0, 0)));
    w.Tick(60);
    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);
    // Path state clears at once, while the velocity takes some ticks to brake down.
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    w.Tick(50);
    EXPECT_LT(math::Length(agent->velocity()), 1e-3f);
}

TEST_F(NavMeshAgentTest, DisablingLeavesTheObjectAndEnablingSnapsItBack) {
    NavMeshAgent* agent = w.Agent("walker", Vec3(-8, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));
    w.Tick(40);
    // Takes the agent off the mesh and drops its path immediately, but leaves the object where it
    // stands.
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    const Vec3 leftAt = agent->transform()->position();
    w.Tick(40);
    EXPECT_EQ(agent->transform()->position(), leftAt);
    EXPECT_FALSE(agent->SetDestination(Vec3(8, 0, 0)));

    agent->transform()->SetPosition(Vec3(3, 0.8f, 3));  // hovering over the floor
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    // The old destination is not taken up again; the agent needs a new one.
    EXPECT_FALSE(agent->hasPath());
    EXPECT_NEAR(agent->transform()->position().x, 3, 0.01f);
    // Enabling alone brings the height down from 0.8 to the mesh, before any tick.
    EXPECT_NEAR(agent->transform()->position().y, 0, 0.15f);
    ASSERT_TRUE(agent->SetDestination(Vec3(3, 0, 8)));
    w.Tick(40);
    EXPECT_GT(agent->transform()->position().z, 4.0f);

    // Deactivating the object and destroying it leave the crowd as well.
    agent->gameObject()->SetActive(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    agent->gameObject()->SetActive(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    NavMeshAgent* other = w.Agent("other", Vec3(-3, 0, -3));
    ASSERT_TRUE(other->SetDestination(Vec3(3, 0, 8)));
    w.scene.Destroy(agent->gameObject());
    w.Tick(100);
    // The crowd has to go on moving the other agent after one of its members is gone.
    EXPECT_GT(other->transform()->position().z, 1.0f);
}

TEST_F(NavMeshAgentTest, BaseOffsetAndUpdatePositionShapeWhatTheObjectDoes) {
    NavMeshAgent* raised = w.Agent("raised", Vec3(-8, 0, 0));
    raised->baseOffset = 1.0f;
    ASSERT_TRUE(raised->SetDestination(Vec3(0, 0, 0)));
    w.Tick(10);
    // nextPosition() is the point on the mesh, without the offset; only the object is lifted.
    EXPECT_NEAR(raised->transform()->position().y, raised->nextPosition().y + 1.0f, 1e-4f);

    NavMeshAgent* ghost = w.Agent("ghost", Vec3(-8, 0, 4));
    ghost->updatePosition = false;
    const Vec3 start = ghost->transform()->position();
    ASSERT_TRUE(ghost->SetDestination(Vec3(0, 0, 4)));
    w.Tick(50);
    EXPECT_EQ(ghost->transform()->position(), start);
    // The agent itself has walked more than 2 m from x = -8 while its object stayed put.
    EXPECT_GT(ghost->nextPosition().x, -6.0f);
    ghost->updatePosition = true;
    // One tick is enough for the object to jump to where the agent has got to.
    w.Tick();
    EXPECT_NEAR(ghost->transform()->position().x, ghost->nextPosition().x, 1e-4f);
}

TEST_F(NavMeshAgentTest, MovedObjectsAndWarpsPlaceTheAgentAgain) {
    NavMeshAgent* agent = w.Agent("walker", Vec3(-8, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));
    w.Tick(30);
    agent->transform()->SetPosition(Vec3(0, 0, -8));  // moved by someone else
    w.Tick();
    // The tick notices that the object is no longer where the agent left it and takes the new
    // place over. The tolerance leaves room for the step walked in the same tick.
    EXPECT_LT(Flat(agent->nextPosition(), Vec3(0, 0, -8)), 0.2f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(math::Length(agent->velocity()), 3.0f);  // walks on, no restart
    // The path now runs from the new place: 8 m by 8 m, about 11.3 m.
    EXPECT_NEAR(agent->remainingDistance(), Flat(Vec3(0, 0, -8), Vec3(8, 0, 0)), 0.5f);

    EXPECT_TRUE(agent->Warp(Vec3(-5, 1, 5)));
    // Unlike a moved transform, a warp gives up the path. It also takes effect without a tick.
    EXPECT_FALSE(agent->hasPath());
    EXPECT_LT(Flat(agent->transform()->position(), Vec3(-5, 0, 5)), 1e-3f);
    EXPECT_NEAR(agent->transform()->position().y, 0, 0.15f);

    // Too far off the floor to find any mesh, so the call fails and the agent keeps its place.
    EXPECT_FALSE(agent->Warp(Vec3(50, 0, 50)));
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(Flat(agent->transform()->position(), Vec3(-5, 0, 5)), 1e-3f);
}

TEST_F(NavMeshAgentTest, AgentAwayFromTheMeshWaitsAndJoinsOnceNear) {
    NavLog log;
    NavMeshAgent* agent = w.Agent("lost", Vec3(40, 0, 0));
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination(Vec3(0, 0, 0)));
    w.Tick(20);
    EXPECT_EQ(agent->transform()->position(), Vec3(40, 0, 0));
    // One line in all for the failed placing, the refused destination and twenty ticks of waiting.
    EXPECT_EQ(log.Count("is not near the navigation mesh"), 1);
    agent->transform()->SetPosition(Vec3(2, 0, 2));
    // The tick retries the placing by itself; nobody has to enable the agent again.
    w.Tick();
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->SetDestination(Vec3(0, 0, 0)));
}

TEST_F(NavMeshAgentTest, BadInputIsRefusedAndLoggedOnce) {
    NavLog log;
    const float nan = std::nanf("");
    NavMeshAgent* agent = w.Agent("walker", Vec3(-8, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));

    // Not a number: refused, the walk goes on.
    EXPECT_FALSE(agent->SetDestination(Vec3(nan, 0, 0)));
    EXPECT_FALSE(agent->SetDestination(Vec3(0, nan, 0)));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_LT(Flat(agent->destination(), Vec3(8, 0, 0)), 0.01f);
    EXPECT_FALSE(agent->Warp(Vec3(nan, 0, 0)));
    NavMeshPath path;
    EXPECT_FALSE(agent->CalculatePath(Vec3(nan, 0, 0), path));
    // Four refused calls through three different methods share a single line.
    EXPECT_EQ(log.Count("not a number"), 1);

    // Far from the mesh: no path at all.
    EXPECT_FALSE(agent->SetDestination(Vec3(60, 0, 60)));
    EXPECT_FALSE(agent->SetDestination(Vec3(60, 0, 61)));
    // A finite target far from the mesh replaces the walk with no path, whereas one that is not a
    // number leaves the walk as it was.
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_EQ(log.Count("is not near the navigation mesh; no path"), 1);

    // Impossible settings: safe values, one line, no harm to the walk.
    agent->speed = nan;
    agent->acceleration = -4;
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));
    w.Tick(30);
    EXPECT_TRUE(math::IsFinite(agent->transform()->position()));
    // Both bad settings are covered by one line, however many ticks use them.
    EXPECT_EQ(log.Count("safe value"), 1);

    agent->SetEnabled(false);
    EXPECT_FALSE(agent->SetDestination(Vec3(8, 0, 0)));
    EXPECT_FALSE(agent->SetDestination(Vec3(8, 0, 1)));
    EXPECT_EQ(log.Count("which is disabled"), 1);
}

TEST_F(NavMeshAgentTest, CalculatePathLeavesTheAgentsOwnPathAlone) {
    NavMeshAgent* agent = w.Agent("walker", Vec3(-8, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));
    NavMeshPath path;
    ASSERT_TRUE(agent->CalculatePath(Vec3(-8, 0, 8), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // The path starts from where the agent stands, not from its destination.
    EXPECT_LT(Flat(path.corners.front(), Vec3(-8, 0, 0)), 0.01f);
    EXPECT_LT(Flat(path.corners.back(), Vec3(-8, 0, 8)), 0.01f);
    EXPECT_LT(Flat(agent->destination(), Vec3(8, 0, 0)), 0.01f);
    w.Tick(30);
    // Still on its way along +x, so the query towards z = 8 has not steered it.
    EXPECT_GT(agent->transform()->position().x, -7.0f);
}

TEST_F(NavMeshAgentTest, RebuildingTheMeshKeepsAgentsWalking) {
    NavMeshAgent* agent = w.Agent("walker", Vec3(-8, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));
    w.Tick(20);
    ASSERT_TRUE(w.Build());
    // Checked with no tick in between: agents and their paths must come through the rebuild
    // itself.
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->hasPath());
    RunUntilStill(agent);
    EXPECT_LT(Flat(agent->transform()->position(), Vec3(8, 0, 0)), 0.15f);
}

// Six agents crossing each other in a room with a pillar.
std::vector<Vec3> CrossingRun() {
    // A world of its own for each call, so nothing can carry over from one run to the next.
    NavWorld w;
    w.Floor();
    w.Box("pillar", Vec3(0, 1, 0), Vec3(2, 2, 2));
    EXPECT_TRUE(w.Build());
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        // Starts lie 60 degrees apart on a circle of 7 m, each aiming at the opposite point: agent
        // 1 goes from about (3.5, 6.1) to (-3.5, -6.1). The straight lines all meet in the pillar,
        // so the agents have to get round it and each other.
        const float a = static_cast<float>(i) * math::kPi / 3;
        const Vec3 from(std::cos(a) * 7, 0, std::sin(a) * 7);
        agents.push_back(w.Agent("agent" + std::to_string(i), from));
        agents.back()->SetDestination(-from);
    }
    // Ends before they arrive, since the targets are again 7 m from the centre and the check below
    // wants less than 6.5.
    w.Tick(150);
    std::vector<Vec3> out;
    for (NavMeshAgent* a : agents) {
        out.push_back(a->transform()->position());
    }
    return out;
}

TEST(NavMeshAgentDeterminism, SameSceneGivesTheSamePositions) {
    const std::vector<Vec3> first = CrossingRun();
    const std::vector<Vec3> second = CrossingRun();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i], second[i]) << "agent " << i;
        // Agents that never left their starts would match between runs as well, so this makes sure
        // the comparison means something.
        EXPECT_LT(math::Length(Vec3(first[i].x, 0, first[i].z)), 6.5f) << "agent " << i << " moved";
    }
}

}  // namespace
}  // namespace rv
