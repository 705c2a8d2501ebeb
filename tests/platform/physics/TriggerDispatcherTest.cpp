/*
 * Runs single pairs of Bullet shapes through TriggerDispatcher and checks what it reports for
 * them. TriggerPair builds a small collision world, does one detection pass in its constructor and
 * then lets the test read the result. For a trigger pair that is a signed distance in the
 * dispatcher's overlap list and no contact points; for a solid pair it is an ordinary contact
 * manifold and no overlap entry. The expected distances follow from the shapes' sizes and
 * positions.
 */
#include "platform/physics/detail/TriggerDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv::detail {
namespace {

// Two objects in a bare collision world with the trigger dispatcher; the
// second one is a trigger unless told otherwise.
class TriggerPair {
public:
    // Shapes, transforms, flags and sleep state are set before the objects join the world, since
    // Bullet takes the bounding box from shape and transform on adding. The single detection pass
    // at the end fills the results that the readers below return.
    TriggerPair(std::unique_ptr<btConvexShape> a, const btTransform& ta,
                std::unique_ptr<btConvexShape> b, const btTransform& tb, bool trigger = true,
                bool asleep = false)
        : dispatcher_(&config_),
          world_(&dispatcher_, &broadphase_, &config_),
          shapeA_(std::move(a)),
          shapeB_(std::move(b)) {
        a_.setCollisionShape(shapeA_.get());
        a_.setWorldTransform(ta);
        b_.setCollisionShape(shapeB_.get());
        b_.setWorldTransform(tb);
        if (trigger) {
            // This replaces the flags instead of adding to them, so b_ also loses the static flag
            // that a new btCollisionObject carries.
            b_.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        if (asleep) {
            a_.forceActivationState(ISLAND_SLEEPING);
            b_.forceActivationState(ISLAND_SLEEPING);
        }
        world_.addCollisionObject(&a_);
        world_.addCollisionObject(&b_);
        world_.performDiscreteCollisionDetection();
    }
    // The objects are declared after the world and so are destroyed before it. They must be taken
    // out first, or the world's destructor would reach for objects that are gone.
    ~TriggerPair() {
        world_.removeCollisionObject(&a_);
        world_.removeCollisionObject(&b_);
    }

    // Empty means the pair was not reported at all, which differs from a reported distance of 0.
    // With two objects there is one pair, so the front entry is enough.
    [[nodiscard]] std::optional<float> reported() const {
        if (dispatcher_.overlaps().empty()) {
            return std::nullopt;
        }
        return dispatcher_.overlaps().front().distance;
    }
    // Counts manifolds that hold at least one contact; an empty manifold does not count.
    [[nodiscard]] int manifoldsWithPoints() {
        int n = 0;
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            n += dispatcher_.getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
        }
        return n;
    }

private:
    // The order of these members matters: the dispatcher takes the configuration's address, and
    // the world takes those of the dispatcher, broadphase and configuration.
    btDefaultCollisionConfiguration config_;
    TriggerDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
    std::unique_ptr<btConvexShape> shapeA_, shapeB_;
    btCollisionObject a_, b_;
};

btTransform At(float x, float y, float z, const btQuaternion& q = btQuaternion::getIdentity()) {
    return btTransform(q, btVector3(x, y, z));
}
std::unique_ptr<btConvexShape> Sphere(float r) {
    return std::make_unique<btSphereShape>(r);
}
std::unique_ptr<btConvexShape> Capsule(float r, float cylinder) {
    return std::make_unique<btCapsuleShape>(r, cylinder);
}
std::unique_ptr<btConvexShape> Box(float half) {
    return std::make_unique<btBoxShape>(btVector3(half, half, half));
}
const btQuaternion kLying(btVector3(0, 0, 1), SIMD_HALF_PI);  // a capsule along X

// Holds functions that make the shapes, not the shapes themselves: the table is filled from an
// initializer list, which copies its elements, and a unique_ptr cannot be copied.
struct Case {
    std::string name;
    std::unique_ptr<btConvexShape> (*a)();
    btTransform ta;
    std::unique_ptr<btConvexShape> (*b)();
    btTransform tb;
    // The gap between the surfaces; negative when they overlap, by the depth.
    float distance;
    float tolerance;
};

TEST(TriggerDispatcher, ReportsTheDistanceOfNearAndOverlappingTriggerPairs) {
    // Two that are less plain. The lying capsule's segment ends at x = 0.5, so the sphere's centre
    // is (0.2, 0.45) from it: 0.492 - (0.2 + 0.3) = -0.008. The box around the small sphere begins
    // at x = -0.8, so the way out is 0.8 plus the radius 0.1, giving -0.9. The GJK cases get a
    // wider tolerance.
    const std::vector<Case> cases = {
        {"spheres apart by a centimetre", [] { return Sphere(0.5f); }, At(0, 0, 0),
         [] { return Sphere(1); }, At(1.51f, 0, 0), 0.01f, 1e-5f},
        {"spheres overlapping", [] { return Sphere(0.5f); }, At(0, 0, 0), [] { return Sphere(1); },
         At(1, 0, 0), -0.5f, 1e-5f},
        {"sphere beside an upright capsule", [] { return Capsule(0.2f, 1); }, At(0, 0, 0),
         [] { return Sphere(0.3f); }, At(0.49f, 0.2f, 0), -0.01f, 1e-5f},
        {"sphere off a lying capsule's end", [] { return Capsule(0.2f, 1); }, At(0, 0, 0, kLying),
         [] { return Sphere(0.3f); }, At(0.7f, 0.45f, 0), std::sqrt(0.04f + 0.2025f) - 0.5f, 1e-5f},
        {"crossed capsules", [] { return Capsule(0.2f, 1); }, At(0, 0, 0),
         [] { return Capsule(0.2f, 1); }, At(0, 0, 0.35f, kLying), -0.05f, 1e-5f},
        {"sphere at a box's face", [] { return Box(1); }, At(0, 0, 0), [] { return Sphere(0.5f); },
         At(1.3f, 0, 0), -0.2f, 1e-5f},
        {"sphere inside a box", [] { return Box(1); }, At(0.2f, 0, 0), [] { return Sphere(0.1f); },
         At(0, 0, 0), -0.9f, 1e-5f},
        {"boxes (by GJK, margins included)", [] { return Box(0.5f); }, At(0, 0, 0),
         [] { return Box(0.5f); }, At(0.99f, 0, 0), -0.01f, 2e-3f},
        {"box and capsule (by GJK)", [] { return Box(0.5f); }, At(0, 0, 0),
         [] { return Capsule(0.2f, 1); }, At(0.69f, 0, 0), -0.01f, 2e-3f},
    };
    for (const Case& c : cases) {
        TriggerPair pair(c.a(), c.ta, c.b(), c.tb);
        const std::optional<float> d = pair.reported();
        ASSERT_TRUE(d.has_value()) << c.name;
        EXPECT_NEAR(*d, c.distance, c.tolerance) << c.name;
        EXPECT_EQ(pair.manifoldsWithPoints(), 0) << c.name;  // no manifold for a trigger
    }
}

// The radii add up to 0.7 and the centres are 0.75 apart, so the gap is 0.05. That is too far to
// report, while the gap of 0.01 in the test above is reported.
TEST(TriggerDispatcher, FarTriggersReportNothingAndSolidPairsKeepTheirManifolds) {
    TriggerPair far(Sphere(0.5f), At(0, 0, 0), Capsule(0.2f, 1), At(0.75f, 0, 0));
    EXPECT_FALSE(far.reported().has_value());

    // Asleep on both sides, even far apart: held at 0, so a pair inside stays in.
    TriggerPair asleep(Sphere(0.5f), At(0, 0, 0), Capsule(0.2f, 1), At(0.75f, 0, 0), true, true);
    ASSERT_TRUE(asleep.reported().has_value());
    EXPECT_EQ(*asleep.reported(), 0.0f);

    // The shapes overlap by 0.5 + 0.5 - 0.9 = 0.1, but without the trigger flag the contact goes
    // into a manifold.
    TriggerPair solid(Sphere(0.5f), At(0, 0, 0), Box(0.5f), At(0.9f, 0, 0), false);
    EXPECT_FALSE(solid.reported().has_value());
    EXPECT_EQ(solid.manifoldsWithPoints(), 1);
}

}  // namespace
}  // namespace rv::detail
