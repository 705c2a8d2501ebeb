/*
 * Runs one ball from setup through throws and contacts to leaving play. Awake finds its partners
 * in the scene and BallUpdate applies the ball kind. A throw begins with Launch or, for an enemy,
 * ShootByIA; both clear firstHit, hitCount and lastEnemy, so OnCollisionEnter treats the next
 * contact as a first one. That handler passes results on to RaraveduIA, Dummy and Raravedu, and
 * may start ExplodeTime. ExplodeTime and OnTriggerEnter share ballOut, so the referee hears of the
 * loss once.
 */
#include "match/RaraveduBall.h"

#include "enemies/RaraveduIA.h"
#include "match/BlastReach.h"
#include "match/Dummy.h"
#include "match/Raravedu.h"
#include "match/SceneNames.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/fracture/FractureChunk.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"
#include "platform/scene/Scene.h"
#include "presentation/PoolingCentral.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"

#include <string_view>

namespace rv {
namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The first contact point, or the ball's own position for a contact without points.
Vec3 FirstPoint(const Collision& c, const Vec3& fallback) {
    return c.contacts.empty() ? fallback : c.contacts.front().point;
}

}  // namespace

void RaraveduBall::Awake() {
    Scene* scene = gameObject()->scene();
    control = scene->FindObjectOfType<Raravedu>();
    effects = scene->FindObjectOfType<PoolingCentral>();
    rb = GetComponent<Rigidbody>();
    obstacle = GetComponent<NavMeshObstacle>();
    col = GetComponent<Collider>();
    transform()->SetEulerAngles({static_cast<float>(Random::Range(0, 360)),
                                 static_cast<float>(Random::Range(0, 360)),
                                 static_cast<float>(Random::Range(0, 360))});
    // Must come after the lookups above, because BallUpdate writes the mass through rb and skips
    // it when rb is null.
    BallUpdate();
}

// Switches every model off before turning one on, so at most one shows. An index outside
// ballsModels, or an empty slot, leaves the ball with no visible model.
void RaraveduBall::ShowModel(int kind) {
    for (const Ref<GameObject>& model : ballsModels) {
        if (model) {
            model->SetActive(false);
        }
    }
    if (kind >= 0 && kind < static_cast<int>(ballsModels.size()) && ballsModels[kind]) {
        ballsModels[kind]->SetActive(true);
    }
}

void RaraveduBall::BallUpdate() {
    const std::vector<BallInfo>& kinds = Balls::Shared().balls;
    const int count = static_cast<int>(kinds.size());
    // A special ball keeps its kind to itself: this branch returns before the shared GameManager
    // values are written. With three kinds, a specialBall of 5 or -1 logs a warning and becomes
    // kind 0.
    if (specialBall != 0) {
        int kind = specialBall;
        if (kind < 0 || kind >= count) {
            LogWarning("<BALL> ", gameObject()->name(), ": special ball kind ", kind,
                       " is not in the ball list; using kind 0");
            kind = 0;
        }
        ShowModel(kind);
        typeNum = kind;
        if (rb && count > 0) {
            rb->SetMass(kinds[kind].mass);
        }
        // The count is tested again because the fallback to kind 0 is no valid index when the list
        // is empty.
        explosive = count > 0 && kinds[kind].explosive;
        return;
    }
    int kind = GameManager::ballOption;
    if (kind < 0 || kind >= count) {
        LogWarning("<BALL> chosen ball kind ", kind, " is not in the ball list; using kind 0");
        kind = 0;
    }
    ShowModel(kind);
    typeNum = kind;
    // With an empty list the model and typeNum are still set to 0, but nothing may be read from
    // kinds, so mass and shared values keep what they had.
    if (count == 0) {
        return;
    }
    GameManager::ballHitPower = kinds[kind].hitPower;
    if (rb) {
        rb->SetMass(kinds[kind].mass);
    }
    explosive = kinds[kind].explosive;
    GameManager::ballExplosive = explosive;
}

void RaraveduBall::SetObstacle(bool on) {
    if (obstacle) {
        obstacle->SetEnabled(on);
    }
}

void RaraveduBall::Spin() {
    if (rb) {
        rb->AddRelativeTorque({static_cast<float>(Random::Range(200, 600)), 0,
                               static_cast<float>(Random::Range(100, 300))},
                              ForceMode::Force);
    }
}

// Puts the ball in the thrown state. Clearing shotBy matters: a ball an enemy threw earlier would
// otherwise still be able to hurt the player. The obstacle goes off for the flight and returns
// through ObstacleEnabled, 2 seconds after the first contact, unless the ball explodes.
void RaraveduBall::Launch() {
    launched_ = true;
    shotBy = nullptr;
    EnableOutline();
    if (sound) {
        sound->SetActive(true);
    }
    if (launchFx) {
        launchFx->SetActive(true);
    }
    firstHit = false;
    hitCount = 0;
    lastEnemy = nullptr;
    SetObstacle(false);
    Invoke("StopSound", 1.0f, &RaraveduBall::StopSound);
    Spin();
}

