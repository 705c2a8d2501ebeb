// The first-person hands and the held ball leave the middle of the picture
// to the arena: at least 85 % of its middle third stays clear, upright and
// sideways. Every piece counts as its bounding sphere, so the figure is a
// bound: the real pieces cover less.
#include "../match/MatchFixture.h"

#include "match/SceneNames.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rv::match_test {
namespace {

bool Hits(const Ray& ray, const BoundingSphere& s) {
    const Vec3 to = s.center - ray.origin;
    const float along = glm::dot(to, ray.direction);
    if (along < 0) {
        return glm::length(to) <= s.radius;
    }
    return glm::length(to - ray.direction * along) <= s.radius;
}

class FirstPersonViewTest : public MatchTest {
protected:
    ~FirstPersonViewTest() override { Screen::Set(540, 960); }

    // Share of a part of the picture (viewport units) behind the hands or the held ball.
    float Covered(const std::vector<BoundingSphere>& pieces, float from, float to) const {
        const Camera* cam = Camera::Main();
        constexpr int kSteps = 60;
        int covered = 0;
        for (int i = 0; i < kSteps; ++i) {
            for (int j = 0; j < kSteps; ++j) {
                const Vec2 viewport{from + (to - from) * (i + 0.5f) / kSteps,
                                    from + (to - from) * (j + 0.5f) / kSteps};
                const Ray ray = cam->ViewportPointToRay(viewport);
                for (const BoundingSphere& s : pieces) {
                    if (Hits(ray, s)) {
                        ++covered;
                        break;
                    }
                }
            }
        }
        return static_cast<float>(covered) / (kSteps * kSteps);
    }

    std::vector<BoundingSphere> FirstPersonPieces() {
        std::vector<BoundingSphere> out;
        const GameObject* held = control->currentBall.Get();
        for (const MeshRenderer* r : world.scene().FindObjectsOfType<MeshRenderer>()) {
            const GameObject* o = r->gameObject();
            const bool inHand = held && o->transform()->IsChildOf(held->transform());
            if (r->enabled() && (o->layer() == layers::kFirstPerson || inHand)) {
                out.push_back(r->worldBounds());
            }
        }
        return out;
    }
};

TEST_F(FirstPersonViewTest, HandsAndTheHeldBallLeaveTheMiddleThirdClear) {
    for (const auto& size : {std::pair{540, 960}, std::pair{960, 540}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        Screen::Set(size.first, size.second);
        Play(Scenario(0, 1));
        Hold(balls[0]);
        Seconds(1);  // the hands reach for it
        const std::vector<BoundingSphere> pieces = FirstPersonPieces();
        ASSERT_GT(pieces.size(), 2u);
        const float middle = Covered(pieces, 1.0f / 3, 2.0f / 3);
        const float whole = Covered(pieces, 0, 1);
        EXPECT_LE(middle, 0.15f);
        EXPECT_LT(whole, 0.25f);
        std::printf("covered: middle third %.1f %%, whole picture %.1f %%\n", 100 * middle,
                    100 * whole);
    }
}

}  // namespace
}  // namespace rv::match_test
