/*
 * Keeps a Bullet world in step with the scene's colliders, bodies and character controllers.
 * Changes to components mostly just set dirty flags or queue a state; EnsureReady later gives
 * colliders their homes and rebuilds shapes, and PushPoses copies moved transforms into Bullet.
 * Step runs those stages, then the simulation, then WriteBack to the transforms, and delivers
 * contact events last. The synced poses and version numbers in each state record what both sides
 * last agreed on, which is how a move from outside is told from the world's own writes. Bullet
 * holds raw pointers to objects and shapes, so these leave the world before they are freed.
 */
#include "platform/physics/detail/WorldImpl.h"

#include "platform/core/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ControllerMotion.h"
#include "platform/physics/detail/Delivery.h"
#include "platform/physics/detail/ShapeBuilder.h"
#include "platform/physics/detail/WorldListener.h"
#include "platform/physics/detail/WorldSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace rv::detail {
namespace {

// Every object joins every group; the layer filter below decides.
constexpr int kAllGroups = -1;
// Inertia stand-in for a body with no collider: a half-metre sphere.
constexpr float kPlaceholderInertiaRadius = 0.5f;
// A child pose change smaller than this is rounding, not motion.
constexpr float kPoseTolerance = 1e-5f;

// Warning bits of Collider::WarnOnce used here.
constexpr uint32_t kWarnMeshTriangles = 1u << 8;
constexpr uint32_t kWarnMeshEmpty = 1u << 9;
constexpr uint32_t kWarnPose = 1u << 10;
// Warning bits of Rigidbody::WarnOnce used here.
constexpr uint32_t kWarnBodyPose = 1u << 8;
constexpr uint32_t kWarnBodyDiverged = 1u << 9;

// Bullet asks this as a broadphase pair forms, not on every step, so a changed layer or owner
// takes effect only once the object is taken out and added again. An object without a
// PhysicsObject pairs with nothing.
class LayerFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysicsObject* a = ObjectOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const PhysicsObject* b = ObjectOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && PairAllowed(*a, *b);
    }
};

// Bullet scales velocity by (1 - d)^dt each step; this d gives 1 / (1 + drag dt).
float DampingFor(float drag, float dt) {
    // No drag needs no damping, and a zero dt cannot be divided by below.
    if (drag <= 0 || dt <= 0) {
        return 0;
    }
    const float perStep = 1.0f / (1.0f + drag * dt);
    // For drag 1 and dt 0.02 a step should keep 1 / 1.02 = 0.980 of the velocity. That to the 50th
    // power is 0.372, so d is 0.628, and Bullet's 0.372^0.02 gives 0.980 back.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

// A quaternion and its negative are the same rotation, so the dot product is compared without its
// sign.
bool SamePose(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() <= kPoseTolerance * kPoseTolerance &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1) <= kPoseTolerance;
}

bool IsFinitePose(const Vec3& p, const Quat& q) {
    return math::IsFinite(p) && math::IsFinite(q);
}

// Shortens the spin to the limit and keeps its axis: (0, 14, 0) with a limit of 7 becomes (0, 7,
// 0). The square root is taken only when the limit is passed, where the length cannot be zero.
void ClampSpin(btRigidBody& b, float maxSpin) {
    const btVector3 w = b.getAngularVelocity();
    const btScalar len2 = w.length2();
    if (len2 > btScalar(maxSpin) * maxSpin) {
        b.setAngularVelocity(w * (maxSpin / std::sqrt(len2)));
    }
}

// Bullet fills its contact and algorithm pools (4096 each, megabytes) when the
// world is made, which was 2.5 ms of every start; past a pool, it takes
// from the heap instead, with the same results.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

}  // namespace

// The Bullet world takes plain pointers to the dispatcher, broadphase, solver and configuration,
// so they must exist before it and outlive it.
WorldImpl::WorldImpl(const PhysicsWorldDef& def)
    : def_(Checked(def)),
      config_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<TriggerDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      filter_(std::make_unique<LayerFilter>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())) {
    gravity_ = def_.gravity;
    ApplyWorldDef(*world_, def_);
    // Set before any object joins, since pairs already formed would not be filtered again.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Taking the current version here spares the first EnsureReady from re-adding everything.
    layerVersion_ = Physics::LayerMatrixVersion();
}

WorldImpl::~WorldImpl() {
    // Constraints go before the bodies they join.
    std::vector<WorldListener*> listeners;
    // The list is emptied first, so a listener that removes itself from WorldGone does not change
    // the one being walked.
    listeners.swap(listeners_);
    for (WorldListener* l : listeners) {
        l->WorldGone();
    }
    // Components still here have their objects, and so their transforms.
    for (auto& st : colliders_) {
        RemoveObject(st->obj);
        st->transform->Unwatch(st.get());
        // The component may outlive the world; with no state it counts as unregistered and can
        // join another.
        st->collider->state_ = nullptr;
    }
    for (auto& bs : bodies_) {
        RemoveObject(bs->obj);
        bs->transform->Unwatch(bs.get());
        Rigidbody& rb = *bs->rb;
        if (!rb.isKinematic_) {
            // The velocity lives in Bullet while the body is registered. It goes back to the
            // component so that a later AddBody can start from it.
            rb.velocity_ = ToRv(bs->body->getLinearVelocity());
            rb.angularVelocity_ = ToRv(bs->body->getAngularVelocity());
        }
        rb.state_ = nullptr;
    }
}

// ---------------------------------------------------------------- registration

ColliderState* WorldImpl::StateOf(Collider& c) const {
    // A collider registered with another world gives null here, so calls meant for that world do
    // nothing in this one.
    return c.state_ && c.state_->world == this ? c.state_ : nullptr;
}

void WorldImpl::AddCollider(Collider& c) {
    // Already registered, here or in another world; a collider has one state at a time.
    if (c.state_) {
        return;
    }
    auto st = std::make_unique<ColliderState>();
    st->world = this;
    st->collider = &c;
    st->transform = c.transform();
    st->controller = dynamic_cast<CharacterController*>(&c);
    st->id = nextId_++;
    if (st->controller) {
        // A controller can own the colliders below it, so CheckHierarchy has to look at owners
        // again.
        ++ownersVersion_;
        controllers_.push_back(st.get());
    }
    c.state_ = st.get();
    st->transform->Watch(st.get());
    // Queued so that the next push reads its transform. The queue keeps a plain pointer, which
    // stays good when the state's unique_ptr moves into the list.
    MarkMoved(*st);
    colliders_.push_back(std::move(st));
    // No Bullet object is made yet; that waits until EnsureReady resolves the collider.
    topologyDirty_ = true;
}

// Contacts are dropped while the state is still whole, then the shape or object leaves Bullet, and
// only then is the state freed. Freeing it earlier would leave the world or a body's compound with
// a dangling shape.
void WorldImpl::RemoveCollider(Collider& c, bool quiet) {
    ColliderState* st = StateOf(c);
    if (!st) {
        return;
    }
    contacts_.Forget(*st, !quiet && !quiet_);
    Detach(*st);
    if (st->controller) {
        ++ownersVersion_;
        std::erase(controllers_, st);
    }
    st->transform->Unwatch(st);
    // The queue holds plain pointers and would otherwise lead the next push to a freed state.
    std::erase(movedColliders_, st);
    c.state_ = nullptr;
    auto it = std::find_if(colliders_.begin(), colliders_.end(),
                           [st](const auto& p) { return p.get() == st; });
    if (it != colliders_.end()) {
        colliders_.erase(it);
    }
}

