// A half-line in world space: origin and unit direction (metres).
#pragma once

#include "platform/core/Math.h"

namespace rv {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};

    [[nodiscard]] Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace rv
