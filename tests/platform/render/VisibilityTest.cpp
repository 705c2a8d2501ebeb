/*
 * Checks which renderers count as visible after a frame: inside the view of an active camera, on a
 * layer it draws, and enabled. Tests place objects, run Frame so that the renderer's walk updates
 * the flags, then read isVisible. Most positions lie at depth 10, where the default view reaches
 * about 5.77 up and 3.25 sideways.
 */
#include "RenderTestWorld.h"

#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

#include <cmath>

namespace rv {
namespace {

// The camera is set up after the base class has built the scene, so it is in place before a test
// body adds anything.
class VisibilityTest : public rendertest::RenderTestWorld {
protected:
    // One camera at the origin looking along +Z, 60 degrees, portrait.
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 10}, "Main");
};

TEST_F(VisibilityTest, FlagsFollowTheFrustum) {
    struct Case {
        const char* name;
        Vec3 position;
        float radius;
        bool visible;
    };
    // Half the height at depth 10 is 10 * tan(30 degrees) = 5.77, and 540/960 of that is 3.25
    // sideways. The straddling ball's centre at 5.5 is about 2.1 from the slanted plane, less than
    // its radius of 3.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, 0.5f, true},
        {"behind the camera", {0, 0, -10}, 0.5f, false},
        {"past the right plane", {20, 0, 10}, 0.5f, false},
        {"past the left plane", {-20, 0, 10}, 0.5f, false},
        {"above the top plane", {0, 30, 10}, 0.5f, false},
        {"beyond the far plane", {0, 0, 1200}, 0.5f, false},
        {"nearer than the near plane", {0, 0, 0.1f}, 0.05f, false},
        // Centre outside on the right, but the sphere reaches in.
        {"straddling the right plane", {5.5f, 0, 10}, 3.0f, true},
        {"just inside the top edge", {0, 5.5f, 10}, 0.5f, true},
    };
    // Kept in the order of the cases, so that one frame can judge them all and the index finds the
    // expected answer.
    std::vector<MeshRenderer*> balls;
    for (const Case& c : cases) {
        balls.push_back(MakeBall(c.position, c.radius, c.name));
    }
    Frame();
    for (size_t i = 0; i < balls.size(); ++i) {
        EXPECT_EQ(balls[i]->isVisible(), cases[i].visible) << cases[i].name;
    }
}

TEST_F(VisibilityTest, AnyEnabledCameraMakesARendererVisible) {
    MeshRenderer* behind = MakeBall({0, 0, -10});
    Frame();
    EXPECT_FALSE(behind->isVisible());

    Camera* rear = MakeCamera({0, 0, 0}, {0, 0, -10}, "Rear");
    Frame();
    EXPECT_TRUE(behind->isVisible());

    rear->SetEnabled(false);
    Frame();
    EXPECT_FALSE(behind->isVisible()) << "a disabled camera sees nothing";

    // The camera is enabled again so that the inactive object alone accounts for the next result.
    rear->SetEnabled(true);
    rear->gameObject()->SetActive(false);
    Frame();
    EXPECT_FALSE(behind->isVisible()) << "nor does a camera on an inactive object";
}

TEST_F(VisibilityTest, FlagsFollowMovementFrameByFrame) {
    MeshRenderer* ball = MakeBall({0, 0, 10});
    Frame();
    EXPECT_TRUE(ball->isVisible());
    ball->transform()->SetPosition({0, 0, -10});
    Frame();
    EXPECT_FALSE(ball->isVisible());
    // The ball stays where it is; turning the camera has to be enough to change the flag.
    cam->transform()->LookAt({0, 0, -20});
    Frame();
    EXPECT_TRUE(ball->isVisible());
}

TEST_F(VisibilityTest, DisabledRenderersCulledLayersAndViewportsAreNotVisible) {
    MeshRenderer* a = MakeBall({0, 0, 10}, 0.5f, "a");
    MeshRenderer* b = MakeBall({0, 0, 10}, 0.5f, "b");
    // At 3 to the left this ball would be inside the full view, which reaches 3.25. The half-width
    // viewport below cuts that to about 1.6.
    MeshRenderer* c = MakeBall({-3, 0, 10}, 0.5f, "c");
    b->gameObject()->SetLayer(9);
    cam->cullingMask = ~(1u << 9);
    cam->rect = {0.5f, 0, 0.5f, 1};  // right half only: the view is narrower
    Frame();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible()) << "layer 9 is not drawn by this camera";
    EXPECT_FALSE(c->isVisible()) << "outside the narrower view";

    a->SetEnabled(false);
    EXPECT_FALSE(a->isVisible()) << "cleared at once when disabled";
    Frame();
    EXPECT_FALSE(a->isVisible());
}