void WorldImpl::ColliderDestroyed(Collider& c) {
    RemoveCollider(c, false);
    // Events queued by the removal go out now instead of waiting for a step. Inside a delivery
    // that is already running they are left to it.
    if (!quiet_ && contacts_.HasQueuedEvents() && !contacts_.delivering()) {
        contacts_.Deliver();
    }
}

// Only marks the collider, so several changes in a row cost one rebuild in the next EnsureReady.
void WorldImpl::ShapeChanged(Collider& c) {
    if (ColliderState* st = StateOf(c)) {
        st->shapeDirty = true;
        shapesDirty_ = true;
    }
}

void WorldImpl::TriggerChanged(Collider& c) {
    if (ColliderState* st = StateOf(c)) {
        // Contacts made under the old setting are dropped before the collider gets its new object
        // or place in a body.
        contacts_.Forget(*st, !quiet_);
        st->needsResolve = true;
        topologyDirty_ = true;
        // Force a new home even if the kind of home stays the same.
        Detach(*st);
    }
}

// Builds the Bullet body with a placeholder shape. The colliders that belong to it are found later
// by Resolve, since any collider in the world may now have a new owner.
void WorldImpl::AddBody(Rigidbody& rb) {
    if (rb.state_) {
        return;
    }
    auto bs = std::make_unique<BodyState>();
    bs->world = this;
    bs->rb = &rb;
    bs->transform = rb.transform();
    bs->placeholder = std::make_unique<btSphereShape>(kPlaceholderInertiaRadius);
    Transform* t = bs->transform;
    Vec3 pos = t->position();
    Quat rot = t->rotation();
    if (!IsFinitePose(pos, rot)) {
        rb.WarnOnce(kWarnBodyPose, "transform pose is not finite; body placed at the origin");
        pos = Vec3(0);
        rot = math::Identity();
    }
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, bs->placeholder.get());
    bs->body = std::make_unique<btRigidBody>(info);
    bs->body->setWorldTransform(ToBt(pos, rot));
    // Bullet derives motion from the gap between this pose and the world pose, so both start out
    // equal.
    bs->body->setInterpolationWorldTransform(bs->body->getWorldTransform());
    ApplySleepThresholds(*bs->body, def_);
    bs->syncedPos = pos;
    bs->syncedRot = rot;
    bs->syncedBullet = bs->body->getWorldTransform();

    PhysicsObject& obj = bs->obj;
    obj.kind = HomeKind::Body;
    obj.object = bs->body.get();
    obj.body = bs.get();
    obj.owner = &rb;
    obj.layer = rb.gameObject()->layer();
    obj.movable = true;
    // Set before ApplyBodySettings, which compares it with the component: a new dynamic body must
    // not be taken for one that just left kinematic mode.
    obj.dynamic = !rb.isKinematic_;
    // Stays false until RebuildBodyShape finds a usable shape; the placeholder is there for
    // inertia, not for touching things.
    obj.collides = false;
    bs->body->setUserPointer(&obj);

    rb.state_ = bs.get();
    bs->order = nextBodyOrder_++;
    t->Watch(bs.get());
    MarkMoved(*bs);
    ApplyBodySettings(*bs);
    // After ApplyBodySettings, whose kinematic branch sets velocities to zero.
    if (!rb.isKinematic_) {
        bs->body->setLinearVelocity(ToBt(rb.velocity_));
        bs->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    }
    AddObject(obj, bs->body.get());
    bodies_.push_back(std::move(bs));
    ++ownersVersion_;
    MarkAllForResolve();
}

// Listeners hear first, while the body is still in the world, because constraints must go before
// the bodies they join.
void WorldImpl::RemoveBody(Rigidbody& rb) {
    BodyState* bs = rb.state_;
    if (!bs || bs->world != this) {
        return;
    }
    for (WorldListener* l : listeners_) {
        l->BodyLeaving(*bs->body);
    }
    if (!rb.isKinematic_) {
        rb.velocity_ = ToRv(bs->body->getLinearVelocity());
        rb.angularVelocity_ = ToRv(bs->body->getAngularVelocity());
    }
    RemoveObject(bs->obj);
    // Detach is not used here: it would rebuild the shape of a body about to be freed once per
    // collider. Clearing the links is enough, and MarkAllForResolve finds the colliders new homes.
    for (auto& st : colliders_) {
        if (st->body != bs) {
            continue;
        }
        // Triggers and meshes under the body have objects of their own, which the removal of the
        // body did not touch.
        if (st->home == HomeKind::Standalone) {
            RemoveObject(st->obj);
        }
        contacts_.Forget(*st, !quiet_);
        st->home = HomeKind::None;
        st->body = nullptr;
        st->childIndex = -1;
    }
    rb.state_ = nullptr;
    bs->transform->Unwatch(bs);
    std::erase(movedBodies_, bs);
    std::erase(compounds_, bs);
    auto it =
        std::find_if(bodies_.begin(), bodies_.end(), [bs](const auto& p) { return p.get() == bs; });
    if (it != bodies_.end()) {
        bodies_.erase(it);
    }
    // Besides the owner check, this makes RefreshWriteOrder rebuild its list, which still holds a
    // pointer to the freed state.
    ++ownersVersion_;
    MarkAllForResolve();
}

void WorldImpl::AddListener(WorldListener* listener) {
    // Null and repeated listeners are ignored, so each is called once per event.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void WorldImpl::RemoveListener(WorldListener* listener) {
    std::erase(listeners_, listener);
}

void WorldImpl::SetBodyGroup(BodyState& bs, const void* group) {
    // A null group gives the body back its own component as owner, the value AddBody started with.
    const void* owner = group ? group : static_cast<const void*>(bs.rb);
    if (bs.obj.owner == owner) {
        return;
    }
    bs.obj.owner = owner;
    Readd(bs.obj);  // pairs are filtered as they form
}

void WorldImpl::MarkAllForResolve() {
    for (auto& st : colliders_) {
        // Cheap for most colliders: Resolve returns early where home and owners have not changed.
        st->needsResolve = true;
    }
    topologyDirty_ = true;
}

// ------------------------------------------------------------------- topology

void WorldImpl::Resolve(ColliderState& st) {
    // Picks one of four homes: a child of a body's shape, an object of its own, a controller's
    // object, or none. A collider whose home and owners are unchanged keeps its object and its
    // contacts.
    st.needsResolve = false;
    Collider& c = *st.collider;
    if (st.controller) {
        if (st.home != HomeKind::Controller) {
            Detach(st);
            AttachController(st);
        }
        return;
    }
    GameObject* go = c.gameObject();
    Rigidbody* rb = go->GetComponentInParent<Rigidbody>();
    // A rigidbody above wins; a controller counts as owner only where there is none.
    CharacterController* cc = rb ? nullptr : go->GetComponentInParent<CharacterController>();
    // A Rigidbody component can exist without being registered in this world, and then there is no
    // Bullet body to join.
    BodyState* bs = rb && rb->state_ && rb->state_->world == this ? rb->state_ : nullptr;
    c.Describe(st.desc);
    // Bullet's no-response flag belongs to a whole object, so a trigger cannot share one with
    // solid shapes. Triggers and meshes under a body get objects of their own that follow the
    // transform.
    const bool solid = !c.isTrigger() && st.desc.kind != ShapeDesc::Kind::Mesh;
    HomeKind want = HomeKind::Standalone;
    // The owner is not in the world, so its colliders are parked until it joins.
    if (rb && !bs) {
        want = HomeKind::None;
    } else if (bs && solid) {
        want = HomeKind::Body;
    }
    if (want == st.home && bs == st.body && rb == st.attached && cc == st.ownerController) {
        return;
    }
    const bool leaving = st.home != HomeKind::None && want == HomeKind::None;
    Detach(st);
    if (c.transform()->lossyScale() != st.scale) {
        st.shapeDirty = true;  // rescaled while it was parked
    }
    // A move from one home to another keeps the contact records; only leaving the world drops
    // them.
    if (leaving) {
        contacts_.Forget(st, !quiet_);
    }
    st.attached = rb;
    st.ownerController = cc;
    st.onBodyObject = rb && rb->gameObject() == go;
    switch (want) {
        case HomeKind::Body:
            st.home = HomeKind::Body;
            st.body = bs;
            bs->colliders.push_back(&st);
            // The compound is not rebuilt here. EnsureReady does its shape pass after this one, so
            // ten colliders joining a body cost a single rebuild.
            bs->shapeDirty = true;
            shapesDirty_ = true;
            break;
        case HomeKind::Standalone:
            AttachStandalone(st, bs ? rb : nullptr, cc);
            break;
        case HomeKind::None:
        case HomeKind::Controller:
            break;
    }
}

