#include "NavWorld.h"

#include "platform/navigation/NavMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

namespace rv {
namespace {

using test::NavLog;
using test::NavWorld;

constexpr auto kComplete = NavMeshPathStatus::PathComplete;
constexpr auto kPartial = NavMeshPathStatus::PathPartial;

float Flat(const Vec3& a, const Vec3& b) {
    return math::Distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
}

// A floor split by a wall at x = 4 whose only door is |z| < 1.
class NavMeshObstacleTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.Floor();
        w.WallWithDoor(4, 1);
        ASSERT_TRUE(w.Build());
        ASSERT_EQ(Through(), kComplete);
    }
    NavMeshPathStatus Through() { return w.PathStatus(Vec3(-5, 0, 0), Vec3(8, 0, 0)); }
    bool Floor(const Vec3& p) {
        NavMeshHit hit;
        return NavMesh::SamplePosition(p, hit, 0.15f);
    }
    NavMeshObstacle* DoorBlock() {
        return w.BoxObstacle("block", Vec3(4, 0.5f, 0), Vec3(0.4f, 1, 2.2f));
    }

    NavWorld w;
};

TEST_F(NavMeshObstacleTest, BlocksWhileEnabledFromTheNextTick) {
    NavMeshObstacle* block = DoorBlock();
    EXPECT_EQ(Through(), kComplete);  // not carved before the tick
    EXPECT_FALSE(block->isCarved());
    w.Tick();
    EXPECT_TRUE(block->isCarved());
    EXPECT_EQ(Through(), kPartial);

    block->SetEnabled(false);
    EXPECT_EQ(Through(), kPartial);
    w.Tick();
    EXPECT_FALSE(block->isCarved());
    EXPECT_EQ(Through(), kComplete);

    block->SetEnabled(true);
    w.Tick();
    EXPECT_EQ(Through(), kPartial);
    block->SetCarving(false);
    w.Tick();
    EXPECT_EQ(Through(), kComplete);
    block->SetCarving(true);
    w.Tick();
    EXPECT_EQ(Through(), kPartial);

    w.scene.Destroy(block->gameObject());
    w.Tick(2);  // destroyed at the end of the first frame, carved out on the next tick
    EXPECT_EQ(Through(), kComplete);
}

TEST_F(NavMeshObstacleTest, MovingObstaclesCarveAgainPastTheirThreshold) {
    NavMeshObstacle* block = w.BoxObstacle("block", Vec3(-5, 0.5f, 6), Vec3(0.4f, 1, 2.2f));
    block->SetCarvingMoveThreshold(2.0f);
    w.Tick();
    EXPECT_EQ(Through(), kComplete);

    block->transform()->SetPosition(Vec3(4, 0.5f, 0));
    w.Tick();
    EXPECT_EQ(Through(), kPartial);

    // 1.5 m would open half the door, but it is under the threshold: the hole stays.
    block->transform()->SetPosition(Vec3(4, 0.5f, 1.5f));
    w.Tick();
    EXPECT_EQ(Through(), kPartial);
    block->transform()->SetPosition(Vec3(4, 0.5f, 2.5f));
    w.Tick();
    EXPECT_EQ(Through(), kComplete);
}

// A stationary-only obstacle carves after resting its time (25 ticks of 0.02 s),
// counted again after every move past the threshold and after a switch on.
TEST_F(NavMeshObstacleTest, StationaryOnlyCarvesOnceItHasRested) {
    NavMeshObstacle* block = DoorBlock();
    block->SetCarveOnlyStationary(true);
    block->SetCarvingTimeToStationary(0.5f);

    // Rolling through the door a little each tick: never carved.
    for (int i = 0; i < 40; ++i) {
        block->transform()->SetPosition(Vec3(4, 0.5f, (i % 2 == 0) ? 0.15f : -0.15f));
        w.Tick();
        ASSERT_FALSE(block->isCarved()) << "tick " << i;
    }
    EXPECT_EQ(Through(), kComplete);

    // Resting: not before its time, then carved.
    w.Tick(24);
    EXPECT_FALSE(block->isCarved());
    w.Tick(2);
    EXPECT_TRUE(block->isCarved());
    EXPECT_EQ(Through(), kPartial);

    // A nudge under the threshold keeps the hole; a move past it fills it at once.
    block->transform()->SetPosition(Vec3(4, 0.5f, -0.1f));  // rests at z = -0.15
    w.Tick();
    EXPECT_TRUE(block->isCarved());
    block->transform()->SetPosition(Vec3(4, 0.5f, 0.4f));
    w.Tick();
    EXPECT_FALSE(block->isCarved());
    EXPECT_EQ(Through(), kComplete);
    w.Tick(26);
    EXPECT_TRUE(block->isCarved());

    // Switched off and on again while at rest: it waits its time again.
    block->SetEnabled(false);
    w.Tick();
    block->SetEnabled(true);
    w.Tick(10);
    EXPECT_FALSE(block->isCarved());
    w.Tick(17);
    EXPECT_TRUE(block->isCarved());
}

