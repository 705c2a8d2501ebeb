// Engine-internal: calling physics callbacks on a scene object's components.
#pragma once

#include "platform/scene/GameObject.h"

#include <vector>

namespace rv::detail {

// Calls fn(component) for each active and enabled component of `object`.
// Works from a snapshot, so callbacks may add, disable or queue the
// destruction of components; ones gone by their turn are skipped.
template <typename Fn>
void CallComponents(GameObject* object, Fn&& fn) {
    if (!object) {
        return;
    }
    std::vector<Ref<Component>> snapshot;
    snapshot.reserve(object->components().size());
    for (const auto& c : object->components()) {
        snapshot.emplace_back(c.get());
    }
    for (const Ref<Component>& ref : snapshot) {
        Component* c = ref.Get();
        if (c && c->isActiveAndEnabled()) {
            fn(*c);
        }
    }
}

}  // namespace rv::detail