void WorldImpl::Detach(ColliderState& st) {
    switch (st.home) {
        case HomeKind::Body:
            if (BodyState* bs = st.body) {
                std::erase(bs->colliders, &st);
                st.childIndex = -1;
                // At once rather than marked dirty, because the caller may free this collider's
                // shape as soon as Detach returns.
                RebuildBodyShape(*bs);
            }
            break;
        case HomeKind::Standalone:
        case HomeKind::Controller:
            // Out of the world before the object is freed, since Bullet keeps a plain pointer to
            // it. The shape stays with the state for the next home.
            RemoveObject(st.obj);
            st.object.reset();
            break;
        case HomeKind::None:
            break;
    }
    st.home = HomeKind::None;
    st.body = nullptr;
}

void WorldImpl::AttachStandalone(ColliderState& st, Rigidbody* owner, CharacterController* cc) {
    // Shape first, while the collider has no home the rebuild would touch.
    st.home = HomeKind::None;
    if (!st.shape || st.shapeDirty) {
        RebuildColliderShape(st);
    }
    st.home = HomeKind::Standalone;
    st.body = owner ? owner->state_ : nullptr;
    PhysicsObject& obj = st.obj;
    // This also clears inWorld, so the old object must already be out of the world; Detach sees to
    // that.
    obj = PhysicsObject{};
    obj.kind = HomeKind::Standalone;
    obj.single = &st;
    obj.body = st.body;
    // A body above, a controller above, or null for free-standing scenery.
    obj.owner = owner ? static_cast<const void*>(owner) : static_cast<const void*>(cc);
    obj.layer = LayerOf(st);
    obj.trigger = st.collider->isTrigger();
    obj.movable = owner || cc;
    // The home stays Standalone even so, which lets RebuildColliderShape attach the collider once
    // its mesh becomes usable.
    if (!st.shape) {
        return;  // a mesh with nothing usable stays out of the world
    }
    // A massless rigid body rather than a bare collision object: Bullet's
    // swept contacts only bounce off rigid bodies.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, st.shape.get());
    st.object = std::make_unique<btRigidBody>(info);
    btCollisionObject* o = st.object.get();
    obj.object = o;
    o->setCollisionShape(st.shape.get());
    o->setUserPointer(&obj);
    Transform* t = st.collider->transform();
    st.syncedPos = t->TransformPoint(st.desc.center);
    st.syncedRot = t->rotation();
    if (!IsFinitePose(st.syncedPos, st.syncedRot)) {
        st.collider->WarnOnce(kWarnPose,
                              "transform pose is not finite; collider placed at the origin");
        st.syncedPos = Vec3(0);
        st.syncedRot = math::Identity();
    }
    o->setWorldTransform(ToBt(st.syncedPos, st.syncedRot));
    // Dropping the recorded version makes the next push compare the poses again.
    st.poseVersion = 0;
    o->setInterpolationWorldTransform(o->getWorldTransform());
    ConfigureStandalone(st);
    AddObject(obj, o);
}

void WorldImpl::ConfigureStandalone(ColliderState& st) {
    btCollisionObject* o = st.object.get();
    int flags = st.obj.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // An object under a body or controller moves without Bullet's doing, so it is kinematic and
    // kept awake. Anything else is static and marked asleep, which lets Bullet skip it against
    // sleeping bodies.
    if (st.obj.movable) {
        o->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        o->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        o->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        o->forceActivationState(ISLAND_SLEEPING);
    }
    o->setFriction(st.collider->friction());
    o->setRestitution(st.collider->bounciness());
}

void WorldImpl::AttachController(ColliderState& st) {
    // As in AttachStandalone, having no home keeps the rebuild from touching an object that is
    // about to be replaced.
    st.home = HomeKind::None;
    if (!st.shape || st.shapeDirty) {
        RebuildColliderShape(st);
    }
    st.home = HomeKind::Controller;
    st.body = nullptr;
    PhysicsObject& obj = st.obj;
    obj = PhysicsObject{};
    obj.kind = HomeKind::Controller;
    obj.single = &st;
    obj.owner = st.controller;
    obj.layer = LayerOf(st);
    obj.movable = true;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, st.shape.get());
    auto body = std::make_unique<btRigidBody>(info);
    // Bullet marks a body of zero mass static; the controller has to be kinematic instead, since
    // it is moved from here.
    body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    body->forceActivationState(DISABLE_DEACTIVATION);
    body->setFriction(st.collider->friction());
    body->setRestitution(st.collider->bounciness());
    body->setUserPointer(&obj);
    obj.object = body.get();
    st.object = std::move(body);
    Vec3 centre = st.collider->transform()->TransformPoint(st.controller->center());
    if (!math::IsFinite(centre)) {
        st.collider->WarnOnce(kWarnPose,
                              "transform pose is not finite; controller placed at the origin");
        centre = Vec3(0);
    }
    // Before AddObject, so the broadphase box is first made at the right place.
    SetControllerPose(st, centre, true);
    AddObject(obj, st.object.get());
}

// Makes a new shape from the collider's description and scale and swaps it in according to the
// home. Objects of the collider's own are updated here; a body is only marked, because its
// compound has to be made again as a whole.
void WorldImpl::RebuildColliderShape(ColliderState& st) {
    Collider& c = *st.collider;
    c.Describe(st.desc);
    // Remembered for CheckShapes and Resolve, which rebuild the shape only when the scale differs
    // from this one.
    st.scale = c.transform()->lossyScale();
    const ScaledShape scaled = ScaleShape(st.desc, st.scale);
    BuiltShape built = BuildShape(scaled);
    if (built.droppedTriangles > 0) {
        c.WarnOnce(kWarnMeshTriangles, "mesh has triangles with bad indices or no area; dropped");
    }
    if (!built.shape && st.desc.kind == ShapeDesc::Kind::Mesh) {
        c.WarnOnce(kWarnMeshEmpty, "mesh has no usable triangle; collider ignored");
    }
    // Used by ApplyBodySettings to size the sweep of a fast body.
    st.innerRadius = InnerRadius(scaled);
    if (built.shape) {
        // A body's object can stand for several colliders, so each shape carries the state of its
        // own.
        built.shape->setUserPointer(&st);
    }
    // The object is out of the world during the swap, because Bullet's pairs keep algorithms
    // chosen for the old shape. If the new shape is null it simply stays out.
    const bool inWorld = st.obj.inWorld;
    if (inWorld) {
        RemoveObject(st.obj);
    }
    // Not freed yet: a body's compound may still point to the old shape until RebuildBodyShape has
    // run. EnsureReady clears both lists at its end.
    if (st.shape) {
        retiredShapes_.push_back(std::move(st.shape));
    }
    if (st.triangles) {
        retiredMeshes_.push_back(std::move(st.triangles));
    }
    st.shape = std::move(built.shape);
    st.triangles = std::move(built.triangles);
    st.shapeDirty = false;

    switch (st.home) {
        case HomeKind::Standalone:
            if (!st.object) {
                if (st.shape) {  // a mesh that became usable
                    Rigidbody* owner = st.body ? st.body->rb : nullptr;
                    // With no home, AttachStandalone starts fresh and finds the shape already
                    // built, so the two do not call each other in a loop.
                    st.home = HomeKind::None;
                    AttachStandalone(st, owner, st.ownerController);
                }
            } else if (st.shape) {
                st.object->setCollisionShape(st.shape.get());
                // A centre change moves the object too.
                Transform* t = c.transform();
                st.syncedPos = t->TransformPoint(st.desc.center);
                st.object->setWorldTransform(ToBt(st.syncedPos, st.syncedRot));
                st.poseVersion = 0;
                AddObject(st.obj, st.object.get());
            }
            break;
        case HomeKind::Controller:
            if (st.object && st.shape) {
                st.object->setCollisionShape(st.shape.get());
                AddObject(st.obj, st.object.get());
            }
            break;
        case HomeKind::Body:
            if (st.body) {
                st.body->shapeDirty = true;
                shapesDirty_ = true;
            }
            break;
        case HomeKind::None:
            break;
    }
}

