// What one blast reaches, shared by exploding balls and explosive props.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Object.h"

#include <string_view>
#include <vector>

namespace rv {

// Every collider within `radius` of `centre` and in the column above it, as
// references that read empty once an earlier reaction of the same blast has
// destroyed them.
[[nodiscard]] std::vector<Ref<Collider>> BlastReach(const Vec3& centre, float radius);

// The ragdoll parts a blast knocks out and pushes: "Head", "Hip" or "Hand".
[[nodiscard]] bool IsBlastPart(std::string_view name);

}  // namespace rv
