/*
 * Feeds NaN, infinity, negative and zero values to bodies, transforms, colliders and the character
 * controller. Each test checks that the bad value is refused or clamped, that the simulation
 * carries on with finite positions, and that the number of warnings is exactly as expected. The
 * fixture collects those warnings through a log listener.
 */
#include "PhysicsFixture.h"

#include "platform/core/Log.h"

#include <limits>

namespace rv::physics_test {
namespace {

class BadInputTest : public PhysicsTest {
protected:
    BadInputTest() {
        listener_ = log::AddListener([this](LogLevel level, std::string_view line) {
            // Other warnings are ignored, so the exact counts in the tests depend only on lines
            // that mention physics.
            if (level == LogLevel::Warn && line.find("physics") != std::string_view::npos) {
                warnings.emplace_back(line);
            }
        });
    }
    // The listener captures `this`, so it has to be removed before `warnings` is destroyed; the
    // destructor body runs ahead of the members' destruction.
    ~BadInputTest() override { log::RemoveListener(listener_); }

    std::vector<std::string> warnings;

private:
    int listener_ = 0;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(BadInputTest, NonFiniteValuesOnABodyAreRefusedAndLoggedOnceWithItsName) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 1, 0});
    Rigidbody* rb = Body(ball);
    Ticks(1);
    rb->SetVelocity({kNaN, 0, 0});
    rb->SetVelocity({0, kInf, 0});
    rb->AddForce({kNaN, 0, 0}, ForceMode::Impulse);
    rb->AddTorque({0, kInf, 0});
    rb->SetMass(-2);
    rb->SetMass(0);
    rb->SetDrag(kNaN);
    rb->SetPosition({kNaN, 0, 0});
    rb->AddExplosionForce(kNaN, Vec3(0), 5);
    Ticks(60);
    EXPECT_EQ(rb->mass(), 1);
    EXPECT_TRUE(math::IsFinite(ball->transform()->position()));
    EXPECT_NEAR(ball->transform()->position().y, 0.2f, 0.02f);
    // One line per kind of problem, each naming the object.
    EXPECT_EQ(warnings.size(), 6u);
    for (const std::string& w : warnings) {
        EXPECT_NE(w.find("'Ball'"), std::string::npos) << w;
    }
}

TEST_F(BadInputTest, NonFiniteTransformDoesNotSpreadIntoTheWorld) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 1, 0});
    // Only 0.3 m to the side and above, so it falls onto the first ball, and a NaN there could
    // spread through the contact.
    GameObject* other = Ball("Other", {0.3f, 2, 0});
    Ticks(1);
    ball->transform()->SetPosition({kNaN, 1, 0});
    Ticks(30);
    EXPECT_TRUE(math::IsFinite(Body(ball)->position()));
    EXPECT_TRUE(math::IsFinite(other->transform()->position()));
    // One line for the whole run, not one for each of the 30 ticks.
    EXPECT_EQ(warnings.size(), 1u);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0.3f, 5, 0}, {0, -1, 0}, hit));
}

TEST_F(BadInputTest, DegenerateShapesAreClampedAndStillSimulate) {
    Floor();
    GameObject* flat = world.Create("Flat");
    flat->transform()->SetPosition({0, 1, 0});
    flat->AddComponent<BoxCollider>()->SetSize({1, 0, -1});
    flat->AddComponent<Rigidbody>();
    GameObject* dot = world.Create("Dot");
    dot->transform()->SetPosition({2, 1, 0});
    dot->AddComponent<SphereCollider>()->SetRadius(0);
    dot->AddComponent<Rigidbody>();
    GameObject* squashed = Ball("Squashed", {4, 1, 0});
    squashed->transform()->SetLocalScale({0, 0, 0});
    GameObject* mesh = world.Create("Mesh");
    // With two vertices, index 7 is out of range and 0, 0, 0 has no area, so no triangle is left
    // and the mesh ends up empty.
    mesh->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7, 0, 0, 0});
    Ticks(60);
    for (GameObject* go : {flat, dot, squashed}) {
        const Vec3 p = go->transform()->position();
        EXPECT_TRUE(math::IsFinite(p)) << go->name();
        // The shapes are clamped so thin that their centres come to rest almost at floor height.
        EXPECT_NEAR(p.y, 0, 0.05f) << go->name();  // resting on the floor
    }
    // The negative side becomes its magnitude, while the zero is still reported as zero.
    EXPECT_EQ(flat->GetComponent<BoxCollider>()->size(), Vec3(1, 0, 1));
    // negative size, zero size, zero radius, bad triangles, empty mesh
    EXPECT_EQ(warnings.size(), 5u);
}

TEST_F(BadInputTest, ControllerMoveWithBadInputOrOutsideAWorldDoesNothing) {
    Floor();
    GameObject* player = world.Create("Player");
    player->transform()->SetPosition({0, 0.1f, 0});
    auto* cc = player->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    Ticks(1);
    cc->Move({kNaN, 0, 0});
    EXPECT_EQ(player->transform()->position(), Vec3(0, 0.1f, 0));
    // Disabling takes the controller out of the world, so even a valid move must change nothing.
    cc->SetEnabled(false);
    cc->Move({1, 0, 0});
    EXPECT_EQ(player->transform()->position(), Vec3(0, 0.1f, 0));
    cc->SetRadius(-1);
    // The negative radius is refused and the earlier 0.5 stays.
    EXPECT_EQ(cc->radius(), 0.5f);
    EXPECT_EQ(warnings.size(), 3u);
}

// A body at rest is not written back after a step that left it still, but
// a non-finite pose given to its transform is still put right.
TEST_F(BadInputTest, NonFiniteTransformOfARestingBodyIsPutBack) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 0.2f, 0});
    // Long enough for the body to fall asleep, which the test needs before it damages the
    // transform.
    Ticks(200);
    ASSERT_TRUE(Body(ball)->IsSleeping());
    ball->transform()->SetPosition({kNaN, 1, 0});
    Ticks(1);
    EXPECT_TRUE(math::IsFinite(ball->transform()->position()));
    // The height returns to the resting 0.2 and not to the 1 passed along with the NaN, so the bad
    // position is dropped as a whole.
    EXPECT_NEAR(ball->transform()->position().y, 0.2f, 0.01f);
}

}  // namespace
}  // namespace rv::physics_test
