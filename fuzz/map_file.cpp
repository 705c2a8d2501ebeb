// Map files: a refused file leaves the output alone and says where and why;
// an accepted one keeps every rule the match relies on.
#include "FuzzCheck.h"

#include "content/MapFile.h"
#include "progress/Balls.h"

#include <cmath>

namespace {

// The limit is inclusive, so 1000 passes where 1000.1 fails, and a NaN or an infinity in one
// component fails the whole vector.
bool Finite(const rv::Vec3& v, float limit) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
           std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

// Just the yes or no of FloorUnder matters here; what it writes to top is dropped.
bool OnFloor(const rv::MapDefinition& map, const rv::Vec3& point) {
    float top = 0;
    return rv::MapFile::FloorUnder(map, point, top);
}

}  // namespace

// Runs once, before the first input. The shared ball list has to be loaded by then, since the
// range check on ball kinds takes its upper bound from it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rv::fuzz::Quiet();
    rv::fuzz::LoadShippedBalls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using rv::fuzz::Require;
    rv::MapDefinition map;
    // The marker name and the empty box list are what a refusal must leave as they are; a parser
    // that filled map before finding the error would show up here.
    map.name = "untouched";
    std::string error;
    if (!rv::MapFile::Parse("fuzz.json", rv::fuzz::Text(data, size), map, error)) {
        rv::fuzz::RequireClearMessage(error, "fuzz.json:");
        Require(map.name == "untouched" && map.boxes.empty(), "a refused map changes nothing");
        return 0;
    }
    Require(!map.boxes.empty(), "an accepted map has boxes");
    Require(!map.balls.empty(), "an accepted map has a ball");
    Require(OnFloor(map, map.playerPosition), "the player stands on a walkable box");
    const int kinds = static_cast<int>(rv::Balls::Shared().balls.size());
    for (const rv::MapBall& ball : map.balls) {
        Require(ball.specialBall >= 0 && ball.specialBall < kinds, "ball kinds are in the list");
        Require(Finite(ball.position, 1000), "ball positions lie within the world");
    }
    for (const rv::Vec3& target : map.targets) {
        Require(OnFloor(map, target), "targets stand on a walkable box");
    }
    for (const rv::EnemyDef& enemy : map.enemies) {
        Require(OnFloor(map, enemy.position), "enemies stand on a walkable box");
    }
    Require(map.enemies.empty() || !map.targets.empty(), "enemies have somewhere to go");
    for (const rv::MapBox& box : map.boxes) {
        Require(Finite(box.center, 1000) && Finite(box.size, 1000), "boxes lie within the world");
        // Fails for just one pairing, a player-only box that is not walkable.
        Require(!box.playerOnly || box.walkable, "player-only boxes are walkable");
    }
    return 0;
}
