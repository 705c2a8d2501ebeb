// Static geometry the navigation mesh is built from: a box or a triangle list
// in the object's local space. Read once, when the mesh is built (scene load
// or NavMeshService::Build); moving it later changes nothing until the next
// build. Use NavMeshObstacle for things that move or switch on and off.
#pragma once

#include "platform/core/Math.h"
#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/scene/Component.h"

#include <vector>

namespace rv {

enum class NavMeshSourceShape { Box, Mesh };

class NavMeshSource : public Component {
public:
    NavMeshSourceShape shape = NavMeshSourceShape::Box;
    // Box, local space.
    Vec3 center{0};
    Vec3 size{1};
    // Mesh, local space: three indices per triangle (see NavMeshBuildInput for facing).
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    // Walkable sources give floor where they face up; others only block.
    bool walkable = true;
    // Walkable floor that agents keep off (NavMeshArea::Restricted).
    bool restricted = false;

    // Appends this source's triangles in world space.
    void AppendTo(NavMeshBuildInput& input) const;
};

}  // namespace rv
