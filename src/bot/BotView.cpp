/*
 * Keeps the bot's memory of balls, targets and pads, refreshed by one Look at a time. Balls and
 * targets share a pattern: entries whose objects are gone are dropped, each object in the scene is
 * matched to its entry, and InSight decides whether that entry is updated or only marked as
 * hidden, its last sighting kept. Velocity and the start of a spell in sight are worked out from
 * what the previous Look left behind, so the times passed in must move forward. Pads skip the
 * sight test and are listed afresh.
 */
#include "bot/BotView.h"

#include "enemies/RaraveduIA.h"
#include "match/Dummy.h"
#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "match/TutorTrigger.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace rv {
namespace {

// Scenery and loose things on the default layer hide what is behind them;
// bodies, the player's capsule and thrown balls do not.
constexpr uint32_t kSightMask = layers::Mask(layers::kScenery);
// How much of the picture's edge a player does not really watch.
constexpr float kEdgeMargin = 0.03f;
// A pelvis sits at the hips; the chest is the surer mark.
const Vec3 kPelvisToChest{0, 0.3f, 0};
// Dummies are measured from their root rather than a pelvis, so these are full heights above it.
const Vec3 kDummyChest{0, 1.25f, 0};
const Vec3 kDummyHead{0, 1.62f, 0};

// Motion from two sightings, eased so one jerky frame does not dominate.
Vec3 Motion(const Vec3& before, const Vec3& now, float dt, const Vec3& previous) {
    // Two looks at the same moment give no usable interval; dividing by it would blow the speed
    // up, so the earlier estimate stands.
    if (dt <= 1e-4f) {
        return previous;
    }
    const Vec3 raw = (now - before) / dt;
    // Half old, half new: a thing at rest that starts moving at 4 m/s reads 2, then 3, then 3.5 on
    // successive looks.
    return glm::mix(previous, raw, 0.5f);
}

// The member pointer lets one search serve both the enemy and the dummy references of the same
// list. The result points into the vector, so it holds only until the next push_back or erase.
template <typename T, typename Key>
T* FindEntry(std::vector<T>& list, const Key* key, Ref<Key> T::*field) {
    for (T& e : list) {
        if ((e.*field).Get() == key) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

bool BotView::InSight(const Camera& camera, const Vec3& point, const GameObject* self) {
    const Vec3 screen = camera.WorldToScreenPoint(point);
    const Vec2 size = camera.targetSize();
    // The depth test comes with the edge tests because a point behind the eye can still project
    // inside the picture. With a width of 1000, x must lie between 30 and 970.
    if (!(screen.z > camera.nearClipPlane) || screen.x < size.x * kEdgeMargin ||
        screen.x > size.x * (1 - kEdgeMargin) || screen.y < size.y * kEdgeMargin ||
        screen.y > size.y * (1 - kEdgeMargin)) {
        return false;
    }
    const Vec3 eye = camera.transform()->position();
    RaycastHit hit;
    if (!Physics::Linecast(eye, point, hit, kSightMask)) {
        return true;
    }
    // The thing looked at may carry colliders on the scenery layer itself; a hit on one of those
    // means the line reached it.
    if (self && hit.collider &&
        hit.collider->gameObject()->transform()->IsChildOf(self->transform())) {
        return true;
    }
    // Something stands right at the point itself: what we look at is there.
    return math::Distance(hit.point, point) < 0.35f;
}

void BotView::Forget() {
    balls_.clear();
    targets_.clear();
    pads_.clear();
}

void BotView::ForgetBall(const RaraveduBall* ball) {
    // The whole entry goes, so a later sighting counts as a new ball, with a fresh firstSeenAt and
    // no velocity.
    std::erase_if(balls_, [ball](const SeenBall& b) { return b.ball.Get() == ball; });
}

void BotView::Look(Scene& scene, const Camera& camera, float now) {
    LookAtBalls(scene, camera, now);
    LookAtTargets(scene, camera, now);
    LookAtPads(scene);
}

void BotView::LookAtBalls(Scene& scene, const Camera& camera, float now) {
    std::erase_if(balls_, [](const SeenBall& b) { return !b.ball; });
    for (RaraveduBall* ball : scene.FindObjectsOfType<RaraveduBall>()) {
        GameObject* object = ball->gameObject();
        const Vec3 at = object->transform()->position();
        const bool inSight = InSight(camera, at, object);
        SeenBall* seen = FindEntry(balls_, ball, &SeenBall::ball);
        // A hidden ball keeps its last position, velocity and seenAt. One that has not been seen
        // yet gets no entry at all.
        if (!inSight) {
            if (seen) {
                seen->visible = false;
                seen->sightSince = -1;
            }
            continue;
        }
        if (!seen) {
            balls_.push_back(SeenBall{});
            seen = &balls_.back();
            seen->ball = ball;
            seen->position = at;
            seen->firstSeenAt = now;
        }
        // Must be read before the fields below are overwritten. After a gap the velocity restarts
        // from zero, since the path taken while hidden is unknown.
        const bool continuous = seen->visible && seen->seenAt >= 0;
        seen->velocity =
            continuous ? Motion(seen->position, at, now - seen->seenAt, seen->velocity) : Vec3(0);
        if (!seen->visible) {
            seen->sightSince = now;
        }
        seen->position = at;
        seen->seenAt = now;
        seen->visible = true;
        // A held ball hangs somewhere below the enemy in the hierarchy, so the parents are
        // searched. The flag is refreshed only in sight and can be out of date for a remembered
        // ball.
        seen->inEnemyHand = object->GetComponentInParent<RaraveduIA>() != nullptr;
        seen->gone = ball->ballOut;
    }
}

void BotView::LookAtTargets(Scene& scene, const Camera& camera, float now) {
    // An entry fills just one of its two references, so it is dead only when both are empty.
    std::erase_if(targets_, [](const SeenTarget& t) { return !t.enemy && !t.dummy; });
    auto see = [&](SeenTarget* seen, const Vec3& body, const Vec3& head, GameObject* self,
                   bool down, bool holdsBall) {
        // Either point is enough: a head showing above a wall counts as seeing the whole target.
        if (!InSight(camera, body, self) && !InSight(camera, head, self)) {
            seen->visible = false;
            seen->sightSince = -1;
            return;
        }
        const bool continuous = seen->visible && seen->seenAt >= 0;
        seen->velocity =
            continuous ? Motion(seen->body, body, now - seen->seenAt, seen->velocity) : Vec3(0);
        if (!seen->visible) {
            seen->sightSince = now;
        }
        seen->body = body;
        seen->head = head;
        seen->seenAt = now;
        seen->visible = true;
        seen->down = down;
        seen->holdsBall = holdsBall;
    };
    for (RaraveduIA* enemy : scene.FindObjectsOfType<RaraveduIA>()) {
        SeenTarget* seen = FindEntry(targets_, enemy, &SeenTarget::enemy);
        if (!seen) {
            targets_.push_back(SeenTarget{});
            seen = &targets_.back();
            seen->enemy = enemy;
        }
        const Vec3 body = enemy->PelvisPosition() + kPelvisToChest;
        const Vec3 head =
            enemy->skinFace ? enemy->skinFace->transform()->position() : body + Vec3(0, 0.4f, 0);
        see(seen, body, head, enemy->gameObject(), enemy->dead(), enemy->hasBall);
        // The call above returns without writing when the enemy is hidden, so until the first
        // sighting its position follows the real one. After that it stays where it was last seen.
        if (seen->seenAt < 0) {
            seen->body = body;  // never seen yet: nothing known but that it exists
            seen->head = head;
        }
    }
    for (Dummy* dummy : scene.FindObjectsOfType<Dummy>()) {
        SeenTarget* seen = FindEntry(targets_, dummy, &SeenTarget::dummy);
        if (!seen) {
            targets_.push_back(SeenTarget{});
            seen = &targets_.back();
            seen->dummy = dummy;
        }
        const Vec3 root = dummy->transform()->position();
        // A dummy not yet seen keeps body and head at zero, so seenAt must be checked before they
        // are used.
        see(seen, root + kDummyChest, root + kDummyHead, dummy->gameObject(), dummy->hit, false);
    }
}

void BotView::LookAtPads(Scene& scene) {
    pads_.clear();
    for (TutorTrigger* pad : scene.FindObjectsOfType<TutorTrigger>()) {
        // Pads that lead to no next step are left out of the list.
        if (!pad->nextStep) {
            continue;
        }
        SeenPad p;
        p.pad = pad;
        p.position = pad->transform()->position();
        // A pad that fired has switched its trigger off and changed colour.
        p.done = !pad->col || !pad->col->enabled();
        if (auto* box = pad->col.Get()) {
            // Width along x, held to at least half a metre. A pad without a box keeps the default
            // of 1 and counts as done.
            p.size = std::max(0.5f, box->bounds().size().x);
        }
        pads_.push_back(p);
    }
}

}  // namespace rv
