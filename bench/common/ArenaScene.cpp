/*
 * Turns the arena's numbers into scene objects and then drives them tick by tick. The constructor
 * keeps each ball's rigid body, and throws recycle those bodies instead of creating new ones, so
 * the body count stays constant during a run. The tick counter sets both when a throw is due and
 * where the player steps, so it must advance once after both calls.
 */
#include "ArenaScene.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace rv::bench {
namespace {

// Ends the straight flight that ThrowIfDue starts by turning gravity off. The body must be
// assigned right after the component is added, as the callback uses it unchecked.
class BallGravityOnContact : public Component {
public:
    void OnCollisionEnter(const Collision&) override { body->SetUseGravity(true); }
    Rigidbody* body = nullptr;
};

GameObject* AddBox(Scene& scene, const char* name, const Vec3& centre, const Vec3& size) {
    GameObject* go = scene.CreateObject(name);
    go->transform()->SetPosition(centre);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

}  // namespace

ArenaScene::ArenaScene(Scene& scene, const Settings& settings)
    : scene_(scene), settings_(settings) {
    AddStaticBoxes(scene_);
    for (const arena::Box& z : arena::Zones()) {
        AddBox(scene_, "Zone", z.centre, z.size)->GetComponent<BoxCollider>()->SetIsTrigger(true);
    }
    for (int i = 0; i < arena::kBalls; ++i) {
        GameObject* go = scene_.CreateObject("Ball");
        go->transform()->SetPosition(arena::BallRest(i));
        go->AddComponent<SphereCollider>()->SetRadius(arena::kBallRadius);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(settings_.ballMass);
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        go->AddComponent<BallGravityOnContact>()->body = rb;
        balls_.push_back(rb);
    }
    for (int i = 0; i < arena::kCrates; ++i) {
        AddBox(scene_, "Loose", arena::CrateRest(i), Vec3(arena::kCrateSize))
            ->AddComponent<Rigidbody>()
            ->SetMass(arena::kCrateMass);
    }
}

void ArenaScene::AddStaticBoxes(Scene& scene) {
    for (const arena::Box& b : arena::StaticBoxes()) {
        AddBox(scene, "Static", b.centre, b.size);
    }
}

void ArenaScene::AddPlayer() {
    GameObject* player = scene_.CreateObject("Player");
    player->transform()->SetPosition({0, 0.1f, 5});
    player_ = player->AddComponent<CharacterController>();
    player_->SetCenter({0, 1, 0});
}

// Tick 0 throws, then every fifth tick. With 30 balls, a ball is taken back from wherever it lies
// after 150 ticks, or 3 s.
void ArenaScene::ThrowIfDue() {
    if (tick_ % arena::kTicksPerThrow != 0) {
        return;
    }
    Rigidbody* rb = balls_[static_cast<size_t>(throws_ % arena::kBalls)];
    rb->SetPosition(arena::ThrowOrigin(throws_, settings_.throws));
    rb->SetVelocity(arena::ThrowDirection(throws_, settings_.throws) * arena::kThrowSpeed);
    rb->SetUseGravity(false);
    ++throws_;
}

// Does nothing until AddPlayer has run. The extra 0.12 m down each tick exceeds the 0.1 m starting
// height, so the player is pressed to the floor from the first move.
void ArenaScene::MovePlayer() {
    if (player_) {
        player_->Move(arena::PlayerStep(tick_) + Vec3(0, -0.12f, 0));
    }
}

}  // namespace rv::bench
