/*
 * Tests the puppet's physical body: the parts it is built from, how they follow the character's
 * pose and movement while alive, how they fall limp when the puppet is dead or disabled, and how
 * they recover. A test builds a puppet through the fixture, steps the physics and compares the
 * parts with their targets or with known heights. Several tests switch balance off to see the
 * PuppetMaster without a behaviour reacting on top. The bad-input tests also collect logged
 * warnings, since a refused input must be reported as well as survived.
 */
#include "PuppetFixture.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/ragdoll/MuscleHitReceiver.h"

#include <limits>

namespace rv::ragdoll_test {
namespace {

// A missing part counts as a failure too, so this suits only a puppet that still has all its
// bodies.
bool AllFinite(const PuppetMaster& p) {
    for (int i = 0; i < p.muscleCount(); ++i) {
        const Rigidbody* rb = p.muscleBody(i);
        if (!rb || !math::IsFinite(rb->position()) || !math::IsFinite(rb->rotation()) ||
            !math::IsFinite(rb->velocity())) {
            return false;
        }
    }
    return true;
}

// Compares the centres of the parts, not their surfaces, and needs every body present. With no
// muscles it returns the largest float, which would pass a "not below the floor" check.
float LowestPart(const PuppetMaster& p) {
    float low = std::numeric_limits<float>::max();
    for (int i = 0; i < p.muscleCount(); ++i) {
        low = std::min(low, p.muscleBody(i)->position().y);
    }
    return low;
}

// Searches the character's hierarchy depth first with its own stack and gives null when no name
// matches. Despite sharing a name with this function, Bone::Head and the like still find the type,
// because C++ ignores functions when it looks up a name before "::".
Transform* Bone(const HumanoidPuppet& h, const char* name) {
    Transform* found = nullptr;
    std::vector<Transform*> open{h.character->transform()};
    while (!open.empty() && !found) {
        Transform* t = open.back();
        open.pop_back();
        if (t->gameObject()->name() == name) {
            found = t;
        }
        for (Transform* c : t->children()) {
            open.push_back(c);
        }
    }
    return found;
}

TEST_F(PuppetTest, BuildsOnePartPerMajorPieceNamedAndLayeredForTheGame) {
    HumanoidPuppet h = Puppet("Enemy", {0, 0, 0});
    PuppetMaster& p = *h.puppet;
    // Asserted, not just expected, because the checks below describe a puppet of exactly these
    // parts.
    ASSERT_EQ(p.muscleCount(), 13);
    float mass = 0;
    std::vector<std::string> hips, heads, hands;
    for (int i = 0; i < p.muscleCount(); ++i) {
        Rigidbody* rb = p.muscleBody(i);
        ASSERT_NE(rb, nullptr);
        GameObject* go = rb->gameObject();
        EXPECT_EQ(go->layer(), kEnemyLayer) << go->name();
        EXPECT_NE(go->GetComponent<Collider>(), nullptr) << go->name();
        EXPECT_NE(go->GetComponent<MuscleHitReceiver>(), nullptr) << go->name();
        mass += rb->mass();
        const std::string& n = go->name();
        if (n.find("Hip") != std::string::npos) {
            hips.push_back(n);
        }
        if (n.find("Head") != std::string::npos) {
            heads.push_back(n);
        }
        if (n.find("Hand") != std::string::npos) {
            hands.push_back(n);
        }
    }
    EXPECT_NEAR(mass, p.totalMass, 0.01f);
    // Just one name may contain "Hip" and one "Head", so a search by such a fragment cannot pick
    // the wrong part.
    EXPECT_EQ(hips, std::vector<std::string>{"Hips"});
    EXPECT_EQ(p.pelvis()->gameObject()->name(), "Hips");
    EXPECT_EQ(heads, std::vector<std::string>{"Head"});
    EXPECT_EQ(hands.size(), 2u);
    // The game collects the bodies under the puppet as soon as it is built.
    EXPECT_EQ(h.puppet->gameObject()->GetComponentsInChildren<Rigidbody>().size(), 13u);
}

TEST_F(PuppetTest, AliveStandsOnTheFloorAndFollowsAChangedPose) {
    Floor();
    HumanoidPuppet h = Puppet("Enemy", {0, 0, 0});
    PuppetMaster& p = *h.puppet;
    Ticks(150);
    // Muscle 0 is the pelvis, so this measures how far the body sags below its pose.
    EXPECT_NEAR(p.pelvis()->position().y, p.muscleTargetPosition(0).y, 0.02f);
    EXPECT_GT(p.GetMuscle(Bone::Head)->position().y, 1.6f);
    Rigidbody* hand = p.GetMuscle(Bone::RightHand);
    EXPECT_LT(hand->position().y, 1.0f);  // hanging at the side

    // Raise the right arm straight forward, as an animator would.
    Bone(h, "RightUpperArm")->SetLocalRotation(math::Euler(-90, 0, 0));
    Ticks(40);
    // Turning an arm that hangs along (0, -1, 0) by -90 degrees about x points it along (0, 0, 1),
    // so the hand must rise and move out along +z.
    EXPECT_GT(hand->position().z, 0.5f);
    EXPECT_GT(hand->position().y, 1.3f);
    EXPECT_NEAR(p.pelvis()->position().y, p.muscleTargetPosition(0).y, 0.03f);
    EXPECT_TRUE(AllFinite(p));
}

TEST_F(PuppetTest, WhateverMovesTheCharacterCarriesThePuppet) {
    Floor();
    HumanoidPuppet h = Puppet("Enemy", {0, 0, 0});
    PuppetMaster& p = *h.puppet;
    Ticks(10);
    Transform* root = h.character->transform();
    for (int i = 0; i < 100; ++i) {  // 2 s at a walk, 1.4 m/s
        // Moves 0.028 m and then steps one tick, a hundred times over, which makes the 2.8 m
        // expected below. A single move of that length would test a jump instead of a walk.
        root->SetPosition(root->position() + Vec3(0, 0, 1.4f * 0.02f));
        Ticks(1);
    }
    EXPECT_NEAR(p.pelvis()->position().z, 2.8f, 0.1f);
    EXPECT_NEAR(p.pelvis()->position().y, 1.06f, 0.05f);
}

TEST_F(PuppetTest, DeadPuppetFallsLimpToTheFloorAndTheBonesFollowIt) {
    Floor();
    // Balance is off, so the fall comes from the PuppetMaster's own handling of death.
    HumanoidPuppet h = Puppet("Enemy", {0, 0, 0}, false);
    PuppetMaster& p = *h.puppet;
    Ticks(10);
    p.Kill();
    EXPECT_EQ(p.state(), PuppetState::Dead);
    Ticks(150);
    EXPECT_LT(p.pelvis()->position().y, 0.3f);
    EXPECT_LT(p.GetMuscle(Bone::Head)->position().y, 0.35f);
    EXPECT_GT(LowestPart(p), -0.05f);  // nothing sank through the floor
    EXPECT_TRUE(AllFinite(p));
    // Renderers hang on the bones: the Hips bone lies where the pelvis lies.
    Transform* hips = Bone(h, "Hips");
    EXPECT_LT(hips->position().y, 0.35f);
    // While alive the bodies chase the bones; once dead the bones must follow the bodies, or the
    // drawn character would stay standing.
    EXPECT_LT(math::Distance(hips->position(), p.pelvis()->position()), 0.15f);
    // Left alone it comes to rest.
    Ticks(400);
    // After 8 more seconds the body must be asleep; joints that kept jittering would hold it
    // awake.
    EXPECT_TRUE(p.pelvis()->IsSleeping());
}

TEST_F(PuppetTest, RevivedPuppetBlendsItsDrivesBackInAndStandsAgain) {
    Floor();
    HumanoidPuppet h = Puppet("Enemy", {0, 0, 0}, false);
    PuppetMaster& p = *h.puppet;
    Ticks(10);
    p.Kill();
    Ticks(150);
    p.Revive();
    Ticks(5);
    // A tenth of a second after the revival the blend must be strictly between its ends: the
    // drives come in gradually and do not seize the lying body at full strength.
    EXPECT_GT(p.aliveBlend(), 0.0f);
    EXPECT_LT(p.aliveBlend(), 1.0f);
    Ticks(100);
    // Compared exactly, so the blend has to end on 1 and not just close to it.
    EXPECT_EQ(p.aliveBlend(), 1.0f);
    EXPECT_NEAR(p.pelvis()->position().y, 1.06f, 0.05f);
    EXPECT_TRUE(AllFinite(p));
}

class LimpJointTest : public PuppetTest {
protected:
    // Pushes the right forearm about the elbow for half a second and returns
    // the elbow's swing in degrees (negative bends the forearm forward).
    float SwingElbow(PuppetMaster& p, float sign) {
        Rigidbody* upper = p.GetMuscle(Bone::RightUpperArm);
        Rigidbody* lower = p.GetMuscle(Bone::RightLowerArm);
        for (int i = 0; i < 25; ++i) {
            // Set again every tick because the joint takes the speed away at its limit.
            // Unhindered, 6 rad/s for 0.5 s would turn the forearm 3 rad, about 172 degrees, so a
            // smaller swing shows the limit at work. The upper arm's own spin is added to make the
            // push relative to it.
            lower->SetAngularVelocity(upper->angularVelocity() +
                                      lower->rotation() * Vec3(sign * 6, 0, 0));
            Ticks(1);
        }
        // The forearm's direction seen from the upper arm, so movement of the shoulder does not
        // count.
        const Vec3 down = glm::inverse(upper->rotation()) * (lower->rotation() * Vec3(0, -1, 0));
        // A straight arm gives (0, -1, 0) and so 0 degrees; a forearm pointing forward gives (0,
        // 0, 1) and atan2(-1, 0), which is -90.
        return std::atan2(-down.z, -down.y) * math::kRad2Deg;
    }
};

TEST_F(LimpJointTest, LimpElbowsBendForwardButNotBackward) {
    // Without gravity, and with the drives let go by the kill, the push is what bends the elbow.
    physics.SetGravity({0, 0, 0});
    HumanoidPuppet h = Puppet("Enemy", {0, 0, 0}, false);
    h.puppet->Kill();
    Ticks(2);
    const float back = SwingElbow(*h.puppet, 1);
    EXPECT_GT(back, -12.0f);
    EXPECT_LT(back, 12.0f);
    // Starts from where the backward push left the elbow, so it must come back through straight
    // and go well past it.
    EXPECT_LT(SwingElbow(*h.puppet, -1), -40.0f);
}

TEST_F(PuppetTest, PartsLeavingAndComingBackKeepTheRagdollWhole) {
    Floor();
    HumanoidPuppet h = Puppet("Enemy", {0, 0, 0}, false);
    PuppetMaster& p = *h.puppet;
    Ticks(10);
    // A part switched off takes its joints with it; the rest carries on.
    GameObject* hand = p.GetMuscle(Bone::LeftHand)->gameObject();
    hand->SetActive(false);
    Ticks(20);
    hand->SetActive(true);
    Ticks(20);
    // Within 5 cm of its target, the hand must be both jointed and driven again, not merely
    // present.
    EXPECT_LT(math::Distance(p.GetMuscle(Bone::LeftHand)->position(),
                             p.muscleTargetPosition(MuscleIndexOf(Bone::LeftHand))),
              0.05f);
    // The whole character off and on again: it stands where it stood.
    h.root->SetActive(false);
    Ticks(5);
    h.root->SetActive(true);
    Ticks(50);
    EXPECT_NEAR(p.pelvis()->position().y, 1.06f, 0.03f);
    // The puppet switched off alone: a limp ragdoll that hangs together.
    p.SetEnabled(false);
    Ticks(100);
    EXPECT_LT(p.pelvis()->position().y, 0.3f);
    // The joints must outlast the drives: a head further than 0.9 m from the pelvis would mean the
    // ragdoll had come apart.
    EXPECT_LT(math::Distance(p.GetMuscle(Bone::Head)->position(), p.pelvis()->position()), 0.9f);
    p.SetEnabled(true);
    Ticks(100);
    EXPECT_NEAR(p.pelvis()->position().y, 1.06f, 0.05f);
    // A part destroyed for good: the others still simulate.
    world.scene().Destroy(p.GetMuscle(Bone::RightHand)->gameObject());
    Ticks(5);
    // A destroyed part reads as null from now on, while the other parts can still be looked up.
    EXPECT_EQ(p.GetMuscle(Bone::RightHand), nullptr);
    p.Kill();
    Ticks(150);
    EXPECT_LT(p.pelvis()->position().y, 0.3f);
    // AllFinite cannot be used here, as it returns false for the missing hand.
    EXPECT_TRUE(std::isfinite(p.GetMuscle(Bone::Head)->position().y));
}

class PuppetBadInputTest : public PuppetTest {
protected:
    // Collects log lines of level Warn and above that mention "ragdoll", in exactly that spelling.
    // Each line is copied into a string because the view is only borrowed for the call.
    PuppetBadInputTest() {
        listener_ = log::AddListener([this](LogLevel level, std::string_view line) {
            if (level >= LogLevel::Warn && line.find("ragdoll") != std::string_view::npos) {
                lines.emplace_back(line);
            }
        });
    }
    // The listener captures this fixture, so it is taken off before the lines it writes to are
    // destroyed.
    ~PuppetBadInputTest() override { log::RemoveListener(listener_); }
    std::vector<std::string> lines;

private:
    int listener_ = 0;
};

TEST_F(PuppetBadInputTest, APuppetWithNoCharacterBuildsNothingAndSaysSo) {
    GameObject* go = world.Create("Lonely");
    auto* p = go->AddComponent<PuppetMaster>();
    Ticks(5);
    EXPECT_FALSE(p->built());
    EXPECT_EQ(p->muscleCount(), 0);
    EXPECT_EQ(p->pelvis(), nullptr);
    // Has to be an assertion, since front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("Lonely"), std::string::npos);
}

TEST_F(PuppetBadInputTest, AMuscleHitThatIsNotANumberIsIgnored) {
    Floor();
    HumanoidPuppet h = Puppet("Enemy", {0, 0, 0});
    Ticks(5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto* receiver = h.puppet->pelvis()->gameObject()->GetComponent<MuscleHitReceiver>();
    // One hit has a bad unpin amount and the next a bad force. The second would otherwise unpin by
    // 10, enough to knock the puppet over, so staying Balanced shows that the whole hit is dropped
    // and not just its bad half.
    receiver->Hit(nan, {0, 0, 10}, {0, 1, 0});
    receiver->Hit(10, {nan, 0, 0}, {0, 1, 0});
    Ticks(20);
    EXPECT_EQ(h.behaviour->state(), BalanceState::Balanced);
    EXPECT_TRUE(AllFinite(*h.puppet));
    EXPECT_FALSE(lines.empty());
}

}  // namespace
}  // namespace rv::ragdoll_test
