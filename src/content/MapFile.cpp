/*
 * Turns the JSON text of a map into a MapDefinition, or refuses it with one error message. Parse
 * hands the document to a MapReader, which fills a map private to Parse section by section, and
 * the caller's map is replaced only when the whole read succeeds. The sections share one
 * JsonReader, whose failed state makes the later steps stand down, so the first problem found is
 * the one reported. An absent optional key leaves the struct's initial value in place. Boxes must
 * be read before explosives, crates and glass, because those look up their floor through
 * FloorUnder as they are read; rules that span several lists wait for CheckRules at the end.
 */
#include "content/MapFile.h"

#include "content/Palette.h"
#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"
#include "progress/Balls.h"

#include <cmath>
#include <limits>

namespace rv {
namespace {

// Bounds each component read by ReadVec3Value, so it limits sizes, angles and offsets as well as
// positions. Exactly 1000 or -1000 still passes.
constexpr float kMaxExtent = 1000;
// Beyond these a match no longer keeps a phone's frame rate (ball models,
// outlines and contacts grow with the balls; ragdolls with the enemies), so
// a map asking for more is refused rather than left to crawl.
constexpr size_t kMaxBalls = 100;
constexpr size_t kMaxEnemies = 24;
// Stands in for a maximum where a list has no cap of its own, so capped and uncapped lists go
// through the same ReadList code.
constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

// Works through one document once and writes straight into the definition it was given. After a
// failure that definition is half filled and must be thrown away, as Parse does.
class MapReader {
public:
    MapReader(const JsonFile& file, MapDefinition& out) : file_(file), r_(file), out_(out) {}

    // Runs the sections in a fixed order and returns whether all of them passed. The calls need no
    // check between them, because the section readers and ReadList return at once when an earlier
    // step has failed.
    bool Read() {
        const nlohmann::json& root = file_.Root();
        if (!r_.Object(root, "",
                       {"name", "look", "match", "player", "camera", "intro", "boxes", "zones",
                        "props", "targets", "enemies", "balls", "hearts", "pads", "dummies", "wall",
                        "explosives", "crates", "glass"})) {
            return false;
        }
        r_.String(root, "", "name", out_.name);
        ReadLook(root);
        ReadMatch(root);
        ReadPlayer(root);
        ReadCamera(root);
        ReadIntro(root);
        // The one list with a minimum of 1: without boxes nothing could pass a floor check. It has
        // to stay ahead of explosives, crates and glass, whose OnFloor calls search out_.boxes
        // while they are being read.
        ReadList(root, "boxes", 1,
                 [this](const nlohmann::json& v, const std::string& p) { ReadBox(v, p); });
        ReadList(root, "zones", 0,
                 [this](const nlohmann::json& v, const std::string& p) { ReadZone(v, p); });
        ReadList(root, "props", 0,
                 [this](const nlohmann::json& v, const std::string& p) { ReadProp(v, p); });
        ReadList(root, "explosives", 0,
                 [this](const nlohmann::json& v, const std::string& p) { ReadExplosive(v, p); });
        ReadList(root, "crates", 0,
                 [this](const nlohmann::json& v, const std::string& p) { ReadCrate(v, p); });
        ReadList(root, "glass", 0,
                 [this](const nlohmann::json& v, const std::string& p) { ReadGlass(v, p); });
        ReadList(root, "targets", 0, [this](const nlohmann::json& v, const std::string& p) {
            Vec3 t{0};
            if (ReadVec3Value(v, p, t)) {
                out_.targets.push_back(t);
            }
        });
        // Enemies can be read in any order relative to targets and boxes, since their floor and
        // target rules are checked in CheckRules, after the lists are complete.
        ReadList(root, "enemies", 0, kMaxEnemies,
                 [this](const nlohmann::json& v, const std::string& p) { ReadEnemy(v, p); });
        ReadList(root, "balls", 0, kMaxBalls,
                 [this](const nlohmann::json& v, const std::string& p) { ReadBall(v, p); });
        ReadList(root, "hearts", 0, [this](const nlohmann::json& v, const std::string& p) {
            Vec3 h{0};
            if (ReadVec3Value(v, p, h)) {
                out_.hearts.push_back(h);
            }
        });
        ReadList(root, "pads", 0,
                 [this](const nlohmann::json& v, const std::string& p) { ReadPad(v, p); });
        ReadList(root, "dummies", 0,
                 [this](const nlohmann::json& v, const std::string& p) { ReadDummy(v, p); });
        if (r_.Ok() && root.contains("wall")) {
            // Read as a box, then kept apart: it moves.
            ReadBox(root["wall"], JsonReader::Child("", "wall"));
            // ReadBox appends only when it succeeds. After a failure, back() would be one of the
            // arena's own boxes, and popping it would take away a piece of the arena.
            if (r_.Ok()) {
                out_.wall = out_.boxes.back();
                out_.boxes.pop_back();
            }
        }
        // Comes after the wall has been taken out of the boxes, so the wall can't count as floor
        // under the player, a target or an enemy.
        if (r_.Ok()) {
            CheckRules();
        }
        return r_.Ok();
    }

