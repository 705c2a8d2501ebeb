/*
 * Assembles humanoid figures from bone objects and one shared set of generated meshes. BuildBody
 * creates a root, lets Skeleton make the bones under it, then hangs the visible pieces on those
 * bones through Look. Colours and the hair and cap choices come in as a BodyLook, taken from the
 * player table or computed by EnemyLook. The geometry is the same for each figure, so two bodies
 * differ only in materials, cap and hair.
 */
#include "content/BodyModel.h"

#include "content/Palette.h"
#include "platform/animation/Skeleton.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

namespace rv {
namespace {

// Sizes are fitted to one another and to the offsets in BuildBody, so change them together. The
// hair sphere (0.128) and cap sphere (0.132) are slightly larger than the head's 0.12, which lets
// them cover it once flattened.
struct BodyMeshes {
    MeshPtr pelvis = mesh::RoundedBox({0.32f, 0.18f, 0.21f}, 0.06f, 2);
    MeshPtr torso = mesh::Torso(0.38f, 0.5f, 0.23f);
    MeshPtr neck = mesh::Cylinder(0.05f, 0.12f, 12);
    MeshPtr head = mesh::Head(0.12f);
    MeshPtr hair = mesh::Sphere(0.128f, 18, 10);
    MeshPtr ponytail = mesh::Capsule(0.06f, 0.3f, 12, 4);
    MeshPtr capTop = mesh::Sphere(0.132f, 18, 10);
    MeshPtr capBrim = mesh::Box({0.2f, 0.02f, 0.12f});
    MeshPtr eye = mesh::Sphere(0.018f, 8, 6);
    MeshPtr upperArm = mesh::LimbSegment(0.3f, 0.055f, 0.045f);
    MeshPtr forearm = mesh::LimbSegment(0.26f, 0.045f, 0.038f);
    MeshPtr hand = mesh::Hand();
    MeshPtr thigh = mesh::LimbSegment(0.43f, 0.08f, 0.06f);
    MeshPtr shin = mesh::LimbSegment(0.41f, 0.058f, 0.045f);
    MeshPtr foot = mesh::Foot();
};

// The meshes are generated on the first call and then shared by later bodies; a static local is
// initialised once even if threads race here.
const BodyMeshes& Meshes() {
    static const BodyMeshes m;
    return m;
}

// The piece gets its own child object so that its offset, scale and tilt never reach the bone,
// where they would also move the bones below it.
void Look(Scene& scene, Transform* bone, const MeshPtr& mesh, const MaterialPtr& material,
          const Vec3& at = Vec3(0), const Vec3& scale = Vec3(1), const Vec3& euler = Vec3(0)) {
    GameObject* o = scene.CreateObject("Look", bone);
    o->transform()->SetLocalPosition(at);
    o->transform()->SetLocalScale(scale);
    o->transform()->SetLocalEulerAngles(euler);
    o->AddComponent<MeshRenderer>(mesh, material);
}

}  // namespace

// Entries are positional, in BodyLook's field order: skin, shirt, pants, shoes, hair, longHair,
// cap. Reordering the struct would silently swap colours.
const std::array<BodyLook, 6>& PlayerSkinLooks() {
    static const std::array<BodyLook, 6> looks = {{
        {{0.93f, 0.72f, 0.58f, 1},
         {0.15f, 0.55f, 0.95f, 1},
         {0.16f, 0.18f, 0.25f, 1},
         {0.95f, 0.95f, 0.95f, 1},
         {0.2f, 0.13f, 0.08f, 1},
         false,
         false},
        {{0.78f, 0.55f, 0.4f, 1},
         {0.95f, 0.35f, 0.12f, 1},
         {0.1f, 0.1f, 0.12f, 1},
         {0.9f, 0.2f, 0.1f, 1},
         {0.08f, 0.06f, 0.05f, 1},
         false,
         true},
        {{0.98f, 0.8f, 0.68f, 1},
         {0.55f, 0.2f, 0.75f, 1},
         {0.85f, 0.85f, 0.88f, 1},
         {0.3f, 0.15f, 0.5f, 1},
         {0.95f, 0.8f, 0.35f, 1},
         true,
         false},
        {{0.45f, 0.3f, 0.22f, 1},
         {0.1f, 0.7f, 0.4f, 1},
         {0.2f, 0.3f, 0.25f, 1},
         {0.95f, 0.95f, 0.95f, 1},
         {0.05f, 0.05f, 0.05f, 1},
         false,
         true},
        {{0.93f, 0.72f, 0.58f, 1},
         {0.98f, 0.82f, 0.1f, 1},
         {0.1f, 0.2f, 0.55f, 1},
         {0.15f, 0.15f, 0.15f, 1},
         {0.8f, 0.25f, 0.1f, 1},
         false,
         false},
        {{0.65f, 0.45f, 0.35f, 1},
         {0.1f, 0.1f, 0.12f, 1},
         {0.1f, 0.1f, 0.12f, 1},
         {0.9f, 0.1f, 0.15f, 1},
         {0.6f, 0.6f, 0.65f, 1},
         true,
         false},
    }};
    return looks;
}

// The same arguments give the same look. Index 7 takes shirt 7 % 6 = 1, skin 22 % 4 = 2 and hair
// 37 % 4 = 1, plus a cap unless female, since 7 % 3 is 1. The sequence repeats after 12.
BodyLook EnemyLook(int index, bool female) {
    static const Color shirts[] = {{0.85f, 0.18f, 0.2f, 1}, {0.92f, 0.5f, 0.1f, 1},
                                   {0.6f, 0.15f, 0.5f, 1},  {0.2f, 0.2f, 0.22f, 1},
                                   {0.75f, 0.1f, 0.1f, 1},  {0.95f, 0.3f, 0.55f, 1}};
    static const Color skins[] = {{0.93f, 0.72f, 0.58f, 1},
                                  {0.7f, 0.5f, 0.36f, 1},
                                  {0.45f, 0.3f, 0.22f, 1},
                                  {0.98f, 0.82f, 0.7f, 1}};
    static const Color hairs[] = {{0.08f, 0.06f, 0.05f, 1},
                                  {0.45f, 0.28f, 0.12f, 1},
                                  {0.9f, 0.75f, 0.35f, 1},
                                  {0.7f, 0.2f, 0.1f, 1}};
    // The remainder keeps the sign in C++, so -7 % 6 would be -1 and index before the table; with
    // the sign dropped, -7 looks like 7.
    const int i = index < 0 ? -index : index;
    BodyLook look;
    look.shirt = shirts[i % 6];
    look.skin = skins[(i * 3 + 1) % 4];
    look.hair = hairs[(i * 5 + 2) % 4];
    look.pants = {0.15f, 0.15f, 0.18f, 1};
    look.shoes = {0.95f, 0.95f, 0.95f, 1};
    look.longHair = female;
    look.cap = !female && i % 3 == 1;
    return look;
}

GameObject* BuildBody(Scene& scene, const std::string& name, const BodyLook& look,
                      Transform* parent) {
    const BodyMeshes& m = Meshes();
    GameObject* root = scene.CreateObject(name, parent);
    const std::vector<Transform*> bones = Skeleton::CreateBoneObjects(root->transform());
    // Relies on CreateBoneObjects returning the transforms in BoneIndex order.
    auto bone = [&](Bone b) { return bones[BoneIndex(b)]; };
    const MaterialPtr skin = palette::Plain(look.skin, 0.2f);
    const MaterialPtr shirt = palette::Plain(look.shirt, 0.25f);
    const MaterialPtr pants = palette::Plain(look.pants, 0.1f);
    const MaterialPtr shoes = palette::Plain(look.shoes, 0.3f);
    const MaterialPtr hair = palette::Plain(look.hair, 0.3f);
    const MaterialPtr eyes = palette::Plain({0.05f, 0.05f, 0.06f, 1}, 0.8f);

    Look(scene, bone(Bone::Hips), m.pelvis, pants, {0, 0.02f, 0});
    Look(scene, bone(Bone::Spine), m.torso, shirt, {0, -0.06f, 0});
    Look(scene, bone(Bone::Neck), m.neck, skin, {0, 0.05f, 0});
    Transform* head = bone(Bone::Head);
    Look(scene, head, m.head, skin);
    // The cap replaces the hair sphere, while the ponytail below is tested on its own, so a look
    // with both flags shows a cap and a ponytail.
    if (look.cap) {
        Look(scene, head, m.capTop, shirt, {0, 0.13f, -0.005f}, {1, 0.7f, 1});
        Look(scene, head, m.capBrim, shirt, {0, 0.16f, 0.12f}, Vec3(1), {-8, 0, 0});
    } else {
        Look(scene, head, m.hair, hair, {0, 0.14f, -0.018f}, {1, 0.75f, 1});
    }
    if (look.longHair) {
        Look(scene, head, m.ponytail, hair, {0, 0.06f, -0.14f}, Vec3(1), {25, 0, 0});
    }
    Look(scene, head, m.eye, eyes, {-0.045f, 0.11f, 0.108f});
    Look(scene, head, m.eye, eyes, {0.045f, 0.11f, 0.108f});
    // Both sides use the same meshes without mirroring. Shirt on the upper arm and skin on the
    // forearm give short sleeves.
    for (bool left : {true, false}) {
        Look(scene, bone(left ? Bone::LeftUpperArm : Bone::RightUpperArm), m.upperArm, shirt);
        Look(scene, bone(left ? Bone::LeftLowerArm : Bone::RightLowerArm), m.forearm, skin);
        Look(scene, bone(left ? Bone::LeftHand : Bone::RightHand), m.hand, skin);
        Look(scene, bone(left ? Bone::LeftUpperLeg : Bone::RightUpperLeg), m.thigh, pants);
        Look(scene, bone(left ? Bone::LeftLowerLeg : Bone::RightLowerLeg), m.shin, pants);
        Look(scene, bone(left ? Bone::LeftFoot : Bone::RightFoot), m.foot, shoes);
    }
    return root;
}

}  // namespace rv
