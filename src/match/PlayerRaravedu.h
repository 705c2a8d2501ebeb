// The player's character: a capsule steered tank-style by the on-screen
// joystick on the physics tick (stick up/down walks forward/back, left/right
// turns; never sideways), first-person hands, a body model for the death and
// revive animations, an IK rig that puts the right hand on the held ball.
// Picks balls up by touching them (not a live enemy throw, not within 1 s
// after its own throw), pushes enemies it runs into (0.9 s cooldown),
// collects hearts. Speeds in units per second, turns in degrees per second.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"

#include <vector>

namespace rv {

class AimIK;
class Animator;
class AudioSource;
class BipedIK;
class CharacterController;
class Joystick;
class Raravedu;

class PlayerRaravedu : public Component {
public:
    enum class Mode { walk = 0, shoot = 1 };

    Mode mode = Mode::walk;
    TransformRef ballPoint;       // where a held ball sits; the right hand's IK target
    TransformRef leftHandTarget;  // the left hand's IK target
    float velocity = 8;
    float rotationVelo = 150;
    float gravity = -6;  // vertical displacement term per physics tick
    bool grounded = false;
    float ballTimer = 0;  // no pick-up while above 0
    Vec3 move{0};         // this tick's displacement in the player's frame
    Ref<CharacterController> cc;
    Ref<Joystick> joystick;
    Ref<Raravedu> control;
    Ref<AudioSource> sound;
    Ref<BipedIK> biped;
    Ref<AimIK> aimIK;
    float currentVelo = 0;
    Ref<Animator> animator;       // the body model's ("Die", "Revive")
    Ref<Animator> handsAnimator;  // the hands' ("Velocity", "Shoot", "Push")
    Ref<GameObject> confetti;
    std::vector<AudioClipRef> soundGetBall;
    std::vector<AudioClipRef> soundKarate;
    float pushingForce = 10;
    float pushingUnpin = 10;
    float pushTime = 0;  // push cooldown left
    int skin = 1;
    Ref<GameObject> originalModel;
    // Body models for skins 2 to 6.
    Template model2_prefab;
    Template model3_prefab;
    Template model4_prefab;
    Template model5_prefab;
    Template model6_prefab;

    // Capsule radius while holding a ball, right after a throw, and otherwise.
    static constexpr float kHoldRadius = 0.8f;
    static constexpr float kThrowRadius = 0.3f;
    static constexpr float kNormalRadius = 0.5f;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override;
    void OnTriggerEnter(Collider* other) override;

    void GetBall(Transform* ball);
    void ShootBall();
    void StartHands();
    void Won();
    void Die();
    void PlayerRevive();
    void PushEnemy(Transform* who);
    void ChangeModel();

    // True when a ball object may be picked up now (no live enemy throw).
    [[nodiscard]] static bool BallIsFree(GameObject* ballObject);

private:
    void SetIK(bool on);
    void SetRightHand(float rotationWeight);
    void SetOutlines(bool on);
    void PlayRandom(const std::vector<AudioClipRef>& clips);
    Sequence EnableHands();
    Sequence ShootBallTimed();
    Sequence DieTimed();
    Sequence PushEnemyTime(TransformRef who);
};

}  // namespace rv
