// How the navigation mesh is built and searched. Lengths in metres, angles in
// degrees. The mesh is built for one agent size: agents keep `agentRadius`
// away from walls and carved obstacles.
#pragma once

#include "platform/core/Math.h"

namespace rv {

struct NavMeshSettings {
    // The agent the mesh is built for (defaults fit a human).
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.4f;  // highest step walked up
    float agentMaxSlope = 45.0f;

    // Voxel size of the build: smaller is finer and slower.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    int tileSize = 48;  // cells per tile side; carving rebuilds whole tiles

    // Worker threads for a build, joined before it returns; 0 picks up to 4.
    int buildThreads = 0;

    int maxObstacles = 256;
    int maxAgents = 128;

    // Half size of the box searched for the nearest mesh point when a start,
    // destination or agent position is not exactly on the mesh.
    Vec3 searchExtents{1.0f, 1.8f, 1.0f};
};

}  // namespace rv
