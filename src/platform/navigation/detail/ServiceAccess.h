// Internal: lets the navigation benchmark reach the Detour mesh behind a
// service, to compare the component layer with raw Detour on the same mesh.
#pragma once

#include "platform/navigation/NavMeshService.h"
#include "platform/navigation/detail/NavMeshData.h"

namespace rv::detail {

struct NavMeshServiceAccess {
    // Null when the service has no mesh.
    static NavMeshData* Data(NavMeshService& service);
};

}  // namespace rv::detail
