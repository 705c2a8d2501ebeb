// Engine-internal: turns Bullet's contact manifolds into begin/enter/exit
// events after a step, remembers which pairs touch, and delivers the events
// to the components of both sides. Events are collected first and delivered
// afterwards; every call re-checks that both colliders still exist.
#pragma once

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Object.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace rv::detail {

struct ColliderState;
struct PhysicsObject;
class TriggerDispatcher;

class ContactTracker {
public:
    // Reads the manifolds and the trigger overlaps of the step just taken.
    void Collect(TriggerDispatcher& dispatcher);
    // Calls the callbacks for everything collected or queued.
    void Deliver();
    [[nodiscard]] bool delivering() const { return delivering_; }

    // A collider leaves the world: its pairs end, and trigger pairs it was in
    // get an exit event (queued; delivered with the next Deliver).
    void Forget(const ColliderState& st, bool reportExits);
    // Drops every pair and queued event without telling anyone (scene unload).
    void Clear();
    [[nodiscard]] bool HasQueuedEvents() const { return !events_.empty(); }

private:
    enum class EventKind : uint8_t { CollisionEnter, TriggerEnter, TriggerExit };
    struct Event {
        EventKind kind;
        Ref<Collider> a, b;
        uint32_t contactBegin = 0, contactCount = 0;  // in contacts_, from a's side
        Vec3 relativeVelocityA{0};                    // b's velocity relative to a
    };
    struct Pair {
        uint32_t idA = 0, idB = 0;
        Ref<Collider> a, b;
        bool trigger = false;
        uint64_t stamp = 0;  // last step it held
    };
    struct StepPair {
        uint64_t key = 0;
        Pair* known = nullptr;  // in pairs_ when it was touching already
        ColliderState* a = nullptr;
        ColliderState* b = nullptr;
        bool trigger = false;
        bool begins = false;  // strong enough to start a pair
        bool holds = false;   // strong enough to keep one going
        Vec3 relativeVelocityA{0};
    };
    struct StepPoint {
        uint32_t pair = 0;   // index in stepPairs_
        ContactPoint point;  // from the pair's a side
    };

    // The two objects of a manifold, body 0 first: their velocities are read
    // only for a pair that begins.
    struct Objects {
        const PhysicsObject* a = nullptr;
        const PhysicsObject* b = nullptr;
    };
    void Note(ColliderState* a, ColliderState* b, const btManifoldPoint& pt, bool aIsBody0,
              bool trigger, const Objects& objects);
    StepPair& StepPairOf(ColliderState* a, ColliderState* b, bool trigger, const Objects& objects,
                         size_t& index);
    void DeliverEvent(const Event& e);

    // This step's pairs by key: open addressing over a power-of-two table,
    // a slot in use when it carries this step's stamp, so a step starts
    // without clearing it and, once warm, allocates nothing.
    struct StepSlot {
        uint64_t key = 0;
        uint32_t index = 0;
        uint32_t stamp = 0;
    };
    [[nodiscard]] size_t StepSlotOf(uint64_t key) const;
    void GrowStepSlots();
    Pair* FindPair(uint64_t key);

    // Touching pairs; a pair's address stays while it lasts.
    std::unordered_map<uint64_t, Pair> pairs_;
    std::vector<uint64_t> keyScratch_;  // ended pairs of a step, kept for its room
    std::vector<StepSlot> stepSlots_;
    uint32_t slotStamp_ = 1;
    std::vector<StepPair> stepPairs_;
    std::vector<StepPoint> stepPoints_;
    std::vector<Event> events_;
    std::vector<ContactPoint> contacts_;
    uint64_t stamp_ = 0;
    bool delivering_ = false;
};

}  // namespace rv::detail
