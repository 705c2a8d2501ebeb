/*
 * Runs a stored builder function to make a new object hierarchy in a scene, then parents and
 * places its root, all inside one batch of that scene.
 */
#include "platform/scene/Template.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace rv {

Template::Template(std::string name, Builder build)
    : name_(std::move(name)), build_(std::move(build)) {}

GameObject* Template::Instantiate(const Vec3& position, const Quat& rotation,
                                  Transform* parent) const {
    Scene* scene = Scene::Current();
    return scene ? Instantiate(*scene, position, rotation, parent) : nullptr;
}

GameObject* Template::Instantiate(Scene& scene, const Vec3& position, const Quat& rotation,
                                  Transform* parent) const {
    if (!build_) {
        LogError("template '", name_, "' is empty");
        return nullptr;
    }
    scene.BeginBatch();
    GameObject* root = build_(scene);
    if (root) {
        if (parent) {
            root->transform()->SetParent(parent, false);
        }
        // Placed after parenting, because the world pose is turned into local values through the
        // parent; set earlier, it would end up relative to the new parent.
        root->transform()->SetPositionAndRotation(position, rotation);
    }
    scene.EndBatch();
    return root;
}

}  // namespace rv