namespace {

// The collider's centre and rotation seen from the body, with the body's scale left out, because
// Bullet shapes are in world units. With an unrotated body at (1, 0, 0) and a centre at world (3,
// 0, 0) the offset is (2, 0, 0), whatever the scale.
btTransform ChildLocal(const BodyState& bs, const ColliderState& st) {
    const Transform* bt = bs.transform;
    const Transform* ct = st.collider->transform();
    const Quat inv = glm::inverse(bt->rotation());
    const Vec3 local = inv * (ct->TransformPoint(st.desc.center) - bt->position());
    return ToBt(local, glm::normalize(inv * ct->rotation()));
}

}  // namespace

// Chooses between three shapes for the body: the placeholder with no usable collider, the
// collider's own shape, or a compound. The body is out of the world meanwhile, and mass settings
// are applied before it returns because inertia depends on the shape.
void WorldImpl::RebuildBodyShape(BodyState& bs) {
    btRigidBody& b = *bs.body;
    const bool inWorld = bs.obj.inWorld;
    if (inWorld) {
        RemoveObject(bs.obj);
    }
    std::vector<ColliderState*> usable;
    // Colliders without a shape, such as an empty mesh, stay in the body's list but take no part
    // in the compound.
    for (ColliderState* st : bs.colliders) {
        if (!st->shape || st->shapeDirty) {
            RebuildColliderShape(*st);
        }
        if (st->shape) {
            usable.push_back(st);
        }
    }
    // The old compound is kept until the body has its new shape and is not freed under it.
    std::unique_ptr<btCompoundShape> old = std::move(bs.compound);
    bs.obj.single = usable.size() == 1 ? usable.front() : nullptr;
    bs.obj.collides = !usable.empty();
    if (usable.empty()) {
        b.setCollisionShape(bs.placeholder.get());
    } else if (usable.size() == 1 && usable.front()->onBodyObject &&
               usable.front()->desc.center == Vec3(0)) {
        // The common case: one collider at the body's origin needs no compound.
        usable.front()->childIndex = 0;
        usable.front()->childLocal = btTransform::getIdentity();
        b.setCollisionShape(usable.front()->shape.get());
    } else {
        bs.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(usable.size()));
        for (size_t i = 0; i < usable.size(); ++i) {
            ColliderState* st = usable[i];
            // PushChildPoses uses this index to move the child within the compound.
            st->childIndex = static_cast<int>(i);
            st->childLocal = ChildLocal(bs, *st);
            bs.compound->addChildShape(st->childLocal, st->shape.get());
        }
        b.setCollisionShape(bs.compound.get());
    }
    // Cleared only after the loop above, since RebuildColliderShape marks the body dirty again for
    // each shape it makes.
    bs.shapeDirty = false;
    // Bodies with a compound are pushed every time, as their children can move on their own.
    // Erasing first keeps each body in the list once.
    std::erase(compounds_, &bs);
    if (bs.compound) {
        compounds_.push_back(&bs);
    }
    ApplyBodySettings(bs);
    if (inWorld) {
        AddObject(bs.obj, &b);
    }
    old.reset();  // out of the world, nothing refers to it
}

void WorldImpl::AddObject(PhysicsObject& obj, btCollisionObject* o) {
    if (obj.inWorld || !o) {
        return;
    }
    obj.object = o;
    if (btRigidBody* rb = btRigidBody::upcast(o)) {
        // The groups let everything through; LayerFilter does the choosing.
        world_->addRigidBody(rb, kAllGroups, kAllGroups);
        // A kinematic object is moved from outside, so Bullet must not let it fall asleep.
        if (rb->isKinematicObject()) {
            rb->forceActivationState(DISABLE_DEACTIVATION);
        }
    } else {
        world_->addCollisionObject(o, kAllGroups, kAllGroups);
    }
    obj.inWorld = true;
    // Tells CheckLayers that something joined since its last look.
    ++addedVersion_;
}

void WorldImpl::RemoveObject(PhysicsObject& obj) {
    if (obj.inWorld && obj.object) {
        // Bullet's dynamics world passes a rigid body on to its rigid body removal, so one call
        // serves both kinds. The object pointer is kept for Readd.
        world_->removeCollisionObject(obj.object);
    }
    obj.inWorld = false;
}

// Leaving the world drops the object's pairs, and joining makes the broadphase form them anew
// through LayerFilter. Object, shape and velocity stay as they were.
void WorldImpl::Readd(PhysicsObject& obj) {
    if (!obj.inWorld) {
        return;
    }
    RemoveObject(obj);
    AddObject(obj, obj.object);
    // Sleeping pairs would not be looked at again; wake the body so its
    // contacts and triggers are found anew.
    if (obj.kind == HomeKind::Body && obj.dynamic) {
        obj.object->activate(true);
    }
}

void WorldImpl::ReaddAll() {
    for (auto& st : colliders_) {
        Readd(st->obj);
    }
    for (auto& bs : bodies_) {
        Readd(bs->obj);
    }
}

// Brings the Bullet world up to date with the flags set since the last call. The order matters:
// resolving can mark shapes dirty, bodies need finished collider shapes, and objects are re-added
// for a new layer matrix only once they are all in place.
void WorldImpl::EnsureReady() {
    bool matrixChanged = false;
    if (layerVersion_ != Physics::LayerMatrixVersion()) {
        layerVersion_ = Physics::LayerMatrixVersion();
        matrixChanged = true;
    }
    if (topologyDirty_) {
        // Cleared before the loop, so a mark made while resolving is kept for the next call.
        topologyDirty_ = false;
        for (size_t i = 0; i < colliders_.size(); ++i) {
            if (colliders_[i]->needsResolve) {
                Resolve(*colliders_[i]);
            }
        }
    }
    if (shapesDirty_) {
        shapesDirty_ = false;
        for (auto& st : colliders_) {
            // Parked colliders keep their mark; the shape is rebuilt when they get a home.
            if (st->shapeDirty && st->home != HomeKind::None) {
                RebuildColliderShape(*st);
            }
        }
        // After the colliders, because rebuilding one of them marks its body.
        for (auto& bs : bodies_) {
            if (bs->shapeDirty) {
                RebuildBodyShape(*bs);
            }
        }
    }
    if (matrixChanged) {
        ReaddAll();
    }
    // By now the compounds point to the new shapes, so the old ones can go.
    retiredShapes_.clear();
    retiredMeshes_.clear();
}

// ---------------------------------------------------------------- body setup

