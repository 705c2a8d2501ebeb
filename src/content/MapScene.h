// Assembles a map scene from its definition: the sun and sky, the arena's
// boxes, zones and props, target points, hearts, the effect pools, the
// interface, the player with its cameras, the ball camera, the intro camera,
// the enemies, the match controller and the balls. Objects are made in that
// order, and each one's creation step runs in that order too: the controller
// hides the panels as it is created and reads the chosen ball kind that the
// balls then take.
#pragma once

namespace rv {

class Scene;
struct MapDefinition;

void BuildMapScene(Scene& scene, const MapDefinition& map);

// A map scene holds exactly one match controller, screen controller, player
// and camera rig; anything else is a fault in how the scene was put
// together (see platform/core/Ensure.h). True when it is whole.
bool CheckMapScene(Scene& scene);

}  // namespace rv
