#include "enemies/RaraveduIA.h"

#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "presentation/PoolingCentral.h"

namespace rv {

namespace {
const Color kBarRed{1, 0, 0, 1};
const Color kBarYellow{1, 0.9215686f, 0.0156863f, 1};
}  // namespace

void RaraveduIA::Awake() {
    if (Animator* a = gameObject()->GetComponentInChildren<Animator>()) {
        animator = a;
        character = a->transform();
    } else {
        character = transform();
    }
    Scene* scene = gameObject()->scene();
    playerScript = scene->FindObjectOfType<PlayerRaravedu>();
    if (playerScript) {
        player = playerScript->transform();
    }
    control = scene->FindObjectOfType<Raravedu>();
    nav = gameObject()->GetComponentInChildren<NavMeshAgent>();
    effects = scene->FindObjectOfType<PoolingCentral>();
    if (nav) {
        nav->stoppingDistance = distanceOk;
    }
    if (energy == 0) {
        energy = energyMax;
    }
    UpdateEnergyBar();
    bodyParts.clear();
    for (Rigidbody* rb : gameObject()->GetComponentsInChildren<Rigidbody>(true)) {
        bodyParts.emplace_back(rb);
        if (changeMass) {
            rb->SetMass(rb->mass() * changeMassFactor);
        }
    }
    targets.clear();
    for (GameObject* t : scene->FindGameObjectsWithTag("Target")) {
        targets.emplace_back(t);
    }
}

void RaraveduIA::FixedUpdate() {
    if (dead()) {
        return;
    }
    const float step = Time::DeltaTime();
    if (hitMinTime > 0) {
        hitTime -= step;
    }
    for (float* t : {&ouchTime, &extraTimer, &shotTimer}) {
        if (*t > 0) {
            *t -= step;
        }
    }
    if (pelvis && pelvis->position().y < -10) {
        energy = 0;
        Die();
    }
}

Vec3 RaraveduIA::PelvisPosition() const {
    return pelvis ? pelvis->position() : transform()->position();
}

void RaraveduIA::HurtEffect(const Vec3& at) {
    if (effects) {
        PoolingCentral::Play(female ? effects->FxHitOuchFem : effects->FxHitOuch, at, Vec3(0));
    }
}

void RaraveduIA::AnyBallHit(const Vec3& point, float force, float hitPower, float velocity) {
    if (velocity < 2 || force < 3 || hitTime > 0) {
        return;
    }
    if (ouchTime <= 0) {
        ouchTime = 0.5f;
        HurtEffect(point);
    }
    EnergyLoss(hitPower);
    hitTime = hitMinTime;
}

void RaraveduIA::BallImpact(const Vec3& /*point*/, float /*force*/,
                            const std::string& /*partName*/) {
    // Reported on the first contact with each enemy; a hit changes nothing here
    // (the damage comes through AnyBallHit).
}

void RaraveduIA::HeadShoot() {
    if (control) {
        control->HeadShot();
    }
    energy = 0;
    Die();
}

void RaraveduIA::EnergyLoss(float amount) {
    energy -= amount;
    StartSequence(EnergyLossAnim());
    UpdateEnergyBar();
    if (energy <= 0) {
        Die();
    }
}

Sequence RaraveduIA::EnergyLossAnim() {
    if (energyBarBack) {
        energyBarBack->color = colorBackHit;
    }
    co_await Wait(0.5f);
    if (energyBarBack) {
        energyBarBack->color = colorBackNormal;
    }
}

void RaraveduIA::UpdateEnergyBar() {
    if (energy < 0) {
        energy = 0;
    }
    if (!energyBar) {
        return;
    }
    const float fraction = energyMax > 0 ? energy / energyMax : 0;
    energyBar->SetLocalScale({fraction, 0.12f, 1});
    if (auto* sprite = energyBar->gameObject()->GetComponent<SpriteRenderer>()) {
        if (energy <= 0.25f * energyMax) {
            sprite->color = kBarRed;
        } else if (energy <= 0.5f * energyMax) {
            sprite->color = kBarYellow;
        }
    }
}

void RaraveduIA::ExplosionHit() {
    if (ouchTime <= 0) {
        ouchTime = 0.5f;
        HurtEffect(PelvisPosition());
    }
    // The limp ragdoll of a blast comes with the puppet.
    if (!explosionEffect) {
        explosionEffect = true;
        EnergyLoss(1);
        StartSequence(AfterExplosion());
    }
}

Sequence RaraveduIA::AfterExplosion() {
    co_await Wait(Random::Range(0.5f, 1.5f) + 1.5f);
    explosionEffect = false;
}

void RaraveduIA::Pushed(const Vec3& point) {
    if (!dead()) {
        HurtEffect(point);
    }
}

void RaraveduIA::DieWater() {
    if (effects) {
        PoolingCentral::Play(effects->FxWater, PelvisPosition(), {90, 0, 0});
    }
    energy = 0;
    Die();
}

void RaraveduIA::DieOut() {
    energy = 0;
    Die();
}

void RaraveduIA::Die() {
    if (dead()) {
        return;
    }
    if (effects) {
        PoolingCentral::Play(effects->FxKnockOut, PelvisPosition() + Vec3(0, 1.3f, 0), Vec3(0));
    }
    action = Action::dead;
    if (control) {
        control->DeadEnemy(gameObject());
    }
    if (nav) {
        nav->SetEnabled(false);
    }
    if (energyGroup) {
        energyGroup->SetActive(false);
    }
    if (animator) {
        animator->SetBool("Dead", true);
    }
    for (Outline* o : gameObject()->GetComponentsInChildren<Outline>(true)) {
        o->SetEnabled(false);
    }
    if (hasBall) {
        DropBall();
    }
}

void RaraveduIA::PlayerLose() {
    if (dead()) {
        return;
    }
    if (nav && nav->isActiveAndEnabled()) {
        nav->SetDestination(nav->transform()->position());
    }
    if (animator) {
        animator->SetTrigger("Dance");
        animator->SetBool("Won", true);
    }
    action = Action::won;
}

void RaraveduIA::PlayerRevived() {
    if (dead()) {
        return;
    }
    if (animator) {
        animator->SetBool("Won", false);
        animator->SetTrigger("Reset");
    }
    action = Action::idle;
}

void RaraveduIA::NearPlayer() {
    // The target search that walks away from the player belongs to the
    // enemy behaviour, which this enemy does not have yet.
}

bool RaraveduIA::PelvisMuscleHit(float /*unpin*/, const Vec3& /*force*/, const Vec3& /*position*/) {
    return false;
}

void RaraveduIA::DropBall() {
    hasBall = false;
    if (currentBallScript) {
        currentBallScript->DropByIA();
    }
}

}  // namespace rv
