// Small scenes for puppet tests: a test world with physics, a floor, and
// builders for standing puppets.
#pragma once

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ragdoll/BehaviourPuppet.h"
#include "platform/ragdoll/HumanoidPuppet.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace rv::ragdoll_test {

inline constexpr int kEnemyLayer = 9;

class PuppetTest : public ::testing::Test {
protected:
    PuppetTest() { physics.Install(world.loop()); }

    // A 40 x 40 floor whose top is at y = 0.
    GameObject* Floor() {
        GameObject* go = world.Create("Floor");
        go->transform()->SetPosition({0, -0.5f, 0});
        go->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        return go;
    }
    HumanoidPuppet Puppet(const std::string& name, const Vec3& at, bool balance = true) {
        PuppetSetup setup;
        setup.layer = kEnemyLayer;
        setup.balance = balance;
        return BuildHumanoidPuppet(world.scene(), name, at, 0, setup);
    }
    // A ball thrown at `target` from `from` with `speed`, no gravity until it hits.
    Rigidbody* Throw(const Vec3& from, const Vec3& target, float speed, float mass,
                     float radius = 0.2f) {
        GameObject* go = world.Create("Ball");
        go->transform()->SetPosition(from);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        rb->SetUseGravity(false);
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        rb->SetVelocity(glm::normalize(target - from) * speed);
        return rb;
    }
    void Ticks(int n) { world.StepPhysicsTicks(n); }

    TestWorld world;
    PhysicsWorld physics;
};

}  // namespace rv::ragdoll_test
