// Engine-internal: a hook for engine layers that drive bodies and own
// constraints (the ragdoll's muscles and joints). Never for game code.
//
// BeforeStep runs inside each physics tick after poses were pushed from the
// transforms and before the forces of the step are read, so forces applied
// there act in that step. BodyLeaving runs before a body's btRigidBody is
// removed and freed: remove every constraint on it there. WorldGone runs
// first thing as the world is destroyed: remove all constraints and forget
// the world. Listeners are called in the order they were added; a listener
// must not add or remove listeners from inside these calls.
#pragma once

class btRigidBody;

namespace rv::detail {

class WorldListener {
public:
    virtual ~WorldListener() = default;
    virtual void BeforeStep(float dt) = 0;
    virtual void BodyLeaving(btRigidBody& body) = 0;
    virtual void WorldGone() = 0;
};

}  // namespace rv::detail
