// A camera draws the scene from its object's pose, looking along forward
// (+Z) with up (+Y), into the screen or into a RenderTarget.
// Units: field of view in vertical degrees, clip planes in metres, the
// viewport rectangle normalised (0..1, origin bottom-left) over its target.
// Screen points are pixels of the target with the origin bottom-left; their
// z is the distance in metres along the camera's forward axis.
// Cameras draw in ascending `depth`; every enabled camera also decides which
// renderers are visible this frame. The queries below use the camera's
// current pose (what game code set), while drawing blends it between
// physics ticks like every other object.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/PoseHistory.h"
#include "platform/render/Ray.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <vector>

namespace rv {

class RenderTarget;

struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

enum class CameraClear {
    Color,      // colour and depth
    DepthOnly,  // draw over what earlier cameras drew
    Nothing,
};

class Camera : public Component {
public:
    ~Camera() override;

    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0;
    ViewportRect rect;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    CameraClear clearFlags = CameraClear::Color;
    uint32_t cullingMask = 0xffffffffu;  // bit n draws layer n

    // Draws into `target` instead of the screen while set; the target must
    // outlive that use (set null to go back to the screen).
    void SetTargetTexture(RenderTarget* target) { target_ = target; }
    [[nodiscard]] RenderTarget* targetTexture() const { return target_; }

    // The enabled camera tagged "MainCamera", or else the first enabled one.
    [[nodiscard]] static Camera* Main();
    // Enabled cameras, in the order they were enabled.
    [[nodiscard]] static const std::vector<Camera*>& All();

    // Size in pixels of what the camera draws into, and its viewport there.
    [[nodiscard]] Vec2 targetSize() const;
    [[nodiscard]] ViewportRect pixelRect() const;
    [[nodiscard]] float aspect() const;

    [[nodiscard]] Mat4 worldToCameraMatrix() const;
    [[nodiscard]] Mat4 projectionMatrix() const;  // GL clip space, depth -1..1
    // projectionMatrix() * worldToCameraMatrix(), kept while neither the pose
    // nor the lens changes: game code projects many points a frame.
    [[nodiscard]] const Mat4& worldToClipMatrix() const;

    [[nodiscard]] Ray ScreenPointToRay(Vec2 pixel) const;
    [[nodiscard]] Ray ViewportPointToRay(Vec2 viewport) const;
    [[nodiscard]] Vec3 WorldToScreenPoint(const Vec3& world) const;
    [[nodiscard]] Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    [[nodiscard]] Vec3 WorldToViewportPoint(const Vec3& world) const;
    [[nodiscard]] Vec3 ViewportToWorldPoint(const Vec3& viewport) const;

    // Draws this camera once, now, into its target (or the screen). False
    // when no GPU is there (headless) or the camera cannot draw.
    bool Render();

    void OnEnable() override;
    void OnDisable() override;

    // Camera-space matrices for a given pose; shared with the renderer.
    [[nodiscard]] static Mat4 ViewFromPose(const Mat4& cameraToWorld);
    [[nodiscard]] Mat4 ProjectionFor(float aspectRatio) const;

private:
    friend class FrameBuilder;
    struct ClipCache {
        uint64_t version = 0;  // of the transform; 0: nothing kept
        float fieldOfView = 0, nearClip = 0, farClip = 0, aspect = 0;
        Mat4 matrix{1};
    };
    RenderTarget* target_ = nullptr;
    PoseHistory history_;
    mutable ClipCache clip_;
};

}  // namespace rv
