/*
 * Turns the contact points and overlaps of a physics step into enter and exit callbacks. Collect
 * merges a pair's points into one step pair, compares the step pairs with those that persist in
 * pairs_, and queues events; Deliver later walks the queue and calls the components. Forget drops
 * a collider's pairs and may run inside a callback, because it only queues its exits. The points
 * of queued collisions lie in the shared contacts_, so that is emptied only together with events_.
 */
#include "platform/physics/detail/ContactTracker.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/Delivery.h"
#include "platform/physics/detail/PhysicsObject.h"
#include "platform/physics/detail/TriggerDispatcher.h"

#include <algorithm>

namespace rv::detail {
namespace {

// A solid pair begins when its shapes touch (or the solver pushed them apart
// this step) and lasts while they stay within a centimetre.
constexpr float kHoldDistance = 0.01f;
// A trigger pair begins on overlap and lasts while within half a centimetre.
constexpr float kTriggerHoldDistance = 0.005f;
// A solid pair ends only after this many steps without holding: Bullet drops
// and rebuilds a compound child's contact when the two only just touch, and
// a resting body must not report a fresh contact each time it does.
constexpr uint64_t kSolidGraceSteps = 2;

// The smaller id goes into the high half, so both orders give one key: ids 7 and 3, or 3 and 7,
// give 3 << 32 | 7.
uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

// For a dynamic body this is the velocity saved before the step, not Bullet's current one, which
// the contact may already have changed. A standalone object takes the velocity of its body, or
// else of the in-world controller that owns its collider; with neither it counts as still.
Vec3 VelocityOf(const PhysicsObject& o) {
    switch (o.kind) {
        case HomeKind::Body:
            return o.dynamic ? o.body->preStepVelocity : ToRv(o.body->body->getLinearVelocity());
        case HomeKind::Controller:
            return ToRv(static_cast<const btRigidBody*>(o.object)->getLinearVelocity());
        case HomeKind::Standalone:
            if (o.body) {
                return VelocityOf(o.body->obj);
            }
            if (o.single && o.single->ownerController) {
                const ColliderState* cc = o.single->ownerController->physicsState();
                if (cc && cc->obj.inWorld) {
                    return VelocityOf(cc->obj);
                }
            }
            return Vec3(0);
        case HomeKind::None:
            break;
    }
    return Vec3(0);
}

// Receivers of a collider's callbacks: its own object, then its body's
// object when that is another one.
template <typename Fn>
void CallReceivers(Collider* self, Fn&& fn) {
    // Both objects are looked up before the first callback, since a callback may destroy the
    // collider.
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->attachedRigidbody();
    GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
    CallComponents(own, fn);
    if (bodyObject && bodyObject != own) {
        CallComponents(bodyObject, fn);
    }
}

Collision DescribeOther(Collider* other, const Vec3& relativeVelocity,
                        std::vector<ContactPoint> contacts) {
    Collision c;
    c.collider = other;
    c.rigidbody = other->attachedRigidbody();
    // Names the body's object where there is a body, so a hit on a child collider reports the
    // whole body, while `collider` still tells which part was touched.
    c.gameObject = c.rigidbody ? c.rigidbody->gameObject() : other->gameObject();
    c.transform = c.gameObject->transform();
    c.relativeVelocity = relativeVelocity;
    c.contacts = std::move(contacts);
    return c;
}

}  // namespace

// Open addressing with linear probing: returns the slot that holds the key, or the first free one.
// A slot with an old stamp counts as free, so raising slotStamp_ empties the table without
// touching it. The mask needs a power-of-two size, and the loop is sure to end because StepPairOf
// keeps the table at most half full.
size_t ContactTracker::StepSlotOf(uint64_t key) const {
    const size_t mask = stepSlots_.size() - 1;
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (stepSlots_[i].stamp == slotStamp_ && stepSlots_[i].key != key) {
        i = (i + 1) & mask;
    }
    return i;
}

// Doubles the table, starting at 64 slots, and re-enters the current step pairs, whose places
// depend on the size. When Collect calls it after the stamp wraps, stepPairs_ is already empty and
// nothing is re-entered.
void ContactTracker::GrowStepSlots() {
    stepSlots_.assign(std::max<size_t>(64, stepSlots_.size() * 2), StepSlot{});
    slotStamp_ = 1;
    for (size_t i = 0; i < stepPairs_.size(); ++i) {
        stepSlots_[StepSlotOf(stepPairs_[i].key)] = {stepPairs_[i].key, static_cast<uint32_t>(i),
                                                     slotStamp_};
    }
}

ContactTracker::StepPair& ContactTracker::StepPairOf(ColliderState* a, ColliderState* b,
                                                     bool trigger, const Objects& objects,
                                                     size_t& index) {
    const uint64_t key = PairKey(a->id, b->id);
    // Growing comes before the lookup because it would invalidate the slot reference. With 64
    // slots, the 33rd pair gives (32 + 1) * 2 = 66 and doubles the table.
    if ((stepPairs_.size() + 1) * 2 > stepSlots_.size()) {
        GrowStepSlots();
    }
    StepSlot& slot = stepSlots_[StepSlotOf(key)];
    if (slot.stamp != slotStamp_) {
        slot = {key, static_cast<uint32_t>(stepPairs_.size()), slotStamp_};
        StepPair sp;
        sp.key = key;
        // Points into pairs_, and Collect still writes through it after adding new pairs, so that
        // container must keep its elements at fixed addresses.
        sp.known = FindPair(key);
        sp.a = a;
        sp.b = b;
        sp.trigger = trigger;
        if (!sp.known) {  // only a new pair's enter reports it
            sp.relativeVelocityA = VelocityOf(*objects.b) - VelocityOf(*objects.a);
        }
        stepPairs_.push_back(sp);
    }
    // Points refer to their pair by this index, because the returned reference lasts only until
    // the next pair is added.
    index = slot.index;
    return stepPairs_[index];
}

ContactTracker::Pair* ContactTracker::FindPair(uint64_t key) {
    auto found = pairs_.find(key);
    return found != pairs_.end() ? &found->second : nullptr;
}

void ContactTracker::Note(ColliderState* a, ColliderState* b, const btManifoldPoint& pt,
                          bool aIsBody0, bool trigger, const Objects& objects) {
    size_t index = 0;
    StepPair& sp = StepPairOf(a, b, trigger, objects, index);
    const float distance = pt.getDistance();
    if (trigger) {
        // Flags gather over the pair's points, so one close point is enough. Beginning is stricter
        // than holding, which stops flicker at the surface: a trigger point at distance 0.003
        // keeps a pair alive but cannot start one.
        sp.begins = sp.begins || distance < 0;
        sp.holds = sp.holds || distance < kTriggerHoldDistance;
        return;
    }
    const bool pushed = pt.getAppliedImpulse() > 0;
    sp.begins = sp.begins || distance <= 0 || pushed;
    sp.holds = sp.holds || distance <= kHoldDistance || pushed;
    if (sp.known) {
        return;  // an ongoing pair: its points are not reported
    }

    // Bullet's normal points from body1 to body0; store it from sp.a's side.
    const bool towardsA = (sp.a == a) == aIsBody0;
    StepPoint p;
    p.pair = static_cast<uint32_t>(index);
    p.point.point = ToRv((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
    // The stored normal points towards sp.a. Bullet's normal is kept when sp.a is the collider on
    // body0, and flipped when the pair was first seen the other way round.
    p.point.normal = ToRv(pt.m_normalWorldOnB) * (towardsA ? 1.0f : -1.0f);
    p.point.separation = distance;
    p.point.thisCollider = sp.a->collider;
    p.point.otherCollider = sp.b->collider;
    stepPoints_.push_back(p);
}

void ContactTracker::Collect(TriggerDispatcher& dispatcher) {
    ++stamp_;
    // Cleared before the stamp check, as GrowStepSlots re-enters whatever is still listed here.
    stepPairs_.clear();
    if (++slotStamp_ == 0) {
        GrowStepSlots();  // stamps wrapped: start the table afresh
    }
    stepPoints_.clear();

    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) {
            continue;
        }
        const PhysicsObject* a = ObjectOf(m->getBody0());
        const PhysicsObject* b = ObjectOf(m->getBody1());
        if (!a || !b) {
            continue;
        }
        const bool trigger = a->trigger || b->trigger;
        const Objects objects{a, b};
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Colliders are resolved point by point because the index can name a different child
            // of a compound, so one manifold may feed several pairs.
            ColliderState* ca = ResolveCollider(*a, pt.m_index0);
            ColliderState* cb = ResolveCollider(*b, pt.m_index1);
            if (!ca || !cb || ca == cb) {
                continue;
            }
            Note(ca, cb, pt, true, trigger, objects);
        }
    }
    // One overlap per pair of objects, and none of these pairs has a
    // manifold: each is a step pair of its own, no lookup needed. Trigger
    // events carry no velocity.
    for (const TriggerDispatcher::Overlap& o : dispatcher.overlaps()) {
        const PhysicsObject* a = ObjectOf(o.a);
        const PhysicsObject* b = ObjectOf(o.b);
        ColliderState* ca = a ? ResolveCollider(*a, -1) : nullptr;
        ColliderState* cb = b ? ResolveCollider(*b, -1) : nullptr;
        if (!ca || !cb || ca == cb) {
            continue;
        }
        StepPair sp;
        sp.key = PairKey(ca->id, cb->id);
        sp.known = FindPair(sp.key);
        sp.a = ca;
        sp.b = cb;
        sp.trigger = true;
        sp.begins = o.distance < 0;
        sp.holds = o.distance < kTriggerHoldDistance;
        stepPairs_.push_back(sp);
    }

