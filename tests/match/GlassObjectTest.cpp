// A framed glass pane closes a door to paths until it breaks.
#include "../platform/navigation/NavWorld.h"

#include "content/Templates.h"
#include "match/GlassObject.h"
#include "platform/fracture/Fracturable.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

using test::NavWorld;

TEST(GlassObjectTest, APaneInADoorOpensThePathOnlyOnceItBreaks) {
    NavWorld w;
    PhysicsWorld physics;
    physics.Install(w.loop);
    w.Floor();
    w.WallWithDoor(4, 1.5f);
    GameObject* wall = BuildGlassWall(w.scene, {4, 0, 0}, 90, 2.6f, 2, "wall_trim");
    ASSERT_TRUE(w.Build());
    // Gives the obstacle time to carve the navigation mesh before the first path is asked for.
    w.Tick(2);
    const Vec3 from(-5, 0, 0);
    const Vec3 to(8, 0, 0);
    // The wall at x = 4 stands between the two points, so with the pane in its door a path from -5
    // to 8 ends short of its goal.
    EXPECT_EQ(w.PathStatus(from, to), NavMeshPathStatus::PathPartial);

    auto* glass = wall->GetComponentInChildren<GlassObject>();
    ASSERT_NE(glass, nullptr);
    ASSERT_TRUE(glass->obstacle);
    EXPECT_TRUE(glass->obstacle->isCarved());
    auto* pane = wall->GetComponentInChildren<Fracturable>();
    ASSERT_GT(pane->Impact(pane->transform()->position(), 2, 0.5f, false), 0);
    EXPECT_FALSE(glass->obstacle->enabled());
    // The obstacle is disabled during the impact itself, but the mesh opens again on a tick.
    w.Tick();
    EXPECT_EQ(w.PathStatus(from, to), NavMeshPathStatus::PathComplete);
}

}  // namespace
}  // namespace rv
