// One dodgeball. It takes its kind when created (model, mass, explosive
// flag; the hit power is shared through GameManager), flies without gravity
// from a throw until its first contact, decides on every contact what it
// struck (head shot on the first contact only, enemy hits, the player hurt
// only by a live enemy throw), explodes a frame after the first contact when
// explosive, and is counted out of play once when it enters an out or water
// zone or explodes.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <vector>

namespace rv {

class Collider;
class NavMeshObstacle;
class PoolingCentral;
class Raravedu;
class RaraveduIA;
class Rigidbody;

class RaraveduBall : public Component {
public:
    int specialBall = 0;  // a fixed ball kind; 0 means the kind the player chose
    int typeNum = 0;
    bool explosive = false;
    float explosionForce = 10;
    float explosionRadius = 5;
    Ref<Raravedu> control;
    Ref<Rigidbody> rb;
    Ref<PoolingCentral> effects;
    Ref<NavMeshObstacle> obstacle;
    bool ballOut = false;
    bool firstHit = false;
    Ref<GameObject> firstHitObject;
    int hitCount = 0;
    Ref<GameObject> sound;     // flight sound, on from launch for 1 s
    Ref<GameObject> launchFx;  // trail, on from launch to the first contact
    Ref<RaraveduIA> lastEnemy;
    Ref<RaraveduIA> enemyHit;
    std::vector<Ref<GameObject>> ballsModels;  // one per ball kind
    bool isAvailable = true;                   // an enemy may pick it up
    Ref<Collider> col;
    Ref<RaraveduIA> shotBy;  // the enemy whose throw is live

    void Awake() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider* other) override;

    void BallUpdate();
    void Launch();
    void PickedByIA();
    void ShootByIA(const Vec3& direction, float force);
    void DropByIA();
    void EnableOutline();
    void DisableOutline();
    void StopFx();
    void StopSound();
    void ObstacleEnabled();

private:
    void Spin();
    void ShowModel(int kind);
    void SetObstacle(bool on);
    void PlayFx(bool bodyHit, const Vec3& at);
    void ExplosionPush(Rigidbody* body, const Vec3& centre) const;
    Sequence ExplodeTime();
    Sequence ReleaseBallEnemy();

    bool launched_ = false;  // thrown at least once since the map placed it
};

}  // namespace rv
