// Explosive barrels, loose boxes and the ball's blast on breakable pieces,
// in a small match.
#include "MatchFixture.h"

#include "match/Box.h"
#include "match/ExplosiveObject.h"
#include "platform/fracture/Fracturable.h"
#include "platform/fracture/FractureBuilders.h"
#include "platform/physics/SphereCollider.h"
#include "presentation/PoolObjs.h"
#include "presentation/PoolingCentral.h"

namespace rv::match_test {
namespace {

// Tools for striking props without real contacts: a made-up collision, a barrel and a count of the
// pooled effects on show.
class PropsTest : public MatchTest {
protected:
    // Builds the collision as the struck prop would receive it, with the other object and a
    // closing speed along Z. It always holds one contact point, so code that reads the first
    // contact finds one.
    static Collision Contact(GameObject* struck, float speed, const Vec3& at = Vec3(0)) {
        Collision c;
        c.gameObject = struck;
        c.transform = struck->transform();
        c.relativeVelocity = {0, 0, -speed};
        ContactPoint p;
        p.point = at;
        c.contacts.push_back(p);
        return c;
    }
    ExplosiveObject* Barrel(const Vec3& at) {
        return BuildExplosive(world.scene(), at, 0, 10, 5)->GetComponent<ExplosiveObject>();
    }
    int Shown(const Ref<PoolObjs>& pool) {
        int n = 0;
        // Counts the active instances and passes over empty references.
        for (const Ref<GameObject>& o : pool->instancias) {
            n += o && o->activeSelf() ? 1 : 0;
        }
        return n;
    }
    PoolingCentral* Pools() { return world.scene().FindObjectOfType<PoolingCentral>(); }
};

// The barrels stand 4 units apart, so each reaches the next. The enemy is about 4.5 units from the
// last barrel and more than 8 from the middle one, so it keeps its 4 points until the third blast.
TEST_F(PropsTest, AChainGoesThroughThreeBarrelsOneFrameAPieceEachBlastingOnce) {
    MatchSetup s = Scenario(1, 1);
    s.enemyAt = {{-8, 0, 22}};  // beside the last barrel only
    Play(s);
    LogCounter blasts("<EXPLOSIVE>");
    ExplosiveObject* a = Barrel({-20, 0, 20});
    ExplosiveObject* b = Barrel({-16, 0, 20});
    ExplosiveObject* c = Barrel({-12, 0, 20});
    GameObject* crate = BuildLooseBox(world.scene(), {-17, 0, 22}, 0, 0.8f);
    world.Step(3);  // everything started and resting

    a->OnCollisionEnter(Contact(world.scene().Find("Floor"), 3.0f));  // not hard enough
    world.Step();
    EXPECT_FALSE(a->exploded());
    a->OnCollisionEnter(Contact(world.scene().Find("Floor"), 8));
    // Comes before the first sequence has blasted, so two are under way on the same barrel. The
    // count of three blasts at the end shows that the second one adds nothing.
    a->OnCollisionEnter(Contact(world.scene().Find("Floor"), 8));  // a second sequence
    world.Step();
    EXPECT_TRUE(a->exploded());
    EXPECT_FALSE(b->exploded());  // one frame later per link
    EXPECT_GT(math::Length(crate->GetComponent<Rigidbody>()->velocity()), 1);
    world.Step();
    EXPECT_TRUE(b->exploded());
    EXPECT_FALSE(c->exploded());
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(enemies[0]->energy, 4);
    world.Step();
    EXPECT_TRUE(c->exploded());
    world.Step(3);
    EXPECT_EQ(blasts.count, 3);  // the restarted sequences never blast again
    for (ExplosiveObject* e : {a, b, c}) {
        EXPECT_FALSE(e->gameObject()->activeSelf());
    }
    // Head, hips and hands are all hit; only the first hit costs energy.
    EXPECT_FLOAT_EQ(enemies[0]->energy, 3);
    EXPECT_TRUE(enemies[0]->explosionEffect);
    EXPECT_FLOAT_EQ(control->playerEnergy, 3);  // the player stood far off
}

// The barrel stands about 2.8 units from the player at the origin. The blast may take one point
// and show one effect, however many steps follow.
TEST_F(PropsTest, ABarrelBlastHurtsThePlayerOnce) {
    Play(Scenario(0, 1));
    const float before = control->playerEnergy;
    ExplosiveObject* e = Barrel({2, 0, 2});
    world.Step();
    e->Explode();
    world.Step(3);
    EXPECT_TRUE(e->exploded());
    EXPECT_FLOAT_EQ(control->playerEnergy, before - 1);
    EXPECT_EQ(Shown(Pools()->FxBigExplosion), 1);
}

TEST_F(PropsTest, ABoxShowsItsHitFromTheSecondHardCollisionAndSplashesInWater) {
    Play(Scenario(0, 1));
    GameObject* o = BuildLooseBox(world.scene(), {20, 0, 20}, 0, 0.8f);
    world.Step();
    Box* box = o->GetComponent<Box>();
    box->firstHit = false;  // however it settled, the next collision is its first
    PoolingCentral* pools = Pools();
    // Speed 30 is far above what a hit needs, yet it shows nothing, because the first collision
    // just uses up firstHit. After that 1.5 is too soft and 5 shows one effect.
    box->OnCollisionEnter(Contact(world.scene().Find("Floor"), 30));
    EXPECT_EQ(Shown(pools->FxBoxHit), 0);
    box->OnCollisionEnter(Contact(world.scene().Find("Floor"), 1.5f));  // soft
    EXPECT_EQ(Shown(pools->FxBoxHit), 0);
    box->OnCollisionEnter(Contact(world.scene().Find("Floor"), 5, {20, 0, 20}));
    EXPECT_EQ(Shown(pools->FxBoxHit), 1);

    // Compared as a difference, so splashes that are already on show do not matter.
    const int splashes = Shown(pools->FxWater);
    GameObject* water = world.Create("Water");
    water->SetTag("Water");
    box->OnTriggerEnter(water->AddComponent<SphereCollider>());
    EXPECT_EQ(Shown(pools->FxWater), splashes + 1);
}

TEST_F(PropsTest, AnExplodingBallFreesThePiecesOfAPaneInReach) {
    MatchSetup s = Scenario(0, 2);
    s.ballAt = {{0, 0.25f, 6}, {-8, 0.25f, -8}};
    Play(s);
    FractureSetup setup;
    GameObject* pane = BuildGlassPane(world.scene(), "Pane", {2, 2, 0.04f}, setup);
    pane->transform()->SetPosition({0, 1.1f, 8});
    world.Step();
    auto* glass = pane->GetComponent<Fracturable>();
    ASSERT_EQ(glass->freeChunkCount(), 0);
    RaraveduBall* bomb = nullptr;
    // Finds the ball by its place, because the order of the list need not be the order in which
    // the balls were built.
    for (RaraveduBall* b : balls) {
        if (math::Distance(b->transform()->position(), {0, 0.25f, 6}) < 1) {
            bomb = b;
        }
    }
    ASSERT_NE(bomb, nullptr);
    // Index 1 in TestBalls is the explosive kind. BallUpdate has to follow the change so that the
    // ball takes on that kind before it is launched.
    bomb->specialBall = 1;
    bomb->BallUpdate();
    bomb->Launch();
    // The ball strikes the floor, not the pane, which stands 2 units away, so freed pieces can
    // come just from the blast.
    bomb->OnCollisionEnter(Contact(world.scene().Find("Floor"), 10));
    world.Step(2);
    EXPECT_GT(glass->freeChunkCount(), 0);
}

}  // namespace
}  // namespace rv::match_test
