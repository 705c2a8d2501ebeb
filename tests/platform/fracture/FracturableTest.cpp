/*
 * Breaks panes, crates and a hand-made column inside a small physics world and checks which pieces
 * come loose. A Fracturable on the parent object gathers FractureChunk pieces that stay kinematic
 * until an impact, given directly or by a colliding ball, frees them. The fixture joins physics to
 * the frame loop and lays a floor, and Pane builds the usual target with a counter for its break
 * message. Tests then step the world and compare freed pieces, positions and message counts.
 */
#include "platform/core/Log.h"
#include "platform/fracture/Fracturable.h"
#include "platform/fracture/FractureBuilders.h"
#include "platform/fracture/FractureChunk.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace rv {
namespace {

// Counts the operation a pane calls when it breaks.
class GlassCounter : public Component {
public:
    void Awake() override {
        // The name must equal the breakMessage given to the pane, or the count stays 0.
        AddMessage("GlassBreak", [this] { ++breaks; });
    }
    int breaks = 0;
};

class FractureTest : public ::testing::Test {
protected:
    // The floor is 1 thick and centred at y = -0.5, so its top lies at y = 0, where the pane
    // stands.
    FractureTest() {
        physics.Install(world.loop());
        GameObject* floor = world.Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    }
    // A 2 x 2 m pane standing on the floor at z = 0.
    GameObject* Pane(int pieces = 16) {
        FractureSetup setup;
        setup.pieces = pieces;
        setup.breakMessage = "GlassBreak";
        GameObject* pane = BuildGlassPane(world.scene(), "Pane", {2, 2, 0.01f}, setup);
        pane->transform()->SetPosition({0, 1, 0});
        // `counter` follows the latest pane only, so a second call would lose sight of the first
        // one's count.
        counter = pane->AddComponent<GlassCounter>();
        world.Step();
        return pane;
    }
    // Measures to the nearest point of the collider, not its centre, so a piece counts as hit when
    // just an edge lies within the radius.
    static float DistanceTo(FractureChunk* c, const Vec3& p) {
        return math::Distance(p, c->GetComponent<Collider>()->ClosestPoint(p));
    }

    // Declared before `physics`, so it is built first and destroyed last. The constructor needs
    // both, since physics is installed into this world's loop.
    TestWorld world;
    PhysicsWorld physics;
    GlassCounter* counter = nullptr;
};

TEST_F(FractureTest, BuildersTileTheirSizeWithKinematicPiecesTaggedBreak) {
    FractureSetup setup;
    setup.pieces = 12;
    GameObject* pane = BuildGlassPane(world.scene(), "Pane", {2, 1.5f, 0.04f}, setup);
    GameObject* box = BuildWoodenBox(world.scene(), "Crate", {1, 1, 1}, setup);
    world.Step();
    for (auto [object, volume] : {std::pair{pane, 2 * 1.5f * 0.04f}, std::pair{box, 1.0f}}) {
        auto* f = object->GetComponent<Fracturable>();
        ASSERT_NE(f, nullptr);
        // The piece count is a wish, not a promise: for 12 asked, 8 to 16 will do.
        EXPECT_GE(f->chunkCount(), 8);
        EXPECT_LE(f->chunkCount(), 16);
        float sum = 0;
        for (FractureChunk* c : f->chunks()) {
            EXPECT_EQ(c->gameObject()->tag(), "Break");
            EXPECT_TRUE(c->body()->isKinematic());
            const Vec3 s = c->GetComponent<BoxCollider>()->size();
            sum += s.x * s.y * s.z;
        }
        // The box volumes must add up to the whole: 2 * 1.5 * 0.04 = 0.12 for the pane and 1 for
        // the crate. Gaps would make the sum too small.
        EXPECT_NEAR(sum, volume, volume * 1e-3f);
    }
}

TEST_F(FractureTest, ImpactFreesOnlyThePiecesWithinItsRadiusAndCallsTheBreakOperation) {
    GameObject* pane = Pane();
    auto* f = pane->GetComponent<Fracturable>();
    // 0.2 in front of the pane, so a radius of 0.6 covers a circle of roughly 0.57 on it and
    // leaves the outer pieces alone.
    const Vec3 hit(0.3f, 1.2f, -0.2f);
    const int freed = f->Impact(hit, 6, 0.6f, true);
    EXPECT_GT(freed, 0);
    EXPECT_LT(freed, f->chunkCount());
    EXPECT_EQ(counter->breaks, 1);
    std::vector<Vec3> before;
    for (FractureChunk* c : f->chunks()) {
        // Checked in both directions: pieces in range are free, and no piece beyond it was freed,
        // not even for want of support.
        EXPECT_EQ(c->isFree(), DistanceTo(c, hit) <= 0.6f) << c->gameObject()->name();
        EXPECT_EQ(c->body()->isKinematic(), !c->isFree());
        before.push_back(c->transform()->position());
    }
    world.StepPhysicsTicks(10);
    size_t i = 0;
    for (FractureChunk* c : f->chunks()) {
        const Vec3 now = c->transform()->position();
        if (c->isFree()) {  // pushed away from the blast
            EXPECT_GT(math::Distance(now, hit), math::Distance(before[i], hit)) << i;
        } else {
            EXPECT_EQ(now, before[i]) << i;
        }
        ++i;
    }
    // An impact that frees nothing new calls nothing.
    EXPECT_EQ(f->Impact(hit, 6, 0.6f, false), 0);
    EXPECT_EQ(counter->breaks, 1);
}

TEST_F(FractureTest, AlsoFreeChunksDecidesWhetherLoosePiecesArePushedAgain) {
    GameObject* pane = Pane();
    auto* f = pane->GetComponent<Fracturable>();
    const Vec3 hit(0, 1, -0.1f);
    f->Impact(hit, 3, 0.5f, false);
    world.StepPhysicsTicks(1);
    FractureChunk* loose = nullptr;
    for (FractureChunk* c : f->chunks()) {
        if (c->isFree()) {
            loose = c;
        }
    }
    ASSERT_NE(loose, nullptr);
    const Vec3 v0 = loose->body()->velocity();
    // Taken from where the piece is now, after the tick moved it, so that it is surely in range of
    // the next two impacts.
    const Vec3 at = loose->transform()->position() + Vec3(0, 0, -0.1f);
    // This may free more of the pane, but with the flag off the loose piece must keep its exact
    // velocity.
    f->Impact(at, 5, 0.5f, false);
    EXPECT_EQ(loose->body()->velocity(), v0);
    f->Impact(at, 5, 0.5f, true);
    EXPECT_GT(glm::length(loose->body()->velocity() - v0), 1.0f);
}

TEST_F(FractureTest, PiecesLeftWithoutSupportFallToo) {
    // A column of three: the bottom piece holds the others up.
    GameObject* root = world.Create("Column");
    for (int i = 0; i < 3; ++i) {
        GameObject* o = world.Create("Chunk" + std::to_string(i), root->transform());
        // The centres are at 0.25, 0.75 and 1.25, so the 0.5 high boxes touch face to face.
        o->transform()->SetLocalPosition({0, 0.25f + 0.5f * static_cast<float>(i), 0});
        o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.1f});
        o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        o->AddComponent<FractureChunk>()->support = i == 0;
    }
    auto* f = root->AddComponent<Fracturable>();
    world.Step();
    // The middle box's front face is at z = -0.05, 0.25 from the hit and inside 0.31. The nearest
    // edges of the other two are 0.25 off in both y and z, about 0.35 away, so the top can only
    // come free through lost support.
    EXPECT_EQ(f->Impact({0, 0.75f, -0.3f}, 1, 0.31f, false), 2);  // the middle, and the top with it
    auto chunks = f->chunks();
    EXPECT_FALSE(chunks[0]->isFree());
    EXPECT_TRUE(chunks[1]->isFree());
    EXPECT_TRUE(chunks[2]->isFree());
}

