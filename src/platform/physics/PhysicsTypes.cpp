/*
 * Tests a point against an axis-aligned box; its faces count as inside.
 */
#include "platform/physics/PhysicsTypes.h"

namespace rv {

bool Bounds::Contains(const Vec3& p) const {
    const Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

}  // namespace rv
