// Base of everything a scene owns (objects and components), and the safe
// reference that reads empty once its target is destroyed. Raw pointers to
// scene things live only inside one call; anything kept across frames is a Ref.
#pragma once

#include <memory>
#include <type_traits>

namespace rv {

class Object;

namespace detail {
struct Lifetime {
    Object* target = nullptr;
};
}  // namespace detail

class Object {
public:
    Object() : life_(std::make_shared<detail::Lifetime>(detail::Lifetime{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->target = nullptr; }

    [[nodiscard]] const std::shared_ptr<detail::Lifetime>& Life() const { return life_; }

private:
    std::shared_ptr<detail::Lifetime> life_;
};

// A reference to a scene object or component that reads as null once the
// target has been destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT(google-explicit-constructor): assigning pointers reads naturally
        if (target) {
            life_ = static_cast<const Object*>(target)->Life();
            ptr_ = target;
        }
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    [[nodiscard]] T* Get() const { return life_ && life_->target ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }  // NOLINT(google-explicit-constructor)
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    std::shared_ptr<detail::Lifetime> life_;
    T* ptr_ = nullptr;
};

}  // namespace rv