// A stationary-only obstacle creeping (a ball still rolling a little) is
// not cut and filled over and over: creeping 3 mm a tick it never rests, and
// drifting 0.5 mm a tick it is cut once and keeps its hole until it has moved
// the threshold from where it was cut.
TEST_F(NavMeshObstacleTest, StationaryOnlyDoesNotChurnWhileCreeping) {
    struct Creep {
        float perTick;
        int changes;  // carved <-> not carved over the run
    };
    const Creep creeps[] = {{0.003f, 0}, {0.0005f, 1}};
    std::vector<NavMeshObstacle*> blocks;
    for (size_t k = 0; k < std::size(creeps); ++k) {
        NavMeshObstacle* b = w.BoxObstacle("creeper", Vec3(-5 + 3.0f * k, 0.5f, 6), Vec3(0.4f));
        b->SetCarveOnlyStationary(true);
        blocks.push_back(b);
    }
    std::vector<int> changes(blocks.size(), 0);
    std::vector<bool> carved(blocks.size(), false);
    for (int i = 0; i < 150; ++i) {
        for (size_t k = 0; k < blocks.size(); ++k) {
            blocks[k]->transform()->SetPosition(
                Vec3(-5 + 3.0f * k, 0.5f, 6 - creeps[k].perTick * static_cast<float>(i)));
        }
        w.Tick();
        for (size_t k = 0; k < blocks.size(); ++k) {
            if (blocks[k]->isCarved() != carved[k]) {
                carved[k] = blocks[k]->isCarved();
                ++changes[k];
            }
        }
    }
    for (size_t k = 0; k < blocks.size(); ++k) {
        EXPECT_EQ(changes[k], creeps[k].changes) << creeps[k].perTick << " m a tick";
    }
}

// Holes that one tick fills and cuts (an obstacle moved, another switched
// off and a third on) all land in that tick.
TEST_F(NavMeshObstacleTest, FillsAndCutsOfOneTickLandTogether) {
    NavMeshObstacle* mover = w.BoxObstacle("mover", Vec3(-5, 0.5f, 6), Vec3(0.4f, 1, 2.2f));
    NavMeshObstacle* leaving = w.BoxObstacle("leaving", Vec3(-5, 0.5f, -6), Vec3(1, 1, 1));
    NavMeshObstacle* coming = w.BoxObstacle("coming", Vec3(-8, 0.5f, -6), Vec3(1, 1, 1));
    coming->SetEnabled(false);
    w.Tick();
    ASSERT_TRUE(mover->isCarved());
    ASSERT_TRUE(leaving->isCarved());

    mover->transform()->SetPosition(Vec3(4, 0.5f, 0));
    leaving->SetEnabled(false);
    coming->SetEnabled(true);
    w.Tick();
    EXPECT_TRUE(mover->isCarved());
    EXPECT_FALSE(leaving->isCarved());
    EXPECT_TRUE(coming->isCarved());
    EXPECT_EQ(Through(), kPartial);
    EXPECT_TRUE(Floor(Vec3(-5, 0.1f, -6)));
    EXPECT_FALSE(Floor(Vec3(-8, 0.1f, -6)));
    EXPECT_TRUE(Floor(Vec3(-5, 0.1f, 6)));
}

TEST_F(NavMeshObstacleTest, StaleOnlyWhenTheRouteChangedUnderTheAgent) {
    NavMeshAgent* crossing = w.Agent("crossing", Vec3(-5, 0, 0));
    NavMeshAgent* nearby = w.Agent("nearby", Vec3(1, 0, 5));  // shares a rebuilt tile, not the door
    ASSERT_TRUE(crossing->SetDestination(Vec3(8, 0, 0)));
    ASSERT_TRUE(nearby->SetDestination(Vec3(3, 0, 8)));
    w.Tick(5);
    EXPECT_FALSE(crossing->isPathStale());

    DoorBlock();
    w.Tick();
    EXPECT_TRUE(crossing->isPathStale());
    EXPECT_EQ(crossing->pathStatus(), kPartial);
    EXPECT_TRUE(crossing->hasPath());
    EXPECT_FALSE(nearby->isPathStale());
    EXPECT_EQ(nearby->pathStatus(), kComplete);
    w.Tick(5);
    EXPECT_TRUE(crossing->isPathStale());  // until a new destination
    EXPECT_TRUE(crossing->SetDestination(Vec3(8, 0, 0)));
    EXPECT_FALSE(crossing->isPathStale());

    // Freeing the door rebuilds the tiles under the waiting agent: its route changes again.
    w.scene.Destroy(w.scene.Find("block"));
    w.Tick(2);
    EXPECT_EQ(crossing->pathStatus(), kComplete);
    EXPECT_TRUE(crossing->isPathStale());
    EXPECT_FALSE(nearby->isPathStale());
    for (int i = 0; i < 600 && Flat(crossing->transform()->position(), Vec3(8, 0, 0)) > 0.2f; ++i) {
        w.Tick();
    }
    EXPECT_LT(Flat(crossing->transform()->position(), Vec3(8, 0, 0)), 0.2f);
    EXPECT_LT(Flat(nearby->transform()->position(), Vec3(3, 0, 8)), 0.2f);
}

