// A small arena for enemy tests: a floor with a navigation mesh, physics, a
// headless renderer with a camera behind the player, the match controller
// (in play), the player, and enemies built from a few plain parts: a root
// with RaraveduIA, a character with the enemy animation controller, an agent
// and StepSound, a pelvis body, a face mesh, a near sensor and a puppet that
// the test drives by hand.
#pragma once

#include "content/EnemyTemplate.h"
#include "enemies/EnemyPuppet.h"
#include "enemies/NearSensor.h"
#include "enemies/RaraveduIA.h"
#include "enemies/StepSound.h"
#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "platform/animation/Animator.h"
#include "platform/animation/HumanoidControllers.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/input/Screen.h"
#include "platform/navigation/ColliderGeometry.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/testing/TestWorld.h"
#include "platform/time/Time.h"
#include "progress/GameManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv::test {

inline constexpr int kEnemyLayer = layers::kEnemy;
inline constexpr int kPlayerLayer = layers::kPlayer;
inline constexpr int kFreeBallLayer = layers::kFreeBall;
// What enemies see: scenery (layer 0) and the player.
inline constexpr uint32_t kVision = 1u << 0 | 1u << kPlayerLayer;
inline const Color kBarGreen{0.3f, 0.9f, 0.3f, 1};

// A puppet the test moves by hand: balance lost and regained on request,
// the pelvis pushed away from the agent as a fall would.
class HandPuppet : public EnemyPuppet {
public:
    State puppetState = State::alive;
    Balance balanceState = Balance::balanced;
    int muscleHits = 0;

    [[nodiscard]] State state() const override { return puppetState; }
    void SetState(State s) override { puppetState = s; }
    [[nodiscard]] Balance balance() const override { return balanceState; }
    bool MuscleHit(float, const Vec3&, const Vec3&) override {
        ++muscleHits;
        return true;
    }
    void Lose() {
        balanceState = Balance::unpinned;
        NotifyLoseBalance();
    }
    void Regain() {
        balanceState = Balance::balanced;
        NotifyRegainBalance();
    }
};

// Counts log lines that contain a piece of text.
class LogCount {
public:
    explicit LogCount(std::string part) : part_(std::move(part)) {
        id_ = log::AddListener([this](LogLevel, std::string_view line) {
            if (line.find(part_) != std::string_view::npos) {
                ++count;
            }
        });
    }
    ~LogCount() { log::RemoveListener(id_); }
    LogCount(const LogCount&) = delete;
    LogCount& operator=(const LogCount&) = delete;
    int count = 0;

private:
    std::string part_;
    int id_ = 0;
};

struct TestEnemy {
    RaraveduIA* ia = nullptr;
    Animator* animator = nullptr;
    NavMeshAgent* agent = nullptr;
    HandPuppet* puppet = nullptr;
    Rigidbody* pelvis = nullptr;
    MeshRenderer* face = nullptr;
    StepSound* steps = nullptr;
    GameObject* character = nullptr;
};

class EnemyWorld {
public:
    // Navigation, physics and (null) rendering; the interface when a test
    // drives the on-screen stick.
    explicit EnemyWorld(uint64_t seed = 7, bool interface = false)
        : world(seed, 1.0f / 60.0f, Def(interface)), nav(*world.engine().navigation()) {
        Screen::Set(540, 960);
        Time::SetTimeScale(1);
        Physics::ResetLayerCollisions();
        GameManager::ballHitPower = 1;
    }
    EnemyWorld(const EnemyWorld&) = delete;
    EnemyWorld& operator=(const EnemyWorld&) = delete;

    // Builds the arena, runs `fill` (enemies, balls, targets, walls: their
    // fields may be set there, before their creation runs), then creates
    // everything together, builds the navigation mesh and starts play.
    void Build(const std::function<void()>& fill) {
        world.Build([&](Scene&) {
            Floor();
            MakeCamera();
            MakeController();
            MakePlayer();
            fill();
        });
        nav.Build(world.scene());
        control->mode = Raravedu::Mode::play;
    }

    GameObject* Create(const std::string& name, Transform* parent = nullptr) {
        return world.Create(name, parent);
    }

    void Floor() {
        GameObject* floor = Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({80, 1, 80});
    }

    GameObject* Wall(const Vec3& centre, const Vec3& size) {
        GameObject* wall = Create("Wall");
        wall->transform()->SetPosition(centre);
        wall->AddComponent<BoxCollider>()->SetSize(size);
        return wall;
    }

    GameObject* Target(const Vec3& at) {
        GameObject* t = Create("Target");
        t->SetTag("Target");
        t->transform()->SetPosition(at);
        return t;
    }

    // A camera behind the player looking down the arena toward +Z.
    void MakeCamera() {
        GameObject* o = Create("MainCamera");
        o->SetTag("MainCamera");
        o->transform()->SetPosition({0, 3, -6});
        o->transform()->LookAt({0, 1, 10});
        camera = o->AddComponent<Camera>();
    }

    void MakeController() {
        GameObject* o = Create("Control");
        control = o->AddComponent<Raravedu>();
    }