    [[nodiscard]] const std::string& Error() const { return r_.Error(); }

private:
    // Four-argument form for lists without a cap; it passes kNoLimit on to the form below.
    template <typename Fn>
    void ReadList(const nlohmann::json& root, const char* key, size_t minSize, Fn&& each) {
        ReadList(root, key, minSize, kNoLimit, std::forward<Fn>(each));
    }

    // Calls each(element, path) for the entries in file order and stops at the first one that
    // fails. The path carries the index, so a message can point at the exact entry.
    template <typename Fn>
    void ReadList(const nlohmann::json& root, const char* key, size_t minSize, size_t maxSize,
                  Fn&& each) {
        // The document is const, and operator[] on a const json object must not be given a missing
        // key, so contains has to come first. A missing list is an error only when minSize is
        // above 0; otherwise the vector simply stays empty.
        if (!r_.Ok() || !root.contains(key)) {
            if (minSize > 0 && r_.Ok()) {
                r_.Fail("", Str("needs a list \"", key, "\""));
            }
            return;
        }
        const std::string p = JsonReader::Child("", key);
        if (!r_.Array(root[key], p, minSize, maxSize)) {
            return;
        }
        for (size_t i = 0; i < root[key].size() && r_.Ok(); ++i) {
            each(root[key][i], JsonReader::Child(p, i));
        }
    }

    // Reads one [x, y, z] list and reports success. The result is built in a local and copied at
    // the end, so a list that fails at its third number leaves out unchanged.
    bool ReadVec3Value(const nlohmann::json& v, const std::string& p, Vec3& out) {
        if (!r_.Ok()) {
            return false;
        }
        if (!v.is_array() || v.size() != 3) {
            r_.Fail(p,
                    Str("must be a list of three numbers [x, y, z], found ", JsonReader::Shown(v)));
            return false;
        }
        Vec3 value{0};
        for (int i = 0; i < 3; ++i) {
            // The type is tested before get<double>, which throws on a value that is not a number.
            if (!v[i].is_number()) {
                r_.Fail(JsonReader::Child(p, static_cast<size_t>(i)),
                        Str("must be a number, found ", JsonReader::Shown(v[i])));
                return false;
            }
            const double d = v[i].get<double>();
            // Tested as a double, before narrowing to float, so a huge number such as 1e300 is
            // refused here and never reaches the cast.
            if (!std::isfinite(d) || std::fabs(d) > kMaxExtent) {
                r_.Fail(JsonReader::Child(p, static_cast<size_t>(i)),
                        Str("must lie within ", kMaxExtent, " of the origin"));
                return false;
            }
            value[i] = static_cast<float>(d);
        }
        out = value;
        return true;
    }

    // A missing key counts as success and keeps what out already holds, so callers set the default
    // first. False means that this read or an earlier one failed.
    bool Vec3Field(const nlohmann::json& obj, const std::string& p, const char* key, Vec3& out) {
        if (!r_.Ok() || !obj.contains(key)) {
            return r_.Ok();
        }
        return ReadVec3Value(obj[key], JsonReader::Child(p, key), out);
    }

    // Starts from the colour's present value, so a missing key writes the same red, green and blue
    // back. Alpha is not read from the file and is set to 1.
    bool ColorField(const nlohmann::json& obj, const std::string& p, const char* key, Color& out) {
        Vec3 c{out.r, out.g, out.b};
        if (!Vec3Field(obj, p, key, c)) {
            return false;
        }
        if (c.x < 0 || c.y < 0 || c.z < 0 || c.x > 1 || c.y > 1 || c.z > 1) {
            r_.Fail(JsonReader::Child(p, key), "must hold three values from 0 to 1");
            return false;
        }
        out = {c.x, c.y, c.z, 1};
        return true;
    }

