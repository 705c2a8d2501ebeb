#include "PhysicsFixture.h"

#include <cmath>

namespace rv::physics_test {
namespace {

// Like a thrown ball: flies without gravity and turns it on at the first contact.
class GravityOnContact : public Component {
public:
    void OnCollisionEnter(const Collision&) override {
        GetComponent<Rigidbody>()->SetUseGravity(true);
        ++contacts;
    }
    int contacts = 0;
};

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, ThrowWithoutGravityFliesStraightUntilItsFirstContactThenFalls) {
    StaticBox("Wall", {0, 2, 10}, {4, 4, 0.5f});
    GameObject* ball = Ball("Ball", {0, 2, 0});
    auto* switcher = ball->AddComponent<GravityOnContact>();
    Rigidbody* rb = Body(ball);
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    rb->AddForce({0, 0, 10}, ForceMode::VelocityChange);

    float lastZ = 0;
    int ticks = 0;
    while (switcher->contacts == 0 && ticks < 100) {
        Ticks(1);
        ++ticks;
        const Vec3 p = ball->transform()->position();
        ASSERT_FLOAT_EQ(p.y, 2.0f) << "tick " << ticks;
        ASSERT_FLOAT_EQ(p.x, 0.0f);
        ASSERT_GT(p.z, lastZ);
        lastZ = p.z;
    }
    ASSERT_EQ(switcher->contacts, 1);
    EXPECT_NEAR(lastZ, 10 - 0.25f - 0.2f, 0.25f);  // stopped at the wall's face
    EXPECT_TRUE(rb->useGravity());
    Ticks(25);
    EXPECT_LT(ball->transform()->position().y, 1.0f);
}

struct TunnelCase {
    CollisionDetectionMode mode;
    bool passesThrough;
};

class ThinWallTest : public PhysicsTest, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(ThinWallTest, FastSmallBallAgainstThinWall) {
    // Placed so that the ball's 0.8 m steps jump right over it.
    const float wallZ = 5.2f;
    StaticBox("Wall", {0, 1, wallZ}, {4, 4, 0.2f});
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.2f);
    Rigidbody* rb = Body(ball);
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(GetParam().mode);
    rb->SetVelocity({0, 0, 40});
    Ticks(20);
    const float z = ball->transform()->position().z;
    if (GetParam().passesThrough) {
        EXPECT_GT(z, wallZ + 0.1f);
    } else {
        EXPECT_LT(z, wallZ - 0.1f - 0.2f + 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ThinWallTest,
    ::testing::Values(TunnelCase{CollisionDetectionMode::Continuous, false},
                      // the discrete case shows the wall is thin enough to miss
                      TunnelCase{CollisionDetectionMode::Discrete, true}),
    [](const auto& info) {
        return info.param.mode == CollisionDetectionMode::Continuous ? "Continuous" : "Discrete";
    });

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float mass;
        float expected;  // z speed after one step of AddForce((0,0,2))
    };
    const Case cases[] = {
        {ForceMode::Force, 2, 2.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 2, 2.0f * 0.02f},
        {ForceMode::Impulse, 2, 2.0f / 2},
        {ForceMode::VelocityChange, 2, 2.0f},
    };
    for (const Case& c : cases) {
        GameObject* ball = Ball("Ball", {0, 5, 0});
        Rigidbody* rb = Body(ball);
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0);
        rb->SetMass(c.mass);
        rb->AddForce({0, 0, 2}, c.mode);
        Ticks(1);
        EXPECT_NEAR(rb->velocity().z, c.expected, 1e-4f) << static_cast<int>(c.mode);
        Destroy(ball);
        world.Step();
    }
}

TEST_F(RigidbodyTest, DragSlowsByOneOverOnePlusDragTimesStep) {
    GameObject* ball = Ball("Ball", {0, 5, 0});
    Rigidbody* rb = Body(ball);
    rb->SetUseGravity(false);
    rb->SetDrag(5);
    rb->SetVelocity({0, 0, 10});
    Ticks(10);
    EXPECT_NEAR(rb->velocity().z, 10 * std::pow(1 / (1 + 5 * 0.02f), 10.0f), 1e-3f);
}

