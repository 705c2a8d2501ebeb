// The hook engine layers (the ragdoll) use to drive bodies and own joints.
#include "PhysicsFixture.h"

#include "platform/physics/detail/BulletAccess.h"

#include <memory>

namespace rv::physics_test {
namespace {

// Holds one body up against gravity and keeps a joint between two bodies,
// dropping it when either leaves.
class Holder : public detail::WorldListener {
public:
    // Runs ahead of each physics step. The bodies are looked up again every time because switching
    // an object off and on replaces its btRigidBody, so a pointer kept from an earlier step could
    // be stale. The joint is made lazily, in the first step where both bodies exist.
    void BeforeStep(float) override {
        ++steps;
        if (btRigidBody* b = held ? detail::BulletBody(*held) : nullptr) {
            // Bullet's getGravity gives an acceleration, so dividing by the inverse mass yields
            // the force m * g, which cancels gravity whatever the mass. The held body must be
            // dynamic, since a static one has an inverse mass of 0.
            b->applyCentralForce(-b->getGravity() / b->getInvMass());
        }
        btRigidBody* ba = a ? detail::BulletBody(*a) : nullptr;
        btRigidBody* bb = b ? detail::BulletBody(*b) : nullptr;
        if (!joint && ba && bb) {
            // Each pivot is in its own body's frame. With A at x = 0 and B at x = 1 both pivots
            // fall on x = 0.5, so the joint starts with nothing to correct.
            joint = std::make_unique<btPoint2PointConstraint>(*ba, *bb, btVector3(0.5f, 0, 0),
                                                              btVector3(-0.5f, 0, 0));
            detail::BulletWorld(*world).addConstraint(joint.get());
        }
    }
    void BodyLeaving(btRigidBody& body) override {
        ++leaving;
        // The constraint holds references to both bodies, so it has to go whichever of the two
        // leaves.
        if (joint && (&joint->getRigidBodyA() == &body || &joint->getRigidBodyB() == &body)) {
            // The Bullet world keeps a plain pointer to the constraint, so removal comes before
            // the reset that frees it.
            detail::BulletWorld(*world).removeConstraint(joint.get());
            joint.reset();
            ++dropped;
        }
    }
    void WorldGone() override {
        ++gone;
        if (joint) {
            // This still reaches into the Bullet world, so the notice has to come while that world
            // exists.
            detail::BulletWorld(*world).removeConstraint(joint.get());
            joint.reset();
        }
    }

    PhysicsWorld* world = nullptr;
    Ref<Rigidbody> held;
    Ref<Rigidbody> a;
    Ref<Rigidbody> b;
    std::unique_ptr<btPoint2PointConstraint> joint;
    int steps = 0, leaving = 0, dropped = 0, gone = 0;
};

class WorldListenerTest : public PhysicsTest {
protected:
    WorldListenerTest() {
        holder.world = &physics;
        physics.impl().AddListener(&holder);
    }
    // Runs before the holder member and the base fixture are destroyed, so the world cannot call a
    // holder that is already gone.
    ~WorldListenerTest() override { physics.impl().RemoveListener(&holder); }
    Holder holder;
};

TEST_F(WorldListenerTest, ForcesAppliedBeforeTheStepActInThatStep) {
    GameObject* ball = Ball("Ball", {0, 5, 0});
    holder.held = Body(ball);
    GameObject* free = Ball("Free", {2, 5, 0});
    Ticks(50);
    EXPECT_EQ(holder.steps, 50);
    EXPECT_NEAR(ball->transform()->position().y, 5.0f, 1e-3f);
    EXPECT_LT(free->transform()->position().y, 1.0f);
}

TEST_F(WorldListenerTest, AJointIsDroppedBeforeItsBodyLeavesTheWorld) {
    Floor();
    GameObject* a = Ball("A", {0, 3, 0});
    GameObject* b = Ball("B", {1, 3, 0});
    holder.a = Body(a);
    holder.b = Body(b);
    Ticks(5);
    ASSERT_NE(holder.joint, nullptr);
    b->SetActive(false);  // its btRigidBody goes now
    // Checked without a tick in between: the joint is dropped inside SetActive itself.
    EXPECT_EQ(holder.dropped, 1);
    Ticks(20);
    b->SetActive(true);  // a new body: the joint is made again
    Ticks(5);
    EXPECT_NE(holder.joint, nullptr);
    world.scene().Destroy(a);
    world.Step();
    EXPECT_EQ(holder.dropped, 2);
    Ticks(10);
}

TEST_F(WorldListenerTest, ListenersHearTheWorldGoFirst) {
    auto world2 = std::make_unique<PhysicsWorld>();
    Holder other;
    other.world = world2.get();
    world2->impl().AddListener(&other);
    world2.reset();
    EXPECT_EQ(other.gone, 1);
}

TEST_F(WorldListenerTest, BodiesOfOneGroupPassThroughEachOther) {
    GameObject* a = Ball("A", {0, 3, 0}, 0.5f);
    GameObject* b = Ball("B", {0.3f, 3, 0}, 0.5f);  // overlapping
    // With gravity off and no floor, only contact between the two balls could move them.
    Body(a)->SetUseGravity(false);
    Body(b)->SetUseGravity(false);
    auto* rec = a->AddComponent<Recorder>();
    const int group = 0;
    detail::SetCollisionGroup(*Body(a), &group);
    detail::SetCollisionGroup(*Body(b), &group);
    Ticks(20);
    EXPECT_EQ(rec->Count("hit B"), 0);
    EXPECT_NEAR(a->transform()->position().x, 0.0f, 1e-4f);
    // Out of the group again they push apart.
    detail::SetCollisionGroup(*Body(a), nullptr);
    Ticks(20);
    EXPECT_EQ(rec->Count("hit B"), 1);
    EXPECT_LT(a->transform()->position().x, -0.05f);
}

}  // namespace
}  // namespace rv::physics_test