    // Also catches a size left at its default, and a flat box: [10, 0, 10] is refused, so a thin
    // floor still needs some height.
    void PositiveSize(const std::string& p, const char* key, const Vec3& size) {
        if (r_.Ok() && (size.x <= 0 || size.y <= 0 || size.z <= 0)) {
            r_.Fail(JsonReader::Child(p, key), "must be larger than 0 on every axis");
        }
    }

    // The section may be left out whole or in part; what is not given keeps the values set in
    // MapLook.
    void ReadLook(const nlohmann::json& root) {
        if (!r_.Ok() || !root.contains("look")) {
            return;
        }
        const nlohmann::json& v = root["look"];
        const std::string p = "/look";
        if (!r_.Object(v, p, {"sky", "fogStart", "fogEnd", "sun", "sunIntensity"})) {
            return;
        }
        ColorField(v, p, "sky", out_.look.sky);
        r_.Float(v, p, "fogStart", out_.look.fogStart);
        r_.Float(v, p, "fogEnd", out_.look.fogEnd);
        Vec3Field(v, p, "sun", out_.look.sunEuler);
        r_.Float(v, p, "sunIntensity", out_.look.sunIntensity);
    }

    // Sets out only when the key is present and valid, so an empty optional still means that the
    // map did not set the value. For bool the two limits are unused and serve only to fit the
    // shared signature. For numbers both ends are allowed: a shootMinTime of 10 passes and 12 is
    // refused.
    template <typename T>
    void Optional(const nlohmann::json& v, const std::string& p, const char* key,
                  std::optional<T>& out, T lo, T hi) {
        if (!r_.Ok() || !v.contains(key)) {
            return;
        }
        T value{};
        bool ok = false;
        if constexpr (std::is_same_v<T, bool>) {
            ok = r_.Bool(v, p, key, value);
        } else if constexpr (std::is_same_v<T, int>) {
            ok = r_.Int(v, p, key, lo, hi, value);
        } else {
            ok = r_.Float(v, p, key, value);
            if (ok && (value < lo || value > hi)) {
                r_.Fail(JsonReader::Child(p, key), Str("must be from ", lo, " to ", hi));
                ok = false;
            }
        }
        if (ok) {
            out = value;
        }
    }

    void ReadMatch(const nlohmann::json& root) {
        if (!r_.Ok() || !root.contains("match")) {
            return;
        }
        const nlohmann::json& v = root["match"];
        const std::string p = "/match";
        if (!r_.Object(v, p,
                       {"minutes", "seconds", "playerEnergy", "playerEnergyMax", "autoShoot",
                        "createBall", "shootMinTime", "touchTimeShoot"})) {
            return;
        }
        MatchValues& m = out_.match;
        Optional(v, p, "minutes", m.minutes, 0, 59);
        Optional(v, p, "seconds", m.seconds, 0, 59);
        Optional(v, p, "playerEnergy", m.playerEnergy, 0.1f, 100.0f);
        Optional(v, p, "playerEnergyMax", m.playerEnergyMax, 0.1f, 100.0f);
        Optional(v, p, "autoShoot", m.autoShoot, false, true);
        Optional(v, p, "createBall", m.createBall, false, true);
        Optional(v, p, "shootMinTime", m.shootMinTime, 0.0f, 10.0f);
        Optional(v, p, "touchTimeShoot", m.touchTimeShoot, 0.01f, 10.0f);
        if (r_.Ok() && m.minutes.value_or(1) == 0 && m.seconds.value_or(30) == 0) {
            r_.Fail(p, "sets a time limit of 0:00");
        }
    }

    // The section itself is required, but its position is not: without one the player starts at
    // the origin, which must then have floor under it to get through CheckRules.
    void ReadPlayer(const nlohmann::json& root) {
        if (!r_.Ok()) {
            return;
        }
        if (!root.contains("player")) {
            r_.Fail("", "needs a \"player\" start");
            return;
        }
        const nlohmann::json& v = root["player"];
        const std::string p = "/player";
        if (r_.Object(v, p, {"position", "yaw"})) {
            Vec3Field(v, p, "position", out_.playerPosition);
            r_.Float(v, p, "yaw", out_.playerYaw);
        }
    }

