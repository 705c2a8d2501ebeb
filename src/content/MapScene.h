// Assembles a map scene from its definition: the match controller first
// (it reads the saved choices the balls then take), the sun and sky, the
// arena's boxes, zones and props, target points, hearts, the effect pools,
// the interface, the player with its cameras, the ball camera, the intro
// camera, the enemies and the balls.
#pragma once

namespace rv {

class Scene;
struct MapDefinition;

void BuildMapScene(Scene& scene, const MapDefinition& map);

}  // namespace rv
