/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * The pixel rectangle comes from the target size and the normalised viewport, the aspect from that
 * rectangle and the projection from the aspect, so a resized target changes the conversions
 * without further calls. Screen queries map pixels to viewport coordinates first; going from world
 * to screen uses a cached matrix, while the way back inverts the matrices on each call.
 */
#include "platform/render/Camera.h"

#include "platform/input/Screen.h"
#include "platform/render/ComponentList.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace rv {
namespace {
std::vector<Camera*> g_cameras;

// Viewport coordinates (0..1) and view depth to a clip-space point and back.
Vec3 Unproject(const Camera& cam, const Vec3& viewport) {
    const Mat4 inv = glm::inverse(cam.projectionMatrix() * cam.worldToCameraMatrix());
    // Maps 0..1 to -1..1, so 0.75 becomes 0.5.
    const Vec2 ndc = Vec2(viewport) * 2.0f - 1.0f;
    // Points on the near and far planes through this viewport position.
    Vec4 a = inv * Vec4(ndc, -1, 1);
    Vec4 b = inv * Vec4(ndc, 1, 1);
    const Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    const Vec3 forward = cam.transform()->forward();
    const Vec3 camPos = cam.transform()->position();
    const float da = glm::dot(pa - camPos, forward);
    const float db = glm::dot(pb - camPos, forward);
    // Clip depth is not linear in distance, so the depth is found along the world-space line
    // instead: with planes at 0.3 and 1000, a depth of 10 gives t = 9.7 / 999.7. Depths outside
    // the planes extend the line.
    const float t = std::abs(db - da) > 1e-9f ? (viewport.z - da) / (db - da) : 0.0f;
    return pa + (pb - pa) * t;
}
}  // namespace

// Covers a camera destroyed while enabled; leaving a second time does nothing.
Camera::~Camera() {
    detail::LeaveList(g_cameras, this);
}

Camera* Camera::Main() {
    for (Camera* c : g_cameras) {
        if (c->gameObject()->CompareTag("MainCamera")) {
            return c;
        }
    }
    return g_cameras.empty() ? nullptr : g_cameras.front();
}

const std::vector<Camera*>& Camera::All() {
    return g_cameras;
}

void Camera::OnEnable() {
    // Drawing blends between past poses, so those from before the camera was disabled are dropped.
    history_.Reset();
    detail::JoinList(g_cameras, this);
}

void Camera::OnDisable() {
    detail::LeaveList(g_cameras, this);
}

Vec2 Camera::targetSize() const {
    if (target_) {
        return {static_cast<float>(target_->width()), static_cast<float>(target_->height())};
    }
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

ViewportRect Camera::pixelRect() const {
    const Vec2 size = targetSize();
    // The edges are clamped, not the size, so a part outside the target is cut off: x = -0.25 with
    // width 1 leaves 0 to 0.75.
    const float x0 = math::Clamp01(rect.x), y0 = math::Clamp01(rect.y);
    const float x1 = math::Clamp01(rect.x + rect.width), y1 = math::Clamp01(rect.y + rect.height);
    return {x0 * size.x, y0 * size.y, std::max(x1 - x0, 0.0f) * size.x,
            std::max(y1 - y0, 0.0f) * size.y};
}

float Camera::aspect() const {
    const ViewportRect r = pixelRect();
    // An empty viewport yields 1, which keeps the projection from dividing by zero.
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::ViewFromPose(const Mat4& cameraToWorld) {
    // Drop any scale: a camera's view is its position and orientation only.
    Mat3 basis(cameraToWorld);
    for (int i = 0; i < 3; ++i) {
        const float len = glm::length(basis[i]);
        basis[i] = len > 1e-9f ? basis[i] / len : Vec3(0);
    }
    Mat4 pose(basis);
    pose[3] = cameraToWorld[3];
    return glm::inverse(pose);
}

Mat4 Camera::worldToCameraMatrix() const {
    return ViewFromPose(transform()->localToWorldMatrix());
}

Mat4 Camera::ProjectionFor(float aspectRatio) const {
    // The limits keep the projection finite: the angle stays below 180 degrees and the far plane
    // at least 1 mm beyond the near one, so near 0.3 with far 0.1 uses 0.301.
    const float fov = std::clamp(fieldOfView, 0.01f, 179.0f) * math::kDeg2Rad;
    const float n = std::max(nearClipPlane, 1e-4f);
    const float f = std::max(farClipPlane, n + 1e-3f);
    // GLM_FORCE_LEFT_HANDED: a left-handed view (+Z ahead) to GL's -1..1 depth.
    return glm::perspective(fov, aspectRatio > 0 ? aspectRatio : 1.0f, n, f);
}

Mat4 Camera::projectionMatrix() const {
    return ProjectionFor(aspect());
}

// The aspect in the key covers changes of target size and viewport. The result refers to the cache
// itself, so a later call after a change overwrites it; copy it to keep it.
const Mat4& Camera::worldToClipMatrix() const {
    const uint64_t version = transform()->version();
    const float a = aspect();
    ClipCache& c = clip_;
    if (c.version != version || c.fieldOfView != fieldOfView || c.nearClip != nearClipPlane ||
        c.farClip != farClipPlane || c.aspect != a) {
        c = {version,      fieldOfView, nearClipPlane,
             farClipPlane, a,           ProjectionFor(a) * worldToCameraMatrix()};
    }
    return c.matrix;
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    // The ray starts on the near plane, and a second point one metre deeper gives its direction.
    const Vec3 nearPoint = Unproject(*this, {viewport, std::max(nearClipPlane, 1e-4f)});
    const Vec3 farPoint = Unproject(*this, {viewport, std::max(nearClipPlane, 1e-4f) + 1.0f});
    return {nearPoint, math::Normalized(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
    const ViewportRect r = pixelRect();
    if (r.width <= 0 || r.height <= 0) {
        return {transform()->position(), transform()->forward()};
    }
    // With the viewport starting at pixel 100 and 400 wide, pixel 300 maps to 0.5.
    return ViewportPointToRay({(pixel.x - r.x) / r.width, (pixel.y - r.y) / r.height});
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec4 clip = worldToClipMatrix() * Vec4(world, 1);
    // Measured in the world, not taken from clip depth, so it is in metres and negative behind the
    // camera. There x and y come out mirrored, so check z before using them.
    const float depthAlong = glm::dot(world - transform()->position(), transform()->forward());
    // A point level with the camera has no projection; the viewport centre stands in for it.
    if (std::abs(clip.w) < 1e-9f) {
        return {0.5f, 0.5f, depthAlong};
    }
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depthAlong};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 v = WorldToViewportPoint(world);
    const ViewportRect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    return Unproject(*this, viewport);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const ViewportRect r = pixelRect();
    if (r.width <= 0 || r.height <= 0) {
        return transform()->position();
    }
    return Unproject(*this, {(screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z});
}

bool Camera::Render() {
    RenderSystem* rs = RenderSystem::Current();
    return rs && rs->RenderCamera(*this);
}

}  // namespace rv