void RaraveduBall::PlayFx(bool bodyHit, const Vec3& at) {
    if (effects) {
        PoolingCentral::Play(bodyHit ? effects->FxBodyHit : effects->FxBallHit, at, Vec3(0));
    }
}

void RaraveduBall::OnCollisionEnter(const Collision& collision) {
    GameObject* struck = collision.gameObject;
    if (!struck) {
        return;
    }
    if (rb) {
        rb->SetUseGravity(true);  // a throw flies straight until here
    }
    ++hitCount;
    // Impact is the closing speed of the two bodies. A relative velocity of (0, 9, 12) gives
    // exactly 15, which is not above the enemy threshold of 15 and plays no body effect, yet would
    // pass the 7 needed against scenery.
    const float impact = math::Length(collision.relativeVelocity);
    const Vec3 point = FirstPoint(collision, transform()->position());

    if (!firstHit) {
        StopFx();
        firstHit = true;
        firstHitObject = struck;
        RaraveduIA* owner = struck->GetComponentInParent<RaraveduIA>();
        if (!launched_) {
            // A ball settling where the map placed it has not been thrown:
            // it neither head-shoots nor explodes.
            Log("<b><BALL> first hit: ", struck->name(), "</b>");
            Invoke("ObstacleEnabled", 2.0f, &RaraveduBall::ObstacleEnabled);
        } else if (Contains(struck->name(), "Head") && owner) {
            Log("<b><BALL> first hit: HEADSHOT! </b>");
            owner->HeadShoot();
        } else {
            Log("<b><BALL> first hit: ", struck->name(), "</b>");
        }
        // An exploding ball gets no delayed obstacle, since ExplodeTime ends by deactivating it.
        if (launched_ && explosive) {
            StartSequence(ExplodeTime());
        } else if (launched_) {
            Invoke("ObstacleEnabled", 2.0f, &RaraveduBall::ObstacleEnabled);
        }
    }

    const bool enemyLayer = struck->layer() == layers::kEnemy;
    if (enemyLayer && !struck->CompareTag(tags::kDummy)) {
        enemyHit = struck->GetComponentInParent<RaraveduIA>();
        // BallImpact is skipped when the ball touches the same enemy twice running, for example
        // several body parts in one tumble. Touching scenery in between does not reset this;
        // another enemy or a new throw does. AnyBallHit below has no such filter.
        if ((!lastEnemy || lastEnemy != enemyHit) && enemyHit) {
            enemyHit->BallImpact(point, impact, struck->name());
            if (impact > 15) {
                PlayFx(true, point);
            }
        }
        if (enemyHit) {
            if (enemyHit == shotBy) {
                Log("<<<<<< BALL >>>>> SHOT BY == HIT");
            } else {
                const float speed = rb ? math::Length(rb->velocity()) : 0.0f;
                enemyHit->AnyBallHit(transform()->position(), impact, GameManager::ballHitPower,
                                     speed);
            }
        }
        lastEnemy = enemyHit;
    } else if (enemyLayer) {
        Log("<BALL> >> DUMMY HIT !");
        PlayFx(true, point);
        if (Dummy* dummy = struck->GetComponentInParent<Dummy>()) {
            // The flag is read before DummyHit runs, so only a dummy not yet marked as hit is
            // reported to the tutorial.
            if (!dummy->hit && control) {
                control->TutorDummyHit();
            }
            dummy->DummyHit();
        }
    } else if (struck->layer() == layers::kPlayer) {
        // shotBy is set only while an enemy throw is live, so a ball the player launched, or one
        // lying about, does no damage on touching the player.
        if (shotBy) {
            PlayFx(false, point);
            if (control) {
                control->PlayerDamage();
            }
        }
    } else if (impact > 7) {
        PlayFx(false, point);
    }
}

void RaraveduBall::ExplosionPush(Rigidbody* body, const Vec3& centre) const {
    if (body) {
        body->AddExplosionForce(explosionForce, centre, explosionRadius, 5,
                                ForceMode::VelocityChange);
    }
}

