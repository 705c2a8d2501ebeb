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

    [[nodiscard]] bool isVisible() const;
    // First material, or null.
    [[nodiscard]] MaterialPtr material() const;
    // Replaces the first material (adds one when there is none).
    void SetMaterial(MaterialPtr m);
    // Material drawn for sub-mesh `i`.
    [[nodiscard]] const Material* MaterialFor(int subMesh) const;

    // Bounding sphere in world space at the current pose.
    [[nodiscard]] BoundingSphere worldBounds() const;
    // The world matrix the last frame was drawn with (blended between ticks).
    [[nodiscard]] Mat4 drawnMatrix() const;

    [[nodiscard]] static const std::vector<MeshRenderer*>& All();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class FrameBuilder;
    static constexpr uint32_t kNoSlot = 0xffffffffu;
    // What each frame reads and writes of an enabled renderer, kept in one
    // dense array in the order renderers joined, so the per-frame passes
    // stream through it instead of visiting every renderer's own memory.
    // Laid out on cache lines: the history's two poses, one line of every
    // small field (the history's own included), the drawn pose.
    struct alignas(64) Slot {
        PoseHistory history;
        const Transform* transform;
        MeshRenderer* renderer;  // null once it left; dropped at the next Slots()
        uint32_t layerBit;       // of the object's layer, kept with GameObject::layersVersion
        bool visible;
        alignas(64) Mat4 drawn;
    };
    // The live slots, in the order of All(); compacts what left since the last call.
    static std::vector<Slot>& Slots();
    // Brings every slot's layer bit up to date after a layer change.
    static void RefreshLayers(std::vector<Slot>& slots);
    void Leave();

    static std::vector<Slot> slots_;

    uint32_t slot_ = kNoSlot;
    // Index in the frame builder's item list of its last whole frame, so
    // outlines find their item without a lookup table; checked before use.
    uint32_t item_ = 0;
    Mat4 drawn_{1};  // kept from the slot while disabled
};

// World-space sphere of a mesh sphere under a world matrix.
[[nodiscard]] BoundingSphere TransformSphere(const BoundingSphere& local, const Mat4& world);

}  // namespace rv
