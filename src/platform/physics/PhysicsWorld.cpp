/*
 * Connects the simulation in WorldImpl to the frame loop and the scene, mostly by forwarding
 * calls. Creating a world makes it current and remembers the one before, which its destruction
 * brings back if it is still current. Live components enter through Adopt, both at creation and
 * after each scene load.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/WorldImpl.h"

namespace rv {
namespace {
PhysicsWorld* g_current = nullptr;
}

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def)
    : impl_(std::make_unique<detail::WorldImpl>(def)), previous_(g_current) {
    g_current = this;
    if (Scene* scene = Scene::Current()) {
        Adopt(*scene);
    }
}

PhysicsWorld::~PhysicsWorld() {
    // Unregister while the world is still whole, so the loop and scene keep no pointer to it. The
    // loop must therefore outlive an installed world.
    if (loop_) {
        loop_->RemoveService(this);
        loop_->scene().RemoveListener(this);
    }
    if (g_current == this) {
        g_current = previous_;
    }
    impl_.reset();
}

PhysicsWorld* PhysicsWorld::Current() {
    return g_current;
}

void PhysicsWorld::Install(FrameLoop& loop) {
    // A world joins one loop only; later calls do nothing, even with another loop.
    if (loop_) {
        return;
    }
    loop_ = &loop;
    loop.AddService(this);
    loop.scene().AddListener(this);
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    impl_->SetGravity(g);
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncTransforms();
}

void PhysicsWorld::PhysicsStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::SceneUnloading(Scene&) {
    impl_->Quiet();
}

void PhysicsWorld::SceneLoaded(Scene& scene) {
    impl_->Resume();
    Adopt(scene);
}

void PhysicsWorld::Adopt(Scene& scene) {
    // Bodies first, so colliders find their body on the first sync.
    for (const auto& object : scene.objects()) {
        for (Rigidbody* rb : object->GetComponents<Rigidbody>()) {
            // A component that already has a physics state is in a world, and adding it again
            // would duplicate it.
            if (rb->isActiveAndEnabled() && !rb->physicsState()) {
                impl_->AddBody(*rb);
            }
        }
    }
    for (const auto& object : scene.objects()) {
        for (Collider* c : object->GetComponents<Collider>()) {
            if (c->isActiveAndEnabled() && !c->physicsState()) {
                impl_->AddCollider(*c);
            }
        }
    }
}

}  // namespace rv
