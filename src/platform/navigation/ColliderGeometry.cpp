/*
 * Copies the shapes of immovable colliders into the navigation build input, boxes first and then
 * meshes, each with its world matrix.
 */
#include "platform/navigation/ColliderGeometry.h"

#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/Scene.h"

namespace rv {
namespace {

bool IsStaticSolid(const Collider& c) {
    // Triggers block nothing, and a collider with a rigid body may move, so neither may shape a
    // fixed mesh.
    return c.isActiveAndEnabled() && !c.isTrigger() && c.attachedRigidbody() == nullptr;
}

}  // namespace

void GatherStaticColliders(Scene& scene, NavMeshBuildInput& input) {
    for (BoxCollider* box : scene.FindObjectsOfType<BoxCollider>()) {
        if (IsStaticSolid(*box)) {
            input.AddBox(box->transform()->localToWorldMatrix(), box->center(), box->size(),
                         NavMeshArea::Walkable);
        }
    }
    for (MeshCollider* mesh : scene.FindObjectsOfType<MeshCollider>()) {
        if (IsStaticSolid(*mesh)) {
            // Makes a copy because AddMesh is given a vector of int.
            const std::vector<int> indices(mesh->indices().begin(), mesh->indices().end());
            input.AddMesh(mesh->transform()->localToWorldMatrix(), mesh->vertices(), indices,
                          NavMeshArea::Walkable);
        }
    }
}

}  // namespace rv