    void ReadCamera(const nlohmann::json& root) {
        if (!r_.Ok() || !root.contains("camera")) {
            return;
        }
        const nlohmann::json& v = root["camera"];
        const std::string p = "/camera";
        if (r_.Object(v, p, {"min", "max", "ballOffset"})) {
            Vec3Field(v, p, "min", out_.cameraMin);
            Vec3Field(v, p, "max", out_.cameraMax);
            if (v.contains("ballOffset")) {
                Vec3Field(v, p, "ballOffset", out_.ballCameraOffset);
            }
            const Vec3& a = out_.cameraMin;
            const Vec3& b = out_.cameraMax;
            // Compares the final values, so one given corner is checked against the default of the
            // other. With only "min": [60, 0, 0] in the file, 60 meets the default maximum x of 50
            // and the map is refused.
            if (r_.Ok() && (a.x >= b.x || a.y >= b.y || a.z >= b.z)) {
                r_.Fail(p, "needs min below max on every axis");
            }
        }
    }

    void ReadIntro(const nlohmann::json& root) {
        if (!r_.Ok() || !root.contains("intro")) {
            return;
        }
        const nlohmann::json& v = root["intro"];
        const std::string p = "/intro";
        if (r_.Object(v, p, {"focus", "offset", "orbit"})) {
            Vec3Field(v, p, "focus", out_.introFocus);
            Vec3Field(v, p, "offset", out_.introOffset);
            r_.Float(v, p, "orbit", out_.introOrbit);
        }
    }

    // Serves both the "boxes" entries and the single "wall". It appends to out_.boxes as its last
    // step and only if the checks passed, which Read relies on when it moves the wall out again.
    void ReadBox(const nlohmann::json& v, const std::string& p) {
        MapBox b;
        if (!r_.Object(v, p,
                       {"name", "center", "size", "euler", "surface", "walkable", "playerOnly",
                        "collides", "tile"})) {
            return;
        }
        r_.String(v, p, "name", b.name);
        Vec3Field(v, p, "center", b.center);
        Vec3Field(v, p, "size", b.size);
        Vec3Field(v, p, "euler", b.euler);
        r_.String(v, p, "surface", b.surface);
        r_.Bool(v, p, "walkable", b.walkable);
        r_.Bool(v, p, "playerOnly", b.playerOnly);
        r_.Bool(v, p, "collides", b.collides);
        r_.Float(v, p, "tile", b.tile);
        PositiveSize(p, "size", b.size);
        // The default surface goes through this check too. The message lists the known names, so
        // the map's author can correct a misspelling without looking into the code.
        if (r_.Ok() && !palette::IsSurface(b.surface)) {
            std::string known;
            for (const std::string& n : palette::SurfaceNames()) {
                known += known.empty() ? n : ", " + n;
            }
            r_.Fail(JsonReader::Child(p, "surface"),
                    Str("names an unknown surface \"", b.surface, "\" (known: ", known, ")"));
        }
        // The flag narrows who may use a floor, so it has no meaning on a box that FloorUnder
        // skips for not being walkable.
        if (r_.Ok() && b.playerOnly && !b.walkable) {
            r_.Fail(JsonReader::Child(p, "playerOnly"), "needs \"walkable\": true");
        }
        if (r_.Ok() && b.tile <= 0) {
            r_.Fail(JsonReader::Child(p, "tile"), "must be larger than 0");
        }
        if (r_.Ok()) {
            out_.boxes.push_back(std::move(b));
        }
    }

    // "kind" has to be given: without it the local string stays empty and ends in the refusing
    // branch, so the default kind in MapZone is never used for a zone from a file.
    void ReadZone(const nlohmann::json& v, const std::string& p) {
        MapZone z;
        std::string kind;
        if (!r_.Object(v, p, {"kind", "center", "size"})) {
            return;
        }
        r_.String(v, p, "kind", kind);
        Vec3Field(v, p, "center", z.center);
        Vec3Field(v, p, "size", z.size);
        PositiveSize(p, "size", z.size);
        if (!r_.Ok()) {
            return;
        }
        if (kind == "out") {
            z.kind = ZoneKind::Out;
        } else if (kind == "water") {
            z.kind = ZoneKind::Water;
        } else {
            r_.Fail(JsonReader::Child(p, "kind"),
                    Str("must be \"out\" or \"water\", found \"", kind, "\""));
            return;
        }
        out_.zones.push_back(z);
    }