TEST_F(RigidbodyTest, RelativeTorqueSpinsAboutTheBodysOwnAxesAndSpinIsCapped) {
    GameObject* ball = Ball("Ball", {0, 5, 0});
    ball->transform()->SetRotation(math::Euler(0, 90, 0));  // own X is world -Z
    Rigidbody* rb = Body(ball);
    rb->SetUseGravity(false);
    rb->AddRelativeTorque({0.001f, 0, 0}, ForceMode::VelocityChange);
    Ticks(1);
    const Vec3 w = rb->angularVelocity();
    EXPECT_NEAR(w.z, -0.001f, 1e-5f);
    EXPECT_NEAR(w.x, 0, 1e-5f);

    rb->AddRelativeTorque({400, 0, 200});  // a thrown ball's spin, continuous force
    Ticks(1);
    EXPECT_LE(glm::length(rb->angularVelocity()), rb->maxAngularVelocity() + 1e-4f);
    EXPECT_GT(glm::length(rb->angularVelocity()), rb->maxAngularVelocity() * 0.99f);
}

TEST_F(RigidbodyTest, ExplosionFallsOffLinearlyWithDistanceToTheClosestPoint) {
    // Ball surfaces at 1, 2 and 4.5 units from the centre; radius 4.
    const float radius = 4;
    GameObject* near = Ball("Near", {1.5f, 0, 0}, 0.5f);
    GameObject* mid = Ball("Mid", {0, 0, 2.5f}, 0.5f);
    GameObject* far = Ball("Far", {-5, 0, 0}, 0.5f);
    for (GameObject* go : {near, mid, far}) {
        Body(go)->SetUseGravity(false);
        Body(go)->AddExplosionForce(10, Vec3(0), radius, 0, ForceMode::VelocityChange);
    }
    EXPECT_NEAR(glm::length(Body(near)->velocity()), 10 * (1 - 1 / radius), 1e-4f);
    EXPECT_NEAR(glm::length(Body(mid)->velocity()), 10 * (1 - 2 / radius), 1e-4f);
    EXPECT_EQ(Body(far)->velocity(), Vec3(0));
    EXPECT_NEAR(glm::normalize(Body(near)->velocity()).x, 1, 1e-5f);  // away from the centre

    // The upward modifier lowers the apparent centre, so a body level with it is lifted.
    GameObject* lifted = Ball("Lifted", {2, 0, 0}, 0.5f);
    Body(lifted)->SetUseGravity(false);
    Body(lifted)->AddExplosionForce(10, Vec3(0), radius, 2, ForceMode::VelocityChange);
    const Vec3 v = Body(lifted)->velocity();
    EXPECT_NEAR(glm::length(v), 10 * (1 - 1.5f / radius), 1e-4f);
    EXPECT_NEAR(v.y / v.x, 1.0f, 1e-4f);  // from (0,-2,0) to (2,0,0)
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
    Floor();
    GameObject* pusher = StaticBox("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    Rigidbody* krb = pusher->AddComponent<Rigidbody>();
    krb->SetIsKinematic(true);
    GameObject* box = StaticBox("Box", {0, 0.5f, 0}, {1, 1, 1});
    box->AddComponent<Rigidbody>();
    Ticks(5);
    // First by its transform, then by MovePosition.
    for (int i = 0; i < 30; ++i) {
        pusher->transform()->Translate({0.05f, 0, 0}, true);
        Ticks(1);
    }
    EXPECT_NEAR(krb->position().x, -0.5f, 1e-4f);
    for (int i = 1; i <= 30; ++i) {
        krb->MovePosition({-0.5f + 0.05f * static_cast<float>(i), 0.5f, 0});
        Ticks(1);
    }
    EXPECT_NEAR(krb->position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-4f);
    EXPECT_GT(box->transform()->position().x, 1.9f);  // pushed ahead of the pusher
    EXPECT_EQ(krb->velocity(), Vec3(0));
}

TEST_F(RigidbodyTest, SetPositionTeleportsAndMovingADynamicTransformTeleportsToo) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 0.2f, 0});
    Rigidbody* rb = Body(ball);
    Ticks(3);
    rb->SetPosition({5, 3, 0});
    EXPECT_EQ(ball->transform()->position(), Vec3(5, 3, 0));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, ball->GetComponent<Collider>());
    EXPECT_NEAR(hit.point.y, 3.2f, 1e-3f);

    ball->transform()->SetPosition({-5, 3, 0});
    Ticks(1);
    EXPECT_NEAR(rb->position().x, -5, 1e-4f);
    EXPECT_LT(rb->position().y, 3.0f);  // and falls from there
}