void WorldImpl::ApplyBodySettings(BodyState& bs) {
    // Copies the component's settings to the Bullet body. It reads the current shape and the
    // collider list, so it has to run again whenever either changes, as RebuildBodyShape does.
    Rigidbody& rb = *bs.rb;
    btRigidBody& b = *bs.body;
    const int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                btCollisionObject::CF_KINEMATIC_OBJECT);
    const bool wasDynamic = bs.obj.dynamic;
    if (rb.isKinematic_) {
        b.setMassProps(0, btVector3(0, 0, 0));
        // After setMassProps, which marks a body of zero mass static; writing the flags last
        // leaves it kinematic only.
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        b.getCollisionShape()->calculateLocalInertia(rb.mass_, inertia);
        b.setMassProps(rb.mass_, inertia);
        b.setCollisionFlags(flags);
        if (!wasDynamic) {
            // Leaving kinematic: start from rest, awake.
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.forceActivationState(ACTIVE_TAG);
            b.activate(true);
        }
    }
    // Brings the world-space inertia in line with the mass and inertia just set; PrepareBodies
    // uses it for torque.
    b.updateInertiaTensor();
    bs.freezeRotation = rb.freezeRotation_;
    bs.useGravity = rb.useGravity_;
    bs.maxSpin = rb.maxAngularVelocity_;
    b.setAngularFactor(rb.freezeRotation_ ? 0 : 1);
    if (rb.useGravity_ && !rb.isKinematic_) {
        // Without the flag Bullet sets the world's gravity on the body itself. Bodies that opt out
        // carry the flag, so joining the world does not give gravity back to them.
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Bullet stores this as a force worked out from the mass, so it comes after setMassProps.
        b.setGravity(ToBt(gravity_));
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    UpdateDamping(bs);

    float inner = 0;
    for (const ColliderState* st : bs.colliders) {
        if (st->shape) {
            // The smallest radius among the colliders counts, since the thinnest part passes
            // through things first. Zero means none was found yet.
            inner = inner == 0 ? st->innerRadius : std::min(inner, st->innerRadius);
        }
    }
    if (rb.detection_ == CollisionDetectionMode::Continuous && !rb.isKinematic_ && inner > 0) {
        // Sweep whenever a step moves more than half the body's inner radius,
        // with a sphere a little smaller than the body.
        b.setCcdMotionThreshold(inner * 0.5f);
        b.setCcdSweptSphereRadius(inner * 0.9f);
    } else {
        b.setCcdMotionThreshold(0);
        b.setCcdSweptSphereRadius(0);
    }
    // A Bullet body has one friction and one bounciness, so the first collider in the list decides
    // for all.
    const ColliderState* first = bs.colliders.empty() ? nullptr : bs.colliders.front();
    b.setFriction(first ? first->collider->friction() : 0.6f);
    b.setRestitution(first ? first->collider->bounciness() : 0.0f);

    bs.obj.dynamic = !rb.isKinematic_;
    if (wasDynamic != bs.obj.dynamic) {
        // Pairs formed under the old kind are formed again. Does nothing while the body is out of
        // the world, as during a shape rebuild.
        Readd(bs.obj);
    }
}

void WorldImpl::UpdateDamping(BodyState& bs) {
    // The damping value depends on the step length, so Step calls this again whenever dt changes.
    bs.body->setDamping(DampingFor(bs.rb->drag_, stepTime_),
                        DampingFor(bs.rb->angularDrag_, stepTime_));
}

// Moves the transform and the Bullet body together and records the result as synced, so the next
// push does not see a move. A null position or rotation leaves that part alone.
void WorldImpl::TeleportBody(BodyState& bs, const Vec3* position, const Quat* rotation) {
    btRigidBody& b = *bs.body;
    btTransform tr = b.getWorldTransform();
    Transform* t = bs.transform;
    if (position) {
        tr.setOrigin(ToBt(*position));
        t->SetPosition(*position);
    }
    if (rotation) {
        tr.setRotation(ToBt(*rotation));
        t->SetRotation(*rotation);
    }
    b.setWorldTransform(tr);
    // Without this Bullet would see the jump as motion from the old pose.
    b.setInterpolationWorldTransform(tr);
    if (bs.obj.inWorld) {
        world_->updateSingleAabb(&b);
    }
    if (bs.obj.dynamic) {
        b.activate(true);
    }
    // Read back rather than copied: a body under a parent is stored in local terms and may come
    // back slightly rounded.
    bs.syncedPos = t->position();
    bs.syncedRot = t->rotation();
    bs.syncedBullet = tr;
    bs.poseVersion = t->version();
}

void WorldImpl::WakeBody(BodyState& bs) {
    if (bs.obj.dynamic) {
        bs.body->activate(true);
    }
}

void WorldImpl::SetGravity(const Vec3& g) {
    if (!math::IsFinite(g)) {
        LogWarning("physics: gravity must be finite; kept ", gravity_.x, ", ", gravity_.y, ", ",
                   gravity_.z);
        return;
    }
    gravity_ = g;
    // Bullet passes this on to active bodies only, so the loop below sets each body itself and
    // wakes it; a sleeping one would otherwise go on resting under the old gravity.
    world_->setGravity(ToBt(g));
    for (auto& bs : bodies_) {
        ApplyBodySettings(*bs);
        WakeBody(*bs);
    }
}

// ------------------------------------------------------------------- the step

void WorldImpl::Step(float dt) {
    // Written as a negated test so that NaN is refused too.
    if (!(dt > 0) || !std::isfinite(dt)) {
        if (!warnedStep_) {
            LogWarning("physics: step of ", dt, " s skipped; steps must be positive and finite");
            warnedStep_ = true;
        }
        return;
    }
    if (dt != stepTime_) {
        stepTime_ = dt;
        for (auto& bs : bodies_) {
            UpdateDamping(*bs);
        }
    }
    // The three checks only find changes and the two calls after them act on those. CheckShapes
    // has to come before PushPoses, which empties the queue of moved colliders it reads.
    CheckHierarchy();
    CheckShapes();
    CheckLayers();
    EnsureReady();
    // Lets RefreshAabb leave awake triggers to Bullet, and holds only for this push.
    stepFollows_ = true;
    PushPoses();
    stepFollows_ = false;
    // Poses are in place by now, and forces added here still count in the velocities PrepareBodies
    // works out.
    for (WorldListener* l : listeners_) {
        l->BeforeStep(dt);
    }
    PrepareBodies(dt);
    // With zero substeps Bullet takes dt as one step of its own and keeps no remainder for later.
    world_->stepSimulation(dt, 0, dt);
    // Before the events go out, so callbacks see transforms that match the step.
    WriteBack();
    contacts_.Collect(*dispatcher_);
    if (quiet_) {
        contacts_.Clear();
    } else {
        contacts_.Deliver();
    }
}

// The front half of Step without simulating. Boxes of moved objects are all refreshed here, since
// no step follows to do it.
void WorldImpl::SyncTransforms() {
    CheckHierarchy();
    CheckShapes();
    CheckLayers();
    EnsureReady();
    PushPoses();
}

void WorldImpl::Quiet() {
    // Steps still run while this is set, but their contacts are cleared instead of delivered, and
    // removals raise no events.
    quiet_ = true;
    contacts_.Clear();
}

void WorldImpl::Resume() {
    quiet_ = false;
}

