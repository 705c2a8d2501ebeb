/*
 * Maintains the list that enabled lights join and disabled or destroyed ones leave; its front
 * entry is the sun.
 */
#include "platform/render/Light.h"

#include "platform/render/ComponentList.h"
#include "platform/scene/Transform.h"

namespace rv {
namespace {
std::vector<Light*> g_lights;
}

Light::~Light() {
    detail::LeaveList(g_lights, this);
}

// Without a transform the light points along the default forward axis.
Vec3 Light::direction() const {
    return transform() ? transform()->forward() : math::kForward;
}

Light* Light::Sun() {
    return g_lights.empty() ? nullptr : g_lights.front();
}

const std::vector<Light*>& Light::All() {
    return g_lights;
}

void Light::OnEnable() {
    detail::JoinList(g_lights, this);
}

void Light::OnDisable() {
    detail::LeaveList(g_lights, this);
}

}  // namespace rv