    for (size_t i = 0; i < stepPairs_.size(); ++i) {
        const StepPair& sp = stepPairs_[i];
        // A known pair only needs to hold, and the fresh stamp is what keeps it from ending below.
        // An unknown pair must begin; one that is merely near is dropped for this step.
        if (sp.known) {
            if (sp.holds) {
                sp.known->stamp = stamp_;
            }
            continue;
        }
        if (!sp.begins) {
            continue;
        }
        Pair pair;
        pair.idA = sp.a->id;
        pair.idB = sp.b->id;
        pair.a = sp.a->collider;
        pair.b = sp.b->collider;
        pair.trigger = sp.trigger;
        pair.stamp = stamp_;
        pairs_.emplace(sp.key, pair);

        Event e;
        e.kind = sp.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
        e.a = sp.a->collider;
        e.b = sp.b->collider;
        e.relativeVelocityA = sp.relativeVelocityA;
        if (!sp.trigger) {
            // contacts_ is not emptied here, so the ranges of events still queued from earlier
            // steps stay right. Points of different pairs may be mixed in stepPoints_; copying by
            // pair index puts this event's points side by side.
            e.contactBegin = static_cast<uint32_t>(contacts_.size());
            for (const StepPoint& p : stepPoints_) {
                if (p.pair == i) {
                    contacts_.push_back(p.point);
                }
            }
            e.contactCount = static_cast<uint32_t>(contacts_.size()) - e.contactBegin;
        }
        events_.push_back(e);
    }

