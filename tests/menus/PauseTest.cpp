// The pause button in the first arena as the game builds it, pressed with a
// real tap while the ball camera runs its slow motion: nothing in the world
// moves and no clock runs until CONTINUE, which picks up where it stopped.
#include "../enemies/EnemyWorld.h"

#include "camera/CameraBullet.h"
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "menus/RaraveduMenu.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "progress/Balls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv {
namespace {

class PauseTest : public ::testing::Test {
protected:
    PauseTest() : w(3) {
        w.world.loop().AddService(&ui);
        std::string error;
        Balls balls;  // the game's own list, whatever an earlier test left shared
        EXPECT_TRUE(Balls::LoadAsset(Balls::kAssetPath, balls, error)) << error;
        Balls::SetShared(balls);
        MapDefinition map;
        EXPECT_TRUE(MapFile::Load("maps/arena1.json", map, error)) << error;
        w.world.Build([&](Scene& scene) { BuildMapScene(scene, map); });
        w.nav.Build(w.world.scene());
        control = w.world.scene().FindObjectOfType<Raravedu>();
        menu = w.world.scene().FindObjectOfType<RaraveduMenu>();
        bulletCam = w.world.scene().FindObjectOfType<CameraBullet>();
    }
    ~PauseTest() override {
        w.world.scene().Clear();
        w.world.loop().RemoveService(&ui);
        Time::SetTimeScale(1);
    }

    void TapButton(const std::string& name) {
        GameObject* button = w.world.scene().Find(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->activeInHierarchy()) << name;
        const UiRect r = button->GetComponent<RectTransform>()->ScreenRect();
        w.world.Tap({r.x + r.width / 2, r.y + r.height / 2});
    }

    // Everything that moves or counts in a match.
    struct Snapshot {
        std::vector<Vec3> bodies;
        float energy = 0;
        int seconds = 0;
        float miliseconds = 0;
        double gameTime = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() {
        Snapshot s;
        for (const RaraveduIA* e : w.world.scene().FindObjectsOfType<RaraveduIA>()) {
            s.bodies.push_back(e->transform()->position());
        }
        for (const RaraveduBall* b : w.world.scene().FindObjectsOfType<RaraveduBall>()) {
            s.bodies.push_back(b->transform()->position());
        }
        s.bodies.push_back(control->playerScript->transform()->position());
        s.energy = control->playerEnergy;
        s.seconds = control->seconds;
        s.miliseconds = control->miliseconds;
        s.gameTime = Time::Now();
        return s;
    }

    test::EnemyWorld w;
    UiSystem ui;
    Raravedu* control = nullptr;
    RaraveduMenu* menu = nullptr;
    CameraBullet* bulletCam = nullptr;
};

TEST_F(PauseTest, PauseTappedDuringTheBallCameraHoldsTheWorldUntilContinue) {
    ASSERT_NE(control, nullptr);
    ASSERT_NE(bulletCam, nullptr);
    w.world.Step(5);
    menu->ButtonStart();
    w.world.StepSeconds(2);  // enemies on their way, the clock running
    bulletCam->StartBulletCam(w.world.scene().FindObjectOfType<RaraveduBall>()->transform());
    w.world.StepSeconds(0.05f);
    const float slowMotion = Time::TimeScale();
    ASSERT_LT(slowMotion, 1);
    ASSERT_GT(slowMotion, bulletCam->timeBullet);  // still easing down

    test::LogCount damage("PlayerDamage");
    TapButton("buttonPause");
    ASSERT_TRUE(menu->menuPause->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 0);
    const Snapshot paused = Take();
    w.world.StepSeconds(3);
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_TRUE(Take() == paused) << "the world moved while paused";
    EXPECT_EQ(damage.count, 0);

    TapButton("buttonContinue");
    EXPECT_FALSE(menu->menuPause->activeSelf());
    // The slow motion goes on from where it was, easing on toward its target.
    EXPECT_LE(Time::TimeScale(), slowMotion);
    EXPECT_GE(Time::TimeScale(), bulletCam->timeBullet);
    w.world.StepSeconds(1);
    EXPECT_FALSE(Take() == paused);
    EXPECT_GT(Time::Now(), paused.gameTime);
}

}  // namespace
}  // namespace rv
