/*
 * Moves the player on the physics tick and runs its side of catching, throwing, pushing, dying and
 * reviving. Raravedu, held in control, owns the match mode and the held ball: GetBall here checks
 * the cooldown and then hands the ball over, while Raravedu calls ShootBall back for the hand
 * animation, capsule radius and pick-up delay. Delayed steps run as sequences, and Die stops those
 * still pending before it starts its own.
 */
#include "match/PlayerRaravedu.h"

#include "enemies/RaraveduIA.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/ik/AimIK.h"
#include "platform/ik/BipedIK.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Joystick.h"
#include "progress/PrefKeys.h"

namespace rv {

void PlayerRaravedu::Awake() {
    cc = GetComponent<CharacterController>();
    Scene* scene = gameObject()->scene();
    joystick = scene->FindObjectOfType<Joystick>();
    control = scene->FindObjectOfType<Raravedu>();
    sound = gameObject()->GetComponentInChildren<AudioSource>(true);
    biped = gameObject()->GetComponentInChildren<BipedIK>(true);
    aimIK = gameObject()->GetComponentInChildren<AimIK>(true);
    SetIK(false);
    skin = Prefs().GetInt(keys::kSkin, keys::kSkinDefault);
    // Skin 1 is the body already in the scene; a number outside 1 to 6 falls back to model 2.
    if (skin != 1) {
        ChangeModel();
    }
}

void PlayerRaravedu::ChangeModel() {
    const Template* model = nullptr;
    switch (skin) {
        case 2:
            model = &model2_prefab;
            break;
        case 3:
            model = &model3_prefab;
            break;
        case 4:
            model = &model4_prefab;
            break;
        case 5:
            model = &model5_prefab;
            break;
        case 6:
            model = &model6_prefab;
            break;
        default:
            Log("<<<<PYR>>>> MODEL ERROR (using model 2) ! Num: ", skin);
            model = &model2_prefab;
            break;
    }
    GameObject* body = model->Instantiate(*gameObject()->scene(), transform()->position(),
                                          transform()->rotation(), transform());
    if (!body) {
        LogWarning("<PLAYER> no body model for skin ", skin, "; keeping the scene's own");
        return;
    }
    if (originalModel) {
        body->transform()->SetLocalPosition(originalModel->transform()->localPosition());
        body->transform()->SetLocalRotation(originalModel->transform()->localRotation());
    }
    // References to the scene's own body are replaced, or the Die trigger and SetIK would act on
    // the model hidden below.
    animator = body->GetComponentInChildren<Animator>(true);
    biped = body->GetComponentInChildren<BipedIK>(true);
    aimIK = body->GetComponentInChildren<AimIK>(true);
    if (biped) {
        biped->rightHand.SetTarget(ballPoint.Get());
        biped->leftHand.SetTarget(leftHandTarget.Get());
    }
    SetIK(false);
    if (originalModel) {
        originalModel->SetActive(false);
    }
}

void PlayerRaravedu::Start() {
    StartSequence(EnableHands());
}

Sequence PlayerRaravedu::EnableHands() {
    co_await Wait(0.25f);
    SetIK(true);
}

void PlayerRaravedu::StartHands() {
    SetIK(true);
}

void PlayerRaravedu::SetIK(bool on) {
    if (biped) {
        biped->SetEnabled(on);
    }
}

void PlayerRaravedu::SetRightHand(float rotationWeight) {
    if (biped) {
        biped->rightHand.rotationWeight = rotationWeight;
        biped->rightHand.bendModifier = BendModifier::Arm;
    }
}

void PlayerRaravedu::FixedUpdate() {
    if (!control || !cc) {
        return;
    }
    // During the intro this also undoes EnableHands, which switches the IK on 0.25 s after Start;
    // StartHands brings it back when play begins.
    if (control->mode == Raravedu::Mode::intro || control->mode == Raravedu::Mode::dead) {
        SetIK(false);
        return;
    }
    if (control->mode == Raravedu::Mode::menu) {
        return;
    }
    currentVelo = math::Length(cc->velocity());
    if (handsAnimator) {
        handsAnimator->SetFloat("Velocity", currentVelo);
    }
    const float step = Time::DeltaTime();
    if (ballTimer > 0) {
        ballTimer -= step;
    }
    if (pushTime > 0) {
        pushTime -= step;
    }
    const float h = joystick ? joystick->Horizontal() : 0.0f;
    const float v = joystick ? joystick->Vertical() : 0.0f;
    if (mode == Mode::walk) {
        // Full stick at the default speed with a tick of 0.02 s: 1 * 8 * 0.02 = 0.16 units.
        move.z = v * velocity * step;
    } else {
        // Also clears the fall term, so outside walk mode gravity does not build up from tick to
        // tick.
        move = Vec3(0);
    }
    transform()->Rotate({0, h * rotationVelo * step, 0});
    // On the ground the downward term restarts each tick and keeps the capsule pressed down; in
    // the air it adds up. With a tick of 0.02 s it runs -0.12, -0.24, -0.36.
    if (grounded) {
        move.y = gravity * step;
    } else {
        move.y += gravity * step;
    }
    cc->Move(transform()->TransformDirection(move));
    grounded = cc->isGrounded();
}

bool PlayerRaravedu::BallIsFree(GameObject* ballObject) {
    RaraveduBall* ball = ballObject ? ballObject->GetComponentInParent<RaraveduBall>() : nullptr;
    // A set shotBy marks a live enemy throw; an object without a RaraveduBall counts as free.
    return !ball || !ball->shotBy;
}

void PlayerRaravedu::OnControllerColliderHit(const ControllerColliderHit& hit) {
    GameObject* touched = hit.gameObject;
    if (!touched) {
        return;
    }
    if (touched->CompareTag(tags::kBall) && BallIsFree(touched) && ballTimer <= 0) {
        GetBall(touched->transform());
    }
    if (touched->CompareTag(tags::kMove) && hit.rigidbody && cc) {
        hit.rigidbody->AddForce(cc->velocity() * 2.0f, ForceMode::Impulse);
    }
}

void PlayerRaravedu::OnTriggerEnter(Collider* other) {
    GameObject* zone = other ? other->gameObject() : nullptr;
    if (!zone || !zone->CompareTag(tags::kHeart) || !zone->activeInHierarchy()) {
        return;
    }
    if (control) {
        control->PlayerEnergy();
    }
    // Off at once, so a second report in the same step finds it used up; the
    // destroy itself waits for the end of the frame.
    zone->SetActive(false);
    Destroy(zone);
}

void PlayerRaravedu::PlayRandom(const std::vector<AudioClipRef>& clips) {
    if (sound && !clips.empty()) {
        const auto& clip = clips[Random::Range(0, static_cast<int>(clips.size()))];
        if (clip) {
            sound->PlayOneShot(clip);
        }
    }
}

void PlayerRaravedu::GetBall(Transform* ball) {
    if (ballTimer > 0 || !control) {
        return;
    }
    // Checked before the hand, capsule and sound changes: control->GetBall refuses these cases
    // silently, and the steps below would still run.
    if (control->mode == Raravedu::Mode::lose || control->currentBall) {
        return;
    }
    control->GetBall(ball);
    SetRightHand(0.5f);
    if (cc) {
        cc->SetRadius(kHoldRadius);
    }
    PlayRandom(soundGetBall);
}

void PlayerRaravedu::ShootBall() {
    if (handsAnimator) {
        handsAnimator->SetTrigger("Shoot");
    }
    // One second outlasts the 0.2 s wind-up in Raravedu::ShootBallTimed, so the ball is not caught
    // again as it leaves the hand.
    ballTimer = 1;
    if (cc) {
        cc->SetRadius(kThrowRadius);
    }
    StartSequence(ShootBallTimed());
}

// Ends before ballTimer does (0.9 s against 1 s), so hand and capsule are back to normal before
// the next GetBall changes them.
Sequence PlayerRaravedu::ShootBallTimed() {
    co_await Wait(0.9f);
    SetRightHand(0);
    if (cc) {
        cc->SetRadius(kNormalRadius);
    }
}

void PlayerRaravedu::PushEnemy(Transform* who) {
    if (pushTime > 0 || !who) {
        return;
    }
    // Set here and not after the wait, so a second contact during the wind-up is refused.
    pushTime = 0.9f;
    StartSequence(PushEnemyTime(who));
}

Sequence PlayerRaravedu::PushEnemyTime(TransformRef who) {
    PlayRandom(soundKarate);
    if (handsAnimator) {
        handsAnimator->SetTrigger("Push");
    }
    co_await Wait(0.25f);
    // who is tested again here since the enemy may be gone after the wait.
    RaraveduIA* enemy = who ? who->gameObject()->GetComponentInParent<RaraveduIA>() : nullptr;
    if (!enemy) {
        co_return;
    }
    // Forward and a little upward, through the muscles of the enemy's pelvis.
    const Vec3 force = transform()->TransformDirection({0, 0.2f * pushingForce, pushingForce});
    // With pushingForce 10 the force is {0, 2, 10} in the player's frame before it is turned into
    // the world.
    if (!enemy->PelvisMuscleHit(pushingUnpin, force, transform()->position())) {
        Log("<b> NO BRODCASTER!</b>");
    }
    enemy->Pushed((transform()->position() + enemy->PelvisPosition()) * 0.5f);
}

void PlayerRaravedu::SetOutlines(bool on) {
    for (Outline* o : gameObject()->GetComponentsInChildren<Outline>(true)) {
        o->SetEnabled(on);
    }
}

void PlayerRaravedu::Die() {
    StopAllSequences();  // a pending hand release or push is dropped
    Log("<b><PLAYER> Die anim!</b>");
    StartSequence(DieTimed());
}

// Raravedu::DieRagdoll disables the animator 0.3 s after the knock-out, so a trigger at 0.1 s
// leaves the animation about 0.2 s to play.
Sequence PlayerRaravedu::DieTimed() {
    co_await Wait(0.1f);
    SetIK(false);
    if (animator) {
        animator->SetTrigger("Die");
    }
    SetOutlines(true);
}

void PlayerRaravedu::PlayerRevive() {
    if (animator) {
        // DieRagdoll switched the animator off; it has to run again to play the revive animation.
        animator->SetEnabled(true);
        animator->SetTrigger("Revive");
    }
    SetIK(true);
    SetOutlines(false);
}

void PlayerRaravedu::Won() {
    if (confetti) {
        confetti->SetActive(true);
    }
}

}  // namespace rv
