/*
 * Keeps the enabled renderers in one dense array of slots, with each renderer holding the index of
 * its own. Leaving only blanks a slot, so other indices stay valid until Slots() squeezes out the
 * blanks in one pass. Read the array through Slots(), and keep no index or reference across a call
 * to it or to OnEnable.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/ComponentList.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

#include <algorithm>

namespace rv {
namespace {
std::vector<MeshRenderer*> g_renderers;
size_t g_leftSlots = 0;            // slots of renderers that left, not yet dropped
uint64_t g_slotLayersVersion = 0;  // GameObject::layersVersion the layer bits match
}  // namespace

std::vector<MeshRenderer::Slot> MeshRenderer::slots_;

MeshRenderer::MeshRenderer(MeshPtr m, MaterialPtr material) : mesh(std::move(m)) {
    if (material) {
        materials.push_back(std::move(material));
    }
}

MeshRenderer::~MeshRenderer() {
    Leave();
}

bool MeshRenderer::isVisible() const {
    return slot_ != kNoSlot && slots_[slot_].visible;
}

Mat4 MeshRenderer::drawnMatrix() const {
    return slot_ != kNoSlot ? slots_[slot_].drawn : drawn_;
}

std::vector<MeshRenderer::Slot>& MeshRenderer::Slots() {
    if (g_leftSlots > 0) {
        // One pass keeping the order; the renderers that moved learn their new place.
        size_t kept = 0;
        for (Slot& slot : slots_) {
            if (slot.renderer) {
                slot.renderer->slot_ = static_cast<uint32_t>(kept);
                // kept never passes the slot being read, so copying down cannot overwrite one
                // still to be visited.
                slots_[kept++] = slot;
            }
        }
        slots_.resize(kept);
        g_leftSlots = 0;
    }
    if (g_slotLayersVersion != GameObject::layersVersion()) {
        RefreshLayers(slots_);
    }
    return slots_;
}

void MeshRenderer::RefreshLayers(std::vector<Slot>& slots) {
    for (Slot& slot : slots) {
        if (slot.renderer) {
            // The layer must lie in 0..31 to fit the mask.
            slot.layerBit = 1u << slot.renderer->gameObject()->layer();
        }
    }
    g_slotLayersVersion = GameObject::layersVersion();
}

void MeshRenderer::Leave() {
    // The destructor may follow OnDisable; slot_ is then already kNoSlot, so the slot is counted
    // only once.
    if (slot_ != kNoSlot) {
        Slot& slot = slots_[slot_];
        // Saved so that drawnMatrix still answers while disabled and OnEnable can seed the new
        // slot with it.
        drawn_ = slot.drawn;
        slot.renderer = nullptr;
        slot_ = kNoSlot;
        ++g_leftSlots;
    }
    detail::LeaveList(g_renderers, this);
}

MaterialPtr MeshRenderer::material() const {
    return materials.empty() ? nullptr : materials[0];
}

void MeshRenderer::SetMaterial(MaterialPtr m) {
    if (materials.empty()) {
        materials.push_back(std::move(m));
    } else {
        materials[0] = std::move(m);
    }
}

const Material* MeshRenderer::MaterialFor(int subMesh) const {
    if (materials.empty()) {
        return nullptr;
    }
    // Sub-meshes past the list share the last material: with two materials, sub-mesh 5 gets
    // materials[1].
    const size_t i = std::min(static_cast<size_t>(std::max(subMesh, 0)), materials.size() - 1);
    return materials[i].get();
}

BoundingSphere MeshRenderer::worldBounds() const {
    if (!mesh) {
        return {transform()->position(), 0};
    }
    return TransformSphere(mesh->bounds(), transform()->localToWorldMatrix());
}

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return g_renderers;
}

void MeshRenderer::OnEnable() {
    // Already listed, so only the history restarts; a second slot would leave the first one
    // orphaned.
    if (slot_ != kNoSlot) {
        slots_[slot_].history.Reset();
        return;
    }
    slot_ = static_cast<uint32_t>(slots_.size());
    slots_.push_back(
        {PoseHistory{}, transform(), this, 1u << gameObject()->layer(), false, drawn_});
    detail::JoinList(g_renderers, this);
}

void MeshRenderer::OnDisable() {
    Leave();
}

BoundingSphere TransformSphere(const BoundingSphere& local, const Mat4& world) {
    const float sx = glm::length(Vec3(world[0]));
    const float sy = glm::length(Vec3(world[1]));
    const float sz = glm::length(Vec3(world[2]));
    // The largest axis scale keeps the sphere big enough under uneven scaling: radius 0.5 scaled
    // by (1, 2, 3) becomes 1.5.
    return {Vec3(world * Vec4(local.center, 1)), local.radius * std::max({sx, sy, sz})};
}

}  // namespace rv