    std::vector<uint64_t>& ended = keyScratch_;
    ended.clear();
    for (const auto& [key, pair] : pairs_) {
        const uint64_t missed = stamp_ - pair.stamp;
        // A trigger pair ends at its first missed step. A solid pair survives one: last held at
        // stamp 10, it has missed 1 at stamp 11 and stays, then 2 at stamp 12 and ends.
        if (missed > (pair.trigger ? 0 : kSolidGraceSteps - 1)) {
            ended.push_back(key);
        }
    }
    // Sorting makes the order of exits follow the collider ids instead of the container's walk.
    // The keys are gathered first because erasing would disturb that walk.
    std::sort(ended.begin(), ended.end());
    for (uint64_t key : ended) {
        auto found = pairs_.find(key);
        // A solid pair ends silently; only triggers queue an exit.
        if (found->second.trigger) {
            events_.push_back({EventKind::TriggerExit, found->second.a, found->second.b});
        }
        pairs_.erase(found);
    }
}

// Drops the pairs that have this collider on either side, matched by id. Exits are only queued
// here, so components hear of them from the next Deliver, or from the one already running. Events
// queued earlier for the collider are left in place.
void ContactTracker::Forget(const ColliderState& st, bool reportExits) {
    std::vector<uint64_t> gone;
    for (const auto& [key, pair] : pairs_) {
        if (pair.idA == st.id || pair.idB == st.id) {
            gone.push_back(key);
        }
    }
    std::sort(gone.begin(), gone.end());
    for (uint64_t key : gone) {
        auto found = pairs_.find(key);
        if (reportExits && found->second.trigger) {
            events_.push_back({EventKind::TriggerExit, found->second.a, found->second.b});
        }
        pairs_.erase(found);
    }
}

