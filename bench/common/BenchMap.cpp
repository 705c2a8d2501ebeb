/*
 * Loads map files through the game's parser and fits their enemy list to a requested size. Extra
 * spawns come from a fixed spiral of candidate points without random numbers, so the same map and
 * count give the same crowd.
 */
#include "BenchMap.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace rv::bench {
namespace {

// Room kept between a spawn and any block of the arena, metres.
constexpr float kClearance = 1.2f;

// Compares x and z only, so a block counts whatever its height: a 2 m wide one rules out points
// within 2.2 m of its centre. The point must also have floor under it; the height found is not
// used.
bool Clear(const MapDefinition& map, const Vec3& p) {
    for (const MapBox& b : map.boxes) {
        if (b.walkable || !b.collides) {
            continue;
        }
        const Vec3 half = b.size * 0.5f + Vec3(kClearance);
        if (std::abs(p.x - b.center.x) < half.x && std::abs(p.z - b.center.z) < half.z) {
            return false;
        }
    }
    float top = 0;
    return MapFile::FloorUnder(map, p, top);
}

}  // namespace

bool ReadMapFile(const std::string& path, MapDefinition& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return MapFile::Parse(path, text.str(), out, error);
}

bool LoadBenchMap(const std::string& file, MapDefinition& out, std::string& error) {
    return ReadMapFile(std::string(RARAVEDU_SOURCE_DIR) + "/bench/maps/" + file, out, error);
}

void SetEnemyCount(MapDefinition& map, int count) {
    const size_t want = static_cast<size_t>(std::max(count, 0));
    if (map.enemies.size() >= want) {
        map.enemies.resize(want);
        return;
    }
    const size_t own = map.enemies.size();
    // The cap on attempts ends the search on a crowded map, which may then hold fewer enemies than
    // asked for.
    for (int i = 0; map.enemies.size() < want && i < 4096; ++i) {
        const float ring = 6.0f + static_cast<float>(i % 5) * 2.4f;
        const float a = static_cast<float>(i) * 2.399963f + 0.7f;  // golden angle
        const Vec3 p(ring * std::cos(a), 0, ring * std::sin(a));
        bool apart = Clear(map, p);
        for (const EnemyDef& e : map.enemies) {
            apart = apart && math::Distance(e.position, p) > 1.4f;
        }
        if (!apart) {
            continue;
        }
        // Added enemies copy the map's own in rotation: with 3 of its own, the fifth copies the
        // second.
        EnemyDef e = own > 0 ? map.enemies[map.enemies.size() % own] : EnemyDef{};
        e.position = p;
        e.yaw = std::atan2(-p.x, -p.z) * math::kRad2Deg;  // facing the centre
        e.look = static_cast<int>(map.enemies.size());
        e.female = map.enemies.size() % 3 == 1;
        map.enemies.push_back(e);
    }
}

}  // namespace rv::bench