namespace {

// Whether the collider's ancestors are still those recorded.
bool SameAncestors(const ColliderState& st) {
    const Transform* t = st.collider->transform()->parent();
    for (const Transform* recorded : st.checkedChain) {
        // Recorded ancestors are compared by address and never followed, so one destroyed since
        // does no harm.
        if (t != recorded) {
            return false;
        }
        t = t->parent();
    }
    // The chain must also end at the same place, or a new parent above the old root would go
    // unnoticed.
    return t == nullptr;
}

void RecordAncestors(ColliderState& st, uint64_t ownersVersion) {
    st.checkedChain.clear();
    for (const Transform* t = st.collider->transform()->parent(); t; t = t->parent()) {
        st.checkedChain.push_back(t);
    }
    st.checkedOwners = ownersVersion;
}

}  // namespace

void WorldImpl::CheckHierarchy() {
    // Owners change only with a re-parenting or a body or controller joining
    // or leaving; new colliders resolve on their own.
    const uint64_t hierarchy = Transform::hierarchyVersion();
    if (hierarchy == checkedHierarchy_ && ownersVersion_ == checkedOwners_) {
        return;
    }
    checkedHierarchy_ = hierarchy;
    checkedOwners_ = ownersVersion_;
    for (auto& st : colliders_) {
        // These need no look: a controller has no owner, a marked collider is resolved anyway, and
        // a collider on its body's own object keeps that body however the tree changes.
        if (st->controller || st->needsResolve || (st->onBodyObject && st->body)) {
            continue;
        }
        // The owners above can only change with the ancestors or with a body
        // or controller joining or leaving; both are cheap to check.
        if (st->checkedOwners == ownersVersion_ && SameAncestors(*st)) {
            continue;
        }
        RecordAncestors(*st, ownersVersion_);
        GameObject* go = st->collider->gameObject();
        Rigidbody* rb = go->GetComponentInParent<Rigidbody>();
        CharacterController* cc = rb ? nullptr : go->GetComponentInParent<CharacterController>();
        const BodyState* live =
            rb && rb->state_ && rb->state_->world == this ? rb->state_ : nullptr;
        // Compared with what Resolve last stored; a difference in any of the three can mean
        // another home or another owner for filtering.
        if (rb != st->attached || cc != st->ownerController || live != st->body) {
            st->needsResolve = true;
            topologyDirty_ = true;
        }
    }
}

void WorldImpl::CheckShapes() {
    // Colliders placed since the last look compared their scale as they were
    // placed; the others can only have a new one if some scale changed.
    const uint64_t scales = Transform::scaleVersion();
    if (scales == checkedScales_) {
        return;
    }
    checkedScales_ = scales;
    // Scales change only with a move of the transform or a parent.
    const auto check = [this](ColliderState& st) {
        // Parked colliders have their scale compared in Resolve when they get a home.
        if (st.home == HomeKind::None) {
            return;
        }
        const uint64_t version = st.transform->version();
        // An unchanged version means an unchanged pose and scale, which saves working out the
        // world scale.
        if (version == st.scaleVersion) {
            return;
        }
        st.scaleVersion = version;
        if (st.transform->lossyScale() != st.scale) {
            st.shapeDirty = true;
            shapesDirty_ = true;
        }
    };
    // Looking at moved colliders is enough, because a new scale reaches the collider as a move.
    for (ColliderState* st : movedColliders_) {
        check(*st);
    }
}

void WorldImpl::ColliderMoved(ColliderState& st, const Transform& moved) {
    // A body's write-back moves the colliders of its shape on its own object
    // too: Bullet has their pose, and their scale stays.
    if (&moved == writingBack_ && st.home == HomeKind::Body) {
        return;
    }
    MarkMoved(st);
}

void WorldImpl::MarkMoved(ColliderState& st) {
    // The flag mirrors membership of the queue, so a state is in it at most once however often it
    // moves.
    if (!st.moved) {
        st.moved = true;
        movedColliders_.push_back(&st);
    }
}

void WorldImpl::MarkMoved(BodyState& bs) {
    if (!bs.moved) {
        bs.moved = true;
        movedBodies_.push_back(&bs);
    }
}

void WorldImpl::CheckLayers() {
    // Layers change only through SetLayer; what joined the world since the
    // last look was placed with its layer then.
    const uint64_t layers = GameObject::layersVersion();
    if (layers == checkedLayers_ && addedVersion_ == checkedAdded_) {
        return;
    }
    checkedLayers_ = layers;
    checkedAdded_ = addedVersion_;
    for (auto& st : colliders_) {
        // An object out of the world gets its layer when it is attached.
        if (st->obj.inWorld && st->obj.layer != LayerOf(*st)) {
            st->obj.layer = LayerOf(*st);
            Readd(st->obj);
        }
    }
    for (auto& bs : bodies_) {
        const int layer = bs->rb->gameObject()->layer();
        if (bs->obj.layer != layer) {
            bs->obj.layer = layer;
            Readd(bs->obj);
        }
    }
}

