/*
 * Tests how a standing puppet keeps, loses and regains its balance. BalanceTest builds a floor and
 * a puppet, lets it settle and counts its two notices; a test then disturbs it with a ball, a
 * muscle hit, a moved character or a kill, and steps the physics to watch the state pass from
 * Balanced through Unpinned and GetUp back to Balanced. The pin multiplier, 1 when full, shows how
 * firmly a part is held to its target. The last test uses a dummy without a balance behaviour,
 * which stays up under a ball and falls when killed.
 */
#include "PuppetFixture.h"

#include "platform/ragdoll/MuscleHitReceiver.h"

namespace rv::ragdoll_test {
namespace {

// Counts the balance notifications of one puppet.
class BalanceTest : public PuppetTest {
protected:
    // The fixture builds with balance on by default, so behaviour is set here. The listeners go in
    // before the 20 settling ticks, so a balance lost while settling would show in the counts.
    HumanoidPuppet Standing() {
        Floor();
        HumanoidPuppet h = Puppet("Enemy", {0, 0, 0});
        h.behaviour->onLoseBalance.AddListener([this] { ++lost; });
        h.behaviour->onRegainBalance.AddListener([this] { ++regained; });
        Ticks(20);
        return h;
    }
    int lost = 0;
    int regained = 0;
};

struct Impact {
    const char* name;
    float mass;   // kg
    float speed;  // m/s
    bool knocksOver;
};

class ImpactTest : public BalanceTest, public ::testing::WithParamInterface<Impact> {};

TEST_P(ImpactTest, BallOnTheChest) {
    const Impact& c = GetParam();
    HumanoidPuppet h = Standing();
    // At 20 m/s a ball crosses the 3 m in 0.15 s, about 8 ticks, so most of the 60 ticks show what
    // the hit leads to.
    Throw({0, 1.35f, 3}, {0, 1.35f, 0}, c.speed, c.mass);
    Ticks(60);
    // Exactly one notice: a puppet already down must not report its fall again.
    EXPECT_EQ(lost, c.knocksOver ? 1 : 0);
    EXPECT_EQ(h.behaviour->state(), c.knocksOver ? BalanceState::Unpinned : BalanceState::Balanced);
    if (!c.knocksOver) {
        EXPECT_NEAR(h.puppet->pelvis()->position().y, 1.06f, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Balance, ImpactTest,
                         ::testing::Values(Impact{"HeavyFastBall", 5, 20, true},
                                           Impact{"LightFastBall", 2, 30, true},
                                           Impact{"SoftTouch", 1, 2, false},
                                           Impact{"HeavyRoll", 8, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BalanceTest, KnockedOverFallsThenGetsUpWhereItLiesAndRegainsBalance) {
    HumanoidPuppet h = Standing();
    PuppetMaster& p = *h.puppet;
    // The same throw as the HeavyFastBall case above.
    Throw({0, 1.35f, 3}, {0, 1.35f, 0}, 20, 5);
    Ticks(60);
    ASSERT_EQ(lost, 1);
    Ticks(40);
    EXPECT_LT(p.pelvis()->position().y, 0.4f);  // down on the floor
    EXPECT_EQ(regained, 0);
    // Kept to compare with the character's root later: the character must be brought to the body,
    // not the body pulled back to where it stood at the start.
    const Vec3 lying = p.pelvis()->position();
    // Up again after the delay, standing where it fell.
    Ticks(static_cast<int>((h.behaviour->getUpDelay + 2.5f) / 0.02f));
    EXPECT_EQ(regained, 1);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(h.behaviour->state(), BalanceState::Balanced);
    EXPECT_NEAR(p.pelvis()->position().y, 1.06f, 0.05f);
    const Vec3 root = h.character->transform()->position();
    EXPECT_NEAR(root.x, lying.x, 0.1f);
    EXPECT_NEAR(root.z, lying.z, 0.1f);
    EXPECT_NEAR(root.y, 0.0f, 0.01f);  // on the floor under the pelvis
}

TEST_F(BalanceTest, GettingUpTakesThePinsFromNothingToFull) {
    HumanoidPuppet h = Standing();
    // The notice is sent inside the call, so it is counted before any tick.
    h.behaviour->LoseBalance();
    EXPECT_EQ(lost, 1);
    int ticksToGetUp = 0;
    // The cap of 1000 ticks, 20 s, makes a puppet that never gets up fail the assertion below
    // instead of hanging the test.
    while (h.behaviour->state() == BalanceState::Unpinned && ticksToGetUp < 1000) {
        Ticks(1);
        ++ticksToGetUp;
    }
    ASSERT_EQ(h.behaviour->state(), BalanceState::GetUp);
    // The slack of 0.021 s is one 0.02 s tick plus a little for rounding.
    EXPECT_GE(ticksToGetUp * 0.02f, h.behaviour->getUpDelay - 0.021f);
    EXPECT_LT(h.puppet->pinMultiplier(0), 0.1f);
    Ticks(25);
    // Half a second into getting up the pin must be part of the way; a jump straight to full would
    // fail the upper bound.
    EXPECT_GT(h.puppet->pinMultiplier(0), 0.3f);
    EXPECT_LT(h.puppet->pinMultiplier(0), 0.8f);
    Ticks(40);
    EXPECT_EQ(h.behaviour->state(), BalanceState::Balanced);
    EXPECT_EQ(regained, 1);
}

TEST_F(BalanceTest, PushOnThePelvisUnpinsAndShovesIt) {
    HumanoidPuppet h = Standing();
    auto* receiver = h.puppet->pelvis()->gameObject()->GetComponent<MuscleHitReceiver>();
    ASSERT_NE(receiver, nullptr);
    // The player's push: unpin 10, forward and a little up, from behind.
    receiver->Hit(10, {0, 2, 10}, {0, 1, -1});
    // Unpinning by 10 is far beyond the full pin of 1, so the balance goes at once, before any
    // tick.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(h.behaviour->state(), BalanceState::Unpinned);
    Ticks(30);
    // Shoved forward and going down.
    const Vec3 pelvis = h.puppet->pelvis()->position();
    EXPECT_GT(pelvis.z, 0.2f);
    EXPECT_LT(std::abs(pelvis.x), 0.05f);
    EXPECT_LT(pelvis.y, 0.95f);
}

TEST_F(BalanceTest, ALightMuscleHitLoosensThePartWhichPinsBackAgain) {
    HumanoidPuppet h = Standing();
    auto* receiver = h.puppet->pelvis()->gameObject()->GetComponent<MuscleHitReceiver>();
    // The force is zero, so this hit only loosens: the pelvis goes from 1 to 1 - 0.4 = 0.6 and the
    // chest loses half of that, 1 - 0.2 = 0.8. The head is further up the chain and keeps its full
    // pin.
    receiver->Hit(0.4f, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(lost, 0);
    EXPECT_NEAR(h.puppet->pinMultiplier(0), 0.6f, 1e-4f);
    // Its children feel half of it.
    EXPECT_NEAR(h.puppet->pinMultiplier(MuscleIndexOf(Bone::Chest)), 0.8f, 1e-4f);
    EXPECT_EQ(h.puppet->pinMultiplier(MuscleIndexOf(Bone::Head)), 1.0f);
    Ticks(25);
    // An exact comparison: pinning back must stop at 1 and not overshoot.
    EXPECT_EQ(h.puppet->pinMultiplier(0), 1.0f);
    // Two of them in quick succession add up and knock it over.
    receiver->Hit(0.6f, {0, 0, 0}, {0, 1, 0});
    receiver->Hit(0.6f, {0, 0, 0}, {0, 1, 0});
    // No tick passed between the hits, so nothing pinned back: the first leaves 1 - 0.6 = 0.4 and
    // the second takes more than remains.
    EXPECT_EQ(lost, 1);
}

TEST_F(BalanceTest, APelvisFarFromItsTargetKnocksTheBalanceOut) {
    HumanoidPuppet h = Standing();
    // The character is carried off while the body is held back.
    Transform* root = h.character->transform();
    // A single jump of 2 m, where a walk moves the target by about 0.03 m a tick, leaves the
    // pelvis too far behind to catch up.
    root->SetPosition(root->position() + Vec3(2, 0, 0));
    Ticks(5);
    EXPECT_EQ(lost, 1);
}

TEST_F(BalanceTest, DyingUnpinsWithoutANoticeAndARevivalGetsUp) {
    HumanoidPuppet h = Standing();
    h.puppet->Kill();
    Ticks(2);
    EXPECT_EQ(h.behaviour->state(), BalanceState::Unpinned);
    // A kill must not look like a lost balance to listeners.
    EXPECT_EQ(lost, 0);
    // Hits on a dead body loosen nothing more.
    h.puppet->MuscleHit(0, 10, {0, 0, 1}, {0, 1, 0});
    EXPECT_EQ(lost, 0);
    Ticks(150);
    h.puppet->Revive();
    Ticks(200);
    // The notices need not come in pairs: this puppet regains a balance it never reported lost.
    EXPECT_EQ(regained, 1);
    EXPECT_EQ(h.behaviour->state(), BalanceState::Balanced);
    EXPECT_NEAR(h.puppet->pelvis()->position().y, 1.06f, 0.05f);
}

// Built on PuppetTest and not BalanceTest, because a dummy has no behaviour whose notices could be
// counted.
TEST_F(PuppetTest, DummyStandsThroughHitsAndCollapsesOnceWhenKilled) {
    Floor();
    HumanoidPuppet d = BuildDummy(world.scene(), "Dummy", {0, 0, 0}, 0, kEnemyLayer, "Dummy");
    EXPECT_EQ(d.behaviour, nullptr);
    EXPECT_EQ(d.puppet->pelvis()->gameObject()->tag(), "Dummy");
    Ticks(50);
    // Measured once it has settled, so the check after the ball compares the dummy with its own
    // standing height.
    const float standing = d.puppet->pelvis()->position().y;
    EXPECT_NEAR(standing, 1.06f, 0.02f);
    // No balance to lose: a ball rocks it but it stays up.
    Throw({0, 1.35f, 3}, {0, 1.35f, 0}, 20, 5);
    Ticks(100);
    EXPECT_NEAR(d.puppet->pelvis()->position().y, standing, 0.05f);

    d.puppet->Kill();
    Ticks(100);
    const float down = d.puppet->pelvis()->position().y;
    EXPECT_LT(down, 0.3f);
    // A second kill (the dummy hit again) changes nothing: it stays down.
    d.puppet->Kill();
    Ticks(100);
    EXPECT_EQ(d.puppet->state(), PuppetState::Dead);
    EXPECT_LT(d.puppet->pelvis()->position().y, 0.3f);
}

}  // namespace
}  // namespace rv::ragdoll_test
