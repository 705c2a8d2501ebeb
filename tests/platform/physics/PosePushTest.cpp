// A step pushes to Bullet only the poses of transforms that moved since the
// last one. Each case below changes a collider's pose in one way, after the
// first steps have pushed everything, and the world must see it at the next.
#include "PhysicsFixture.h"
#include "platform/physics/detail/BulletAccess.h"
#include "platform/physics/detail/BulletMath.h"

#include <cmath>
#include <functional>
#include <string>

namespace rv::physics_test {
namespace {

struct PoseCase;

class PosePushTest : public PhysicsTest {
public:
    void StepOnce() { world.Step(); }
    // Frames run with time held: destroys are applied, no step is taken.
    void StepWithoutTicks() {
        world.SetTimeScale(0);
        world.Step();
        world.SetTimeScale(1);
    }
    void Destroy(GameObject* go) { world.scene().Destroy(go); }
    GameObject* Create(const std::string& name) { return world.Create(name); }

    void Run(const PoseCase& c);
    // A 1 m box resting on a floor, once it sleeps; null if it never does.
    GameObject* SleepingBox() {
        Floor();
        GameObject* box = StaticBox("Box", {0, 0.5f, 0}, {1, 1, 1});
        Rigidbody* rb = box->AddComponent<Rigidbody>();
        for (int i = 0; i < 400 && !rb->IsSleeping(); ++i) {
            Ticks(1);
        }
        return rb->IsSleeping() ? box : nullptr;
    }
};

// What the case works on: a 1 m box at (0, 0.5, 0) under a holder at the
// origin, an empty object at (5, 0, 0), and a box to destroy.
struct Scene {
    GameObject* holder = nullptr;
    GameObject* target = nullptr;
    GameObject* other = nullptr;
    GameObject* doomed = nullptr;
};

struct PoseCase {
    const char* name;
    // Set up the target before the first steps (may be empty).
    std::function<void(Scene&)> prepare;
    // Move it so that its top is at (5, topY, 0).
    std::function<void(Scene&, PosePushTest&)> act;
    float topY = 1.0f;
};

// Top of whatever a downward ray at (x, 0) meets, or NaN.
float TopAt(float x) {
    RaycastHit hit;
    if (!Physics::Raycast({x, 10, 0}, {0, -1, 0}, hit, Physics::kInfinity, kAllLayers,
                          QueryTriggerInteraction::Collide)) {
        return std::nanf("");
    }
    return hit.point.y;
}

void MakeKinematic(Scene& s) {
    s.target->AddComponent<Rigidbody>()->SetIsKinematic(true);
}

void DestroyQueued(Scene& s, PosePushTest& t);
void WatchedTwice(Scene& s, PosePushTest& t);

const PoseCase kCases[] = {
    {"moved by game code", nullptr,
     [](Scene& s, PosePushTest&) {
         s.target->transform()->SetPosition({5, 0.5f, 0});
     }},
    {"moved twice with no read between", nullptr,
     [](Scene& s, PosePushTest&) {
         s.target->transform()->SetLocalPosition({2, 0.5f, 0});
         s.target->transform()->SetLocalPosition({5, 0.5f, 0});
     }},
    {"read between two moves", nullptr,
     [](Scene& s, PosePushTest&) {
         s.target->transform()->SetLocalPosition({2, 0.5f, 0});
         (void)s.target->transform()->position();
         s.target->transform()->SetLocalPosition({5, 0.5f, 0});
     }},
    {"carried by its parent", nullptr,
     [](Scene& s, PosePushTest&) {
         s.holder->transform()->SetPosition({5, 0, 0});
     }},
    {"re-parented", nullptr,
     [](Scene& s, PosePushTest&) {
         s.target->transform()->SetParent(s.other->transform(), false);
     }},
    {"scaled through its parent", nullptr,
     [](Scene& s, PosePushTest&) {
         s.holder->transform()->SetPosition({5, 0, 0});
         s.holder->transform()->SetLocalScale({1, 3, 1});
     },
     3.0f},
    {"moved while disabled, then enabled", nullptr,
     [](Scene& s, PosePushTest& t) {
         s.target->SetActive(false);
         t.StepOnce();
         s.target->transform()->SetPosition({5, 0.5f, 0});
         t.StepOnce();
         s.target->SetActive(true);
     }},
    {"a trigger moved", [](Scene& s) { s.target->GetComponent<BoxCollider>()->SetIsTrigger(true); },
     [](Scene& s, PosePushTest&) {
         s.target->transform()->SetPosition({5, 0.5f, 0});
     }},
    {"a kinematic body moved by its transform", MakeKinematic,
     [](Scene& s, PosePushTest&) {
         s.target->transform()->SetPosition({5, 0.5f, 0});
     }},
    {"a kinematic body moved by MovePosition", MakeKinematic,
     [](Scene& s, PosePushTest&) {
         s.target->GetComponent<Rigidbody>()->MovePosition({5, 0.5f, 0});
     }},
    {"made kinematic, then moved",
     [](Scene& s) { s.target->AddComponent<Rigidbody>()->SetUseGravity(false); },
     [](Scene& s, PosePushTest&) {
         s.target->GetComponent<Rigidbody>()->SetIsKinematic(true);
         s.target->transform()->SetPosition({5, 0.5f, 0});
     }},
    {"moved as kinematic, then made dynamic", MakeKinematic,
     [](Scene& s, PosePushTest&) {
         s.target->transform()->SetPosition({5, 0.5f, 0});
         Rigidbody* rb = s.target->GetComponent<Rigidbody>();
         rb->SetUseGravity(false);
         rb->SetIsKinematic(false);
     }},
    {"moved beside colliders destroyed while queued", nullptr, DestroyQueued},
    {"moved while another watcher leaves as it is told", nullptr, WatchedTwice},
};

// A watched collider moved and destroyed with no step between, and one made
// and destroyed likewise: the log and the queue still name them.
void DestroyQueued(Scene& s, PosePushTest& t) {
    s.doomed->transform()->SetPosition({-5, 3, 0});
    t.Destroy(s.doomed);
    GameObject* brief = t.Create("Brief");
    brief->AddComponent<SphereCollider>();
    brief->transform()->SetPosition({-8, 0, 0});
    t.Destroy(brief);
    t.StepWithoutTicks();
    s.target->transform()->SetPosition({5, 0.5f, 0});
}

// Another reader of the same transform that stops watching when told.
class LeavingWatcher : public TransformWatcher {
public:
    void TransformMoved(Transform& moved) override {
        moved.Unwatch(this);
        ++told;
    }
    int told = 0;
};

void WatchedTwice(Scene& s, PosePushTest& /*t*/) {
    static LeavingWatcher watcher;
    s.target->transform()->Watch(&watcher);
    s.target->transform()->SetPosition({5, 0.5f, 0});
    EXPECT_EQ(watcher.told, 1);
}

void PosePushTest::Run(const PoseCase& c) {
    Scene s;
    s.holder = world.Create("Holder");
    s.target = world.Create("Target", s.holder->transform());
    s.target->transform()->SetLocalPosition({0, 0.5f, 0});
    s.target->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    s.other = world.Create("Other");
    s.other->transform()->SetPosition({5, 0, 0});
    s.doomed = StaticBox("Doomed", {-5, 0.5f, 0}, {1, 1, 1});
    if (c.prepare) {
        c.prepare(s);
    }
    Ticks(3);  // past the first push, of everything just made
    ASSERT_NEAR(TopAt(0), 1.0f, 1e-3f) << c.name;

    c.act(s, *this);
    Ticks(1);
    EXPECT_NEAR(TopAt(5), c.topY, 1e-3f) << c.name;
    EXPECT_TRUE(std::isnan(TopAt(0))) << c.name << ": still found where it was";
    TearDownScene();
}

TEST_F(PosePushTest, EveryKindOfMoveReachesTheWorldAtTheNextStep) {
    for (const PoseCase& c : kCases) {
        Run(c);
    }
}

TEST_F(PosePushTest, ASleepingBodyMovedByItsTransformIsTeleportedAndWakes) {
    GameObject* box = SleepingBox();
    ASSERT_NE(box, nullptr) << "the box never fell asleep";
    Rigidbody* rb = Body(box);

    box->transform()->SetPosition({5, 3, 0});
    Ticks(1);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_NEAR(rb->position().x, 5, 1e-4f);
    EXPECT_LT(box->transform()->position().y, 3.0f) << "falls from where it was put";
    EXPECT_TRUE(std::isnan(TopAt(0)) || TopAt(0) < 0.01f) << "only the floor is left there";
}

// The write-back after a step skips sleeping bodies and does not queue the
// colliders on a written body's object; neither skip may lose a change.
TEST_F(PosePushTest, AWrittenBackBodyRescaledBeforeTheNextStepHasItsNewSize) {
    Floor();
    // Scenery enough that a step looks only at the queued colliders, not
    // through all of them.
    for (int i = 0; i < 12; ++i) {
        StaticBox("Post", {10, 0.5f, -6.0f + static_cast<float>(i)}, {0.2f, 1, 0.2f});
    }
    GameObject* box = StaticBox("Box", {0, 4, 0}, {1, 1, 1});
    box->AddComponent<Rigidbody>();
    Ticks(3);  // falling: its pose is written back after every step
    box->transform()->SetLocalScale({4, 1, 1});
    Ticks(1);
    const float y = box->transform()->position().y;
    EXPECT_NEAR(TopAt(1.5f), y + 0.5f, 0.05f) << "the box reaches 2 m out now";
    EXPECT_TRUE(std::isnan(TopAt(2.5f)) || TopAt(2.5f) < 0.01f) << "and no further";
}

TEST_F(PosePushTest, ASleepingBodyWokenInAStepIsWrittenBackAfterThatStep) {
    GameObject* box = SleepingBox();
    ASSERT_NE(box, nullptr) << "the box never fell asleep";
    Rigidbody* rb = Body(box);
    GameObject* ball = Ball("Ball", {-0.75f, 0.5f, 0}, 0.2f);
    Body(ball)->SetUseGravity(false);
    Body(ball)->SetMass(20);
    Body(ball)->AddForce({30, 0, 0}, ForceMode::VelocityChange);
    const btRigidBody* bullet = detail::BulletBody(*rb);
    ASSERT_NE(bullet, nullptr);
    bool moved = false;
    for (int i = 0; i < 10 && !moved; ++i) {
        Ticks(1);
        const Vec3 simulated = detail::ToRv(bullet->getWorldTransform().getOrigin());
        moved = simulated.x > 1e-3f;
        // Checked after every step: the step that woke it moved it too.
        EXPECT_NEAR(box->transform()->position().x, simulated.x, 1e-5f) << "tick " << i;
    }
    EXPECT_TRUE(moved) << "the ball knocked the box along";
}

}  // namespace
}  // namespace rv::physics_test