    // The player: a capsule standing on its object's origin, as in a map.
    void MakePlayer() {
        GameObject* o = Create("Player");
        o->SetTag("Player");
        o->SetLayer(kPlayerLayer);
        o->transform()->SetPosition(playerStart);
        auto* cc = o->AddComponent<CharacterController>();
        cc->SetHeight(1.8f);
        cc->SetRadius(0.5f);
        cc->SetCenter({0, 0.9f, 0});
        player = o->AddComponent<PlayerRaravedu>();
    }

    TestEnemy Enemy(const Vec3& at, float yaw = 180) {
        TestEnemy e;
        GameObject* root = Create("Enemy" + std::to_string(++enemyCount_));
        root->transform()->SetPosition(at);
        e.ia = root->AddComponent<RaraveduIA>();
        e.ia->visionMask = kVision;

        e.character = Create("Character", root->transform());
        e.character->transform()->SetLocalEulerAngles({0, yaw, 0});
        e.animator = e.character->AddComponent<Animator>();
        e.animator->SetController(Controller());
        e.agent = e.character->AddComponent<NavMeshAgent>();
        e.character->AddComponent<AudioSource>();
        e.steps = e.character->AddComponent<StepSound>();

        GameObject* hips = Create("Hips", e.character->transform());
        hips->SetLayer(kEnemyLayer);
        hips->SetTag("Enemy");
        hips->transform()->SetLocalPosition({0, 1, 0});
        hips->AddComponent<SphereCollider>()->SetRadius(0.25f);
        e.pelvis = hips->AddComponent<Rigidbody>();
        e.pelvis->SetIsKinematic(true);
        e.ia->pelvis = e.pelvis;

        GameObject* head = Create("Head", e.character->transform());
        head->SetLayer(kEnemyLayer);
        head->transform()->SetLocalPosition({0, 1.65f, 0});
        head->AddComponent<SphereCollider>()->SetRadius(0.15f);
        head->AddComponent<Rigidbody>()->SetIsKinematic(true);
        static const MeshPtr faceMesh = mesh::Sphere(0.15f, 12, 8);
        e.face = head->AddComponent<MeshRenderer>(faceMesh, faceMaterial);
        e.ia->skinFace = e.face;

        GameObject* hand = Create("BallPos", e.character->transform());
        hand->transform()->SetLocalPosition({0.3f, 1.2f, 0.3f});
        e.ia->ballPos = hand->transform();

        GameObject* sensor = Create("NearSensor", e.character->transform());
        sensor->transform()->SetLocalPosition({0, 0.5f, 0});
        auto* zone = sensor->AddComponent<SphereCollider>();
        zone->SetRadius(1.5f);
        zone->SetIsTrigger(true);
        sensor->AddComponent<NearSensor>();

        GameObject* group = Create("EnergyGroup", root->transform());
        group->transform()->SetLocalPosition({0, 2.1f, 0});
        e.ia->energyGroup = group;
        e.ia->energyBarBack =
            Create("EnergyBack", group->transform())->AddComponent<SpriteRenderer>();
        GameObject* bar = Create("EnergyBar", group->transform());
        bar->AddComponent<SpriteRenderer>()->color = kBarGreen;
        e.ia->energyBar = bar->transform();

        GameObject* rig = Create("Puppet", root->transform());
        e.puppet = rig->AddComponent<HandPuppet>();
        return e;
    }

    // A full enemy from the game's template.
    RaraveduIA* TemplateEnemy(const Vec3& at, float yaw = 180, EnemyTemplateDef def = {}) {
        def.name = "Enemy" + std::to_string(++enemyCount_);
        return BuildEnemyAt(world.scene(), def, at, yaw)->GetComponent<RaraveduIA>();
    }

    RaraveduBall* Ball(const Vec3& at) {
        GameObject* o = Create("Ball");
        o->SetTag("Bola");
        o->SetLayer(kFreeBallLayer);
        o->transform()->SetPosition(at);
        o->AddComponent<SphereCollider>()->SetRadius(0.22f);
        o->AddComponent<Rigidbody>();
        return o->AddComponent<RaraveduBall>();
    }

    static const std::shared_ptr<AnimatorController>& Controller() {
        static const auto controller = controllers::Enemy();
        return controller;
    }

    void Step(int frames = 1) { world.Step(frames); }
    void Seconds(float s) { world.StepSeconds(s); }
    void Ticks(int n) { world.StepPhysicsTicks(n); }
    // Runs physics ticks until `done` holds or `seconds` pass; true if it held.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        const int ticks = static_cast<int>(seconds / Time::kDefaultFixedDeltaTime);
        for (int i = 0; i < ticks; ++i) {
            if (done()) {
                return true;
            }
            Ticks(1);
        }
        return done();
    }

    static EngineDef Def(bool interface) {
        EngineDef def = EngineDef::Bare();
        def.interface = interface;
        def.navigation = true;
        def.physics = true;
        def.render = true;
        return def;
    }

    TestWorld world;
    NavMeshService& nav;
    MaterialPtr faceMaterial = std::make_shared<Material>("Face", Color{0.9f, 0.7f, 0.6f, 1});
    Vec3 playerStart{0, 0.1f, 0};
    Camera* camera = nullptr;
    Raravedu* control = nullptr;
    PlayerRaravedu* player = nullptr;

private:
    int enemyCount_ = 0;
};

}  // namespace rv::test
