// A map scene as authored data (assets/maps/<name>.json): the arena's boxes,
// zones, props, target points, enemy spawns, balls, hearts, the player's
// start, camera limits, the intro camera, the look of the sky, and the
// match values this map sets (time limit, energy, throw settings).
//
// Parse() refuses a file that is malformed, names an unknown surface or
// prop, or breaks a rule the game needs (no ball; a target, an enemy or the
// player not standing on a walkable floor; a player-only box that is not
// walkable; a special ball kind outside the ball list; an explosive, a loose
// box or a glass pane off the floor; two explosives touching; a pane without
// a frame), with
// "file:line:column: place problem".
// Units: metres, degrees (yaw turns about the vertical axis, 0 faces +Z).
#pragma once

#include "content/Templates.h"
#include "platform/core/Math.h"

#include <optional>
#include <string>
#include <vector>

namespace rv {

struct MapBox {
    std::string name = "Box";
    Vec3 center{0};
    Vec3 size{1};
    Vec3 euler{0};
    std::string surface = "wall";
    bool walkable = false;  // floors, ramps and tops people stand on
    bool collides = true;   // false: looks only (court lines)
    float tile = 2;         // metres per texture repeat
    // Walkable floor enemies never plan onto (the pool and its steps): the
    // player walks it like any floor, and the bot plans over it.
    bool playerOnly = false;
};

struct MapZone {
    ZoneKind kind = ZoneKind::Out;
    Vec3 center{0};
    Vec3 size{1};
};

struct MapProp {
    std::string name;
    Vec3 position{0};
    float yaw = 0;
    float scale = 1;
};

// Props that react (see BuildExplosive, BuildLooseBox, BuildGlassWall).
struct MapExplosive {
    Vec3 position{0};
    float yaw = 0;
    float explosionForce = 10;
    float explosionRadius = 5;
};

struct MapCrate {
    Vec3 position{0};
    float yaw = 0;
    float size = 0.8f;  // edge, metres
};

struct MapGlass {
    Vec3 position{0};  // bottom centre, on the floor
    float yaw = 0;
    float width = 3;
    float height = 2.2f;
    std::string frame;  // surface of the posts, sill and beam
};

// A tutorial pad: a trigger on the floor that the player fires once.
struct MapPad {
    Vec3 position{0};  // centre on the floor
    float size = 2;    // metres, square
    bool nextStep = false;
    bool playSound = true;
    Color colorDone{0.3f, 0.9f, 0.4f, 1};
};

// A tutorial training dummy.
struct MapDummy {
    Vec3 position{0};
    float yaw = 0;
};

struct MapBall {
    Vec3 position{0};
    int specialBall = 0;
};

// Values of the match controller this map sets; unset ones keep the defaults.
struct MatchValues {
    std::optional<int> minutes;
    std::optional<int> seconds;
    std::optional<float> playerEnergy;
    std::optional<float> playerEnergyMax;
    std::optional<bool> autoShoot;
    std::optional<bool> createBall;
    std::optional<float> shootMinTime;
    std::optional<float> touchTimeShoot;
};

struct MapLook {
    Color sky{0.55f, 0.74f, 0.93f, 1};
    float fogStart = 35;
    float fogEnd = 120;
    Vec3 sunEuler{52, -35, 0};
    float sunIntensity = 1.05f;
};

struct MapDefinition {
    std::string file;
    std::string name = "Map";
    MapLook look;
    MatchValues match;
    Vec3 playerPosition{0};
    float playerYaw = 0;
    Vec3 cameraMin{-50, -5, -50};
    Vec3 cameraMax{50, 30, 50};
    // Where the ball camera rides, in the ball's own axes: a little above and
    // behind, so the throw is seen flying into its target.
    Vec3 ballCameraOffset{0, 0.6f, -2.5f};
    Vec3 introFocus{0};
    Vec3 introOffset{0, 12, -22};  // from the focus, before the slow orbit turns it
    float introOrbit = 8;          // degrees per second
    std::vector<MapBox> boxes;
    std::vector<MapZone> zones;
    std::vector<MapProp> props;
    std::vector<MapExplosive> explosives;
    std::vector<MapCrate> crates;
    std::vector<MapGlass> glass;
    std::vector<Vec3> targets;
    std::vector<EnemyDef> enemies;
    std::vector<MapBall> balls;
    std::vector<Vec3> hearts;
    // The tutorial's pieces: pads, dummies and the wall that sinks into the
    // floor when the dummies step opens.
    std::vector<MapPad> pads;
    std::vector<MapDummy> dummies;
    std::optional<MapBox> wall;
};

class MapFile {
public:
    [[nodiscard]] static bool Parse(const std::string& fileName, const std::string& text,
                                    MapDefinition& out, std::string& error);
    // Reads assets/<relative> and parses it.
    [[nodiscard]] static bool Load(const std::string& relative, MapDefinition& out,
                                   std::string& error);
    // The top of a walkable box under a point (within `below` under it and
    // `above` over it); false when no walkable floor is there.
    [[nodiscard]] static bool FloorUnder(const MapDefinition& map, const Vec3& point, float& top,
                                         float below = 0.6f, float above = 1.5f);
};

}  // namespace rv