    // A pad's position is not checked against the floor, here or in CheckRules; the same holds for
    // dummies, props, balls and hearts.
    void ReadPad(const nlohmann::json& v, const std::string& p) {
        MapPad pad;
        if (!r_.Object(v, p, {"position", "size", "nextStep", "playSound", "colorDone"})) {
            return;
        }
        Vec3Field(v, p, "position", pad.position);
        r_.Float(v, p, "size", pad.size);
        r_.Bool(v, p, "nextStep", pad.nextStep);
        r_.Bool(v, p, "playSound", pad.playSound);
        ColorField(v, p, "colorDone", pad.colorDone);
        if (r_.Ok() && (pad.size <= 0 || pad.size > 50)) {
            r_.Fail(JsonReader::Child(p, "size"), "must be above 0 and at most 50");
        }
        if (r_.Ok()) {
            out_.pads.push_back(pad);
        }
    }

    void ReadDummy(const nlohmann::json& v, const std::string& p) {
        MapDummy d;
        if (!r_.Object(v, p, {"position", "yaw"})) {
            return;
        }
        Vec3Field(v, p, "position", d.position);
        r_.Float(v, p, "yaw", d.yaw);
        if (r_.Ok()) {
            out_.dummies.push_back(d);
        }
    }

    void ReadProp(const nlohmann::json& v, const std::string& p) {
        MapProp prop;
        if (!r_.Object(v, p, {"template", "position", "yaw", "scale"})) {
            return;
        }
        r_.String(v, p, "template", prop.name);
        Vec3Field(v, p, "position", prop.position);
        r_.Float(v, p, "yaw", prop.yaw);
        r_.Float(v, p, "scale", prop.scale);
        // The name is checked while the map loads, so a misspelled template stops the load with a
        // message that lists the valid names.
        if (r_.Ok() && !IsPropName(prop.name)) {
            std::string known;
            for (const std::string& n : PropNames()) {
                known += known.empty() ? n : ", " + n;
            }
            r_.Fail(JsonReader::Child(p, "template"),
                    Str("names an unknown template \"", prop.name, "\" (known: ", known, ")"));
        }
        if (r_.Ok() && (prop.scale <= 0 || prop.scale > 20)) {
            r_.Fail(JsonReader::Child(p, "scale"), "must be above 0 and at most 20");
        }
        if (r_.Ok()) {
            out_.props.push_back(std::move(prop));
        }
    }

    // Both ends are allowed. It judges the value held after the read, so a default has to lie in
    // the range as well, and it stays silent once something has failed.
    void InRange(const std::string& p, const char* key, float value, float lo, float hi) {
        if (r_.Ok() && (value < lo || value > hi)) {
            r_.Fail(JsonReader::Child(p, key), Str("must be from ", lo, " to ", hi));
        }
    }

    // The explosive is compared with those read before it, so each pair is tested once, when its
    // second member arrives.
    void ReadExplosive(const nlohmann::json& v, const std::string& p) {
        MapExplosive e;
        if (!r_.Object(v, p, {"position", "yaw", "explosionForce", "explosionRadius"})) {
            return;
        }
        Vec3Field(v, p, "position", e.position);
        r_.Float(v, p, "yaw", e.yaw);
        r_.Float(v, p, "explosionForce", e.explosionForce);
        r_.Float(v, p, "explosionRadius", e.explosionRadius);
        InRange(p, "explosionForce", e.explosionForce, 0, 100);
        InRange(p, "explosionRadius", e.explosionRadius, 0.1f, 30);
        OnFloor(e.position, JsonReader::Child(p, "position"), "the explosive");
        // Touching barrels would set each other off the moment one is nudged.
        for (size_t i = 0; i < out_.explosives.size() && r_.Ok(); ++i) {
            // The needed gap is two radii plus 0.2 m between the positions, measured in 3D. Since
            // a failed entry ends the list, out_.explosives has the same indices as the JSON list,
            // and the i in the message points at the right entry.
            if (math::Distance(out_.explosives[i].position, e.position) <
                2 * kExplosiveRadius + 0.2f) {
                r_.Fail(JsonReader::Child(p, "position"), Str("touches the explosive explosives[",
                                                              i, "]; explosives must stand apart"));
            }
        }
        if (r_.Ok()) {
            out_.explosives.push_back(e);
        }
    }

