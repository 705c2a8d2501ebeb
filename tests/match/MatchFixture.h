// A small match for scene-level tests: the interface and physics assembled,
// a floor, the controller, the interface, the player, the pools, and
// whatever enemies and balls a test asks for, built the way a map scene is.
// Frames are 1/64 s so that sums of frame times are exact.
#pragma once

#include "content/Templates.h"
#include "enemies/RaraveduIA.h"
#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "menus/RaraveduMenu.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/input/Screen.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/testing/TestWorld.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiSystem.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rv::match_test {

inline constexpr float kFrame = 1.0f / 64.0f;

// The interface and physics; no navigation, rendering or sound.
inline EngineDef MatchEngine() {
    EngineDef def = EngineDef::Bare();
    def.interface = true;
    def.physics = true;
    return def;
}

// Ball kinds for tests: 0 plain (hit power 1), 1 explosive.
inline Balls TestBalls() {
    Balls list;
    BallInfo plain;
    plain.name = "Plain";
    plain.hitPower = 1;
    plain.mass = 2;
    plain.available = true;
    BallInfo bomb = plain;
    bomb.name = "Bomb";
    bomb.explosive = true;
    list.balls = {plain, bomb};
    return list;
}

// Counts log lines that contain a piece of text.
class LogCounter {
public:
    explicit LogCounter(std::string text) : text_(std::move(text)) {
        id_ = log::AddListener([this](LogLevel, std::string_view line) {
            if (line.find(text_) != std::string_view::npos) {
                ++count;
            }
        });
    }
    ~LogCounter() { log::RemoveListener(id_); }
    int count = 0;

private:
    std::string text_;
    int id_ = 0;
};

struct MatchSetup {
    int enemies = 0;
    std::vector<Vec3> enemyAt;  // defaults spread along +Z
    int balls = 1;
    std::vector<Vec3> ballAt;
    std::function<void(Raravedu&)> tune;  // scene values of the controller
};

inline MatchSetup Scenario(int enemies, int balls = 1,
                           std::function<void(Raravedu&)> tune = nullptr) {
    MatchSetup s;
    s.enemies = enemies;
    s.balls = balls;
    s.tune = std::move(tune);
    return s;
}

class MatchTest : public ::testing::Test {
protected:
    MatchTest() : world(1, kFrame, MatchEngine()) {
        Screen::Set(540, 960);
        SetPrefs(&store);
        GameManager::ResetForTests();
        Balls::SetShared(TestBalls());
    }
    ~MatchTest() override {
        world.scene().Clear();
        SetPrefs(nullptr);
        Physics::ResetLayerCollisions();
    }

    // Loads the match as build index `index` (1 is the tutorial).
    void Load(const MatchSetup& setup = {}, int index = 2) {
        setup_ = setup;
        std::vector<SceneDefinition> list;
        for (int i = 0; i <= std::max(index, 2); ++i) {
            list.push_back({"Map" + std::to_string(i), [this](Scene& s) { Build(s); }});
        }
        world.SetBuildList(std::move(list));
        ASSERT_TRUE(world.LoadScene(index));
        control = world.scene().FindObjectOfType<Raravedu>();
        menu = world.scene().FindObjectOfType<RaraveduMenu>();
        player = world.scene().FindObjectOfType<PlayerRaravedu>();
        enemies = world.scene().FindObjectsOfType<RaraveduIA>();
        balls = world.scene().FindObjectsOfType<RaraveduBall>();
        world.Step();
    }
    // Loads and presses start.
    void Play(const MatchSetup& setup = {}) {
        Load(setup);
        menu->ButtonStart();
        world.Step();
    }

    void Hold(RaraveduBall* ball) {
        control->GetBall(ball->transform());
        ASSERT_EQ(control->currentBall.Get(), ball->gameObject());
    }
    static Rigidbody* Body(RaraveduBall* b) { return b->GetComponent<Rigidbody>(); }
    void Seconds(float s) { world.StepSeconds(s); }

    TestWorld world;
    MemoryPreferenceStore store;
    Raravedu* control = nullptr;
    RaraveduMenu* menu = nullptr;
    PlayerRaravedu* player = nullptr;
    std::vector<RaraveduIA*> enemies;
    std::vector<RaraveduBall*> balls;

private:
    void Build(Scene& scene) {
        GameObject* floor = scene.CreateObject("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({80, 1, 80});
        BuildPools(scene);
        BuildHud(scene);
        BuildPlayer(scene, PlayerDef{}, {0, 0, 0}, 0);
        GameObject* intro = scene.CreateObject("IntroCam");
        intro->SetTag("IntroCam");
        for (int i = 0; i < setup_.enemies; ++i) {
            EnemyDef e;
            e.position = i < static_cast<int>(setup_.enemyAt.size())
                             ? setup_.enemyAt[i]
                             : Vec3(3.0f * static_cast<float>(i) - 6, 0, 12);
            BuildEnemy(scene, e, i);
        }
        // As a map scene orders them: the controller after the rest, before the balls.
        GameObject* match = scene.CreateObject("Match");
        auto* c = match->AddComponent<Raravedu>();
        c->autoShoot = false;
        if (setup_.tune) {
            setup_.tune(*c);
        }
        for (int i = 0; i < setup_.balls; ++i) {
            const Vec3 at = i < static_cast<int>(setup_.ballAt.size())
                                ? setup_.ballAt[i]
                                : Vec3(-8 + 1.0f * static_cast<float>(i), 0.25f, -8);
            BuildBall(scene, at, 0);
        }
    }

    MatchSetup setup_;
};

}  // namespace rv::match_test