TEST_F(VisibilityTest, RenderersThatLeaveOrJoinLeaveTheOthersTheirOwnState) {
    // Alternately in and out of view, so a renderer reading a neighbour's
    // flag or pose after the others leave shows.
    std::vector<MeshRenderer*> balls;
    // The x positions run from 0 to 2.5, inside the sideways limit, so depth alone decides: even
    // balls are seen and odd ones are not.
    for (int i = 0; i < 6; ++i) {
        balls.push_back(MakeBall({0.5f * static_cast<float>(i), 0, i % 2 == 0 ? 10.0f : -10.0f}));
    }
    Frame();
    // A copy, taken before the ball is disabled, to compare with the pose it still reports two
    // frames later.
    const Mat4 keptPose = balls[1]->drawnMatrix();
    balls[1]->SetEnabled(false);
    scene.Destroy(balls[2]->gameObject());
    balls[4]->SetEnabled(false);
    Frame();
    balls[4]->SetEnabled(true);  // joins again, last
    Frame();
    // Ball 2 is destroyed, so its pointer must not be used again; ball 1 is disabled and checked
    // separately.
    for (int i : {0, 3, 4, 5}) {
        EXPECT_EQ(balls[i]->isVisible(), i % 2 == 0) << "ball " << i;
        EXPECT_EQ(balls[i]->drawnMatrix(), balls[i]->transform()->localToWorldMatrix())
            << "ball " << i;
    }
    EXPECT_FALSE(balls[1]->isVisible());
    EXPECT_EQ(balls[1]->drawnMatrix(), keptPose) << "a disabled renderer keeps its last pose";
    // Balls 0, 3, 4 and 5 remain, and of these 0 and 4 are in front.
    EXPECT_EQ(render.stats().renderers, 4);
    EXPECT_EQ(render.stats().visibleRenderers, 2);
}

TEST_F(VisibilityTest, ALayerChangedBetweenFramesIsCulledOnTheNextOne) {
    MeshRenderer* a = MakeBall({0, 0, 10}, 0.5f, "a");
    MeshRenderer* b = MakeBall({0, 0, 10}, 0.5f, "b");
    // Bit n of the mask stands for layer n, so this draws all layers but 9. Both balls share one
    // place, which leaves the layer as the only difference.
    cam->cullingMask = ~(1u << 9);
    Frame();
    EXPECT_TRUE(b->isVisible());
    b->gameObject()->SetLayer(9);
    Frame();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    b->gameObject()->SetLayer(0);
    Frame();
    EXPECT_TRUE(b->isVisible());
}

TEST_F(VisibilityTest, ScaledParentsGrowTheBounds) {
    GameObject* parent = scene.CreateObject("Parent");
    MeshRenderer* ball = MakeBall({0, 0, 0});
    ball->transform()->SetParent(parent->transform(), false);
    ball->transform()->SetLocalPosition({7, 0, 10});
    Frame();
    EXPECT_FALSE(ball->isVisible()) << "a radius of 0.5 stays outside";

    parent->transform()->SetLocalScale(Vec3(8));
    // The parent's scale multiplies local positions too, so dividing by 8 keeps the centre at (7,
    // 0, 10). That is about 3.6 from the right plane: too far for a radius of 0.5, but within 4.
    ball->transform()->SetLocalPosition(Vec3(7, 0, 10) / 8.0f);  // same world centre
    Frame();
    EXPECT_TRUE(ball->isVisible()) << "a radius of 4 reaches into the view";
}

TEST_F(VisibilityTest, SpritesAndParticlesGetFlagsToo) {
    GameObject* s = scene.CreateObject("Sprite");
    s->transform()->SetPosition({0, 0, 5});
    SpriteRenderer* sprite = s->AddComponent<SpriteRenderer>();
    GameObject* p = scene.CreateObject("Sparks");
    p->transform()->SetPosition({0, 0, -5});
    ParticleSystem* sparks = p->AddComponent<ParticleSystem>();
    Frame();
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_FALSE(sparks->isVisible());
    p->transform()->SetPosition({0, 0, 5});
    // Clearing drops the particles emitted behind the camera, and playing again releases new ones
    // at the new place.
    sparks->Clear();
    sparks->Play();
    Frame();
    EXPECT_TRUE(sparks->isVisible());
}

TEST_F(VisibilityTest, ABrokenPoseIsNeverVisible) {
    MeshRenderer* ball = MakeBall({0, 0, 10});
    // Comparisons with NaN are false, so a cull that only rejects what tests as outside would let
    // this ball through.
    ball->transform()->SetPosition({std::nanf(""), 0, 10});
    Frame();
    EXPECT_FALSE(ball->isVisible());
}

TEST_F(VisibilityTest, TheSameWalkRunsWithoutAGpu) {
    MakeBall({0, 0, 10});
    Frame();
    EXPECT_FALSE(render.hasGpu());
    EXPECT_EQ(render.stats().renderers, 1);
    EXPECT_EQ(render.stats().visibleRenderers, 1);
    // Draw calls are counted with the null back-end as well, so tests can rely on these figures
    // without a display.
    EXPECT_GT(render.stats().drawCalls, 0);
}

}  // namespace
}  // namespace rv
