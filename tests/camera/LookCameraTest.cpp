/*
 * Checks in a stepped test world that a LookCamera takes the main camera's transform as its target
 * as soon as it is added, and that after a step its object faces the current target, wherever that
 * has moved.
 */
#include "camera/LookCamera.h"

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(LookCamera, FacesTheMainCameraUntilGivenATargetThenFollowsIt) {
    TestWorld world;
    GameObject* mainObject = world.Create("Main Camera");
    mainObject->SetTag("MainCamera");
    mainObject->AddComponent<Camera>();
    mainObject->transform()->SetPosition(Vec3(0, 2, -10));

    GameObject* intro = world.Create("IntroCam");
    intro->transform()->SetPosition(Vec3(5, 5, 5));
    auto* look = intro->AddComponent<LookCamera>();
    EXPECT_EQ(look->target.Get(), mainObject->transform());

    // Cosine of the angle between the forward axis and the direction to the point: 1 is dead on,
    // and the 0.9999 asked for below allows about 0.8 degrees.
    auto facing = [&](const Vec3& point) {
        const Vec3 to = math::Normalized(point - intro->transform()->position());
        return glm::dot(intro->transform()->forward(), to);
    };
    world.Step();
    EXPECT_GT(facing(Vec3(0, 2, -10)), 0.9999f);

    Transform* player = world.Create("Player")->transform();
    player->SetPosition(Vec3(-3, 0, 8));
    look->target = player;
    world.Step();
    EXPECT_GT(facing(player->position()), 0.9999f);
    player->SetPosition(Vec3(10, -1, 0));  // the body falling away
    world.Step();
    EXPECT_GT(facing(player->position()), 0.9999f);
}

}  // namespace
}  // namespace rv
