#include "PhysicsFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace rv::physics_test {
namespace {

using ContactTest = PhysicsTest;

TEST_F(ContactTest, ImpactReportsRelativeVelocityPointsAndNormalsToBothSides) {
    GameObject* floor = Floor();
    auto* floorRecorder = floor->AddComponent<Recorder>();
    GameObject* ball = Ball("Ball", {0, 5.2f, 0});
    auto* ballRecorder = ball->AddComponent<Recorder>();
    Ticks(80);

    ASSERT_EQ(ballRecorder->collisions.size(), 1u) << "one contact, however long it rests";
    ASSERT_EQ(floorRecorder->collisions.size(), 1u);
    const Collision& seenByBall = ballRecorder->collisions[0];
    const Collision& seenByFloor = floorRecorder->collisions[0];
    const float impact = std::sqrt(2 * 9.81f * 5.0f);
    EXPECT_NEAR(glm::length(seenByBall.relativeVelocity), impact, 0.5f);
    EXPECT_GT(seenByBall.relativeVelocity.y, 0);  // the floor comes up at the ball
    EXPECT_EQ(seenByFloor.relativeVelocity, -seenByBall.relativeVelocity);

    EXPECT_EQ(seenByBall.gameObject, floor);
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_EQ(seenByFloor.gameObject, ball);
    EXPECT_EQ(seenByFloor.rigidbody, Body(ball));
    EXPECT_EQ(seenByFloor.collider, ball->GetComponent<Collider>());

    ASSERT_FALSE(seenByBall.contacts.empty());
    const ContactPoint& p = seenByBall.contacts[0];
    EXPECT_NEAR(p.point.y, 0, 0.05f);
    EXPECT_NEAR(p.point.x, 0, 1e-3f);
    EXPECT_NEAR(p.normal.y, 1, 1e-3f);  // from the floor towards the ball
    EXPECT_EQ(p.thisCollider, ball->GetComponent<Collider>());
    EXPECT_EQ(p.otherCollider, floor->GetComponent<Collider>());
    ASSERT_FALSE(seenByFloor.contacts.empty());
    EXPECT_NEAR(seenByFloor.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_EQ(seenByFloor.contacts[0].thisCollider, floor->GetComponent<Collider>());
}

TEST_F(ContactTest, FastCcdBallReportsItsFullImpactSpeedAndBounces) {
    GameObject* wall = StaticBox("Wall", {0, 2, 6}, {4, 4, 0.2f});
    wall->GetComponent<Collider>()->SetBounciness(1);
    GameObject* ball = Ball("Ball", {0, 2, 0});
    ball->GetComponent<Collider>()->SetBounciness(1);
    auto* rec = ball->AddComponent<Recorder>();
    Rigidbody* rb = Body(ball);
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    rb->SetVelocity({0, 0, 30});
    Ticks(20);
    ASSERT_EQ(rec->collisions.size(), 1u);
    EXPECT_NEAR(glm::length(rec->collisions[0].relativeVelocity), 30, 0.5f);
    EXPECT_LT(rb->velocity().z, -20);  // came back
}

TEST_F(ContactTest, KinematicAndStaticPairsReportNothing) {
    Floor();
    GameObject* held = Ball("Held", {0, 0.1f, 0});  // sunk into the floor
    Body(held)->SetIsKinematic(true);
    auto* rec = held->AddComponent<Recorder>();
    Ticks(10);
    EXPECT_TRUE(rec->events.empty());
}

// On its first contact, switches the other ball off.
class SwitchOther : public Component {
public:
    void OnCollisionEnter(const Collision&) override {
        ++calls;
        other->SetActive(false);
    }
    GameObject* other = nullptr;
    int calls = 0;
};

TEST_F(ContactTest, CallbackThatSwitchesAnObjectOffStopsItsPendingCallbacks) {
    GameObject* floor = Floor();
    auto* floorRecorder = floor->AddComponent<Recorder>();
    GameObject* a = Ball("A", {-1, 1, 0});
    GameObject* b = Ball("B", {1, 1, 0});  // both land in the same step
    auto* sa = a->AddComponent<SwitchOther>();
    auto* sb = b->AddComponent<SwitchOther>();
    sa->other = b;
    sb->other = a;
    Ticks(40);
    EXPECT_EQ(sa->calls + sb->calls, 1);
    EXPECT_NE(a->activeSelf(), b->activeSelf());
    // The floor, still active, heard both contacts of that step.
    EXPECT_EQ(floorRecorder->collisions.size(), 2u);
}

// Far more pairs begin in one step than the tracker has room for at first,
// and they go on touching: each begins once, and ends with its box.
TEST_F(ContactTest, ManyPairsBeginningInOneStepEachReportOnce) {
    GameObject* floor = Floor();
    auto* floorRecorder = floor->AddComponent<Recorder>();
    std::vector<Recorder*> boxes;
    for (int i = 0; i < 90; ++i) {
        const Vec3 at(static_cast<float>(i % 10) - 4.5f, 1.2f, static_cast<float>(i / 10) - 4.5f);
        // Boxes: several contact points a pair, each looked up in turn.
        GameObject* box = StaticBox("Box" + std::to_string(i), at, {0.4f, 0.4f, 0.4f});
        box->AddComponent<Rigidbody>();
        boxes.push_back(box->AddComponent<Recorder>());
    }
    Ticks(120);
    for (const Recorder* r : boxes) {
        EXPECT_EQ(r->Count("hit Floor"), 1) << r->gameObject()->name();
    }
    EXPECT_EQ(floorRecorder->collisions.size(), boxes.size());

    // Half the boxes leave; the rest, still touching, begin nothing anew.
    for (size_t i = 0; i < boxes.size(); i += 2) {
        world.scene().Destroy(boxes[i]->gameObject());
    }
    Ticks(20);
    for (size_t i = 1; i < boxes.size(); i += 2) {
        EXPECT_EQ(boxes[i]->Count("hit Floor"), 1) << boxes[i]->gameObject()->name();
    }
    EXPECT_EQ(floorRecorder->collisions.size(), boxes.size());
}

// A pair that ends and later begins again reports its second beginning in
// full, contact points included, while pairs around it go on touching.
TEST_F(ContactTest, APairBeginningAgainReportsItsPointsAgain) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 0.25f, 0});
    auto* recorder = ball->AddComponent<Recorder>();
    for (int i = 0; i < 4; ++i) {
        Ball("Neighbour" + std::to_string(i), {2.0f + static_cast<float>(i), 0.25f, 0});
    }
    Ticks(40);
    ASSERT_EQ(recorder->Count("hit Floor"), 1);
    ball->transform()->SetPosition({0, 1.5f, 0});
    Ticks(60);
    ASSERT_EQ(recorder->Count("hit Floor"), 2) << "lifted, fell and landed again";
    const Collision& again = recorder->collisions.back();
    ASSERT_FALSE(again.contacts.empty());
    EXPECT_NEAR(again.contacts[0].point.y, 0, 0.05f);
    EXPECT_NEAR(again.contacts[0].normal.y, 1, 1e-3f);
}

}  // namespace
}  // namespace rv::physics_test