    void ReadCrate(const nlohmann::json& v, const std::string& p) {
        MapCrate c;
        if (!r_.Object(v, p, {"position", "yaw", "size"})) {
            return;
        }
        Vec3Field(v, p, "position", c.position);
        r_.Float(v, p, "yaw", c.yaw);
        r_.Float(v, p, "size", c.size);
        // The default edge of 0.8 m lies inside this range, so a crate without "size" passes.
        InRange(p, "size", c.size, 0.3f, 2);
        OnFloor(c.position, JsonReader::Child(p, "position"), "the box");
        if (r_.Ok()) {
            out_.crates.push_back(c);
        }
    }

    void ReadGlass(const nlohmann::json& v, const std::string& p) {
        MapGlass g;
        if (!r_.Object(v, p, {"position", "yaw", "width", "height", "frame"})) {
            return;
        }
        Vec3Field(v, p, "position", g.position);
        r_.Float(v, p, "yaw", g.yaw);
        r_.Float(v, p, "width", g.width);
        r_.Float(v, p, "height", g.height);
        InRange(p, "width", g.width, 0.5f, 12);
        InRange(p, "height", g.height, 0.5f, 6);
        // MapGlass has no default frame, so a missing key gets its own message here instead of
        // being reported below as an unknown surface.
        if (r_.Ok() && !v.contains("frame")) {
            r_.Fail(p, "needs a \"frame\" surface: a pane stands in a frame that holds it");
        }
        r_.String(v, p, "frame", g.frame);
        if (r_.Ok() && !palette::IsSurface(g.frame)) {
            r_.Fail(JsonReader::Child(p, "frame"),
                    Str("names an unknown surface \"", g.frame, "\""));
        }
        OnFloor(g.position, JsonReader::Child(p, "position"), "the glass pane");
        if (r_.Ok()) {
            out_.glass.push_back(std::move(g));
        }
    }

    void ReadEnemy(const nlohmann::json& v, const std::string& p) {
        EnemyDef e;
        if (!r_.Object(v, p,
                       {"position", "yaw", "look", "female", "energy", "energyMax", "lookPlayer",
                        "hitMinTime", "ballForce", "distanceOk", "justStay", "useTarget",
                        "seesThroughGlass", "walkSpeed"})) {
            return;
        }
        Vec3Field(v, p, "position", e.position);
        r_.Float(v, p, "yaw", e.yaw);
        r_.Int(v, p, "look", 0, 1000, e.look);
        r_.Bool(v, p, "female", e.female);
        r_.Float(v, p, "energy", e.energy);
        r_.Float(v, p, "energyMax", e.energyMax);
        r_.Bool(v, p, "lookPlayer", e.lookPlayer);
        r_.Float(v, p, "hitMinTime", e.hitMinTime);
        r_.Float(v, p, "ballForce", e.ballForce);
        r_.Float(v, p, "distanceOk", e.distanceOk);
        r_.Bool(v, p, "justStay", e.justStay);
        r_.Bool(v, p, "useTarget", e.useTarget);
        r_.Bool(v, p, "seesThroughGlass", e.seesThroughGlass);
        r_.Float(v, p, "walkSpeed", e.walkSpeed);
        InRange(p, "walkSpeed", e.walkSpeed, 0.5f, 8);
        // Tested on the pair after both reads, so an energy given alone is measured against the
        // default energyMax. Energy 0 is allowed, and so is energy equal to the maximum.
        if (r_.Ok() && (e.energyMax <= 0 || e.energy < 0 || e.energy > e.energyMax)) {
            r_.Fail(p, "needs energyMax above 0 and energy from 0 to energyMax");
        }
        if (r_.Ok()) {
            out_.enemies.push_back(e);
        }
    }

    void ReadBall(const nlohmann::json& v, const std::string& p) {
        MapBall b;
        if (!r_.Object(v, p, {"position", "specialBall"})) {
            return;
        }
        Vec3Field(v, p, "position", b.position);
        const int kinds = static_cast<int>(Balls::Shared().balls.size());
        // The highest kind is the ball count less one: with 5 balls, 0 to 4 are valid. The max
        // keeps the upper limit at 0 when the list is empty, where it would otherwise be -1 and
        // leave no valid range.
        r_.Int(v, p, "specialBall", 0, std::max(0, kinds - 1), b.specialBall);
        if (r_.Ok()) {
            out_.balls.push_back(b);
        }
    }

