// Draws a mesh with one material per sub-mesh (the last material repeats
// when there are fewer). Swapping `materials` entries is the per-object
// material swap. `isVisible()` is true when an enabled camera drew the
// renderer in the last rendered frame (frustum and culling mask, in
// windowed and headless runs alike); false while disabled.
#pragma once

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/PoseHistory.h"
#include "platform/scene/Component.h"

#include <vector>

namespace rv {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material);
    ~MeshRenderer() override;

    MeshPtr mesh;
    std::vector<MaterialPtr> materials;
    bool castShadows = true;

    [[nodiscard]] bool isVisible() const { return visible_; }
    // First material, or null.
    [[nodiscard]] MaterialPtr material() const;
    // Replaces the first material (adds one when there is none).
    void SetMaterial(MaterialPtr m);
    // Material drawn for sub-mesh `i`.
    [[nodiscard]] const Material* MaterialFor(int subMesh) const;

    // Bounding sphere in world space at the current pose.
    [[nodiscard]] BoundingSphere worldBounds() const;
    // The world matrix the last frame was drawn with (blended between ticks).
    [[nodiscard]] const Mat4& drawnMatrix() const { return drawn_; }

    [[nodiscard]] static const std::vector<MeshRenderer*>& All();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class FrameBuilder;
    bool visible_ = false;
    // Index in the frame builder's item list of its last whole frame, so
    // outlines find their item without a lookup table; checked before use.
    uint32_t item_ = 0;
    Mat4 drawn_{1};
    PoseHistory history_;
};

// World-space sphere of a mesh sphere under a world matrix.
[[nodiscard]] BoundingSphere TransformSphere(const BoundingSphere& local, const Mat4& world);

}  // namespace rv
