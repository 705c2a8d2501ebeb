#include "platform/navigation/ColliderGeometry.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

GameObject* Box(Scene& s, const char* name, Vec3 at, Vec3 size) {
    GameObject* o = s.CreateObject(name);
    o->transform()->SetPosition(at);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
}

TEST(ColliderGeometry, StaticCollidersBecomeTheNavigationMesh) {
    EngineDef def = EngineDef::Bare();
    def.navigation = true;
    def.physics = true;
    TestWorld world(1, 1.0f / 60.0f, def);
    NavMeshService& nav = *world.engine().navigation();
    world.SetBuildList({{"room", [](Scene& s) {
                             Box(s, "Floor", {0, -0.5f, 0}, {20, 1, 20});
                             // A wall across the middle with a gap at one end.
                             Box(s, "Wall", {-2, 1, 0}, {16, 2, 0.5f});
                             // A loose crate is no part of the mesh.
                             Box(s, "Crate", {5, 0.5f, 5}, {1, 1, 1})->AddComponent<Rigidbody>();
                             // Nor is a trigger zone.
                             Box(s, "Zone", {-5, 0.5f, -5}, {3, 1, 3})
                                 ->GetComponent<BoxCollider>()
                                 ->SetIsTrigger(true);
                         }}});
    ASSERT_TRUE(world.LoadScene(0));
    ASSERT_TRUE(nav.hasMesh());

    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath({-5, 0, -5}, {-5, 0, 5}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // The wall forces the path round through the gap near x = 8.
    bool wentRound = false;
    for (const Vec3& c : path.corners) {
        wentRound = wentRound || c.x > 5;
    }
    EXPECT_TRUE(wentRound);

    NavMeshHit hit;
    EXPECT_TRUE(nav.SamplePosition({5, 0, 5}, hit, 0.2f));  // under the crate stays walkable
}

}  // namespace
}  // namespace rv
