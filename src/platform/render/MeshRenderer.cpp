#include "platform/render/MeshRenderer.h"

#include "platform/render/ComponentList.h"
#include "platform/scene/Transform.h"

#include <algorithm>

namespace rv {
namespace {
std::vector<MeshRenderer*> g_renderers;
}

MeshRenderer::MeshRenderer(MeshPtr m, MaterialPtr material) : mesh(std::move(m)) {
    if (material) {
        materials.push_back(std::move(material));
    }
}

MeshRenderer::~MeshRenderer() {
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
    history_.Reset();
    detail::JoinList(g_renderers, this);
}

void MeshRenderer::OnDisable() {
    visible_ = false;
    detail::LeaveList(g_renderers, this);
}

BoundingSphere TransformSphere(const BoundingSphere& local, const Mat4& world) {
    const float sx = glm::length(Vec3(world[0]));
    const float sy = glm::length(Vec3(world[1]));
    const float sz = glm::length(Vec3(world[2]));
    return {Vec3(world * Vec4(local.center, 1)), local.radius * std::max({sx, sy, sz})};
}

}  // namespace rv