TEST_F(RigidbodyTest, ChildCollidersFormOneBodyAndReportOnBothObjects) {
    Floor();
    GameObject* root = world.Create("Dumbbell");
    root->transform()->SetPosition({0, 2, 0});
    root->AddComponent<Rigidbody>();
    auto* rootRecorder = root->AddComponent<Recorder>();
    GameObject* left = world.Create("Left", root->transform());
    left->transform()->SetLocalPosition({-1, 0, 0});
    left->AddComponent<SphereCollider>()->SetRadius(0.3f);
    auto* leftRecorder = left->AddComponent<Recorder>();
    GameObject* right = world.Create("Right", root->transform());
    right->transform()->SetLocalPosition({1, -0.5f, 0});  // lower: touches first
    right->AddComponent<SphereCollider>()->SetRadius(0.3f);
    Ticks(100);
    // The lower end lands first and the body tips onto both ends.
    EXPECT_EQ(rootRecorder->Count("hit Floor"), 2);
    EXPECT_EQ(leftRecorder->Count("hit Floor"), 1);
    EXPECT_NEAR(left->transform()->position().y, 0.3f, 0.05f);
    EXPECT_NEAR(right->transform()->position().y, 0.3f, 0.05f);
    EXPECT_EQ(left->GetComponent<Collider>()->attachedRigidbody(), Body(root));
}

TEST_F(RigidbodyTest, BodyUnderAnotherMovingBodyIsNotDraggedAlong) {
    // The inner body joins the world first, so a write-back in joining order
    // would place it before its parent moves and the parent's move would
    // carry it a second time. Both fall freely, so they must fall alike.
    GameObject* outer = world.Create("Outer");
    outer->transform()->SetPosition({0, 10, 0});
    outer->AddComponent<SphereCollider>()->SetRadius(0.3f);
    GameObject* inner = world.Create("Inner", outer->transform());
    inner->transform()->SetLocalPosition({2, 0, 0});
    inner->AddComponent<SphereCollider>()->SetRadius(0.3f);
    inner->AddComponent<Rigidbody>();
    outer->AddComponent<Rigidbody>();
    Ticks(25);
    const float outerY = outer->transform()->position().y;
    EXPECT_LT(outerY, 9.0f);
    EXPECT_NEAR(inner->transform()->position().y, outerY, 1e-4f);
    EXPECT_NEAR(Body(inner)->position().y, outerY, 1e-4f);
    EXPECT_NEAR(inner->transform()->position().x, 2.0f, 1e-4f);

    // A resting inner body stays put while the body above it is thrown.
    Body(inner)->SetUseGravity(false);
    Body(inner)->SetVelocity(Vec3(0));
    Body(inner)->Sleep();
    const Vec3 rest = inner->transform()->position();
    Body(outer)->AddForce({0, 0, 5}, ForceMode::VelocityChange);
    Ticks(10);
    EXPECT_GT(outer->transform()->position().z, 0.5f);
    EXPECT_NEAR(glm::length(inner->transform()->position() - rest), 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ChangingARadiusAtRunTimeTakesEffect) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 0.2f, 0});
    Ticks(10);
    ball->GetComponent<SphereCollider>()->SetRadius(1.0f);
    Ticks(30);
    EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.05f);

    GameObject* wall = StaticBox("Wall", {3, 1, 5}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 1, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    wall->GetComponent<BoxCollider>()->SetSize({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast({3, 1, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

// The world keeps room for about a thousand touching pairs made ready in
// advance; past that, new pairs must take room as they come and behave
// the same.
TEST_F(RigidbodyTest, MoreTouchingPairsThanTheWorldKeepsReadyAllHold) {
    Floor();
    std::vector<GameObject*> balls;
    for (int x = -17; x < 17; ++x) {
        for (int z = -17; z < 17; ++z) {
            balls.push_back(Ball("Ball", {static_cast<float>(x), 0.3f, static_cast<float>(z)}));
        }
    }
    ASSERT_GT(balls.size(), 1100u);
    Ticks(40);
    for (GameObject* ball : balls) {
        const float y = ball->transform()->position().y;
        ASSERT_NEAR(y, 0.2f, 0.05f) << "a ball fell through or flew off";
    }
}

}  // namespace
}  // namespace rv::physics_test