void ContactTracker::Clear() {
    pairs_.clear();
    events_.clear();
    contacts_.clear();
}

void ContactTracker::Deliver() {
    if (delivering_) {
        return;  // the running delivery reaches events queued meanwhile
    }
    delivering_ = true;
    // Callbacks may queue more events (a collider disabled in a callback
    // reports its exits); the index walk picks them up.
    for (size_t i = 0; i < events_.size(); ++i) {
        // Copied, because a callback that queues an event can reallocate events_ and leave a
        // reference dangling.
        const Event e = events_[i];
        DeliverEvent(e);
    }
    events_.clear();
    contacts_.clear();
    delivering_ = false;
}

void ContactTracker::DeliverEvent(const Event& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) {
        return;
    }
    // The raw pointers above are good only while both handles are, so this is asked again before
    // each callback: an earlier one may have destroyed either collider.
    const auto bothAlive = [&e] { return e.a && e.b; };
    switch (e.kind) {
        case EventKind::CollisionEnter: {
            // Both sides' points are copied out before the first callback, so nothing a callback
            // does to contacts_ can reach them. B's copy is then mirrored: a normal of (0, 1, 0)
            // becomes (0, -1, 0), and the two colliders swap places.
            std::vector<ContactPoint> fromA(contacts_.begin() + e.contactBegin,
                                            contacts_.begin() + e.contactBegin + e.contactCount);
            std::vector<ContactPoint> fromB = fromA;
            for (ContactPoint& p : fromB) {
                p.normal = -p.normal;
                std::swap(p.thisCollider, p.otherCollider);
            }
            const Collision forA = DescribeOther(b, e.relativeVelocityA, std::move(fromA));
            CallReceivers(a, [&](Component& c) {
                if (bothAlive()) {
                    c.OnCollisionEnter(forA);
                }
            });
            if (!bothAlive()) {
                return;
            }
            // Seen from b the relative velocity changes sign, as the event stores b's velocity
            // minus a's.
            const Collision forB = DescribeOther(a, -e.relativeVelocityA, std::move(fromB));
            CallReceivers(b, [&](Component& c) {
                if (bothAlive()) {
                    c.OnCollisionEnter(forB);
                }
            });
            break;
        }
        case EventKind::TriggerEnter:
            CallReceivers(a, [&](Component& c) {
                if (bothAlive()) {
                    c.OnTriggerEnter(b);
                }
            });
            // If a's receivers destroyed either collider, b's receivers are not told.
            if (bothAlive()) {
                CallReceivers(b, [&](Component& c) {
                    if (bothAlive()) {
                        c.OnTriggerEnter(a);
                    }
                });
            }
            break;
        case EventKind::TriggerExit:
            CallReceivers(a, [&](Component& c) {
                if (bothAlive()) {
                    c.OnTriggerExit(b);
                }
            });
            if (bothAlive()) {
                CallReceivers(b, [&](Component& c) {
                    if (bothAlive()) {
                        c.OnTriggerExit(a);
                    }
                });
            }
            break;
    }
}

}  // namespace rv::detail