    // Uses FloorUnder's default reach, so the point may lie up to 0.6 m below the floor or 1.5 m
    // above it. With a floor at height 0, a point at 1.2 passes and one at -0.8 is refused. The
    // height found is dropped, and the point is not moved onto the floor.
    void OnFloor(const Vec3& point, const std::string& p, const char* what) {
        float top = 0;
        if (r_.Ok() && !MapFile::FloorUnder(out_, point, top)) {
            r_.Fail(p, Str(what, " at (", point.x, ", ", point.y, ", ", point.z,
                           ") is not standing on a walkable box"));
        }
    }

    // Holds the rules that need the finished lists, which lets the file give its sections in any
    // order. A new rule that compares two lists belongs here.
    void CheckRules() {
        if (out_.balls.empty()) {
            r_.Fail("", "has no ball: a map needs at least one in \"balls\"");
            return;
        }
        OnFloor(out_.playerPosition, "/player/position", "the player");
        for (size_t i = 0; i < out_.targets.size(); ++i) {
            OnFloor(out_.targets[i], JsonReader::Child("/targets", i), "the target");
        }
        for (size_t i = 0; i < out_.enemies.size(); ++i) {
            OnFloor(out_.enemies[i].position,
                    JsonReader::Child(JsonReader::Child("/enemies", i), "position"), "the enemy");
        }
        // The reverse is allowed: a map may have targets and no enemies.
        if (r_.Ok() && !out_.enemies.empty() && out_.targets.empty()) {
            r_.Fail("", "has enemies but no target points for them to walk to");
        }
    }

    // The reader keeps references to the document and to the definition being filled, so both must
    // outlive it; in Parse they are locals declared before it.
    const JsonFile& file_;
    JsonReader r_;
    MapDefinition& out_;
};

}  // namespace

// Returns the first box in list order that fits, so where floors overlap within reach the order of
// "boxes" decides the height. top is written only on success. Boxes that are not walkable, or that
// only decorate, are passed over.
bool MapFile::FloorUnder(const MapDefinition& map, const Vec3& point, float& top, float below,
                         float above) {
    for (const MapBox& b : map.boxes) {
        if (!b.walkable || !b.collides) {
            continue;
        }
        const Quat r = math::Euler(b.euler);
        // Turning the point into the box's own axes reduces the footprint test to two comparisons,
        // whatever the box's rotation. A point exactly on the edge still counts as inside.
        const Vec3 local = glm::inverse(r) * (point - b.center);
        const Vec3 half = b.size * 0.5f;
        if (std::fabs(local.x) > half.x || std::fabs(local.z) > half.z) {
            continue;
        }
        // Takes the point's spot on the box's upper face and turns it back into the world, which
        // gives a ramp its height at that place and not one height for the whole box. For a level
        // box centred at y -0.5 and 1 m high, half.y is 0.5 and the surface lies at 0.
        const Vec3 surface = b.center + r * Vec3(local.x, half.y, local.z);
        const float dy = point.y - surface.y;
        // dy is positive when the point is above the surface. The window keeps a floor on another
        // storey from matching: with the defaults, a floor 3 m below the point gives dy = 3,
        // beyond the 1.5 allowed.
        if (dy >= -below && dy <= above) {
            top = surface.y;
            return true;
        }
    }
    return false;
}

// On failure error holds the message and out is left as it was, so a caller can keep using the map
// it already has.
bool MapFile::Parse(const std::string& fileName, const std::string& text, MapDefinition& out,
                    std::string& error) {
    JsonFile file;
    if (!file.Parse(fileName, text, error)) {
        return false;
    }
    // Reading into a local is what protects out from a half-filled map; it is moved over only
    // after Read has succeeded.
    MapDefinition map;
    map.file = fileName;
    MapReader reader(file, map);
    if (!reader.Read()) {
        error = reader.Error();
        return false;
    }
    out = std::move(map);
    return true;
}

bool MapFile::Load(const std::string& relative, MapDefinition& out, std::string& error) {
    std::string text;
    if (!Assets::ReadText(relative, text, error)) {
        return false;
    }
    // Passes the full asset path as the file name, so it is the path that messages show and that
    // the map keeps in its file field.
    return Parse(Assets::Path(relative).string(), text, out, error);
}

}  // namespace rv