// The first wait lets the contact that started the blast finish its ordinary hit handling. The
// ball is then made kinematic, so it stays put while its position serves as the blast centre.
Sequence RaraveduBall::ExplodeTime() {
    co_await EndOfFrame();
    if (rb) {
        rb->SetIsKinematic(true);
    }
    const Vec3 centre = transform()->position();
    if (effects) {
        PoolingCentral::Play(effects->FxExplosion, centre, {90, 0, 0});
    }
    // Everything within 6 of the ball and in the column above it.
    for (const Ref<Collider>& c : BlastReach(centre, 6.0f)) {
        if (!c) {
            continue;  // gone in an earlier reaction of this blast
        }
        GameObject* o = c->gameObject();
        if (o->layer() == layers::kEnemy && IsBlastPart(o->name())) {
            // Dummies skip ExplosionHit but are still pushed below like other blast parts.
            if (!o->CompareTag(tags::kDummy)) {
                if (RaraveduIA* enemy = o->GetComponentInParent<RaraveduIA>()) {
                    enemy->ExplosionHit();
                }
            }
            ExplosionPush(c->attachedRigidbody(), centre);
        } else if (o->layer() == layers::kPlayer) {
            if (shotBy) {
                if (control) {
                    control->PlayerDamage();
                }
                Log("<<BALL>> EXPLO - HIT -> PLAYER : ", o->name());
            } else {
                Log("<<BALL>> EXPLO -> PLAYER NO DAMAGE!: ", o->name());
            }
        }
        // The hit and damage calls above may have destroyed this object, so the reference is
        // tested again before o and c are used.
        if (!c) {
            continue;
        }
        if (o->CompareTag(tags::kMove)) {
            ExplosionPush(c->attachedRigidbody(), centre);
        } else if (o->CompareTag(tags::kBreak)) {
            if (auto* chunk = o->GetComponentInParent<FractureChunk>()) {
                chunk->Impact(centre, explosionForce, explosionRadius, true);
            }
        } else if (o->CompareTag(tags::kExplosive)) {
            o->SendMessage("Explode");  // explosions chain
        }
    }
    // Skipped when the ball already went out through a zone. Setting ballOut afterwards also keeps
    // a later trigger from reporting it again.
    if (!ballOut && control) {
        control->BallOut();
    }
    ballOut = true;
    co_await EndOfFrame();
    gameObject()->SetActive(false);
}

void RaraveduBall::OnTriggerEnter(Collider* other) {
    GameObject* zone = other ? other->gameObject() : nullptr;
    if (!zone || !(zone->CompareTag(tags::kOut) || zone->CompareTag(tags::kWater))) {
        return;
    }
    // A ball that crosses an out zone and then water is reported once, but the water drag and
    // splash still apply on the second entry. Nothing in this class clears ballOut again.
    if (!ballOut && control) {
        control->BallOut();
    }
    if (zone->CompareTag(tags::kWater)) {
        if (rb) {
            rb->SetDrag(5);
            rb->SetAngularDrag(1);
        }
        if (effects) {
            PoolingCentral::Play(effects->FxWater, transform()->position(), {90, 0, 0});
        }
    }
    ballOut = true;
    DisableOutline();
}

// With the collider off the carried ball touches nothing, and isAvailable keeps other enemies from
// choosing it. ShootByIA or DropByIA must follow to bring it back into play.
void RaraveduBall::PickedByIA() {
    gameObject()->SetLayer(layers::kEnemy);
    if (col) {
        col->SetEnabled(false);
    }
    isAvailable = false;
    SetObstacle(false);
}

// Launches a carried ball. The force is applied as a velocity change, so mass does not matter: a
// unit direction with force 20 adds 20 metres a second. This does not set shotBy, so the throw can
// hurt the player only if the thrower is already stored there.
void RaraveduBall::ShootByIA(const Vec3& direction, float force) {
    launched_ = true;
    gameObject()->SetLayer(layers::kFreeBall);
    isAvailable = true;
    SetObstacle(true);
    if (rb) {
        rb->AddForce(direction * force, ForceMode::VelocityChange);
        rb->SetUseGravity(false);
    }
    firstHit = false;
    hitCount = 0;
    lastEnemy = nullptr;
    Spin();
    StartSequence(ReleaseBallEnemy());
}

Sequence RaraveduBall::ReleaseBallEnemy() {
    // The collider stays off for this frame and the next physics tick, so the
    // ball leaves its thrower's hand without touching it.
    co_await EndOfFrame();
    co_await NextPhysicsTick();
    if (col) {
        col->SetEnabled(true);
    }
    if (rb) {
        rb->SetUseGravity(true);
    }
    // The throw stays live for one second after the collider returns; then shotBy is cleared and
    // the ball can no longer hurt the player.
    co_await Wait(1.0f);
    shotBy = nullptr;
}

// Undoes the carried state without a throw: the ball leaves its parent, physics moves it again,
// and it can be picked up at once. Clearing shotBy makes it harmless to the player.
void RaraveduBall::DropByIA() {
    transform()->SetParent(nullptr, true);
    if (rb) {
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
        rb->SetIsKinematic(false);
    }
    gameObject()->SetLayer(layers::kFreeBall);
    if (col) {
        col->SetEnabled(true);
    }
    isAvailable = true;
    SetObstacle(true);
    shotBy = nullptr;
}

void RaraveduBall::EnableOutline() {
    for (Outline* o : gameObject()->GetComponentsInChildren<Outline>(true)) {
        o->SetEnabled(true);
    }
}

void RaraveduBall::DisableOutline() {
    for (Outline* o : gameObject()->GetComponentsInChildren<Outline>(true)) {
        o->SetEnabled(false);
    }
}

void RaraveduBall::StopFx() {
    if (launchFx) {
        launchFx->SetActive(false);
    }
}

void RaraveduBall::StopSound() {
    if (sound) {
        sound->SetActive(false);
    }
}

void RaraveduBall::ObstacleEnabled() {
    SetObstacle(true);
}

}  // namespace rv