void WorldImpl::RefreshAabb(btCollisionObject* o) {
    // Right before a step Bullet boxes every awake object itself, after its
    // swept contacts; those never meet triggers, so an awake trigger can wait
    // for it.
    const bool trigger = (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    // In all other cases the box is updated now, or queries and pairs would go by the old place.
    if (!(stepFollows_ && trigger && o->isActive())) {
        world_->updateSingleAabb(o);
    }
}

namespace {

// Moves the queue into `out` in the order of `all`: sorted while it is short,
// picked out of `all` when much of it is queued.
template <typename State, typename Before>
void TakeInOrder(std::vector<State*>& queue, const std::vector<std::unique_ptr<State>>& all,
                 std::vector<State*>& out, Before before) {
    out.clear();
    // Sorting pays for short queues only. With 100 states, up to 25 queued ones are sorted; from
    // 26 on the whole list is walked, which is already in joining order.
    if (queue.size() * 4 > all.size()) {
        for (const auto& state : all) {
            if (state->moved) {
                out.push_back(state.get());
            }
        }
        queue.clear();
        return;
    }
    // `out` was just cleared, so the swap empties the queue and both vectors keep their memory.
    out.swap(queue);
    std::sort(out.begin(), out.end(), before);
}

}  // namespace

void WorldImpl::PushPoses() {
    // What moved, and what may move on its own, in joining order: the
    // broadphase sees its updates in the order a push of everything would
    // give them. A move made while pushing queues its object for the next.
    for (ColliderState* st : controllers_) {
        MarkMoved(*st);
    }
    for (BodyState* bs : compounds_) {
        MarkMoved(*bs);
    }
    TakeInOrder(movedColliders_, colliders_, pushingColliders_,
                [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
    TakeInOrder(movedBodies_, bodies_, pushingBodies_,
                [](const BodyState* a, const BodyState* b) { return a->order < b->order; });
    for (ColliderState* st : pushingColliders_) {
        // Cleared before the push, so a move made during it can queue the state again.
        st->moved = false;
        // Read even when not pushed: a transform is told of a move only
        // when the move finds it clean.
        (void)st->transform->version();
        // Colliders inside a body are not pushed here; PushChildPoses handles them with their
        // body.
        if (st->obj.inWorld &&
            (st->home == HomeKind::Standalone || st->home == HomeKind::Controller)) {
            PushStandalonePose(*st);
        }
    }
    for (BodyState* bs : pushingBodies_) {
        bs->moved = false;
        (void)bs->transform->version();
        // The body first: its children's poses are worked out relative to it.
        PushBodyPose(*bs);
        PushChildPoses(*bs);
    }
    pushingColliders_.clear();
    pushingBodies_.clear();
}

void WorldImpl::PushStandalonePose(ColliderState& st) {
    Transform* t = st.transform;
    const bool controller = st.home == HomeKind::Controller;
    // Static colliders mostly stay put: nothing to work out until their
    // transform moves. A controller's centre can change on its own.
    const uint64_t version = t->version();
    if (!controller && version == st.poseVersion) {
        return;
    }
    const Vec3 pos = t->TransformPoint(controller ? st.controller->center() : st.desc.center);
    const Quat rot = st.desc.upright ? math::Identity() : t->rotation();
    // The version also rises for changes that leave this pose as it was; noting it saves the
    // comparison next time.
    if (pos == st.syncedPos && rot == st.syncedRot) {
        st.poseVersion = version;
        return;
    }
    // Nothing is recorded here, so the object and the synced pose stay at the last finite values.
    if (!IsFinitePose(pos, rot)) {
        st.collider->WarnOnce(kWarnPose,
                              "transform pose is not finite; collider left where it was");
        return;
    }
    if (controller) {
        SetControllerPose(st, pos, true);  // moved by hand, not by Move: a teleport
        return;
    }
    st.object->setWorldTransform(ToBt(pos, rot));
    RefreshAabb(st.object.get());
    st.syncedPos = pos;
    st.syncedRot = rot;
    st.poseVersion = version;
}

// A controller's object never rotates. On a teleport the interpolation pose jumps along, so Bullet
// derives no velocity from it; after a Move it stays behind and the change counts as motion.
void WorldImpl::SetControllerPose(ColliderState& st, const Vec3& centre, bool teleport) {
    auto* body = static_cast<btRigidBody*>(st.object.get());
    btTransform tr = btTransform::getIdentity();
    tr.setOrigin(ToBt(centre));
    body->setWorldTransform(tr);
    if (teleport) {
        body->setInterpolationWorldTransform(tr);
    }
    if (st.obj.inWorld) {
        world_->updateSingleAabb(body);
    }
    st.syncedPos = centre;
    st.syncedRot = math::Identity();
}

void WorldImpl::PushBodyPose(BodyState& bs) {
    if (!bs.obj.inWorld) {
        return;
    }
    Transform* t = bs.transform;
    // A requested move is written to the transform first and then takes the same path as any other
    // change; a part that was not requested keeps its present value.
    if (bs.hasMovePosition || bs.hasMoveRotation) {
        Vec3 pos = bs.hasMovePosition ? bs.movePosition : t->position();
        Quat rot = bs.hasMoveRotation ? bs.moveRotation : t->rotation();
        bs.hasMovePosition = bs.hasMoveRotation = false;
        t->SetPositionAndRotation(pos, rot);
    }
    const uint64_t version = t->version();
    if (version == bs.poseVersion) {
        return;
    }
    const Vec3 pos = t->position();
    const Quat rot = t->rotation();
    if (pos == bs.syncedPos && rot == bs.syncedRot) {
        bs.poseVersion = version;
        return;
    }
    if (!IsFinitePose(pos, rot)) {
        bs.rb->WarnOnce(kWarnBodyPose, "transform pose is not finite; body left where it was");
        bs.poseRefused = true;  // the write-back puts the body's pose back
        return;
    }
    btRigidBody& b = *bs.body;
    const btTransform tr = ToBt(pos, rot);
    b.setWorldTransform(tr);
    // A kinematic body keeps its old interpolation pose, from which Bullet works out the velocity
    // it moves with.
    if (bs.obj.dynamic) {
        // Moving a dynamic body's transform is a teleport.
        b.setInterpolationWorldTransform(tr);
        b.activate(true);
    }
    RefreshAabb(&b);
    bs.syncedPos = pos;
    bs.syncedRot = rot;
    bs.syncedBullet = tr;
    bs.poseVersion = version;
}

void WorldImpl::PushChildPoses(BodyState& bs) {
    if (!bs.compound || !bs.obj.inWorld) {
        return;
    }
    bool changed = false;
    for (ColliderState* st : bs.colliders) {
        // Colliders on the body's own object cannot move against it; a changed centre comes in
        // through a shape rebuild.
        if (st->childIndex < 0 || st->onBodyObject) {
            continue;
        }
        const btTransform local = ChildLocal(bs, *st);
        if (!SamePose(local, st->childLocal)) {
            st->childLocal = local;
            // False puts off the compound's box, which is worked out once after the loop however
            // many children moved.
            bs.compound->updateChildTransform(st->childIndex, local, false);
            changed = true;
        }
    }
    if (changed) {
        bs.compound->recalculateLocalAabb();
        RefreshAabb(bs.body.get());
    }
}

// Turns the torque gathered since the last step into spin and notes the speed each body goes into
// the step with. It must run just before stepSimulation, after listeners have added their forces.
void WorldImpl::PrepareBodies(float dt) {
    for (auto& bs : bodies_) {
        if (!bs->obj.inWorld || !bs->obj.dynamic) {
            continue;
        }
        btRigidBody& b = *bs->body;
        if (bs->pendingTorque != Vec3(0) || bs->pendingAngularAccel != Vec3(0)) {
            if (!bs->freezeRotation) {
                // Torque passes through the inverse inertia, acceleration does not. With an
                // inverse inertia of 2, a torque of 3 over 0.02 s adds 0.12 rad/s.
                const btVector3 dw = (b.getInvInertiaTensorWorld() * ToBt(bs->pendingTorque) +
                                      ToBt(bs->pendingAngularAccel)) *
                                     dt;
                b.setAngularVelocity(b.getAngularVelocity() + dw);
                b.activate(true);
            }
            // Cleared even when rotation is frozen, or it would pile up and be released on
            // unfreezing.
            bs->pendingTorque = Vec3(0);
            bs->pendingAngularAccel = Vec3(0);
        }
        ClampSpin(b, bs->maxSpin);
        if (!b.isActive()) {
            bs->preStepVelocity = Vec3(0);
            continue;
        }
        // The velocity the solver will see: forces and gravity of this step included.
        btVector3 v = b.getLinearVelocity() + b.getTotalForce() * b.getInvMass() * dt;
        // Bullet adds gravity to a body's forces only inside stepSimulation, so the total above
        // does not hold it yet.
        if (bs->useGravity) {
            v += ToBt(gravity_) * dt;
        }
        bs->preStepVelocity = ToRv(v);
    }
}

namespace {

// A parent's inverse pose, kept while the bodies under it are written (a
// puppet's parts share one), as Transform::SetPosition and SetRotation would
// work it out for each.
struct ParentInverse {
    // Whose inverse is kept; null when there is none.
    const Transform* parent = nullptr;
    Mat4 inverse{1};
    Quat inverseRotation = math::Identity();

    void Write(Transform& t, const Vec3& position, const Quat& rotation) {
        const Transform* p = t.parent();
        if (!p) {
            t.SetPositionAndRotation(position, rotation);
            return;
        }
        // The kept inverse holds for all bodies under one parent, because WriteBack goes by depth:
        // bodies above them were written earlier.
        if (p != parent) {
            parent = p;
            inverse = p->worldToLocalMatrix();
            inverseRotation = glm::inverse(p->rotation());
        }
        // The matrix takes the parent's scale into account, which the rotation alone would miss.
        t.SetLocalPosition(Vec3(inverse * Vec4(position, 1)));
        t.SetLocalRotation(glm::normalize(inverseRotation * rotation));
        if (!t.children().empty() && (parent == &t || parent->IsChildOf(&t))) {
            parent = nullptr;  // a body above the next ones moved
        }
    }
};

}  // namespace

void WorldImpl::RefreshWriteOrder() {
    const uint64_t hierarchy = Transform::hierarchyVersion();
    // The order depends only on which bodies exist and how the tree is built, so it is kept until
    // one of these changes.
    if (writeOrderOwners_ == ownersVersion_ && writeOrderHierarchy_ == hierarchy) {
        return;
    }
    writeOrderOwners_ = ownersVersion_;
    writeOrderHierarchy_ = hierarchy;
    writeOrder_.clear();
    for (auto& bs : bodies_) {
        bs->depth = 0;
        // Counts all ancestors, not only bodies: a body two plain objects below a root has depth
        // 2.
        for (const Transform* t = bs->transform->parent(); t; t = t->parent()) {
            ++bs->depth;
        }
        writeOrder_.push_back(bs.get());
    }
    // Stable: bodies at one depth keep their joining order, so runs replay.
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
}

void WorldImpl::WriteBack() {
    // Parents first: a body written before a body above it would be carried
    // along by that one's move.
    RefreshWriteOrder();
    ParentInverse parents;
    for (BodyState* bs : writeOrder_) {
        // Kinematic bodies are led by their transform and have nothing to write back.
        if (!bs->obj.inWorld || !bs->obj.dynamic) {
            continue;
        }
        btRigidBody& b = *bs->body;
        // Bullet leaves a sleeping body where it is, and nothing above a
        // root body can carry it: its transform is right as it stands.
        if (!b.isActive() && bs->depth == 0 && !bs->poseRefused) {
            continue;
        }
        Transform* t = bs->transform;
        const btTransform& tr = b.getWorldTransform();
        const bool active = b.isActive();
        btQuaternion turn;  // worked out from the basis once, when needed
        if (active) {
            turn = tr.getRotation();
            if (!IsFinite(tr.getOrigin()) || !IsFinite(b.getLinearVelocity()) ||
                !IsFinite(b.getAngularVelocity()) || !std::isfinite(turn.w())) {
                bs->rb->WarnOnce(
                    kWarnBodyDiverged,
                    "simulation gave a non-finite pose or velocity; body reset at rest");
                // The last pose both sides agreed on. The transform is left alone, as the bad
                // values never reached it.
                const btTransform safe = ToBt(bs->syncedPos, bs->syncedRot);
                b.setWorldTransform(safe);
                b.setInterpolationWorldTransform(safe);
                b.setLinearVelocity(btVector3(0, 0, 0));
                b.setAngularVelocity(btVector3(0, 0, 0));
                continue;
            }
            ClampSpin(b, bs->maxSpin);
        }
        // Unmoved and not carried by a body above it: the transform is right.
        // A body with no parent cannot be carried, and its transform was
        // brought in line before the step, so it is not read at all.
        const bool stepped = !(tr.getOrigin() == bs->syncedBullet.getOrigin() &&
                               tr.getBasis() == bs->syncedBullet.getBasis());
        // The version rose since the last sync, so something above moved the transform away from
        // the body's pose.
        const bool carried = bs->depth > 0 && t->version() != bs->poseVersion;
        if (!stepped && !carried && !bs->poseRefused) {
            continue;
        }
        bs->poseRefused = false;
        // Its own write needs no push, Bullet has that pose, nor a scale
        // check of the colliders on its object, their scale stays; what the
        // write carries below it is queued as usual.
        const bool queued = bs->moved;
        // Setting the flag makes MarkMoved pass over the body during its own write; the earlier
        // value is put back after it.
        bs->moved = true;
        if (!active) {
            turn = tr.getRotation();
        }
        writingBack_ = t;
        parents.Write(*t, ToRv(tr.getOrigin()), ToRv(turn));
        writingBack_ = nullptr;
        bs->moved = queued;
        // Read back from the transform, since going through a parent can round. Storing Bullet's
        // values instead would make the next push take the rounding for a teleport.
        bs->syncedPos = t->position();
        bs->syncedRot = t->rotation();
        bs->syncedBullet = tr;
        bs->poseVersion = t->version();
    }
}

// ------------------------------------------------------------- the controller

uint8_t WorldImpl::MoveController(CharacterController& cc, const Vec3& motion) {
    // A controller added just now has no object until this has run.
    EnsureReady();
    ColliderState* st = StateOf(cc);
    if (!st || st->home != HomeKind::Controller || !st->object || !st->shape) {
        return kCollisionNone;
    }
    Transform* t = cc.transform();
    const Vec3 before = t->TransformPoint(cc.center_);
    if (!math::IsFinite(before)) {
        cc.WarnOnce(kWarnPose, "transform pose is not finite; Move ignored");
        return kCollisionNone;
    }
    // The transform or centre was changed by hand since the last sync, so the object jumps there
    // before the sweep starts.
    if (before != st->syncedPos) {
        SetControllerPose(*st, before, true);
    }
    ControllerSettings settings;
    // The limit is compared as a cosine: 45 degrees gives about 0.707, and a steeper limit gives a
    // smaller number.
    settings.slopeLimitCos = std::cos(std::clamp(cc.slopeLimit_, 0.0f, 90.0f) * math::kDeg2Rad);
    // The inner max keeps the upper bound from falling below the lower one when the height is
    // negative, which std::clamp does not allow.
    settings.stepOffset = std::clamp(cc.stepOffset_, 0.0f, std::max(cc.height_, 0.0f));
    settings.skinWidth = std::max(cc.skinWidth_, 1e-3f);
    ControllerMotion mover(*world_, *st, settings);

    uint8_t flags = kCollisionNone;
    std::vector<ControllerTouch> touches;
    const Vec3 start = mover.Depenetrate(before);
    const Vec3 end = mover.Move(start, motion, flags, touches);
    // Moved by the centre's change, since the transform need not sit at the centre. A centre going
    // from (0, 1, 0) to (0.5, 1, 0) shifts the transform by 0.5 in X.
    t->SetPosition(t->position() + (end - before));
    SetControllerPose(*st, t->TransformPoint(cc.center_), false);

    const float dt = Time::DeltaTime();
    // This covers the push out of overlaps as well as the requested motion, and is zero when no
    // time passes.
    cc.velocity_ = dt > 0 ? (end - before) / dt : Vec3(0);
    cc.flags_ = flags;
    cc.grounded_ = (flags & kCollisionBelow) != 0;
    // Last, so callbacks find the new pose, velocity and flags on the controller, and nothing
    // after it reads the component, which a callback may destroy.
    DeliverTouches(cc, motion, touches);
    return flags;
}

void WorldImpl::DeliverTouches(CharacterController& cc, const Vec3& /*motion*/,
                               const std::vector<ControllerTouch>& touches) {
    if (touches.empty() || quiet_) {
        return;
    }
    // One report per collider, its first touch.
    std::vector<uint32_t> seen;
    // Collected before any callback runs. The touch points to a collider state that a callback can
    // free, so the component is held by Ref, which tells when it is gone.
    struct Pending {
        Ref<Collider> collider;
        ControllerTouch touch;
    };
    std::vector<Pending> pending;
    for (const ControllerTouch& t : touches) {
        if (!t.collider || std::find(seen.begin(), seen.end(), t.collider->id) != seen.end()) {
            continue;
        }
        seen.push_back(t.collider->id);
        pending.push_back({t.collider->collider, t});
    }
    Ref<CharacterController> self(&cc);
    for (const Pending& p : pending) {
        Collider* other = p.collider.Get();
        // An earlier callback may have destroyed the controller or this collider.
        if (!self || !other) {
            continue;
        }
        ControllerColliderHit hit;
        hit.controller = &cc;
        hit.collider = other;
        hit.rigidbody = other->attachedRigidbody();
        hit.gameObject = other->gameObject();
        hit.transform = other->transform();
        hit.point = p.touch.point;
        hit.normal = p.touch.normal;
        hit.moveDirection = p.touch.direction;
        hit.moveLength = p.touch.length;
        CallComponents(cc.gameObject(), [&](Component& c) {
            // Checked again for each component, because the one called before it may have
            // destroyed either side.
            if (self && p.collider) {
                c.OnControllerColliderHit(hit);
            }
        });
    }
}

}  // namespace rv::detail