TEST_F(FractureTest, AHardHitBreaksThePaneAndTheBallGoesThrough) {
    GameObject* pane = Pane();
    auto* f = pane->GetComponent<Fracturable>();
    GameObject* ball = world.Create("Ball");
    ball->transform()->SetPosition({0.2f, 1.1f, -3});
    ball->AddComponent<SphereCollider>()->SetRadius(0.15f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetMass(2);
    rb->SetUseGravity(false);
    // At 12 m/s the ball crosses the thickness of the 1 cm pane in under a millisecond, so checks
    // at tick positions alone could miss it.
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    rb->SetVelocity({0, 0, 12});
    world.StepPhysicsTicks(40);
    EXPECT_GT(f->freeChunkCount(), 0);
    EXPECT_LT(f->freeChunkCount(), f->chunkCount());
    EXPECT_EQ(counter->breaks, 1);
    EXPECT_GT(ball->transform()->position().z, 0.2f);  // through, past the shards
}

TEST_F(FractureTest, ASoftTouchLeavesThePaneWhole) {
    GameObject* pane = Pane();
    GameObject* ball = world.Create("Ball");
    ball->transform()->SetPosition({0.2f, 1.1f, -1});
    ball->AddComponent<SphereCollider>()->SetRadius(0.15f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // With 0.85 to cover before contact, the ball needs a little under 0.6 s to arrive at this
    // speed. Ending at z < 0 shows that the whole pane held it back.
    rb->SetVelocity({0, 0, 1.5f});
    world.StepPhysicsTicks(60);
    EXPECT_EQ(pane->GetComponent<Fracturable>()->freeChunkCount(), 0);
    EXPECT_EQ(counter->breaks, 0);
    EXPECT_LT(ball->transform()->position().z, 0);
}

TEST_F(FractureTest, BadImpactsAndSizesAreRefusedAndLogged) {
    std::vector<std::string> lines;
    // The listener keeps a reference to `lines`, so it has to be removed before that vector goes
    // out of scope.
    const int id = log::AddListener([&](LogLevel level, std::string_view line) {
        if (level >= LogLevel::Warn && line.find("fracture") != std::string_view::npos) {
            lines.emplace_back(line);
        }
    });
    GameObject* pane = Pane();
    auto* f = pane->GetComponent<Fracturable>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(f->Impact({nan, 1, 0}, 5, 1, true), 0);
    // A negative radius is refused like the NaN point before it, but adds no second log line for
    // this pane.
    EXPECT_EQ(f->Impact({0, 1, 0}, 5, -1, true), 0);
    EXPECT_EQ(f->freeChunkCount(), 0);
    FractureSetup setup;
    setup.pieces = -3;
    // A negative piece count, a zero side and a negative side together still give a usable box of
    // one piece and a single log line.
    GameObject* odd = BuildWoodenBox(world.scene(), "Odd", {0, -1, 1}, setup);
    world.Step();
    EXPECT_EQ(odd->GetComponent<Fracturable>()->chunkCount(), 1);
    log::RemoveListener(id);
    EXPECT_EQ(lines.size(), 2u);  // once for the pane, once for the box
}

}  // namespace
}  // namespace rv
