// One piece of a Fracturable (see there). Kinematic while intact; Free()
// makes it a falling body. Impact() on any piece is the impact of its whole
// Fracturable, which is what a blast that found this piece calls.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace rv {

class Fracturable;
class Rigidbody;

class FractureChunk : public Component {
public:
    // Holds up its intact neighbours (a pane's frame, a box's floor).
    bool support = false;

    [[nodiscard]] bool isFree() const { return free_; }
    [[nodiscard]] Fracturable* owner() const;
    [[nodiscard]] Rigidbody* body() const;

    // The owner's Impact; 0 without an owner.
    int Impact(const Vec3& point, float force, float radius, bool alsoFreeChunks);
    // Makes the piece a free body (no push); false when it already was.
    bool Free();

    void OnCollisionEnter(const Collision& collision) override;

private:
    bool free_ = false;
};

}  // namespace rv
