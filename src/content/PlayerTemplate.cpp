// The player: the capsule on the player layer, the main camera at eye height
// with the first-person hands (the ball anchor sits in the right hand), the
// body model for the death and revive animations (hidden from the player's
// own eyes), the pick-up and push triggers, the confetti and the sounds.
#include "camera/CameraControl.h"
#include "content/BodyModel.h"
#include "content/Palette.h"
#include "content/Templates.h"
#include "match/PlayerBallTrigger.h"
#include "match/PlayerPushTrigger.h"
#include "match/PlayerRaravedu.h"
#include "match/SceneNames.h"
#include "platform/animation/Animator.h"
#include "platform/animation/HumanoidControllers.h"
#include "platform/animation/Skeleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/ik/AimIK.h"
#include "platform/ik/BipedIK.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"

namespace rv {
namespace {

// The static is built on the first call and then shared, so the starting body and the bodies made
// from the skin templates play from one controller. The returned reference stays valid for the
// rest of the program.
const std::shared_ptr<AnimatorController>& BodyController() {
    static const auto controller = controllers::PlayerBody();
    return controller;
}

const std::shared_ptr<AnimatorController>& HandsController() {
    static const auto controller = controllers::Hands();
    return controller;
}

// A skin's body: animated for the fall and the get-up, an IK rig for the
// hands, an outline shown while knocked out.
GameObject* BuildSkinBody(Scene& scene, int skin, Transform* parent) {
    // Skins are numbered from 1, the looks from 0. The clamp keeps the index inside six looks:
    // skin 0 gives index 0, skin 4 gives index 3, skin 9 gives index 5. The list must therefore
    // hold at least six entries.
    const BodyLook& look = PlayerSkinLooks()[std::clamp(skin, 1, 6) - 1];
    GameObject* body = BuildBody(scene, "Body" + std::to_string(skin), look, parent);
    auto* animator = body->AddComponent<Animator>();
    animator->keepStateOnDisable = true;  // revived where it fell
    animator->SetController(BodyController());
    body->AddComponent<BipedIK>();
    body->AddComponent<AimIK>();
    auto* outline = body->AddComponent<Outline>();
    outline->color = {1, 0.9f, 0.2f, 1};
    outline->SetEnabled(false);
    // Done last so that the pieces BuildBody made are covered too. BuildPlayer's camera leaves
    // this layer out of its culling mask; a piece added to the body later needs the layer set as
    // well, or the player sees it from inside.
    SetLayerRecursive(body, layers::kPlayerBody);
    return body;
}

// The function captures the skin number by value, so it can run long after this call has returned.
// It builds the body without a parent, so whoever uses the template has to attach and place it.
Template SkinTemplate(int skin) {
    return Template("PlayerSkin" + std::to_string(skin),
                    [skin](Scene& scene) { return BuildSkinBody(scene, skin, nullptr); });
}

// What BuildPlayer needs back from BuildHands to wire the player: where the held ball goes and the
// animator that moves the arms.
struct HandParts {
    Transform* ballPoint = nullptr;
    Animator* animator = nullptr;
};

// Each arm is a chain of shoulder, elbow and wrist objects under "Hands", with the mesh of each
// joint on a "Look" child. The three meshes are static, so both arms and later players share them.
HandParts BuildHands(Scene& scene, Transform* camera, const BodyLook& look) {
    static const MeshPtr upper = mesh::LimbSegment(0.3f, 0.055f, 0.045f);
    static const MeshPtr fore = mesh::LimbSegment(0.26f, 0.045f, 0.038f);
    static const MeshPtr hand = mesh::Hand();
    GameObject* hands = scene.CreateObject("Hands", camera);
    hands->transform()->SetLocalPosition({0, -0.04f, -0.22f});
    HandParts parts;
    for (bool right : {false, true}) {
        // The arms mirror each other only through the sign of x and the names; the lengths and
        // heights are the same.
        const float side = right ? 1.0f : -1.0f;
        const char* names[] = {right ? "RightUpperArm" : "LeftUpperArm",
                               right ? "RightLowerArm" : "LeftLowerArm",
                               right ? "RightHand" : "LeftHand"};
        GameObject* shoulder = scene.CreateObject(names[0], hands->transform());
        shoulder->transform()->SetLocalPosition({side * 0.25f, -0.22f, 0});
        GameObject* elbow = scene.CreateObject(names[1], shoulder->transform());
        // The offsets repeat the mesh lengths above, 0.3 for the upper arm and 0.26 for the lower,
        // so each joint starts where the last segment ends. Change a length in both places.
        // Unrotated, the wrist hangs 0.04 + 0.22 + 0.3 + 0.26 = 0.82 below the camera.
        elbow->transform()->SetLocalPosition({0, -0.3f, 0});
        GameObject* wrist = scene.CreateObject(names[2], elbow->transform());
        wrist->transform()->SetLocalPosition({0, -0.26f, 0});
        for (auto [bone, mesh, color] :
             {std::tuple{shoulder, upper, look.shirt}, std::tuple{elbow, fore, look.skin},
              std::tuple{wrist, hand, look.skin}}) {
            GameObject* piece = scene.CreateObject("Look", bone->transform());
            piece->AddComponent<MeshRenderer>(mesh, palette::Plain(color, 0.2f))->castShadows =
                false;
        }
    }
    // The held ball rides low on the right, clear of the capsule's throw radius.
    GameObject* anchor = scene.CreateObject("BallPoint", camera);
    // The anchor hangs off the camera, not off the wrist, so the ball follows the view and is not
    // shaken by the arm animation. Being outside "Hands", it also keeps its own layer below.
    anchor->transform()->SetLocalPosition({0.2f, -0.3f, 0.8f});
    parts.ballPoint = anchor->transform();
    parts.animator = hands->AddComponent<Animator>();
    parts.animator->SetController(HandsController());
    SetLayerRecursive(hands, layers::kFirstPerson);
    return parts;
}

// One emitter for each colour under a single parent, so switching that parent on or off controls
// them all together. It starts switched off.
GameObject* BuildConfetti(Scene& scene, Transform* parent) {
    GameObject* confetti = scene.CreateObject("Confetti", parent);
    confetti->transform()->SetLocalPosition({0, 2.6f, 3.0f});
    const Color colors[] = {
        {1, 0.25f, 0.3f, 1}, {1, 0.85f, 0.2f, 1}, {0.25f, 0.6f, 1, 1}, {0.35f, 0.95f, 0.45f, 1}};
    uint32_t seed = 11;
    for (const Color& c : colors) {
        GameObject* o = scene.CreateObject("ConfettiBurst", confetti->transform());
        auto* p = o->AddComponent<ParticleSystem>();
        p->loop = true;
        p->duration = 1.2f;
        p->burstCount = 30;
        p->rate = 25;
        // Pieces live longer than the 1.2 cycle, so one cycle's confetti is still falling when the
        // next begins and the loop shows no gap.
        p->lifetimeMin = 1.5f;
        p->lifetimeMax = 2.5f;
        p->speedMin = 2;
        p->speedMax = 5;
        p->sizeMin = 0.05f;
        p->sizeMax = 0.1f;
        p->gravity = 0.35f;
        p->drag = 0.8f;
        p->shape = ParticleShape::Cone;
        p->coneAngle = 45;
        p->startColor = c;
        p->endColor = {c.r, c.g, c.b, 0.6f};
        p->endSizeFactor = 1;
        // The emitters share every setting but the colour, so equal seeds would throw the same
        // pattern four times over. They get 11, 12, 13 and 14.
        p->SetSeed(seed++);
    }
    confetti->SetActive(false);
    return confetti;
}

}  // namespace

// The pieces are made first and PlayerRaravedu is added after them, since its fields point at the
// body, the hands and the anchors. The root's origin is at the feet; heights below are measured
// from there.
GameObject* BuildPlayer(Scene& scene, const PlayerDef& def, const Vec3& position, float yaw) {
    GameObject* root = scene.CreateObject("Player");
    root->SetTag(tags::kPlayer);
    root->transform()->SetPosition(position);
    root->transform()->SetEulerAngles({0, yaw, 0});
    auto* cc = root->AddComponent<CharacterController>();
    cc->SetHeight(def.height);
    cc->SetRadius(def.radius);
    // Raising the centre by half the height rests the capsule's bottom on the root's origin: a
    // height of 1.8 would put the centre at 0.9.
    cc->SetCenter({0, def.height * 0.5f, 0});
    cc->SetStepOffset(def.stepOffset);
    auto* sound = root->AddComponent<AudioSource>();
    sound->spatial = false;

    // The body first: the hands and the capsule's own pieces hang off the root.
    GameObject* body = BuildSkinBody(scene, 1, root->transform());

    GameObject* camObject = scene.CreateObject("Main Camera", root->transform());
    camObject->SetTag(tags::kMainCamera);
    camObject->transform()->SetLocalPosition({0, def.eyeHeight, 0});
    auto* cam = camObject->AddComponent<Camera>();
    cam->fieldOfView = def.fieldOfView;
    cam->nearClipPlane = 0.05f;
    cam->farClipPlane = 300;
    // Clears just the body layer's bit, so the first-person hands on their own layer are still
    // drawn.
    cam->cullingMask = ~layers::Mask(layers::kPlayerBody);
    auto* rig = camObject->AddComponent<CameraControl>();
    rig->cam = cam;
    rig->target = root->transform();
    rig->cameraModo = CameraModo::fpsWalk;
    // Look 0 is the one BuildSkinBody picks for skin 1, so the hands match the starting body.
    const HandParts hands = BuildHands(scene, camObject->transform(), PlayerSkinLooks()[0]);
    GameObject* leftTarget = scene.CreateObject("LeftHandTarget", camObject->transform());
    leftTarget->transform()->SetLocalPosition({-0.28f, -0.32f, 0.45f});

    GameObject* ballTrigger = scene.CreateObject("BallTrigger", root->transform());
    ballTrigger->transform()->SetLocalPosition({0, 0.8f, 0});
    // A trigger reports overlaps without blocking, so the reach for balls can be wider than the
    // capsule without the player bumping into things.
    auto* pick = ballTrigger->AddComponent<SphereCollider>();
    pick->SetIsTrigger(true);
    pick->SetRadius(def.pickupRadius);
    ballTrigger->AddComponent<PlayerBallTrigger>();

    GameObject* pushTrigger = scene.CreateObject("PushTrigger", root->transform());
    pushTrigger->transform()->SetLocalPosition({0, 1.0f, def.pushTriggerForward});
    auto* push = pushTrigger->AddComponent<BoxCollider>();
    push->SetIsTrigger(true);
    push->SetSize(def.pushTriggerSize);
    pushTrigger->AddComponent<PlayerPushTrigger>();

    auto* player = root->AddComponent<PlayerRaravedu>();
    player->ballPoint = hands.ballPoint;
    player->leftHandTarget = leftTarget->transform();
    player->handsAnimator = hands.animator;
    player->animator = body->GetComponent<Animator>();
    player->originalModel = body;
    player->confetti = BuildConfetti(scene, root->transform());
    player->soundGetBall = {SoundClip("pickup")};
    player->soundKarate = {SoundClip("push_1"), SoundClip("push_2")};
    // Skin 1 needs no template, as its body is already built and kept as originalModel.
    player->model2_prefab = SkinTemplate(2);
    player->model3_prefab = SkinTemplate(3);
    player->model4_prefab = SkinTemplate(4);
    player->model5_prefab = SkinTemplate(5);
    player->model6_prefab = SkinTemplate(6);
    // Both hand targets sit under the camera, so the body's arms follow the view. Only the
    // starting body is wired here; a body made from a skin template comes with its IK targets
    // unset.
    if (auto* rig2 = body->GetComponent<BipedIK>()) {
        rig2->rightHand.SetTarget(hands.ballPoint);
        rig2->leftHand.SetTarget(leftTarget->transform());
    }
    // Set one object at a time on purpose: a recursive call on the root would also move the body
    // and the hands off their layers, and the camera would then draw the player's own body.
    root->SetLayer(layers::kPlayer);
    ballTrigger->SetLayer(layers::kPlayer);
    pushTrigger->SetLayer(layers::kPlayer);
    return root;
}

}  // namespace rv
