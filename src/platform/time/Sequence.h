// Timed sequences: C++20 coroutines started on a component, which run in
// steps across frames. Each wait says when the sequence resumes:
//   co_await Wait(s)          after s seconds of scaled time, in the sequence
//                             phase that follows Update (held while the time
//                             scale is 0), never in the frame it started waiting
//   co_await NextFrame()      in the sequence phase of the next frame
//   co_await NextPhysicsTick() in the next physics tick, after FixedUpdate and
//                             before the physics step (held while time scale is 0)
//   co_await EndOfFrame()     after this frame has been rendered
// A sequence stops when its object is disabled or destroyed, or when stopped
// by handle; its frame is then destroyed at a safe point.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace rv {

class Component;
class GameObject;

enum class WaitKind : uint8_t { None, Seconds, NextFrame, NextPhysicsTick, EndOfFrame };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Sequence& operator=(Sequence&&) = delete;
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) {
            handle_.destroy();
        }
    }
    // Hands the coroutine over to the scheduler.
    [[nodiscard]] Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

[[nodiscard]] inline detail::WaitAwaiter Wait(float seconds) {
    return {WaitKind::Seconds, seconds};
}
[[nodiscard]] inline detail::WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0};
}
[[nodiscard]] inline detail::WaitAwaiter NextPhysicsTick() {
    return {WaitKind::NextPhysicsTick, 0};
}
[[nodiscard]] inline detail::WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

// Identifies one started sequence; 0 is none.
using SequenceId = uint64_t;

// Owns the running sequences and resumes them in the frame loop's phases.
class SequenceScheduler {
public:
    SequenceScheduler() = default;
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;
    ~SequenceScheduler();

    // Runs the sequence up to its first wait. Returns 0 if it finished at once.
    SequenceId Start(Sequence sequence, Component* starter, GameObject* owner);
    void Stop(SequenceId id);
    void StopAllOf(const Component* starter);
    void StopAllOn(const GameObject* owner);
    void StopAll();
    [[nodiscard]] bool IsRunning(SequenceId id) const;
    [[nodiscard]] size_t RunningCount() const;

    // Frame loop phases.
    void ResumeTimed();        // Seconds and NextFrame waits
    void ResumePhysicsTick();  // NextPhysicsTick waits
    void ResumeEndOfFrame();   // EndOfFrame waits

private:
    struct Running {
        SequenceId id = 0;
        Sequence::Handle handle;
        const Component* starter = nullptr;
        const GameObject* owner = nullptr;
        double resumeAt = 0;
        int64_t frameSet = 0;
        int64_t tickSet = 0;
        bool running = false;
        bool stopped = false;
    };
    void Step(Running& r);
    void Resume(WaitKind kind);
    void Kill(Running& r);
    void Compact();

    std::vector<std::unique_ptr<Running>> running_;
    SequenceId nextId_ = 1;
    int resumeDepth_ = 0;
};

}  // namespace rv
