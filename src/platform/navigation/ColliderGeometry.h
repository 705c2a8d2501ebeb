// Navigation geometry from a scene's static colliders: every enabled, solid
// box or mesh collider that belongs to no rigid body, on an active object.
// Set it as the navigation service's gatherer so a loaded scene's walkable
// floor and walls come from the same shapes the physics uses.
#pragma once

namespace rv {

class Scene;
struct NavMeshBuildInput;

void GatherStaticColliders(Scene& scene, NavMeshBuildInput& input);

}  // namespace rv
