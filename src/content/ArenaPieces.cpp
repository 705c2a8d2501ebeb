// Zones, hearts and props of a map.
#include "content/Palette.h"
#include "content/SceneMotion.h"
#include "content/Templates.h"
#include "match/SceneNames.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "presentation/RotarSimples.h"

#include <array>

namespace rv {
namespace {

// Adds a child that is only drawn; colliders and navigation go on the parent separately. The pose
// is local, so the parent's yaw and scale carry over to the look.
GameObject* Visual(Scene& scene, Transform* parent, const MeshPtr& mesh,
                   const MaterialPtr& material, const Vec3& at = Vec3(0),
                   const Vec3& euler = Vec3(0), const Vec3& scale = Vec3(1)) {
    GameObject* o = scene.CreateObject("Look", parent);
    o->transform()->SetLocalPosition(at);
    o->transform()->SetLocalEulerAngles(euler);
    o->transform()->SetLocalScale(scale);
    o->AddComponent<MeshRenderer>(mesh, material);
    return o;
}

// A solid block: a static box collider and a blocking navigation source.
void Solid(GameObject* o, const Vec3& size, const Vec3& center = Vec3(0)) {
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    auto* nav = o->AddComponent<NavMeshSource>();
    nav->size = size;
    nav->center = center;
    nav->walkable = false;
}

// `at` is the point on the floor: the unit box is lifted by half its height, and the collider is
// centred to match. The mesh is static, so it is built on the first call and shared by every
// crate; the size comes from the root's scale.
GameObject* Crate(Scene& scene, const Vec3& at, float yaw, float s) {
    static const MeshPtr mesh = mesh::RoundedBox({1, 1, 1}, 0.05f, 1);
    GameObject* o = scene.CreateObject("Crate");
    o->transform()->SetPosition(at);
    o->transform()->SetEulerAngles({0, yaw, 0});
    o->transform()->SetLocalScale(Vec3(s));
    Visual(scene, o->transform(), mesh, palette::Surface("wood"), {0, 0.5f, 0});
    Solid(o, Vec3(1), {0, 0.5f, 0});
    return o;
}

GameObject* LooseCrate(Scene& scene, const Vec3& at, float yaw, float s) {
    static const MeshPtr mesh = mesh::RoundedBox({0.7f, 0.7f, 0.7f}, 0.04f, 1);
    GameObject* o = scene.CreateObject("LooseCrate");
    o->SetTag(tags::kMove);
    // The origin of this one is the middle of the box, so the root itself is lifted by half the
    // scaled edge: at scale 2 the edge is 1.4 and the lift 0.7. Without it the body would start
    // sunk into the floor.
    o->transform()->SetPosition(at + Vec3(0, 0.35f * s, 0));
    o->transform()->SetEulerAngles({0, yaw, 0});
    o->transform()->SetLocalScale(Vec3(s));
    Visual(scene, o->transform(), mesh, palette::Surface("cover_yellow"));
    // A moving body, so it does not go through Solid, which is for static blocks with a navigation
    // source.
    o->AddComponent<BoxCollider>()->SetSize(Vec3(0.7f));
    o->AddComponent<Rigidbody>()->SetMass(8);
    return o;
}

GameObject* Barrel(Scene& scene, const Vec3& at, float yaw, float s) {
    static const MeshPtr body = mesh::Cylinder(0.4f, 1.1f, 20);
    // A hair wider than the body (0.41 against 0.4), so the rings stand out instead of sharing its
    // surface.
    static const MeshPtr ring = mesh::Cylinder(0.41f, 0.08f, 20);
    GameObject* o = scene.CreateObject("Barrel");
    o->transform()->SetPosition(at);
    o->transform()->SetEulerAngles({0, yaw, 0});
    o->transform()->SetLocalScale(Vec3(s));
    Visual(scene, o->transform(), body, palette::Plain({0.2f, 0.55f, 0.35f, 1}, 0.4f),
           {0, 0.55f, 0});
    for (float y : {0.2f, 0.9f}) {
        Visual(scene, o->transform(), ring, palette::Plain({0.3f, 0.3f, 0.32f, 1}, 0.6f),
               {0, y, 0});
    }
    // Solid would add a box collider, so the capsule and the navigation source are set up by hand.
    // The navigation box is the square round the barrel, 0.8 being twice the radius.
    auto* c = o->AddComponent<CapsuleCollider>();
    c->SetRadius(0.4f);
    c->SetHeight(1.1f);
    c->SetCenter({0, 0.55f, 0});
    auto* nav = o->AddComponent<NavMeshSource>();
    nav->size = {0.8f, 1.1f, 0.8f};
    nav->center = {0, 0.55f, 0};
    nav->walkable = false;
    return o;
}

GameObject* Pillar(Scene& scene, const Vec3& at, float yaw, float s) {
    static const MeshPtr shaft = mesh::Cylinder(0.45f, 3.2f, 24);
    static const MeshPtr cap = mesh::Box({1.2f, 0.25f, 1.2f});
    GameObject* o = scene.CreateObject("Pillar");
    o->transform()->SetPosition(at);
    o->transform()->SetEulerAngles({0, yaw, 0});
    o->transform()->SetLocalScale(Vec3(s));
    Visual(scene, o->transform(), shaft, palette::Surface("stone"), {0, 1.6f, 0});
    Visual(scene, o->transform(), cap, palette::Surface("wall_trim"), {0, 3.3f, 0});
    Visual(scene, o->transform(), cap, palette::Surface("wall_trim"), {0, 0.12f, 0});
    // The box runs from the floor to 3.4, almost the top of the upper cap at 3.425. It is 0.95
    // wide against 1.2 for the caps, so their overhang does not collide.
    Solid(o, {0.95f, 3.4f, 0.95f}, {0, 1.7f, 0});
    return o;
}

GameObject* Cone(Scene& scene, const Vec3& at, float yaw, float s) {
    static const MeshPtr cone = mesh::Cone(0.22f, 0.6f, 16);
    static const MeshPtr base = mesh::Box({0.5f, 0.05f, 0.5f});
    GameObject* o = scene.CreateObject("TrafficCone");
    o->transform()->SetPosition(at);
    o->transform()->SetEulerAngles({0, yaw, 0});
    o->transform()->SetLocalScale(Vec3(s));
    // Placed without a lift, unlike the cylinders here, which are raised by half their height.
    Visual(scene, o->transform(), cone, palette::Plain({1, 0.45f, 0.1f, 1}, 0.3f));
    Visual(scene, o->transform(), base, palette::Plain({1, 0.45f, 0.1f, 1}, 0.3f), {0, 0.025f, 0});
    // The cone collides but adds no navigation source, so it does not mark its ground as blocked.
    auto* c = o->AddComponent<CapsuleCollider>();
    c->SetRadius(0.2f);
    c->SetHeight(0.6f);
    c->SetCenter({0, 0.3f, 0});
    return o;
}

GameObject* Tree(Scene& scene, const Vec3& at, float yaw, float s) {
    static const MeshPtr trunk = mesh::Cylinder(0.18f, 1.6f, 12);
    static const MeshPtr crown = mesh::Sphere(1.0f, 16, 10);
    GameObject* o = scene.CreateObject("Tree");
    o->transform()->SetPosition(at);
    o->transform()->SetEulerAngles({0, yaw, 0});
    o->transform()->SetLocalScale(Vec3(s));
    Visual(scene, o->transform(), trunk, palette::Plain({0.45f, 0.3f, 0.18f, 1}, 0.05f),
           {0, 0.8f, 0});
    // Both crowns reuse one sphere and differ by scale. This one reaches down to 2.1 - 0.9 = 1.2,
    // below the trunk's top at 1.6, so no gap shows.
    Visual(scene, o->transform(), crown, palette::Plain({0.25f, 0.55f, 0.22f, 1}, 0.05f),
           {0, 2.1f, 0}, Vec3(0), {1, 0.9f, 1});
    Visual(scene, o->transform(), crown, palette::Plain({0.3f, 0.62f, 0.26f, 1}, 0.05f),
           {0.4f, 2.6f, 0.2f}, Vec3(0), Vec3(0.65f));
    // Covers the trunk only; the foliage has no collider.
    Solid(o, {0.4f, 1.6f, 0.4f}, {0, 0.8f, 0});
    return o;
}

GameObject* Bench(Scene& scene, const Vec3& at, float yaw, float s) {
    static const MeshPtr seat = mesh::Box({2.4f, 0.12f, 0.6f});
    static const MeshPtr leg = mesh::Box({0.12f, 0.45f, 0.5f});
    GameObject* o = scene.CreateObject("Bench");
    o->transform()->SetPosition(at);
    o->transform()->SetEulerAngles({0, yaw, 0});
    o->transform()->SetLocalScale(Vec3(s));
    Visual(scene, o->transform(), seat, palette::Surface("wood"), {0, 0.5f, 0});
    // The legs top out at 0.445, just inside the seat, whose underside is at 0.44.
    for (float x : {-1.0f, 1.0f}) {
        Visual(scene, o->transform(), leg, palette::Plain({0.25f, 0.25f, 0.28f, 1}, 0.5f),
               {x, 0.22f, 0});
    }
    // One box from the floor to the seat's top at 0.56, so the space under the seat is blocked as
    // well.
    Solid(o, {2.4f, 0.56f, 0.6f}, {0, 0.28f, 0});
    return o;
}

// Purely visual: no collider and no navigation source. The cloth begins 0.02 from the pole's axis,
// inside its 0.05 radius, so the two join.
GameObject* Flag(Scene& scene, const Vec3& at, float yaw, float s) {
    static const MeshPtr pole = mesh::Cylinder(0.05f, 4, 8);
    static const MeshPtr cloth = mesh::Box({1.2f, 0.7f, 0.02f});
    GameObject* o = scene.CreateObject("Flag");
    o->transform()->SetPosition(at);
    o->transform()->SetEulerAngles({0, yaw, 0});
    o->transform()->SetLocalScale(Vec3(s));
    Visual(scene, o->transform(), pole, palette::Plain({0.85f, 0.85f, 0.88f, 1}, 0.7f), {0, 2, 0});
    Visual(scene, o->transform(), cloth, palette::Plain({0.95f, 0.25f, 0.3f, 1}, 0.1f),
           {0.62f, 3.55f, 0});
    return o;
}

using PropFn = GameObject* (*)(Scene&, const Vec3&, float, float);
// One row of the prop table. All builders share a signature, in the order scene, floor position,
// yaw in degrees, scale.
struct PropEntry {
    const char* name;
    PropFn build;
};
// The one list behind IsPropName, PropNames and BuildProp, so a new prop needs a builder and a row
// here. The count has to grow with the rows and must not exceed them: a spare entry would hold a
// null name, which cannot be compared with a string_view.
const std::array<PropEntry, 8> kProps = {{{"crate", Crate},
                                          {"crate_loose", LooseCrate},
                                          {"barrel", Barrel},
                                          {"pillar", Pillar},
                                          {"cone", Cone},
                                          {"tree", Tree},
                                          {"bench", Bench},
                                          {"flag", Flag}}};

}  // namespace

// The match is exact, including case.
bool IsPropName(std::string_view name) {
    for (const PropEntry& p : kProps) {
        if (name == p.name) {
            return true;
        }
    }
    return false;
}

// Returns copies in table order, so the caller may keep or change them.
std::vector<std::string> PropNames() {
    std::vector<std::string> out;
    out.reserve(kProps.size());
    for (const PropEntry& p : kProps) {
        out.emplace_back(p.name);
    }
    return out;
}

// An unknown name gives null and leaves the scene untouched, so the result has to be checked
// unless IsPropName has already accepted the name.
GameObject* BuildProp(Scene& scene, std::string_view name, const Vec3& position, float yaw,
                      float scale) {
    for (const PropEntry& p : kProps) {
        if (name == p.name) {
            return p.build(scene, position, yaw, scale);
        }
    }
    return nullptr;
}

// `centre` is the middle of the volume, not its floor, since the box gets no offset of its own. An
// out zone is invisible; only water gets a surface.
GameObject* BuildZone(Scene& scene, ZoneKind kind, const Vec3& centre, const Vec3& size) {
    const bool water = kind == ZoneKind::Water;
    GameObject* o = scene.CreateObject(water ? "WaterZone" : "OutZone");
    o->SetTag(water ? tags::kWater : tags::kOut);
    o->transform()->SetPosition(centre);
    auto* box = o->AddComponent<BoxCollider>();
    // A trigger reports overlaps without stopping bodies, so things can enter the zone.
    box->SetIsTrigger(true);
    box->SetSize(size);
    if (water) {
        // The surface sits at the top of the zone.
        static const MeshPtr plane = mesh::Plane(1, 1, 12);
        // The unit plane is stretched to the zone's width and depth. It lies 0.05 below the top: a
        // zone 2 high has its surface 0.95 above the centre.
        GameObject* surface = Visual(scene, o->transform(), plane, palette::WaterSurface(),
                                     {0, size.y * 0.5f - 0.05f, 0}, Vec3(0), {size.x, 1, size.z});
        surface->GetComponent<MeshRenderer>()->castShadows = false;
    }
    return o;
}

// The root keeps the tag and the trigger and stays still, while the child look turns and bobs, so
// the area that detects a touch does not move with the animation.
GameObject* BuildHeart(Scene& scene, const Vec3& position) {
    static const MeshPtr lobe = mesh::Sphere(0.17f, 16, 10);
    static const MeshPtr tip = mesh::Cone(0.23f, 0.34f, 16);
    GameObject* o = scene.CreateObject("Heart");
    o->SetTag(tags::kHeart);
    o->transform()->SetPosition(position);
    auto* trigger = o->AddComponent<SphereCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetRadius(0.6f);
    GameObject* look = scene.CreateObject("HeartLook", o->transform());
    look->transform()->SetLocalPosition({0, 0.7f, 0});
    auto* spin = look->AddComponent<RotarSimples>();
    spin->velocidade = 120;
    spin->axisY = true;
    auto* bob = look->AddComponent<Spinner>();
    // The turning is left to the other component; with its own rate at zero this one adds only the
    // bob.
    bob->degreesPerSecond = 0;
    bob->bobHeight = 0.12f;
    bob->bobSpeed = 0.8f;
    // Cloned before the emission is changed, so the glow stays off the palette's own material. The
    // three parts of the heart share the one clone.
    auto red = palette::Plain({0.95f, 0.12f, 0.2f, 1}, 0.7f)->Clone();
    red->emission = {0.35f, 0.02f, 0.05f, 1};
    // The lobes sit 0.13 to either side with a radius of 0.17, so they overlap by 0.08 in the
    // middle and read as one shape.
    Visual(scene, look->transform(), lobe, red, {-0.13f, 0.1f, 0});
    Visual(scene, look->transform(), lobe, red, {0.13f, 0.1f, 0});
    // Half a turn about x points the cone downwards.
    Visual(scene, look->transform(), tip, red, {0, 0.07f, 0}, {180, 0, 0});
    return o;
}

}  // namespace rv
