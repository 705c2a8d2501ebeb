// Code attached to a state of an animator controller. The animator calls it
// with itself, the state and the layer index: OnStateEnter once each time
// the state is entered (when the transition into it starts), OnStateUpdate
// on every animator update while the state plays (also while fading in or
// out), OnStateExit once when the state stops playing (when the transition
// out of it ends). Calls arrive after the animator has applied its pose for
// the frame, so a behaviour may change parameters or switch the animator off.
//
// Each animator gets its own copy of the behaviour, so fields may hold
// per-character state.
#pragma once

#include <memory>
#include <string_view>

namespace rv {

class Animator;

struct AnimatorStateInfo {
    std::string_view name;     // the controller's own string; valid while it lives
    float normalizedTime = 0;  // whole part: loops completed
    float length = 0;          // clip seconds
    float speed = 1;           // state speed including its multiplier
    bool loop = false;
};

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    [[nodiscard]] virtual std::unique_ptr<StateMachineBehaviour> Clone() const = 0;

    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
};

// Base for behaviours that are plain copyable data: supplies Clone().
template <typename Derived>
class StateBehaviour : public StateMachineBehaviour {
public:
    [[nodiscard]] std::unique_ptr<StateMachineBehaviour> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace rv
