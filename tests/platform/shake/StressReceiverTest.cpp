#include "platform/shake/StressReceiver.h"

#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rv {
namespace {

// Reads the camera's pose at render time, when the shake is on.
class PoseAtRender : public EngineService {
public:
    Transform* watched = nullptr;
    std::vector<Quat> rotations;
    std::vector<Vec3> positions;
    void Render(float) override {
        rotations.push_back(watched->localRotation());
        positions.push_back(watched->localPosition());
    }
};

// Stands in for the camera rig: places the camera on every physics tick,
// easing from wherever it is (the way the rig's smoothing reads the pose).
class Follower : public Component {
public:
    Vec3 goal{0, 2, -5};
    void FixedUpdate() override {
        Transform* t = transform();
        t->SetLocalPosition(math::Lerp(t->localPosition(), goal, 0.2f));
    }
};

class StressReceiverTest : public ::testing::Test {
protected:
    Scene scene;
    FrameLoop loop{scene};
    PoseAtRender render;
    GameObject* camera = scene.CreateObject("Camera");
    StressReceiver* shake = camera->AddComponent<StressReceiver>();
    const Quat base = math::Euler(10, 30, 0);

    void SetUp() override {
        camera->transform()->SetLocalPosition({1, 2, 3});
        camera->transform()->SetLocalRotation(base);
        render.watched = camera->transform();
        loop.AddService(&render);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 1 / 60.0f) {
            loop.RunFrame(1 / 60.0f);
        }
    }
};

TEST_F(StressReceiverTest, StressAddsUpWithinZeroToOneAndIgnoresNonsense) {
    shake->InduceStress(0.7f);
    shake->InduceStress(0.7f);
    EXPECT_FLOAT_EQ(shake->trauma(), 1);
    shake->InduceStress(-0.4f);
    EXPECT_FLOAT_EQ(shake->trauma(), 0.6f);
    shake->InduceStress(std::nanf(""));
    EXPECT_FLOAT_EQ(shake->trauma(), 0.6f);
    shake->InduceStress(-5);
    EXPECT_FLOAT_EQ(shake->trauma(), 0);
}

TEST_F(StressReceiverTest, ShakeShowsAtRenderWithinItsBoundsAndDecaysToNothing) {
    shake->traumaDecay = 1;
    shake->InduceStress(1);
    Run(0.5f);
    EXPECT_NEAR(shake->trauma(), 0.5f, 0.02f);
    float largest = 0;
    for (const Quat& q : render.rotations) {
        largest = std::max(largest, math::Angle(q, base));
    }
    EXPECT_GT(largest, 0.3f);  // it visibly shook
    EXPECT_LT(largest, glm::length(shake->maximumAngularShake) + 0.01f);
    // Between frames the camera holds its own pose.
    EXPECT_EQ(camera->transform()->localRotation(), base);
    EXPECT_EQ(camera->transform()->localPosition(), Vec3(1, 2, 3));

    Run(0.6f);
    EXPECT_EQ(shake->trauma(), 0);
    render.rotations.clear();
    render.positions.clear();
    Run(0.2f);
    for (size_t i = 0; i < render.rotations.size(); ++i) {
        EXPECT_EQ(render.rotations[i], base);
        EXPECT_EQ(render.positions[i], Vec3(1, 2, 3));
    }
    EXPECT_EQ(shake->shakeAngles(), Vec3(0));
}

TEST_F(StressReceiverTest, ShakeGrowsWithTraumaToItsExponent) {
    shake->traumaDecay = 0;
    shake->maximumTranslationShake = Vec3(0);
    auto meanAngle = [&](float trauma) {
        shake->InduceStress(-1);
        shake->InduceStress(trauma);
        render.rotations.clear();
        Run(2.0f);
        float sum = 0;
        for (const Quat& q : render.rotations) {
            sum += math::Angle(q, base);
        }
        return sum / static_cast<float>(render.rotations.size());
    };
    const float full = meanAngle(1);
    const float half = meanAngle(0.5f);
    EXPECT_NEAR(half / full, 0.25f, 0.08f);  // 0.5 squared, over different stretches of noise
}

TEST_F(StressReceiverTest, ShakeDoesNotLeakIntoAPoseSomeoneElseDrives) {
    auto* rig = camera->AddComponent<Follower>();
    shake->traumaDecay = 0;
    shake->maximumTranslationShake = Vec3(1, 1, 1);  // large, so a leak would show
    shake->InduceStress(1);
    Run(3.0f);
    // The rig has settled on its goal exactly as it would without any shake.
    EXPECT_NEAR(glm::distance(camera->transform()->localPosition(), rig->goal), 0, 1e-4f);
    float largest = 0;
    for (const Vec3& p : render.positions) {
        largest = std::max(largest, glm::distance(p, rig->goal));
    }
    EXPECT_GT(largest, 0.1f);  // while the frames drawn did shake
}

TEST_F(StressReceiverTest, SwitchingOffTakesTheShakeOff) {
    shake->traumaDecay = 0;
    shake->InduceStress(1);
    Run(0.1f);
    shake->SetEnabled(false);
    render.rotations.clear();
    Run(0.1f);
    for (const Quat& q : render.rotations) {
        EXPECT_EQ(q, base);
    }
}

}  // namespace
}  // namespace rv
