// A small scene that exercises every part of the renderer (floor, walls,
// boxes, balls, water, a humanoid of body-part meshes, the sun's shadows,
// fog, a world-sprite bar, particles, an outline and a HUD strip), for
// screenshot checks and benchmarks until the game's own scenes exist.
#pragma once

#include "platform/render/Material.h"
#include "platform/scene/Scene.h"

#include <string>

namespace rv {

struct HumanoidLook {
    MaterialPtr skin;
    MaterialPtr shirt;
    MaterialPtr pants;
    MaterialPtr shoes;
};

// A standing humanoid of 15 parts (pelvis, torso, head, upper and lower
// arms, hands, thighs, shins, feet) with its feet at the root's origin,
// facing +Z. Every humanoid shares the same meshes, so they batch.
GameObject* BuildHumanoid(Scene& scene, const std::string& name, const HumanoidLook& look,
                          Transform* parent = nullptr);

// The demo scene; sets RenderSettings (fog, ambient) too.
void BuildDemoScene(Scene& scene);

// A large arena for batching checks and benchmarks: `humanoids` figures in
// a few shared looks, `balls` balls, floor, walls, sun, an overhead camera
// that sees it all, and the HUD strip.
void BuildArena(Scene& scene, int humanoids = 12, int balls = 30);

}  // namespace rv
