/*
 * Turns a hard contact, an "Explode" message or another prop's blast into one delayed explosion.
 * Each of these goes through Explode, which starts ExplodeTime; that sequence waits for the end of
 * the frame, sets exploded_ and runs Blast over the colliders found by BlastReach. Blast may call
 * Explode on other props and on this one, so the flag has to be set before the sweep.
 */
#include "match/ExplosiveObject.h"

#include "enemies/RaraveduIA.h"
#include "match/BlastReach.h"
#include "match/Raravedu.h"
#include "match/SceneNames.h"
#include "platform/core/Log.h"
#include "platform/fracture/FractureChunk.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "presentation/PoolingCentral.h"

#include <string_view>
#include <vector>

namespace rv {
void ExplosiveObject::Awake() {
    AddMessage("Explode", [this] { Explode(); });
}

void ExplosiveObject::Start() {
    Scene* scene = gameObject()->scene();
    effects = scene->FindObjectOfType<PoolingCentral>();
    control = scene->FindObjectOfType<Raravedu>();
}

void ExplosiveObject::OnCollisionEnter(const Collision& collision) {
    if (math::Length(collision.relativeVelocity) > kHardHit) {
        Explode();
    }
}

void ExplosiveObject::Explode() {
    // Several sequences can be started before the first one blasts, as exploded_ is still false
    // until then; ExplodeTime therefore checks it again after its wait.
    if (!exploded_ && gameObject()->activeInHierarchy()) {
        StartSequence(ExplodeTime());
    }
}

Sequence ExplosiveObject::ExplodeTime() {
    co_await EndOfFrame();
    if (exploded_) {
        co_return;  // an earlier sequence has blasted already
    }
    exploded_ = true;
    Blast();
    co_await EndOfFrame();
    gameObject()->SetActive(false);
}

void ExplosiveObject::Push(Collider* c, const Vec3& centre) const {
    if (Rigidbody* body = c->attachedRigidbody()) {
        // VelocityChange ignores mass, so light and heavy bodies at the same distance gain the
        // same speed.
        body->AddExplosionForce(explosionForce, centre, explosionRadius, kUpwardsModifier,
                                ForceMode::VelocityChange);
    }
}

void ExplosiveObject::Blast() {
    const Vec3 centre = transform()->position();
    Log("<EXPLOSIVE> ", gameObject()->name(), " explodes");
    if (effects) {
        PoolingCentral::Play(effects->FxBigExplosion, centre, {90, 0, 0});
    }
    for (const Ref<Collider>& c : BlastReach(centre, kBlastRadius)) {
        if (!c) {
            continue;  // gone in an earlier reaction of this blast
        }
        GameObject* o = c->gameObject();
        if (o->layer() == layers::kEnemy && IsBlastPart(o->name())) {
            // A dummy's parts skip the enemy reaction but still get the push.
            if (!o->CompareTag(tags::kDummy)) {
                if (RaraveduIA* enemy = o->GetComponentInParent<RaraveduIA>()) {
                    enemy->ExplosionHit();
                }
            }
            // Tested again because ExplosionHit may have destroyed the collider.
            if (c) {
                Push(c.Get(), centre);
            }
        } else if (o->layer() == layers::kPlayer && control) {
            control->PlayerDamage();
        }
        // o is a raw pointer taken from the collider, so it must not be touched once c reads
        // empty.
        if (!c) {
            continue;
        }
        if (o->CompareTag(tags::kMove)) {
            Push(c.Get(), centre);
        } else if (o->CompareTag(tags::kBreak)) {
            if (auto* chunk = o->GetComponentInParent<FractureChunk>()) {
                chunk->Impact(centre, explosionForce, explosionRadius, true);
            }
        } else if (o->CompareTag(tags::kExplosive)) {
            if (auto* other = o->GetComponentInParent<ExplosiveObject>()) {
                other->Explode();  // a chain: that one blasts a frame later
            }
        }
    }
}

}  // namespace rv
