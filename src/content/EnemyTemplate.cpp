// An enemy: the damage-taking root (RaraveduIA) over an animated humanoid
// whose bones carry kinematic bodies with capsule, box and sphere colliders
// on the enemy layer, tagged "Enemy" (the head bone is "Head", the pelvis
// "Hips"), a zone sensor and an energy bar above the head.
#include "content/BodyModel.h"
#include "content/Palette.h"
#include "content/SceneMotion.h"
#include "content/Templates.h"
#include "enemies/RaraveduIA.h"
#include "match/RaraveduChar.h"
#include "platform/animation/Animator.h"
#include "platform/animation/HumanoidControllers.h"
#include "platform/animation/Skeleton.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"

namespace rv {
namespace {

constexpr float kBodyMass = 70;

const std::shared_ptr<AnimatorController>& EnemyController() {
    static const auto controller = controllers::Enemy();
    return controller;
}

// A kinematic body and a collider on one bone, following the animation.
Rigidbody* BodyPart(GameObject* boneObject, const BoneDef& def) {
    auto* rb = boneObject->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetMass(std::max(0.5f, def.massFraction * kBodyMass));
    const std::string& name = boneObject->name();
    if (name == "Hips") {
        auto* box = boneObject->AddComponent<BoxCollider>();
        box->SetSize({0.34f, 0.22f, 0.24f});
        box->SetCenter({0, 0.03f, 0});
    } else if (name == "Head") {
        auto* sphere = boneObject->AddComponent<SphereCollider>();
        sphere->SetRadius(0.13f);
        sphere->SetCenter({0, 0.1f, 0.01f});
    } else if (name.find("Foot") != std::string::npos) {
        auto* box = boneObject->AddComponent<BoxCollider>();
        box->SetSize({0.11f, 0.09f, 0.25f});
        box->SetCenter({0, -0.03f, 0.06f});
    } else {
        auto* capsule = boneObject->AddComponent<CapsuleCollider>();
        const float radius = name == "Chest" ? 0.17f : def.radius;
        capsule->SetRadius(radius);
        capsule->SetHeight(std::max(def.length + radius, 2 * radius));
        capsule->SetCenter(def.direction * (def.length * 0.5f));
        capsule->SetDirection(1);
    }
    boneObject->SetTag("Enemy");
    return rb;
}

void EnergyBar(Scene& scene, GameObject* root, RaraveduIA* ia) {
    GameObject* group = scene.CreateObject("EnergyGroup", root->transform());
    group->transform()->SetLocalPosition({0, 2.12f, 0});
    group->AddComponent<FaceCamera>();
    GameObject* backObject = scene.CreateObject("EnergyBack", group->transform());
    auto* back = backObject->AddComponent<SpriteRenderer>();
    back->size = {0.96f, 0.18f};
    back->color = ia->colorBackNormal;
    GameObject* barObject = scene.CreateObject("EnergyBar", group->transform());
    barObject->transform()->SetLocalPosition({-0.45f, 0, -0.01f});
    auto* bar = barObject->AddComponent<SpriteRenderer>();
    bar->size = {0.9f, 1};
    bar->pivot = {0, 0.5f};
    bar->color = {0.35f, 0.9f, 0.35f, 1};
    bar->sortingOrder = 1;
    ia->energyGroup = group;
    ia->energyBarBack = back;
    ia->energyBar = barObject->transform();
}

}  // namespace

GameObject* BuildEnemy(Scene& scene, const EnemyDef& def, int index) {
    GameObject* root = scene.CreateObject("Enemy" + std::to_string(index + 1));
    root->transform()->SetPosition(def.position);
    root->transform()->SetEulerAngles({0, def.yaw, 0});
    auto* ia = root->AddComponent<RaraveduIA>();
    ia->female = def.female;
    ia->energy = def.energy;
    ia->energyMax = def.energyMax;
    ia->lookPlayer = def.lookPlayer;
    ia->hitMinTime = def.hitMinTime;
    ia->ballForce = def.ballForce;
    ia->distanceOk = def.distanceOk;
    ia->colorBackHit = {1, 1, 1, 0.95f};
    ia->colorBackNormal = {0.05f, 0.05f, 0.08f, 0.7f};

    GameObject* body =
        BuildBody(scene, "Character", EnemyLook(def.look, def.female), root->transform());
    body->AddComponent<Animator>()->SetController(EnemyController());
    for (const BoneDef& b : Skeleton::Bones()) {
        Transform* bone = FindDeep(body->transform(), b.name);
        if (!bone) {
            continue;
        }
        GameObject* o = bone->gameObject();
        if (o->name() == "Neck" || o->name() == "Spine") {
            continue;  // the chest and head capsules cover them
        }
        Rigidbody* rb = BodyPart(o, b);
        if (o->name() == "Hips") {
            ia->pelvis = rb;
        }
    }
    Transform* hips = FindDeep(body->transform(), "Hips");
    Transform* chest = FindDeep(body->transform(), "Chest");
    if (chest) {
        GameObject* front = scene.CreateObject("Front", chest);
        front->transform()->SetLocalPosition({0, 0.15f, 0.16f});
        GameObject* backMarker = scene.CreateObject("Back", chest);
        backMarker->transform()->SetLocalPosition({0, 0.15f, -0.16f});
        ia->front = front->transform();
        ia->back = backMarker->transform();
    }
    if (hips) {
        // The zone sensor rides on the pelvis body.
        GameObject* sensor = scene.CreateObject("ZoneSensor", hips);
        auto* capsule = sensor->AddComponent<CapsuleCollider>();
        capsule->SetIsTrigger(true);
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.5f);
        capsule->SetCenter({0, -0.15f, 0});
        sensor->AddComponent<RaraveduChar>();
    }
    if (Transform* hand = FindDeep(body->transform(), "RightHand")) {
        GameObject* socket = scene.CreateObject("BallPos", hand);
        socket->transform()->SetLocalPosition({0, -0.2f, 0.06f});
        ia->ballPos = socket->transform();
    }
    EnergyBar(scene, root, ia);
    SetLayerRecursive(root, layers::kEnemy);
    return root;
}

}  // namespace rv
