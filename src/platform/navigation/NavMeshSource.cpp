/*
 * Hands a scene object's box or triangle list to the build input with its local-to-world matrix; a
 * source that is not walkable goes in as NotWalkable even when also marked restricted.
 */
#include "platform/navigation/NavMeshSource.h"

#include "platform/scene/Transform.h"

namespace rv {

void NavMeshSource::AppendTo(NavMeshBuildInput& input) const {
    const Mat4& m = transform()->localToWorldMatrix();
    const NavMeshArea area = !walkable    ? NavMeshArea::NotWalkable
                             : restricted ? NavMeshArea::Restricted
                                          : NavMeshArea::Walkable;
    if (shape == NavMeshSourceShape::Box) {
        input.AddBox(m, center, size, area);
    } else {
        input.AddMesh(m, vertices, indices, area);
    }
}

}  // namespace rv
