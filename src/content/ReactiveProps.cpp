// Props that react to balls and blasts: explosive barrels, loose boxes and
// framed glass panes.
#include "content/Palette.h"
#include "content/Templates.h"
#include "match/Box.h"
#include "match/ExplosiveObject.h"
#include "match/GlassObject.h"
#include "match/SceneNames.h"
#include "platform/fracture/FractureBuilders.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

namespace rv {
namespace {

// The mesh goes on a child, so its offset and scale never touch the colliders and other components
// on the parent.
GameObject* Look(Scene& scene, Transform* parent, const MeshPtr& mesh, const MaterialPtr& material,
                 const Vec3& at = Vec3(0), const Vec3& scale = Vec3(1)) {
    GameObject* o = scene.CreateObject("Look", parent);
    o->transform()->SetLocalPosition(at);
    o->transform()->SetLocalScale(scale);
    o->AddComponent<MeshRenderer>(mesh, material);
    return o;
}

// A static block of the glass frame that paths go around.
void FramePiece(Scene& scene, Transform* parent, const char* name, const Vec3& at, const Vec3& size,
                const MaterialPtr& material) {
    GameObject* o = scene.CreateObject(name, parent);
    o->transform()->SetLocalPosition(at);
    // The picture, the collider and the navigation block all take the same size, so what is seen,
    // what is hit and what paths avoid agree.
    Look(scene, o->transform(), palette::UnitBox(), material, Vec3(0), size);
    o->AddComponent<BoxCollider>()->SetSize(size);
    auto* nav = o->AddComponent<NavMeshSource>();
    nav->size = size;
    nav->walkable = false;
}

}  // namespace

// `position` is the point on the ground under the barrel, whose parts are all raised from there.
// The meshes are static and shared between barrels.
GameObject* BuildExplosive(Scene& scene, const Vec3& position, float yaw, float force,
                           float radius) {
    static const MeshPtr body = mesh::Cylinder(kExplosiveRadius, 1.1f, 20);
    // A centimetre wider than the body, so the bands stand proud of it instead of flickering in
    // the same surface.
    static const MeshPtr band = mesh::Cylinder(kExplosiveRadius + 0.01f, 0.14f, 20);
    GameObject* o = scene.CreateObject("Explosive");
    o->SetTag(tags::kExplosive);
    o->transform()->SetPosition(position);
    o->transform()->SetEulerAngles({0, yaw, 0});
    // The glow is set on a copy, so anything else painted with this plain red keeps its look.
    auto red = palette::Plain({0.85f, 0.12f, 0.08f, 1}, 0.5f)->Clone();
    red->emission = {0.18f, 0.02f, 0.0f, 1};
    Look(scene, o->transform(), body, red, {0, 0.55f, 0});
    for (float y : {0.3f, 0.8f}) {
        Look(scene, o->transform(), band, palette::Plain({0.98f, 0.82f, 0.1f, 1}, 0.3f), {0, y, 0});
    }
    auto* c = o->AddComponent<CapsuleCollider>();
    c->SetRadius(kExplosiveRadius);
    c->SetHeight(1.1f);
    // Half of the 1.1 height, matching the body mesh. The collider and the navigation hole repeat
    // the same radius, height and centre, so change them together.
    c->SetCenter({0, 0.55f, 0});
    // Carved rather than baked, so the way is open once the barrel is gone.
    auto* hole = o->AddComponent<NavMeshObstacle>();
    hole->SetShape(NavMeshObstacleShape::Cylinder);
    hole->SetRadius(kExplosiveRadius);
    hole->SetHeight(1.1f);
    hole->SetCenter({0, 0.55f, 0});
    auto* e = o->AddComponent<ExplosiveObject>();
    e->explosionForce = force;
    // This is the reach of the blast and has nothing to do with the barrel's own size, which is
    // kExplosiveRadius.
    e->explosionRadius = radius;
    return o;
}

GameObject* BuildLooseBox(Scene& scene, const Vec3& position, float yaw, float size) {
    static const MeshPtr mesh = mesh::RoundedBox(Vec3(1), 0.04f, 1);
    GameObject* o = scene.CreateObject("Box");
    o->SetTag(tags::kMove);
    // The box's origin is its centre, so it is lifted by half its size to stand on `position`: a
    // size of 0.5 raises it by 0.25.
    o->transform()->SetPosition(position + Vec3(0, size * 0.5f, 0));
    o->transform()->SetEulerAngles({0, yaw, 0});
    Look(scene, o->transform(), mesh, palette::Surface("wood"), Vec3(0), Vec3(size));
    o->AddComponent<BoxCollider>()->SetSize(Vec3(size));
    // Mass grows with the volume, so boxes of every size have the same density: size 0.5 weighs 6
    // * 0.125 / 0.5 = 1.5 and size 1 weighs 12. A size of zero would give no mass.
    o->AddComponent<Rigidbody>()->SetMass(6 * size * size * size / 0.5f);
    auto* box = o->AddComponent<Box>();
    // The first entry is the wood the box already wears.
    box->materials = {palette::Surface("wood"), palette::Plain({0.62f, 0.42f, 0.22f, 1}, 0.1f),
                      palette::Plain({0.45f, 0.3f, 0.17f, 1}, 0.1f),
                      palette::Surface("cover_yellow")};
    return o;
}

// `width` and `height` are those of the glass; the frame adds to them. For 2 by 1.5 the whole wall
// is 2.4 wide and 0.12 + 1.5 + 0.15 = 1.77 high. `position` is the ground under its middle.
GameObject* BuildGlassWall(Scene& scene, const Vec3& position, float yaw, float width, float height,
                           std::string_view frame) {
    constexpr float kPost = 0.2f;
    constexpr float kSill = 0.12f;
    constexpr float kBeam = 0.15f;
    const MaterialPtr look = palette::Surface(frame);
    GameObject* root = scene.CreateObject("GlassWall");
    root->transform()->SetPosition(position);
    root->transform()->SetEulerAngles({0, yaw, 0});
    Transform* t = root->transform();
    // The distance from the middle to a post's centre. With a width of 2 it is 1.1, so the post
    // covers 1.0 to 1.2 and its inner face meets the edge of the glass.
    const float half = (width + kPost) * 0.5f;
    const float postHeight = kSill + height + kBeam;
    FramePiece(scene, t, "PostLeft", {-half, postHeight * 0.5f, 0}, {kPost, postHeight, kPost},
               look);
    FramePiece(scene, t, "PostRight", {half, postHeight * 0.5f, 0}, {kPost, postHeight, kPost},
               look);
    // Only a picture: unlike the posts, the sill has no collider and no navigation block, so it
    // stops nothing by itself.
    GameObject* sill = scene.CreateObject("Sill", t);
    sill->transform()->SetLocalPosition({0, kSill * 0.5f, 0});
    Look(scene, sill->transform(), palette::UnitBox(), look, Vec3(0), {width, kSill, kPost});
    GameObject* beam = scene.CreateObject("Beam", t);
    beam->transform()->SetLocalPosition({0, kSill + height + kBeam * 0.5f, 0});
    Look(scene, beam->transform(), palette::UnitBox(), look, Vec3(0), {width, kBeam, kPost});
    // The beam is solid but, unlike the posts, adds nothing to the navigation.
    beam->AddComponent<BoxCollider>()->SetSize({width, kBeam, kPost});

    FractureSetup setup;
    setup.pieces = 12;
    setup.breakMessage = "GlassBreak";
    setup.layer = layers::kGlass;
    GameObject* pane = BuildGlassPane(scene, "GlassPane", {width, height, 0.04f}, setup, t);
    // Rests the pane on the sill: a height of 1.5 puts its centre at 0.12 + 0.75 = 0.87 and its
    // top at the beam's lower face.
    pane->transform()->SetLocalPosition({0, kSill + height * 0.5f, 0});
    auto* hole = pane->AddComponent<NavMeshObstacle>();
    // The obstacle belongs to the pane, not the frame, so the hole it cuts in the paths lasts only
    // as long as the pane. It is 0.3 deep although the glass is 0.04 thick.
    hole->SetSize({width, height, 0.3f});
    pane->AddComponent<GlassObject>();
    return root;
}

}  // namespace rv
