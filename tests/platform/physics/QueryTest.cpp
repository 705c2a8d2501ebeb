/*
 * Places boxes and balls at known spots and checks what the static Physics queries answer: rays,
 * line casts, sphere sweeps and sphere overlaps. Most tests build a scene with the fixture's
 * helpers, query it at once and compare names or distances that can be worked out from the layout.
 * The two tests at the end also step the world, because layer changes and scale changes show in
 * how bodies move or in the size a collider has after a step. Objects are told apart by name, and
 * result lists are compared whole, so order counts as much as content.
 */
#include "PhysicsFixture.h"

#include <limits>

namespace rv::physics_test {
namespace {

using QueryTest = PhysicsTest;

// Keeps the order of the hits, so comparing the result also checks how the query sorted them.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) {
        out.push_back(h.collider->gameObject()->name());
    }
    return out;
}

TEST_F(QueryTest, RaycastReportsTheFirstHitWithItsColliderBodyPointNormalAndDistance) {
    StaticBox("Near", {0, 0, 5}, {2, 2, 1});
    StaticBox("Far", {0, 0, 9}, {2, 2, 1});
    GameObject* ball = Ball("Ball", {0, 0, 2}, 0.5f);
    Body(ball)->SetUseGravity(false);
    RaycastHit hit;
    // The direction has length 3, yet the distance must come out in world units: the ball's
    // surface is at 2 - 0.5 = 1.5, not 0.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 3}, hit));  // direction need not be unit
    EXPECT_EQ(hit.collider, ball->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, Body(ball));
    EXPECT_EQ(hit.transform, ball->transform());
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);

    // The length limit of 1 ends before the ball's surface at 1.5.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1.0f));  // too short
    // Cast backwards from z = 10, so Far's face at 9.5 comes first. It has no rigidbody, which
    // must clear the one left in the hit by the earlier ray.
    ASSERT_TRUE(Physics::Linecast({0, 0, 10}, {0, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Far");
    EXPECT_EQ(hit.rigidbody, nullptr);

    // The front surfaces lie at 1.5, 4.5 and 8.5. The ball was created last but is nearest, so
    // creation order would fail here.
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})),
              (std::vector<std::string>{"Ball", "Near", "Far"}));
}

// The front faces along the ray are Zone at 1, Ghost at 1.9, Enemy at 2.5 and Wall at 5.5. Each
// cast changes one filter, and the nearest box that still passes shows which filter applied.
TEST_F(QueryTest, LayerMasksAndTriggersFilterQueries) {
    GameObject* enemy = StaticBox("Enemy", {0, 0, 3}, {1, 1, 1});
    enemy->SetLayer(9);
    GameObject* zone = StaticBox("Zone", {0, 0, 1.5f}, {1, 1, 1});
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    GameObject* ghost = StaticBox("Ghost", {0, 0, 2}, {1, 1, 0.2f});
    ghost->SetLayer(kIgnoreRaycastLayer);
    StaticBox("Wall", {0, 0, 6}, {1, 1, 1});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), enemy);  // trigger and ignore-raycast skipped
    // Taking bit 9 out of the mask removes Enemy, which leaves Wall as the next solid box.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity,
                                 kDefaultRaycastLayers & ~(1u << 9)));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Wall");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity,
                                 kDefaultRaycastLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject(), zone);
    // The wider mask lets Ghost in, but the trigger setting is back at its default, so Zone in
    // front of it is still skipped.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, kAllLayers));
    EXPECT_EQ(hit.collider->gameObject(), ghost);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, 1u << 20));
}

