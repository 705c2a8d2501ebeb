/*
 * Checks the camera's mappings between world points, viewport positions and screen pixels, which
 * camera counts as the main one, and drawing into a target without a GPU. The fixture supplies the
 * scene and a 540 by 960 screen, so the centre pixel is (270, 480). Most tests compare a mapping
 * with hand-worked geometry; others feed one mapping's result into its inverse. The screen size
 * outlives a single camera, so a test that changes it must put it back.
 */
#include "RenderTestWorld.h"

#include <cmath>
#include <functional>
#include <utility>

namespace rv {
namespace {

using CameraTest = rendertest::RenderTestWorld;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, RayThroughTheCentreRunsAlongForwardFromTheNearPlane) {
    Camera* cam = MakeCamera({1, 2, 3}, {4, 0, 9});
    const Vec3 forward = cam->transform()->forward();
    const Ray ray = cam->ScreenPointToRay({270, 480});
    ExpectNear(ray.direction, forward);
    // The ray starts on the near plane, not at the camera, so the expected origin is the position
    // moved along forward by the near distance.
    ExpectNear(ray.origin, Vec3(1, 2, 3) + forward * cam->nearClipPlane);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
}

TEST_F(CameraTest, RaysThroughTheCornersSpanTheFieldOfView) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 10});  // identity pose: camera space is world space
    cam->fieldOfView = 60;
    // The field of view is vertical: half of 60 degrees gives ty = tan 30 = 0.577, and the width
    // follows from the aspect, tx = 0.577 * 540 / 960 = 0.325.
    const float ty = std::tan(30.0f * math::kDeg2Rad);
    const float tx = ty * 540.0f / 960.0f;
    struct Case {
        Vec2 pixel;
        Vec3 direction;  // before normalising
    };
    // Origin bottom-left; +X is right and +Y up on screen.
    const Case cases[] = {{{0, 0}, {-tx, -ty, 1}},
                          {{540, 0}, {tx, -ty, 1}},
                          {{0, 960}, {-tx, ty, 1}},
                          {{540, 960}, {tx, ty, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pixel.x) + "," +
                     ::testing::PrintToString(c.pixel.y));
        ExpectNear(cam->ScreenPointToRay(c.pixel).direction, glm::normalize(c.direction));
    }
}

TEST_F(CameraTest, ViewportRectMovesTheCentreRay) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 10});
    cam->rect = {0.5f, 0, 0.5f, 1};  // right half of the screen
    // The right half spans x from 270 to 540, so its centre is 270 + 270 / 2 = 405, and that pixel
    // must look straight ahead.
    ExpectNear(cam->ScreenPointToRay({405, 480}).direction, {0, 0, 1});
    EXPECT_NEAR(cam->aspect(), 270.0f / 960.0f, 1e-5f);
}

TEST_F(CameraTest, WorldToScreenPointPutsRightAndUpWhereTheyBelong) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 10});
    const Vec3 ahead = cam->WorldToScreenPoint({0, 0, 10});
    // The z of a screen point is the distance in front of the camera in world units, not a 0..1
    // depth value.
    ExpectNear(ahead, {270, 480, 10});
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 270.0f);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, 480.0f);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);  // behind the camera
}

TEST_F(CameraTest, ProjectedPointsFollowEveryChangeOfPoseAndLens) {
    GameObject* rig = scene.CreateObject("Rig");
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 10});
    cam->transform()->SetParent(rig->transform(), true);
    const Vec3 point(1, 2, 10);
    // Each change, made after a projection, must show in the next one.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"moved",
         [&] {
             cam->transform()->SetPosition({0.5f, 0, 0});
         }},
        {"turned",
         [&] {
             cam->transform()->LookAt({2, 0, 10});
         }},
        {"parent moved",
         [&] {
             rig->transform()->SetPosition({0, 1, 0});
         }},
        {"field of view", [&] { cam->fieldOfView = 40; }},
        {"near plane", [&] { cam->nearClipPlane = 2; }},
        {"far plane", [&] { cam->farClipPlane = 50; }},
        {"viewport",
         [&] {
             cam->rect = {0, 0, 0.5f, 1};
         }},
        {"screen size", [] { Screen::Set(600, 800); }},
    };
    // The changes add up: each step keeps the earlier ones, so the last runs with the moved rig,
    // narrowed lens and half-width viewport together.
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        (void)cam->WorldToScreenPoint(point);
        change();
        // The expected matrix is multiplied afresh from its two factors, so a combined matrix kept
        // from the projection before the change would differ.
        const Mat4 expected = cam->projectionMatrix() * cam->worldToCameraMatrix();
        EXPECT_EQ(cam->worldToClipMatrix(), expected);
        const Vec4 clip = expected * Vec4(point, 1);
        const ViewportRect r = cam->pixelRect();
        const Vec3 screen = cam->WorldToScreenPoint(point);
        // Dividing by w gives -1..1 across the viewport; halving and adding 0.5 makes that 0..1,
        // which is then scaled to pixels. A clip.x of 0 lands in the middle of r.
        EXPECT_FLOAT_EQ(screen.x, r.x + (clip.x / clip.w * 0.5f + 0.5f) * r.width);
        EXPECT_FLOAT_EQ(screen.y, r.y + (clip.y / clip.w * 0.5f + 0.5f) * r.height);
    }
    // Later tests count on the 540 by 960 screen.
    Screen::Set(540, 960);
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld) {
    Camera* cam = MakeCamera({-2, 5, -7}, {1, 0.5f, 4});
    cam->fieldOfView = 48;
    const Vec3 points[] = {{0, 0, 0}, {3, 1, 6}, {-4, 2, 12}, {1, -1, 30}};
    for (const Vec3& p : points) {
        const Vec3 screen = cam->WorldToScreenPoint(p);
        // The point's depth travels in screen.z, which is what lets one pixel lead back to one
        // world point.
        ExpectNear(cam->ScreenToWorldPoint(screen), p, 2e-3f);
        // The ray through the point's pixel passes through the point.
        const Ray ray = cam->ScreenPointToRay(Vec2(screen));
        const Vec3 toPoint = p - ray.origin;
        // Projects the point onto the ray; this needs a unit-length direction. If the ray passes
        // through p, the nearest point on it is p itself.
        const Vec3 closest = ray.origin + ray.direction * glm::dot(toPoint, ray.direction);
        ExpectNear(closest, p, 2e-3f);
    }
    // The 4 is measured from the camera's position, not from the near plane.
    ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 4}),
               cam->transform()->position() + cam->transform()->forward() * 4.0f);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera({0, 0, 0}, {0, 0, 1}, "First");
    Camera* tagged = MakeCamera({0, 0, 0}, {0, 0, 1}, "Tagged");
    EXPECT_EQ(Camera::Main(), first);
    tagged->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), tagged);
    // A disabled camera loses its claim even with the tag, so the choice falls back to the first
    // one.
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    // Deactivating the object rules out its camera just as disabling does; with both gone the
    // answer is null.
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, DrawingIntoATargetNeedsAGpu) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    RenderTarget target(64, 32);
    cam->SetTargetTexture(&target);
    // The aspect comes from the target, 64 / 32 = 2, and no longer from the portrait screen.
    EXPECT_NEAR(cam->aspect(), 2.0f, 1e-6f);
    EXPECT_FALSE(cam->Render());
    PixelImage image;
    EXPECT_FALSE(target.ReadPixels(image));
    EXPECT_TRUE(image.empty());
}

}  // namespace
}  // namespace rv
