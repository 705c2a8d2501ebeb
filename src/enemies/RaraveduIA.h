// One enemy of a map, on the enemy's root object. This holds the enemy's
// fields and the damage side (ball hits, head shots, explosions, pushes,
// water and out zones, the knock-out that reports to the match controller).
// The walking, fetching and throwing behaviour and the ragdoll puppet come
// with the enemy behaviour work; until then an enemy stands where it was
// placed, and the operations that belong to that behaviour are marked below.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <string>
#include <vector>

namespace rv {

class Animator;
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
        path = 2,
        target = 3,
        dead = 4,
        loseBalance = 5,
        won = 6,
        pickBall = 7,
        withBall = 8,
        shoting = 9,
    };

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
    bool useTarget = true;
    bool justStay = true;
    bool lookPlayer = true;
    float curveRun = 0;
    float timeRun = 1;
    float hitMinTime = 0.2f;  // cooldown after an accepted ball hit
    float hitTime = 0;
    Ref<Raravedu> control;
    Ref<Animator> animator;
    Ref<PlayerRaravedu> playerScript;
    TransformRef player;
    TransformRef character;
    Ref<NavMeshAgent> nav;
    Ref<PoolingCentral> effects;
    TransformRef front;
    TransformRef back;
    Ref<Rigidbody> pelvis;  // where the body really is
    bool changeMass = true;
    float changeMassFactor = 0.5f;
    std::vector<Ref<Rigidbody>> bodyParts;
    std::vector<Ref<GameObject>> targets;
    TransformRef target;
    float distanceOk = 2.5f;
    float rotationVelo = 5;
    float ouchTime = 0;
    bool hasBall = false;
    TransformRef ballPos;
    TransformRef currentBall;
    Ref<RaraveduBall> currentBallScript;
    float ballForce = 2;
    float extraTimer = 0;
    float shotTimer = 0;
    bool explosionEffect = false;

    void Awake() override;
    void FixedUpdate() override;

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

    // The match's end and the player's revive.
    void PlayerLose();
    void PlayerRevived();
    // The player touched the body: with the behaviour, a walk away from it.
    void NearPlayer();
    void DropBall();
    // A muscle hit on the pelvis through the ragdoll puppet; false when the
    // pelvis has no puppet to take it (this enemy has none yet).
    bool PelvisMuscleHit(float unpin, const Vec3& force, const Vec3& position);

    [[nodiscard]] bool dead() const { return action == Action::dead; }
    // Where effects on the body appear: the pelvis, or the root without one.
    [[nodiscard]] Vec3 PelvisPosition() const;

private:
    Sequence EnergyLossAnim();
    Sequence AfterExplosion();
    void HurtEffect(const Vec3& at);
};

}  // namespace rv
