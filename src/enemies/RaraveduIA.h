// One enemy of a map, on the enemy's root object. Below the root sit the
// animated character (Animator, StepSound, the navigation agent), the ragdoll
// puppet whose bodies follow it, a NearSensor trigger and the body trigger
// (RaraveduChar).
//
// Behaviour: on every physics tick the enemy stands, wanders, walks to a
// target point far from the player, fetches a resting ball that drifts into
// its sensor, turns to the player and throws when its face is on screen and
// the line to the player is clear, and celebrates when the player loses.
// Damage: ball hits, head shots, explosions, pushes, water and out zones,
// falling out of the world and losing balance; the knock-out reports to the
// match controller once.
//
// Units: scene units (metres), seconds of scaled time, degrees per second.
#pragma once

#include "platform/core/Math.h"
#include "platform/navigation/NavMeshPath.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

class Animator;
class EnemyPuppet;
class MeshRenderer;
class NavMeshAgent;
class PlayerRaravedu;
class PoolingCentral;
class Raravedu;
class RaraveduBall;
class Rigidbody;
class SpriteRenderer;

class RaraveduIA : public Component {
public:
    enum class Action {
        idle = 0,
        run = 1,
        path = 2,  // no operation enters it
        target = 3,
        dead = 4,
        loseBalance = 5,
        won = 6,
        pickBall = 7,  // no operation enters it
        withBall = 8,
        shoting = 9,
    };

    NavMeshPathStatus myPathStatus = NavMeshPathStatus::PathComplete;
    Action action = Action::idle;
    bool female = false;
    bool useBalls = true;
    float energy = 3;  // 0 at creation means "start full"
    float energyMax = 4;
    TransformRef energyBar;             // horizontal scale = energy fraction
    Ref<SpriteRenderer> energyBarBack;  // flashes on every loss
    Ref<GameObject> energyGroup;        // hidden on death
    Color colorBackHit{1, 1, 1, 1};
    Color colorBackNormal{0, 0, 0, 0.6f};
    bool useTarget = true;  // the idle timer starts target searches
    bool justStay = true;   // never switch from idle to run by chance
    bool lookPlayer = true;
    float curveRun = 0;       // degrees per second while running
    float timeRun = 1;        // idle/run countdown
    float hitMinTime = 0.2f;  // cooldown after an accepted ball hit
    float hitTime = 0;
    Ref<Raravedu> control;
    Ref<Animator> animator;
    Ref<EnemyPuppet> puppet;
    Ref<EnemyPuppet> behaviourPuppet;  // reports the balance; the puppet itself unless split
    Ref<PlayerRaravedu> playerScript;
    TransformRef player;
    TransformRef character;  // what the facing steps turn
    Ref<NavMeshAgent> nav;
    Ref<PoolingCentral> effects;
    Vec3 rel{0};
    Quat look = math::Identity();
    TransformRef front;
    TransformRef back;
    Ref<Rigidbody> pelvis;  // where the body really is
    bool changeMass = true;
    float changeMassFactor = 0.5f;
    std::vector<Ref<Rigidbody>> bodyParts;
    std::vector<Ref<GameObject>> targets;
    TransformRef target;
    float distanceOk = 2.5f;  // arrival distance, also the agent's stopping distance
    float targetDistance = 0;
    float rotationVelo = 5;  // facing fraction per second
    float timeInPath = 0;
    Vec3 lastPos{0};
    float distNav = 0;
    float navVelo = 0;
    float runAnimVelo = 1;
    Ref<GameObject> glassesObj;
    Ref<GameObject> hair01Obj;
    Ref<MeshRenderer> skinEyes1;
    Ref<MeshRenderer> skinEyes2;
    Ref<MeshRenderer> skinFace;  // also the on-screen probe of the throw
    Ref<MeshRenderer> skinBody;
    Ref<MeshRenderer> hair01;
    Ref<MeshRenderer> eyeBrows;
    MaterialPtr skinColor1;
    MaterialPtr skinColor2;
    MaterialPtr skinColor3;
    MaterialPtr hairColor1;
    MaterialPtr hairColor2;
    MaterialPtr hairColor3;
    MaterialPtr hairColor4;
    float ouchTime = 0;
    bool hasBall = false;
    TransformRef ballPos;  // hand socket
    TransformRef currentBall;
    Ref<RaraveduBall> currentBallScript;  // the last ball picked up, kept after a throw
    bool faceVisible = false;
    bool lineClear = false;
    TransformRef lineObstacle;
    float ballForce = 2;
    float extraTimer = 0;  // seconds left facing the player with a ball or a throw
    float shotTimer = 0;   // seconds to the next throw check
    uint32_t visionMask = 0;
    bool explosionEffect = false;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // Behaviour.
    void RandomVisual();
    void GoTarget();
    void SetIdle();
    void NearPlayer();
    void PlayerLose();
    void PlayerRevived();
    void EvaluateUseBall(Transform* obj);
    void PickUpBall(RaraveduBall* ball);
    void CanShoot();
    void ShootBall();
    void ShootReal();
    void DropBall();

    // Damage and knock-out.
    void AnyBallHit(const Vec3& point, float force, float hitPower, float velocity);
    void BallImpact(const Vec3& point, float force, const std::string& partName);
    void HeadShoot();
    void ExplosionHit();
    void Pushed(const Vec3& point);
    void DieWater();
    void DieOut();
    void Die();
    void EnergyLoss(float amount);
    void UpdateEnergyBar();
    void LoseBalance();
    void RegainBalance();
    void BallPassedNear();
    // A chest-hit stagger; nothing in the match starts it.
    Sequence ChestImpactAnim(bool frontImpact);

    // A muscle hit on the pelvis through the ragdoll puppet; false when there
    // is no puppet to take it.
    bool PelvisMuscleHit(float unpin, const Vec3& force, const Vec3& position);

    [[nodiscard]] bool dead() const { return action == Action::dead; }
    // Where effects on the body appear: the pelvis, or the root without one.
    [[nodiscard]] Vec3 PelvisPosition() const;

private:
    void Face(const Vec3& point, float fraction);
    void ThrowCheck();
    void WalkToTarget(float step);
    void IdleRunTimer();
    void NavDestination(const Vec3& point);
    [[nodiscard]] bool NavEnabled() const;
    [[nodiscard]] Vec3 NavPosition() const;
    [[nodiscard]] bool WalkingOrRunning() const;
    void Trigger(const char* name);
    void SetPuppetState(bool deadState);
    void HurtEffect(const Vec3& at);
    void Flash();
    void WirePuppet();

    Sequence GoTargetTime();
    Sequence EnergyLossAnim();
    Sequence AfterExplosion();
    Sequence DisableNav();
};

}  // namespace rv
