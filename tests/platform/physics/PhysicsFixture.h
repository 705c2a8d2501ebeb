// Small scenes for physics tests: a test world with a physics world
// installed, builders for the usual bodies, and a component that records
// the physics callbacks it gets.
#pragma once

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv::physics_test {

// Records every physics callback as a line ("enter Ball", "exit Zone",
// "hit Wall", "touch Wall") and keeps the collisions and controller hits.
class Recorder : public Component {
public:
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit " + c.gameObject->name());
        collisions.push_back(c);
    }
    void OnTriggerEnter(Collider* other) override {
        events.push_back("enter " + other->gameObject()->name());
    }
    void OnTriggerExit(Collider* other) override {
        events.push_back("exit " + other->gameObject()->name());
    }
    void OnControllerColliderHit(const ControllerColliderHit& h) override {
        events.push_back("touch " + h.gameObject->name());
        touches.push_back(h);
    }
    [[nodiscard]] int Count(const std::string& line) const {
        int n = 0;
        for (const auto& e : events) {
            n += e == line ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> events;
    std::vector<Collision> collisions;
    std::vector<ControllerColliderHit> touches;
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { physics.Install(world.loop()); }
    ~PhysicsTest() override { Physics::ResetLayerCollisions(); }

    GameObject* StaticBox(const std::string& name, const Vec3& centre, const Vec3& size) {
        GameObject* go = world.Create(name);
        go->transform()->SetPosition(centre);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    // A 40 x 40 floor whose top is at y = 0.
    GameObject* Floor() { return StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

    GameObject* Ball(const std::string& name, const Vec3& pos, float radius = 0.2f) {
        GameObject* go = world.Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        go->AddComponent<Rigidbody>();
        return go;
    }
    static Rigidbody* Body(GameObject* go) { return go->GetComponent<Rigidbody>(); }

    void Ticks(int n) { world.StepPhysicsTicks(n); }

    // Destroys every object, for tests that build several scenes in turn.
    void TearDownScene() {
        std::vector<GameObject*> roots;
        for (const auto& o : world.scene().objects()) {
            if (!o->transform()->parent()) {
                roots.push_back(o.get());
            }
        }
        for (GameObject* root : roots) {
            world.scene().Destroy(root);
        }
        world.Step();
    }

    TestWorld world;
    PhysicsWorld physics;
};

}  // namespace rv::physics_test
