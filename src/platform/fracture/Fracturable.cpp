/*
 * Decides which pieces of a breakable object come loose when it is hit. The pieces are gathered
 * once, and a graph of which ones touch is built from their boxes at that moment. An impact first
 * frees the pieces in reach, then walks the graph from the intact supports and frees what can no
 * longer be reached, and last sends the break message. chunks_ and neighbours_ share their
 * indices, so neither may be reordered or shortened alone.
 */
#include "platform/fracture/Fracturable.h"

#include "platform/core/Log.h"
#include "platform/fracture/FractureChunk.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// Pieces closer than this along every axis touch.
constexpr float kTouching = 0.01f;

// A zero half size marks a piece without a box collider, which gets no neighbours.
struct LocalBox {
    Vec3 center{0};
    Vec3 half{0};
};

}  // namespace

void Fracturable::Start() {
    Collect();
}

// Runs once, from Start() or from the first call that needs the pieces; pieces added later are not
// picked up.
void Fracturable::Collect() {
    if (collected_) {
        return;
    }
    collected_ = true;
    for (FractureChunk* c : gameObject()->GetComponentsInChildren<FractureChunk>(true)) {
        // Skips pieces that belong to another Fracturable nested below this one.
        if (c->owner() == this) {
            chunks_.emplace_back(c);
        }
    }
    FindNeighbours();
}

void Fracturable::FindNeighbours() {
    // Boxes in this object's frame, as the pieces lie while intact.
    const Transform* root = transform();
    // Only the root's rotation is undone, not its scale, so centres stay in world units like the
    // half sizes and kTouching.
    const Quat toLocal = glm::inverse(root->rotation());
    std::vector<LocalBox> boxes(chunks_.size());
    for (size_t i = 0; i < chunks_.size(); ++i) {
        const FractureChunk* c = chunks_[i].Get();
        const auto* box = c ? c->GetComponent<BoxCollider>() : nullptr;
        if (!box) {
            continue;
        }
        const Transform* t = c->transform();
        boxes[i].center = toLocal * (t->TransformPoint(box->center()) - root->position());
        boxes[i].half = glm::abs(box->size() * t->lossyScale()) * 0.5f;
    }
    neighbours_.assign(chunks_.size(), {});
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            // Free space between the two boxes on each axis, negative where they overlap. Two
            // pieces 0.4 wide with centres 0.4 apart give 0.4 - 0.2 - 0.2 = 0 and touch.
            const Vec3 gap =
                glm::abs(boxes[i].center - boxes[j].center) - boxes[i].half - boxes[j].half;
            if (gap.x <= kTouching && gap.y <= kTouching && gap.z <= kTouching &&
                boxes[i].half != Vec3(0) && boxes[j].half != Vec3(0)) {
                neighbours_[i].push_back(static_cast<int>(j));
                neighbours_[j].push_back(static_cast<int>(i));
            }
        }
    }
}

std::vector<FractureChunk*> Fracturable::chunks() {
    Collect();
    std::vector<FractureChunk*> out;
    for (const auto& c : chunks_) {
        // Pieces destroyed since collection leave an empty reference in chunks_, which keeps the
        // indices valid; callers get only the live ones.
        if (FractureChunk* p = c.Get()) {
            out.push_back(p);
        }
    }
    return out;
}

int Fracturable::chunkCount() {
    Collect();
    int n = 0;
    for (const auto& c : chunks_) {
        n += c ? 1 : 0;
    }
    return n;
}

int Fracturable::freeChunkCount() {
    Collect();
    int n = 0;
    for (const auto& c : chunks_) {
        n += c && c->isFree() ? 1 : 0;
    }
    return n;
}

// Returns the pieces freed by reach plus those that fell for lack of support. Pieces that were
// already free may be pushed but are not counted.
int Fracturable::Impact(const Vec3& point, float force, float radius, bool alsoFreeChunks) {
    if (!math::IsFinite(point) || !std::isfinite(force) || !std::isfinite(radius) || radius < 0) {
        if (!loggedBadImpact_) {
            loggedBadImpact_ = true;
            LogWarning("fracture: impact on '", gameObject()->name(),
                       "' with values that are not numbers or a negative radius ignored");
        }
        return 0;
    }
    Collect();
    int freed = 0;
    for (const auto& ref : chunks_) {
        FractureChunk* c = ref.Get();
        const Collider* collider = c ? c->GetComponent<Collider>() : nullptr;
        if (!collider || math::Distance(point, collider->ClosestPoint(point)) > radius) {
            continue;
        }
        // Must come before the push: freeing ends the kinematic state, so the explosion then acts
        // on a moving body.
        const bool freedNow = c->Free();
        if (!freedNow && !alsoFreeChunks) {
            continue;
        }
        freed += freedNow ? 1 : 0;
        if (Rigidbody* rb = c->body()) {
            rb->AddExplosionForce(force, point, radius, 0, ForceMode::VelocityChange);
        }
    }
    // When only loose pieces were pushed, the supports are unchanged, so there is nothing to
    // recheck or announce.
    if (freed == 0) {
        return 0;
    }
    freed += FreeUnsupported();
    if (!breakMessage.empty()) {
        gameObject()->SendMessage(breakMessage);
    }
    return freed;
}

// Flood fill from the intact supports through intact neighbours. In a row of three held only at
// the first, freeing the middle one leaves the third unreached, so it falls, without a push.
int Fracturable::FreeUnsupported() {
    std::vector<int> open;
    std::vector<bool> held(chunks_.size(), false);
    for (size_t i = 0; i < chunks_.size(); ++i) {
        const FractureChunk* c = chunks_[i].Get();
        if (c && c->support && !c->isFree()) {
            held[i] = true;
            open.push_back(static_cast<int>(i));
        }
    }
    // An empty list alone is not enough to stop: if there are supports but all have been freed,
    // the remaining pieces must fall.
    if (open.empty() && std::none_of(chunks_.begin(), chunks_.end(),
                                     [](const auto& c) { return c && c->support; })) {
        return 0;  // nothing is a support: pieces hold where they are
    }
    while (!open.empty()) {
        const int i = open.back();
        open.pop_back();
        for (int j : neighbours_[static_cast<size_t>(i)]) {
            const FractureChunk* c = chunks_[static_cast<size_t>(j)].Get();
            if (c && !c->isFree() && !held[static_cast<size_t>(j)]) {
                // Marked when queued, not when visited, so a piece enters the list at most once.
                held[static_cast<size_t>(j)] = true;
                open.push_back(j);
            }
        }
    }
    int freed = 0;
    for (size_t i = 0; i < chunks_.size(); ++i) {
        FractureChunk* c = chunks_[i].Get();
        if (c && !held[i] && c->Free()) {
            ++freed;
        }
    }
    return freed;
}

}  // namespace rv
