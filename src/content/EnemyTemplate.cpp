/*
 * Turns a map's enemy spawn into a complete enemy in the scene. The spawn's values are first laid
 * over the template defaults, then one build function creates the puppet humanoid, attaches the
 * behaviour, navigation, sound and ragdoll link, and hands the character to helpers that add the
 * visible body, marker points, energy bar and trigger zones. Those helpers report back by filling
 * fields of the enemy's RaraveduIA, so that component must exist, with its bar colours set, before
 * they run. Meshes, most materials and the animator controller are built once and shared between
 * enemies.
 */
#include "content/EnemyTemplate.h"

#include "content/Palette.h"
#include "content/SceneMotion.h"
#include "content/Templates.h"
#include "enemies/NearSensor.h"
#include "enemies/RagdollPuppetLink.h"
#include "enemies/RaraveduIA.h"
#include "enemies/StepSound.h"
#include "match/RaraveduChar.h"
#include "match/SceneNames.h"
#include "platform/animation/Animator.h"
#include "platform/animation/HumanoidControllers.h"
#include "platform/audio/AudioSource.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ragdoll/BehaviourPuppet.h"
#include "platform/ragdoll/HumanoidPuppet.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"

#include <array>
#include <initializer_list>

namespace rv {
namespace {

// ---- meshes ----------------------------------------------------------------------

struct Placed {
    // Must be set: Merge reads through it without a check.
    MeshPtr mesh;
    Vec3 at{0};
    Vec3 scale{1};
    // Degrees. Merge scales a piece first, then turns it, then moves it to `at`, so the scale acts
    // along the piece's own unturned axes.
    Vec3 euler{0};
};

// One mesh out of several placed pieces, so that pieces that change colour
// together are one renderer.
MeshPtr Merge(const std::string& name, std::initializer_list<Placed> pieces) {
    auto out = std::make_shared<Mesh>();
    out->name = name;
    for (const Placed& p : pieces) {
        const Quat turn = math::Euler(p.euler);
        // Vertices already in the output before this piece. The piece's indices count from its own
        // first vertex, so they are shifted by this: after a first piece of 24 vertices, index 0
        // of the second becomes 24.
        const auto base = static_cast<uint32_t>(out->positions.size());
        for (size_t i = 0; i < p.mesh->positions.size(); ++i) {
            out->positions.push_back(p.at + turn * (p.mesh->positions[i] * p.scale));
            // Normals are divided by the scale, not multiplied, so they stay at right angles to a
            // stretched surface. With scale {1, 0.75, 1}, (0.6, 0.8, 0) becomes (0.6, 1.067, 0),
            // about (0.49, 0.87, 0) once normalised. No scale component may be zero, and a piece
            // needs one normal per position.
            out->normals.push_back(math::Normalized(turn * (p.mesh->normals[i] / p.scale)));
            // A piece with too few texture coordinates is padded with zeros, so the three vertex
            // arrays keep equal lengths.
            out->uvs.push_back(i < p.mesh->uvs.size() ? p.mesh->uvs[i] : Vec2(0));
        }
        // Triangle order is kept as it was, so a scale that mirrors a piece would turn its faces
        // inside out.
        for (uint32_t index : p.mesh->indices) {
            out->indices.push_back(base + index);
        }
    }
    out->Touch();
    return out;
}

// One set of body shapes, in metres, serves both sexes; just the torso and the hair come in two
// versions. Positions inside the merged pieces are relative to the head bone, because Dress hangs
// them there without an offset.
struct EnemyMeshes {
    MeshPtr pelvis = mesh::RoundedBox({0.32f, 0.18f, 0.21f}, 0.06f, 2);
    MeshPtr torso = mesh::Torso(0.38f, 0.5f, 0.23f);
    MeshPtr torsoFemale = mesh::Torso(0.34f, 0.48f, 0.22f);
    MeshPtr neck = mesh::Cylinder(0.05f, 0.12f, 12);
    MeshPtr head = mesh::Head(0.12f);
    MeshPtr eye = mesh::Sphere(0.017f, 8, 6);
    MeshPtr lid = mesh::Sphere(0.021f, 10, 6);
    // Opposite x offsets and opposite tilts about Z make the two brows mirror images.
    MeshPtr brows = Merge(
        "Brows",
        {{mesh::Box({0.045f, 0.011f, 0.014f}), {-0.046f, 0.137f, 0.104f}, Vec3(1), {0, 0, -8}},
         {mesh::Box({0.045f, 0.011f, 0.014f}), {0.046f, 0.137f, 0.104f}, Vec3(1), {0, 0, 8}}});
    // A single piece still goes through Merge to bake its offset and flattening into the vertices:
    // the 0.128 radius becomes 0.096 vertically, and the object that shows it can keep a plain
    // transform.
    MeshPtr hairShort =
        Merge("HairShort", {{mesh::Sphere(0.128f, 18, 10), {0, 0.14f, -0.018f}, {1, 0.75f, 1}}});
    MeshPtr hairLong =
        Merge("HairLong",
              {{mesh::Sphere(0.13f, 18, 10), {0, 0.14f, -0.02f}, {1, 0.8f, 1.02f}},
               {mesh::Capsule(0.06f, 0.32f, 12, 4), {0, 0.05f, -0.15f}, Vec3(1), {25, 0, 0}}});
    // The lenses are thin upright cylinders turned 90 degrees about X so their flat sides face
    // forward. Their centres at 0.045 either side and radius of 0.03 leave a gap of 0.03, which
    // the bridge box fills exactly.
    MeshPtr glasses =
        Merge("Glasses",
              {{mesh::Cylinder(0.03f, 0.008f, 14), {-0.045f, 0.11f, 0.122f}, Vec3(1), {90, 0, 0}},
               {mesh::Cylinder(0.03f, 0.008f, 14), {0.045f, 0.11f, 0.122f}, Vec3(1), {90, 0, 0}},
               {mesh::Box({0.03f, 0.008f, 0.008f}), {0, 0.115f, 0.124f}},
               {mesh::Box({0.008f, 0.008f, 0.11f}), {-0.082f, 0.115f, 0.07f}},
               {mesh::Box({0.008f, 0.008f, 0.11f}), {0.082f, 0.115f, 0.07f}}});
    MeshPtr upperArm = mesh::LimbSegment(0.3f, 0.055f, 0.045f);
    MeshPtr forearm = mesh::LimbSegment(0.26f, 0.047f, 0.04f);
    MeshPtr glove = mesh::Hand(0.17f, 0.095f, 0.04f);
    MeshPtr thigh = mesh::LimbSegment(0.43f, 0.08f, 0.06f);
    MeshPtr shin = mesh::LimbSegment(0.41f, 0.058f, 0.045f);
    MeshPtr foot = mesh::Foot();
};

const EnemyMeshes& Meshes() {
    // Built on the first call and kept until the program ends. Enemies hold pointers to these same
    // meshes, so editing one in place would change all of them.
    static const EnemyMeshes m;
    return m;
}

// ---- materials -------------------------------------------------------------------

struct EnemyMaterials {
    // The order matters: Dress copies entries 0 to 2 into skinColor1 to skinColor3, and entry 0 is
    // the colour the skin starts with. Another tone needs a larger array and a further field to
    // receive it.
    std::array<MaterialPtr, 3> skin{palette::Plain({0.93f, 0.72f, 0.58f, 1}, 0.2f),
                                    palette::Plain({0.7f, 0.5f, 0.36f, 1}, 0.2f),
                                    palette::Plain({0.42f, 0.28f, 0.2f, 1}, 0.2f)};
    std::array<MaterialPtr, 4> hair{palette::Plain({0.08f, 0.06f, 0.05f, 1}, 0.3f),
                                    palette::Plain({0.45f, 0.28f, 0.12f, 1}, 0.3f),
                                    palette::Plain({0.9f, 0.75f, 0.35f, 1}, 0.3f),
                                    palette::Plain({0.7f, 0.2f, 0.1f, 1}, 0.3f)};
    MaterialPtr pants = palette::Plain({0.15f, 0.15f, 0.18f, 1}, 0.1f);
    MaterialPtr gloves = palette::Plain({0.95f, 0.95f, 0.95f, 1}, 0.2f);
    MaterialPtr shoes = palette::Plain({0.12f, 0.12f, 0.12f, 1}, 0.3f);
    MaterialPtr eyes = palette::Plain({0.05f, 0.05f, 0.06f, 1}, 0.8f);
    MaterialPtr frames = palette::Plain({0.1f, 0.1f, 0.12f, 1}, 0.6f);
};

const EnemyMaterials& Materials() {
    // Shared like the meshes: changing a colour for one enemy means giving its renderer another
    // material, not editing the one held here.
    static const EnemyMaterials m;
    return m;
}

MaterialPtr Shirt(int look) {
    static const std::array<Color, 6> shirts = {{{0.85f, 0.18f, 0.2f, 1},
                                                 {0.92f, 0.5f, 0.1f, 1},
                                                 {0.6f, 0.15f, 0.5f, 1},
                                                 {0.2f, 0.2f, 0.22f, 1},
                                                 {0.75f, 0.1f, 0.1f, 1},
                                                 {0.95f, 0.3f, 0.55f, 1}}};
    // The sign is dropped before the unsigned cast, so look 7 and look -7 both pick entry 1. Cast
    // directly, -1 would wrap to a huge number and land on entry 3 instead of 1.
    const int i = look < 0 ? -look : look;
    return palette::Plain(shirts[static_cast<size_t>(i) % shirts.size()], 0.25f);
}

const std::shared_ptr<AnimatorController>& EnemyController() {
    static const auto controller = controllers::Enemy();
    return controller;
}

// ---- building ---------------------------------------------------------------------

MeshRenderer* Piece(Scene& scene, Transform* parent, const MeshPtr& mesh,
                    const MaterialPtr& material, const Vec3& at = Vec3(0),
                    const Vec3& scale = Vec3(1), const char* name = "Look") {
    // The renderer goes on a new child rather than on the parent, so its offset and scale never
    // disturb a bone or whatever else hangs from that bone.
    GameObject* o = scene.CreateObject(name, parent);
    o->transform()->SetLocalPosition(at);
    o->transform()->SetLocalScale(scale);
    return o->AddComponent<MeshRenderer>(mesh, material);
}

Transform* BoneOf(GameObject* character, Bone bone) {
    // Looks the bone up by the skeleton's name for it, so the bone objects must keep those names.
    // The search starts at the character and so finds the animated bones, not the ragdoll parts,
    // which live under a separate object.
    return FindDeep(character->transform(), Skeleton::Get(bone).name);
}

// The visible body on the bone objects; the looks RaraveduIA swaps go into its fields.
void Dress(Scene& scene, GameObject* character, const EnemyTemplateDef& def, RaraveduIA& ia) {
    const EnemyMeshes& m = Meshes();
    const EnemyMaterials& mat = Materials();
    // Fetched once, so torso, upper arms and forearms wear the same material.
    const MaterialPtr shirt = Shirt(def.look);
    // These fields must be filled before any piece is made, since the skin, lids, brows and hair
    // below take skinColor1 and hairColor1 as their starting materials.
    ia.skinColor1 = mat.skin[0];
    ia.skinColor2 = mat.skin[1];
    ia.skinColor3 = mat.skin[2];
    ia.hairColor1 = mat.hair[0];
    ia.hairColor2 = mat.hair[1];
    ia.hairColor3 = mat.hair[2];
    ia.hairColor4 = mat.hair[3];
    auto bone = [&](Bone b) { return BoneOf(character, b); };

    Piece(scene, bone(Bone::Hips), m.pelvis, mat.pants, {0, 0.02f, 0});
    Piece(scene, bone(Bone::Spine), def.female ? m.torsoFemale : m.torso, shirt, {0, -0.06f, 0});
    ia.skinBody = Piece(scene, bone(Bone::Neck), m.neck, ia.skinColor1, {0, 0.05f, 0});

    Transform* head = bone(Bone::Head);
    ia.skinFace = Piece(scene, head, m.head, ia.skinColor1);
    for (float side : {-1.0f, 1.0f}) {
        Piece(scene, head, m.eye, mat.eyes, {side * 0.045f, 0.11f, 0.108f});
    }
    // Lids over the upper half of each eye: they take the skin colour.
    ia.skinEyes1 =
        Piece(scene, head, m.lid, ia.skinColor1, {-0.045f, 0.118f, 0.104f}, {1, 0.5f, 0.8f});
    // Half the height of a 0.021 sphere is 0.0105, so a lid spans 0.1075 to 0.1285 above the head
    // bone, while the eye spans 0.093 to 0.127. The lower half stays uncovered.
    ia.skinEyes2 =
        Piece(scene, head, m.lid, ia.skinColor1, {0.045f, 0.118f, 0.104f}, {1, 0.5f, 0.8f});
    ia.eyeBrows = Piece(scene, head, m.brows, ia.hairColor1);

    // Hair gets an object of its own around the renderer, so RaraveduIA receives both: the object
    // as a whole and the renderer whose colour can be swapped.
    GameObject* hairObject = scene.CreateObject("Hair", head);
    ia.hair01Obj = hairObject;
    ia.hair01 =
        Piece(scene, hairObject->transform(), def.female ? m.hairLong : m.hairShort, ia.hairColor1);
    GameObject* glasses = scene.CreateObject("Glasses", head);
    // Only the object is handed over, since the frames have one fixed material. Glasses are built
    // for every enemy, whatever its definition says.
    ia.glassesObj = glasses;
    Piece(scene, glasses->transform(), m.glasses, mat.frames);

    // Left and right share the same meshes without mirroring; only the bone they hang from
    // differs.
    for (bool left : {true, false}) {
        Piece(scene, bone(left ? Bone::LeftUpperArm : Bone::RightUpperArm), m.upperArm, shirt);
        Piece(scene, bone(left ? Bone::LeftLowerArm : Bone::RightLowerArm), m.forearm, shirt);
        Piece(scene, bone(left ? Bone::LeftHand : Bone::RightHand), m.glove, mat.gloves);
        Piece(scene, bone(left ? Bone::LeftUpperLeg : Bone::RightUpperLeg), m.thigh, mat.pants);
        Piece(scene, bone(left ? Bone::LeftLowerLeg : Bone::RightLowerLeg), m.shin, mat.pants);
        Piece(scene, bone(left ? Bone::LeftFoot : Bone::RightFoot), m.foot, mat.shoes);
    }
}

void EnergyBar(Scene& scene, GameObject* character, RaraveduIA& ia) {
    GameObject* group = scene.CreateObject("EnergyGroup", character->transform());
    // Measured from the character's origin, not from the head bone, so animation of the head does
    // not shake the bar.
    group->transform()->SetLocalPosition({0, 2.15f, 0});
    group->AddComponent<FaceCamera>();
    GameObject* backObject = scene.CreateObject("EnergyBack", group->transform());
    auto* back = backObject->AddComponent<SpriteRenderer>();
    back->size = {0.96f, 0.18f};
    // Read at build time, so BuildEnemyAt has to set colorBackNormal before calling this function.
    back->color = ia.colorBackNormal;
    GameObject* barObject = scene.CreateObject("EnergyBar", group->transform());
    // Together with the left-edge pivot this pins the bar's left end at -0.45. At x scale 1 it
    // reaches 0.45, leaving 0.03 of the 0.96 wide plate on each side; at 0.5 it ends at 0, so it
    // empties towards the left.
    barObject->transform()->SetLocalPosition({-0.45f, 0, -0.01f});
    auto* bar = barObject->AddComponent<SpriteRenderer>();
    // A height of one unit makes the y scale equal the height in metres, so 0.12 leaves 0.03 of
    // the plate above and below.
    bar->size = {0.9f, 1};  // the bar's scale gives its height (0.12) and its fill
    bar->pivot = {0, 0.5f};
    bar->color = {0.35f, 0.9f, 0.35f, 1};
    bar->sortingOrder = 1;
    ia.energyGroup = group;
    ia.energyBarBack = back;
    ia.energyBar = barObject->transform();
}

void Markers(Scene& scene, GameObject* character, RaraveduIA& ia) {
    Transform* chest = BoneOf(character, Bone::Chest);
    GameObject* front = scene.CreateObject("Front", chest);
    // Front and Back mirror each other across the chest bone along Z and turn with it, so they
    // follow the torso as it bends.
    front->transform()->SetLocalPosition({0, 0.12f, 0.16f});
    GameObject* back = scene.CreateObject("Back", chest);
    back->transform()->SetLocalPosition({0, 0.12f, -0.16f});
    ia.front = front->transform();
    ia.back = back->transform();
    GameObject* socket = scene.CreateObject("BallPos", BoneOf(character, Bone::RightHand));
    // The offset is in the hand bone's space, so the socket follows the hand through the throwing
    // animation.
    socket->transform()->SetLocalPosition({0, -0.2f, 0.06f});
    ia.ballPos = socket->transform();
}

void Sensors(Scene& scene, GameObject* character, Rigidbody* pelvis) {
    // Balls that come to rest within reach of the hands, in front and around.
    GameObject* near = scene.CreateObject("NearSensor", character->transform());
    // With a radius of 1.5 around this point, the zone reaches 1.7 ahead and 1.3 behind at its
    // centre height. At floor level, 0.6 lower, its radius is about 1.37.
    near->transform()->SetLocalPosition({0, 0.6f, 0.2f});
    auto* zone = near->AddComponent<SphereCollider>();
    zone->SetRadius(1.5f);
    // A trigger reports overlaps without pushing, so balls roll through the zone undisturbed.
    zone->SetIsTrigger(true);
    near->AddComponent<NearSensor>();

    // The body's own zone sensor rides on the pelvis part, so it goes where
    // the body goes, standing or lying; it reaches down to the feet.
    if (!pelvis) {
        // The near sensor is already in place by now; without a pelvis part only the body trigger
        // is left out.
        return;
    }
    GameObject* body = scene.CreateObject("BodyTrigger", pelvis->transform());
    body->SetLayer(layers::kEnemy);
    auto* capsule = body->AddComponent<CapsuleCollider>();
    capsule->SetIsTrigger(true);
    capsule->SetRadius(0.3f);
    // End to end and centred 0.2 below the pelvis, the capsule runs from 0.95 below it to 0.55
    // above.
    capsule->SetHeight(1.5f);
    capsule->SetCenter({0, -0.2f, 0});
    body->AddComponent<RaraveduChar>();
}

}  // namespace

GameObject* BuildEnemyAt(Scene& scene, const EnemyTemplateDef& def, const Vec3& position, float yaw,
                         Transform* parent) {
    // Layer and tag go in before the build because the puppet's parts take them from this setup.
    PuppetSetup setup;
    setup.layer = layers::kEnemy;
    setup.tag = tags::kEnemy;
    const HumanoidPuppet h = BuildHumanoidPuppet(scene, def.name, position, yaw, setup, parent);

    auto* ia = h.root->AddComponent<RaraveduIA>();
    ia->female = def.female;
    ia->lookPlayer = def.lookPlayer;
    ia->justStay = def.justStay;
    ia->useTarget = def.useTarget;
    ia->energy = def.energy;
    ia->energyMax = def.energyMax;
    ia->hitMinTime = def.hitMinTime;
    ia->ballForce = def.ballForce;
    ia->distanceOk = def.distanceOk;
    ia->rotationVelo = def.rotationVelo;
    ia->visionMask = def.visionMask;
    // Both colours must be set before EnergyBar runs, as it paints the plate with the normal one.
    ia->colorBackHit = {1, 1, 1, 0.95f};
    ia->colorBackNormal = {0.05f, 0.05f, 0.08f, 0.7f};
    ia->pelvis = h.puppet->pelvis();

    GameObject* character = h.character;
    character->AddComponent<Animator>()->SetController(EnemyController());
    auto* agent = character->AddComponent<NavMeshAgent>();
    agent->speed = def.walkSpeed;
    agent->radius = 0.35f;
    auto* sound = character->AddComponent<AudioSource>();
    sound->spatial = true;
    sound->volume = 0.6f;
    auto* steps = character->AddComponent<StepSound>();
    for (const char* name : {"footstep_1", "footstep_2", "footstep_3", "footstep_4"}) {
        // A clip that cannot be found is skipped, so stepsSound may hold fewer than four entries,
        // or none.
        if (AudioClipRef clip = SoundClip(name)) {
            steps->stepsSound.push_back(clip);
        }
    }

    // The link sits on the puppet's object rather than the character's, and gets the behaviour
    // even when that is null.
    auto* link = h.puppet->gameObject()->AddComponent<RagdollPuppetLink>();
    link->puppetMaster = h.puppet;
    link->behaviour = h.behaviour;
    link->unpinShareMin = def.pushUnpinMin;
    link->unpinShareMax = def.pushUnpinMax;
    // The behaviour may be absent, in which case the balance settings have nowhere to go. The
    // puppet itself is required: it is used above and below without a check.
    if (h.behaviour) {
        h.behaviour->collisionResistance = def.collisionResistance;
        h.behaviour->knockOutDistance = def.knockOutDistance;
        h.behaviour->getUpDelay = def.getUpDelay;
    }

    // The helpers come last because they need the character's bones and the colours stored in
    // RaraveduIA.
    Dress(scene, character, def, *ia);
    Markers(scene, character, *ia);
    EnergyBar(scene, character, *ia);
    Sensors(scene, character, h.puppet->pelvis());
    return h.root;
}

// The map loader's entry: a spawn's values over the template's defaults.
GameObject* BuildEnemy(Scene& scene, const EnemyDef& spawn, int index) {
    // Starts from the template defaults; what a spawn does not carry keeps them, such as the
    // turning speed, the knock resistance, the get-up delay and the push shares.
    EnemyTemplateDef def;
    // The index counts from zero and the names from one: index 0 gives "Enemy1".
    def.name = "Enemy" + std::to_string(index + 1);
    def.look = spawn.look;
    def.female = spawn.female;
    def.energy = spawn.energy;
    def.energyMax = spawn.energyMax;
    def.lookPlayer = spawn.lookPlayer;
    def.hitMinTime = spawn.hitMinTime;
    def.ballForce = spawn.ballForce;
    def.distanceOk = spawn.distanceOk;
    def.justStay = spawn.justStay;
    def.useTarget = spawn.useTarget;
    def.walkSpeed = spawn.walkSpeed;
    // Glass blocks the line of sight unless this enemy looks through it.
    def.visionMask = spawn.seesThroughGlass ? kEnemyVisionDefault
                                            : kEnemyVisionDefault | layers::Mask(layers::kGlass);
    // No parent is passed, so the enemy's root is created with a null parent.
    return BuildEnemyAt(scene, def, spawn.position, spawn.yaw);
}

}  // namespace rv
