// The tutorial room's pieces: the pads that lead the player on, the training
// dummies and the wall in front of them.
#include "content/Palette.h"
#include "content/Templates.h"
#include "match/Dummy.h"
#include "match/SceneNames.h"
#include "match/TutorTrigger.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/Skeleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/HumanoidPuppet.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <memory>
#include <string>

namespace rv {
namespace {

// Makes a new material on each call, so sharing one is up to the caller: the dummies keep theirs
// in statics, while each pad gets its own.
MaterialPtr Flat(const char* name, Color color) {
    return std::make_shared<Material>(name, color);
}

// Hangs a mesh on a bone as a child object, so it follows the bone as the ragdoll moves; `offset`
// is in the bone's local space. A null bone leaves the piece out, which lets callers pass a failed
// lookup straight in.
void Piece(Scene& scene, Transform* bone, const MeshPtr& mesh, const MaterialPtr& material,
           const Vec3& offset = Vec3(0)) {
    if (!bone) {
        return;
    }
    GameObject* look = scene.CreateObject("Look", bone);
    look->transform()->SetLocalPosition(offset);
    look->AddComponent<MeshRenderer>(mesh, material);
}

}  // namespace

GameObject* BuildTutorPad(Scene& scene, const Vec3& position, float size, bool nextStep,
                          bool playSound, const Color& colorDone) {
    GameObject* pad = scene.CreateObject("TutorPad");
    pad->transform()->SetPosition(position);
    auto* trigger = pad->AddComponent<BoxCollider>();
    trigger->SetSize({size, 2, size});
    // Half the height of 2, so the trigger reaches from the pad's position up to 2 above it and
    // not below.
    trigger->SetCenter({0, 1, 0});
    trigger->SetIsTrigger(true);
    auto* source = pad->AddComponent<AudioSource>();
    source->clip = SoundClip("pad_step");

    GameObject* look = scene.CreateObject("Look", pad->transform());
    // With a unit box centred on its origin, the 0.02 thick slab spans 0.002 to 0.022, which keeps
    // its underside just clear of a floor at the pad's height.
    look->transform()->SetLocalPosition({0, 0.012f, 0});
    look->transform()->SetLocalScale({size, 0.02f, size});
    // A material per pad, so recolouring one pad's material leaves the others as they are.
    look->AddComponent<MeshRenderer>(palette::UnitBox(), Flat("TutorPad", {1.0f, 0.78f, 0.15f, 1}));

    auto* t = pad->AddComponent<TutorTrigger>();
    t->nextStep = nextStep;
    t->playSound = playSound;
    t->colorDone = colorDone;
    return pad;
}

GameObject* BuildTrainingDummy(Scene& scene, const Vec3& position, float yaw, int index) {
    // The name counts from one: index 0 makes "Dummy1".
    HumanoidPuppet h = BuildDummy(scene, "Dummy" + std::to_string(index + 1), position, yaw,
                                  layers::kEnemy, std::string(tags::kDummy));
    // Straw body, red target on the chest: plain pieces on the bones.
    static const MaterialPtr straw = Flat("DummyStraw", {0.86f, 0.72f, 0.42f, 1});
    // Function statics: both materials are made on the first call and shared by every later dummy,
    // so a change to one would show on them all.
    static const MaterialPtr target = Flat("DummyTarget", {0.85f, 0.15f, 0.15f, 1});
    // Looks the bone up by its skeleton name under the character; the result goes to Piece, which
    // copes with null.
    auto bone = [&](Bone b) { return FindDeep(h.character->transform(), Skeleton::Get(b).name); };
    Piece(scene, bone(Bone::Hips), mesh::Box({0.34f, 0.2f, 0.22f}), straw);
    Piece(scene, bone(Bone::Chest), mesh::Torso(0.4f, 0.5f, 0.24f), straw, {0, 0.05f, 0});
    Piece(scene, bone(Bone::Chest), mesh::Cylinder(0.12f, 0.02f), target, {0, 0.12f, 0.125f});
    Piece(scene, bone(Bone::Head), mesh::Head(0.13f), straw, {0, 0.1f, 0});
    for (Bone b :
         {Bone::LeftUpperArm, Bone::LeftLowerArm, Bone::RightUpperArm, Bone::RightLowerArm,
          Bone::LeftUpperLeg, Bone::LeftLowerLeg, Bone::RightUpperLeg, Bone::RightLowerLeg}) {
        Piece(scene, bone(b), mesh::LimbSegment(0.28f, 0.06f, 0.05f), straw);
    }
    // The Dummy component sits on the root that is returned, not on the character whose bones
    // carry the looks, so it is handed its puppet here.
    h.root->AddComponent<Dummy>()->puppet = h.puppet;
    return h.root;
}

GameObject* BuildTutorWall(Scene& scene, const Vec3& center, const Vec3& size,
                           std::string_view surface) {
    GameObject* wall = scene.CreateObject("TutorWall");
    wall->transform()->SetPosition(center);
    // The scale carries the size, so the unit mesh and the collider, left at its own size, both
    // stretch with it.
    wall->transform()->SetLocalScale(size);
    wall->AddComponent<MeshRenderer>(palette::UnitBox(), palette::Surface(surface));
    wall->AddComponent<BoxCollider>();
    // Kinematic: it follows its animated transform and pushes what it meets.
    auto* body = wall->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);

    auto clip = std::make_shared<AnimationClip>("WallOpen", 1.5f, false);
    clip->KeyProperty("", AnimatedProperty::PositionY, 0, center.y);
    // Keys are absolute heights taken from `center`, so each wall needs its own clip. With
    // center.y 1.5 and size.y 3 the wall sinks to -1.55, leaving its top at -0.05, just under the
    // floor.
    clip->KeyProperty("", AnimatedProperty::PositionY, 1.5f, center.y - size.y - 0.05f);
    auto controller = std::make_shared<AnimatorController>("TutorWall");
    controller->AddState("Open", clip);
    controller->SetDefaultState("Open");
    auto* animator = wall->AddComponent<Animator>();
    animator->SetController(controller);
    // "Open" is the default state, so an enabled animator would start sinking the wall at once.
    animator->SetEnabled(false);  // the dummies step switches it on
    return wall;
}

}  // namespace rv
