// The physics service: owns the Bullet world behind the physics components.
// One physics tick (PhysicsStep, every 0.02 s from the frame loop):
//   1. new, removed and reshaped colliders and bodies are brought in;
//   2. static, kinematic and teleported poses are pushed from the transforms;
//   3. the world is stepped once by exactly dt;
//   4. dynamic bodies write their poses to their transforms;
//   5. contact and trigger callbacks are delivered (never from inside Bullet).
// Components find the world through PhysicsWorld::Current(): the most
// recently created world that is still alive. Create it before the scene's
// objects, or it adopts the live components of Scene::Current() on creation
// and of every scene it is told has loaded.
// Units: metres, seconds; gravity (0, -9.81, 0) by default.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"

#include <memory>

namespace rv {

namespace detail {
class WorldImpl;
}

class PhysicsWorld : public EngineService, public SceneListener {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    [[nodiscard]] static PhysicsWorld* Current();

    // Registers with the loop and its scene; undone on destruction.
    void Install(FrameLoop& loop);

    [[nodiscard]] Vec3 gravity() const;
    void SetGravity(const Vec3& g);

    // Brings in pending changes and pushes every transform's pose now.
    void SyncTransforms();

    // Engine hooks.
    void PhysicsStep(float dt) override;
    void SceneUnloading(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;

    // Engine-internal (components, queries, the ragdoll layer).
    [[nodiscard]] detail::WorldImpl& impl() { return *impl_; }

private:
    void Adopt(Scene& scene);

    std::unique_ptr<detail::WorldImpl> impl_;
    FrameLoop* loop_ = nullptr;
    PhysicsWorld* previous_ = nullptr;
};

}  // namespace rv
