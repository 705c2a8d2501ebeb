// Base of every game and engine component. The frame loop calls the hooks:
//   Awake      once, when the object is first active (for a scene or a template
//              instance: after every object of it exists)
//   OnEnable   each time the component becomes active and enabled
//   Start      once, before the component's first tick
//   FixedUpdate / Update / LateUpdate  every physics tick / frame, only for
//              components that override them (ticks are opt-in)
//   OnDisable, OnDestroy
// Physics, trigger and character callbacks arrive after the physics step.
#pragma once

#include "platform/scene/Object.h"
#include "platform/time/Sequence.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace rv {

class GameObject;
class Transform;
class Scene;
struct Collision;
class Collider;
struct ControllerColliderHit;

enum TickBits : uint8_t { kTickFixed = 1, kTickUpdate = 2, kTickLate = 4 };

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    [[nodiscard]] GameObject* gameObject() const { return owner_; }
    [[nodiscard]] Transform* transform() const;
    [[nodiscard]] bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const;
    [[nodiscard]] bool started() const { return started_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit&) {}
    // The application went to the background (true) or came back (false),
    // outside any frame's phases; active and enabled components only.
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Timed sequences run on this component's object; see Sequence.h.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();

    // Delayed calls of this component's own operations, by name.
    void Invoke(std::string name, float seconds, std::function<void()> call);
    template <typename T>
    requires std::is_base_of_v<Component, T>
    void Invoke(std::string name, float seconds, void (T::*method)()) {
        T* self = static_cast<T*>(this);
        Invoke(std::move(name), seconds, [self, method] { (self->*method)(); });
    }
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    [[nodiscard]] bool IsInvoking(std::string_view name) const;

    // Named operations other code may call by name (animation events, buttons
    // wired from data). GameObject::SendMessage reaches them.
    void AddMessage(std::string name, std::function<void()> call);
    bool ReceiveMessage(std::string_view name);

    template <typename T>
    [[nodiscard]] T* GetComponent() const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    uint8_t ticks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable has run without a matching OnDisable
    bool startQueued_ = false;
    std::vector<std::pair<std::string, std::function<void()>>> messages_;
};

namespace detail {
// A component joins a tick list only if its class overrides that tick.
template <typename T>
constexpr uint8_t TicksOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) {
        m |= kTickFixed;
    }
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) {
        m |= kTickUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) {
        m |= kTickLate;
    }
    return m;
}
}  // namespace detail

}  // namespace rv
