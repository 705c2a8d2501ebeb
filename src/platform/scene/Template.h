// A template object: a recipe kept out of the scene that builds a fresh
// object hierarchy each time it is instantiated. The built objects get their
// Awake and OnEnable only once the whole hierarchy exists and is placed.
#pragma once

#include "platform/core/Math.h"

#include <functional>
#include <memory>
#include <string>

namespace rv {

class GameObject;
class Scene;
class Transform;

class Template {
public:
    using Builder = std::function<GameObject*(Scene&)>;

    Template() = default;
    Template(std::string name, Builder build);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] bool valid() const { return static_cast<bool>(build_); }

    // Builds a copy at a world pose, optionally under a parent; null if the
    // template is empty or there is no scene.
    GameObject* Instantiate(const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr) const;
    GameObject* Instantiate(Scene& scene, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr) const;

private:
    std::string name_;
    Builder build_;
};

}  // namespace rv