TEST_F(NavMeshObstacleTest, AgentCoveredByAnObstacleStepsToItsEdge) {
    NavMeshAgent* agent = w.Agent("idle", Vec3(-5, 0, -5));
    w.BoxObstacle("crate", Vec3(-5, 0.5f, -5), Vec3(1, 1, 1));
    w.Tick();
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_GT(Flat(agent->nextPosition(), Vec3(-5, 0, -5)), 0.7f);
    EXPECT_TRUE(agent->SetDestination(Vec3(-8, 0, -8)));
}

// An obstacle whose transform stays put is carved anew when its own centre
// or size change, however many ticks pass in between.
TEST_F(NavMeshObstacleTest, UnmovedObstaclesCarveAnewWhenTheirFieldsChange) {
    NavMeshObstacle* block = DoorBlock();
    w.Tick(3);
    ASSERT_EQ(Through(), kPartial);

    block->SetCenter(Vec3(0, 0, 6));  // the hole slides off the door
    w.Tick(3);
    EXPECT_EQ(Through(), kComplete);

    block->SetSize(Vec3(0.4f, 1, 14));  // and grows back over it
    w.Tick(3);
    EXPECT_EQ(Through(), kPartial);
}

// Obstacles at rest are not looked at each tick: every kind of change must
// still reach the mesh at the next tick. The block sits on the door under a
// cart (its parent) and has settled for a few ticks before each change.
TEST_F(NavMeshObstacleTest, SettledObstaclesSeeEveryKindOfChange) {
    struct Case {
        const char* name;
        std::function<void(NavMeshObstacle&, GameObject& cart)> change;
        NavMeshPathStatus after;
    };
    const Vec3 away(0, 0, 6);
    const Case cases[] = {
        {"moved by game code",
         [&](NavMeshObstacle& b, GameObject&) { b.transform()->Translate(away, true); }, kComplete},
        {"moved by its parent",
         [&](NavMeshObstacle&, GameObject& cart) { cart.transform()->Translate(away, true); },
         kComplete},
        {"carried off the door by its parent's scale",
         [](NavMeshObstacle&, GameObject& cart) { cart.transform()->SetLocalScale(Vec3(2)); },
         kComplete},
        {"given a new parent elsewhere",
         [&](NavMeshObstacle& b, GameObject&) {
             GameObject* truck = w.scene.CreateObject("truck");
             truck->transform()->SetPosition(away);
             b.transform()->SetParent(truck->transform(), false);
         },
         kComplete},
        {"moved, read by someone else, then moved again in one frame",
         [&](NavMeshObstacle& b, GameObject&) {
             b.transform()->Translate(Vec3(0, 0, 0.05f), true);
             (void)b.transform()->position();
             b.transform()->Translate(away, true);
         },
         kComplete},
        {"teleported away and back within one frame",
         [&](NavMeshObstacle& b, GameObject&) {
             const Vec3 at = b.transform()->position();
             b.transform()->SetPosition(at + away);
             b.transform()->SetPosition(at);
         },
         kPartial},
        {"moved away while not carving, then carving again",
         [&](NavMeshObstacle& b, GameObject&) {
             b.SetCarving(false);
             w.Tick();
             b.transform()->Translate(away, true);
             w.Tick();
             b.SetCarving(true);
         },
         kComplete},
        {"moved away while disabled, then enabled",
         [&](NavMeshObstacle& b, GameObject&) {
             b.SetEnabled(false);
             w.Tick();
             b.transform()->Translate(away, true);
             w.Tick();
             b.SetEnabled(true);
         },
         kComplete},
        {"moved away, back onto the door a few ticks later",
         [&](NavMeshObstacle& b, GameObject&) {
             b.transform()->Translate(away, true);
             w.Tick(3);
             EXPECT_EQ(Through(), kComplete);
             b.transform()->Translate(-away, true);
         },
         kPartial},
        {"given a centre off the door", [&](NavMeshObstacle& b, GameObject&) { b.SetCenter(away); },
         kComplete},
        {"made a cylinder too thin to carve",
         [](NavMeshObstacle& b, GameObject&) {
             b.SetShape(NavMeshObstacleShape::Cylinder);
             b.SetRadius(0);
         },
         kComplete},
        {"moved while a move is pending, then destroyed",
         [&](NavMeshObstacle& b, GameObject&) {
             b.transform()->Translate(Vec3(0, 0, 0.5f), true);
             w.scene.Destroy(b.gameObject());
         },
         kComplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* cart = w.scene.CreateObject("cart");
        GameObject* o = w.scene.CreateObject("block");
        o->transform()->SetParent(cart->transform());
        o->transform()->SetPosition(Vec3(4, 0.5f, 0));
        auto* block = o->AddComponent<NavMeshObstacle>();
        block->SetSize(Vec3(0.4f, 1, 2.2f));
        w.Tick(3);
        ASSERT_EQ(Through(), kPartial);

        c.change(*block, *cart);
        w.Tick(2);  // a destroy lands at the end of the first frame
        EXPECT_EQ(Through(), c.after);

        w.scene.Destroy(cart);
        if (GameObject* truck = w.scene.Find("truck")) {
            w.scene.Destroy(truck);
        }
        w.Tick(2);
        ASSERT_EQ(Through(), kComplete);
    }
}

TEST_F(NavMeshObstacleTest, ShapesCarveWhereTheyAre) {
    NavMeshObstacle* post = w.scene.CreateObject("post")->AddComponent<NavMeshObstacle>();
    post->SetShape(NavMeshObstacleShape::Cylinder);
    post->SetRadius(1);
    post->transform()->SetPosition(Vec3(-5, 0.5f, -5));

    NavMeshObstacle* beam = w.BoxObstacle("beam", Vec3(-5, 0.5f, 5), Vec3(6, 1, 0.4f));
    beam->transform()->SetEulerAngles(Vec3(0, 45, 0));
    w.Tick();

    EXPECT_FALSE(Floor(Vec3(-5, 0.1f, -5)));
    EXPECT_FALSE(Floor(Vec3(-5 + 0.9f, 0.1f, -5 - 0.9f)));
    EXPECT_TRUE(Floor(Vec3(-5 + 2.2f, 0.1f, -5)));

    const Transform* t = beam->transform();
    EXPECT_FALSE(Floor(t->position() + t->TransformDirection(Vec3(2.5f, 0, 0)) - Vec3(0, 0.4f, 0)));
    EXPECT_TRUE(Floor(t->position() + t->TransformDirection(Vec3(0, 0, 2.0f)) - Vec3(0, 0.4f, 0)));
}

// More holes in one tick than the tile cache rebuilds at once (a hundred
// crates on tile corners over a wide floor, each touching four tiles, and a
// cluster sharing tiles): every hole is cut that tick, none is dropped.
TEST(NavMeshObstacleLimits, ManyHolesInOneTickAllLand) {
    NavWorld w;
    w.Floor(60);
    ASSERT_TRUE(w.Build());
    std::vector<Vec3> spots;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            spots.emplace_back(-50.4f + 9.6f * i, 0.5f, -50.4f + 9.6f * j);
        }
    }
    for (int k = 0; k < 12; ++k) {
        spots.emplace_back(-1 + 0.9f * (k % 4), 0.5f, -1 + 0.9f * (k / 4));
    }
    std::vector<NavMeshObstacle*> crates;
    for (const Vec3& p : spots) {
        crates.push_back(w.BoxObstacle("crate", p, Vec3(0.3f)));
    }
    w.Tick();
    for (size_t i = 0; i < crates.size(); ++i) {
        NavMeshHit hit;
        EXPECT_TRUE(crates[i]->isCarved()) << i;
        EXPECT_FALSE(NavMesh::SamplePosition(spots[i] - Vec3(0, 0.4f, 0), hit, 0.15f)) << i;
    }
}

TEST(NavMeshObstacleLimits, ObstaclesBeyondTheLimitDoNotCarveAndSayWhy) {
    NavLog log;
    NavMeshSettings settings;
    settings.maxObstacles = 2;
    NavWorld w(settings);
    w.Floor();
    ASSERT_TRUE(w.Build());
    NavMeshObstacle* a = w.BoxObstacle("a", Vec3(-5, 0.5f, 0), Vec3(1, 1, 1));
    NavMeshObstacle* b = w.BoxObstacle("b", Vec3(0, 0.5f, 0), Vec3(1, 1, 1));
    NavMeshObstacle* c = w.BoxObstacle("c", Vec3(5, 0.5f, 0), Vec3(1, 1, 1));
    w.Tick(3);
    EXPECT_TRUE(a->isCarved());
    EXPECT_TRUE(b->isCarved());
    EXPECT_FALSE(c->isCarved());
    EXPECT_EQ(log.Count("cannot carve"), 1);
    a->SetEnabled(false);
    w.Tick();
    EXPECT_TRUE(c->isCarved());
}

}  // namespace
}  // namespace rv