TEST_F(QueryTest, UpwardSweepReportsOverlappedCollidersAndCollidersHighAbove) {
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});  // under the centre: overlapped
    StaticBox("Crate", {3, 1, 0}, {1, 1, 1});        // within 6 of the centre
    StaticBox("Roof", {4, 400, 0}, {1, 1, 1});       // far above, within the column
    StaticBox("Outside", {9, 400, 0}, {1, 1, 1});    // far above, outside the column
    StaticBox("Below", {0, -20, 0}, {1, 1, 1});      // under the floor, behind the sweep
    GameObject* ball = Ball("Ball", {0, 0.2f, 0});
    Body(ball)->SetUseGravity(false);

    const std::vector<RaycastHit> hits =
        Physics::SphereCastAll({0, 0.2f, 0}, 6, {0, 1, 0}, std::numeric_limits<float>::infinity());
    const std::vector<std::string> names = Names(hits);
    // Overlapped ones first with distance 0 (in a stable order), then by distance.
    ASSERT_EQ(names, (std::vector<std::string>{"Floor", "Crate", "Ball", "Roof"}));
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[2].distance, 0);
    // An overlapped collider has no real point of first contact; its normal points against the
    // sweep, here straight down.
    EXPECT_NEAR(hits[0].normal.y, -1, 1e-5f);
    EXPECT_EQ(hits[2].rigidbody, Body(ball));
    // Roof's nearest edge is 3.5 sideways from the axis and its underside is at 399.5. The sphere
    // touches that edge when its centre is sqrt(36 - 12.25) = 4.87 below, so it has travelled
    // about 394.43.
    EXPECT_NEAR(hits[3].distance, 399.5f - 0.2f - std::sqrt(36.0f - 3.5f * 3.5f), 0.05f);

    // A plain sphere cast leaves the overlapped ones out.
    RaycastHit first;
    ASSERT_TRUE(Physics::SphereCast({0, 0.2f, 0}, 6, {0, 1, 0}, first));
    EXPECT_EQ(first.collider->gameObject()->name(), "Roof");
}

// Surfaces decide, not centres: B's centre is 2.4 away, but its near face is at 1.9, within the
// radius of 2. C's nearest face is at 4.5.
TEST_F(QueryTest, OverlapSphereFindsTouchingCollidersInAStableOrder) {
    StaticBox("A", {2, 0, 0}, {1, 1, 1});
    StaticBox("B", {-2.4f, 0, 0}, {1, 1, 1});
    StaticBox("C", {0, 5, 0}, {1, 1, 1});
    std::vector<std::string> names;
    for (Collider* c : Physics::OverlapSphere(Vec3(0), 2)) {
        names.push_back(c->gameObject()->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
}

// A zero direction, a NaN in the origin or the length, a line without length and a negative radius
// must all give no hit, although Wall stands in the way of a proper ray.
TEST_F(QueryTest, BadQueriesMissInsteadOfFailing) {
    StaticBox("Wall", {0, 0, 3}, {1, 1, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, nan));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, -1, {0, 0, 1}).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, nan}, 1).empty());
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1e30f));  // clamped, still fine
}

TEST_F(QueryTest, LayerMatrixIsSymmetricAndLetsBodiesPassThrough) {
    Physics::IgnoreLayerCollision(8, 11);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 8));
    // Ignoring the pair 8 and 11 must not touch layer 8 against itself.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    GameObject* floor = Floor();
    floor->SetLayer(8);
    GameObject* ghost = Ball("Ghost", {0, 1, 0});
    ghost->SetLayer(11);
    // The control: it stays on its own layer and stands 2 to the side of the ghost, so it lands on
    // the same floor and rests at its radius of 0.2.
    GameObject* ball = Ball("Ball", {2, 1, 0});
    Ticks(50);
    EXPECT_LT(ghost->transform()->position().y, -1);
    EXPECT_NEAR(ball->transform()->position().y, 0.2f, 0.02f);

    // Turning the pair back on at run time takes effect.
    Physics::IgnoreLayerCollision(8, 11, false);
    Body(ghost)->SetPosition({0, 1, 0});
    // The ghost has gathered speed during its fall, so it is stopped before it is dropped again.
    Body(ghost)->SetVelocity(Vec3(0));
    Ticks(50);
    EXPECT_NEAR(ghost->transform()->position().y, 0.2f, 0.02f);
}

// Scales are rarely changed, so the world looks for new ones only after some
// scale changed; one changed on a parent, long after the world settled,
// still reaches the collider below it.
TEST_F(QueryTest, ScaleChangedAboveASettledColliderResizesIt) {
    GameObject* holder = world.Create("Holder");
    GameObject* box = StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    box->transform()->SetParent(holder->transform());
    Ticks(5);
    RaycastHit hit;
    // The box reaches from x = -0.5 to 0.5, so a ray down at 0.8 misses it. With the parent's
    // scale doubled it reaches 1 and the same ray hits.
    EXPECT_FALSE(Physics::Raycast({0.8f, 5, 0}, {0, -1, 0}, hit));

    holder->transform()->SetLocalScale({2, 1, 1});
    Ticks(1);
    ASSERT_TRUE(Physics::Raycast({0.8f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), box);
}

}  // namespace
}  // namespace rv::physics_test
