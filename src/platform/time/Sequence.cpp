/*
 * Keeps started coroutines in running_ and resumes each one when the phase matching its wait comes
 * round. Start takes over the coroutine frame and Step runs it to its next wait, recording the
 * frame, tick and time it began waiting; the Resume methods compare these with the clock. Stopping
 * goes through Kill, which destroys the frame, and Compact later drops the emptied entries.
 */
#include "platform/time/Sequence.h"

#include "platform/time/Time.h"

#include <algorithm>

namespace rv {

SequenceScheduler::~SequenceScheduler() {
    for (auto& r : running_) {
        if (r->handle) {
            r->handle.destroy();
        }
    }
}

SequenceId SequenceScheduler::Start(Sequence sequence, Component* starter, GameObject* owner) {
    auto r = std::make_unique<Running>();
    r->id = nextId_++;
    r->handle = sequence.Release();
    r->starter = starter;
    r->owner = owner;
    Running* raw = r.get();
    running_.push_back(std::move(r));
    // The sequence may start others and make running_ grow; entries are held by pointer, so raw
    // stays valid.
    Step(*raw);
    return raw->handle ? raw->id : 0;
}

void SequenceScheduler::Step(Running& r) {
    r.running = true;
    ++resumeDepth_;
    r.handle.resume();
    --resumeDepth_;
    // Must be cleared before Kill, which refuses to destroy a frame marked as running.
    r.running = false;
    if (r.stopped || r.handle.done()) {
        Kill(r);
        return;
    }
    const auto& p = r.handle.promise();
    r.frameSet = Time::FrameCount();
    r.tickSet = Time::FixedTickCount();
    // Wait(0.5) begun at 2.0 is due at 2.5.
    r.resumeAt = Time::Now() + (p.wait == WaitKind::Seconds ? p.seconds : 0);
}

void SequenceScheduler::Kill(Running& r) {
    r.stopped = true;
    // A coroutine that stops itself is still executing, and destroying it then would be undefined
    // behaviour. The stopped mark makes Step call Kill again once it suspends.
    if (r.running || !r.handle) {
        return;  // destroyed once it reaches its next wait
    }
    r.handle.destroy();
    r.handle = nullptr;
}

void SequenceScheduler::Resume(WaitKind kind) {
    // Sequences started while resuming are appended and wait for a later pass.
    const size_t count = running_.size();
    for (size_t i = 0; i < count; ++i) {
        Running& r = *running_[i];
        if (!r.handle || r.stopped || r.running || r.handle.promise().wait != kind) {
            continue;
        }
        bool due = false;
        switch (kind) {
            case WaitKind::Seconds:
                // The frame test makes even Wait(0) last until a later frame.
                due = Time::FrameCount() > r.frameSet && Time::Now() >= r.resumeAt;
                break;
            case WaitKind::NextFrame:
                due = Time::FrameCount() > r.frameSet;
                break;
            case WaitKind::NextPhysicsTick:
                due = Time::FixedTickCount() > r.tickSet;
                break;
            // End-of-frame waits have their own pass in ResumeEndOfFrame and are never due here.
            case WaitKind::EndOfFrame:
            case WaitKind::None:
                break;
        }
        if (due) {
            Step(r);
        }
    }
    Compact();
}

// A sequence resumed by the first pass that then awaits NextFrame is not resumed again by the
// second, because its frameSet is already the current frame.
void SequenceScheduler::ResumeTimed() {
    Resume(WaitKind::Seconds);
    Resume(WaitKind::NextFrame);
}

void SequenceScheduler::ResumePhysicsTick() {
    Resume(WaitKind::NextPhysicsTick);
}

void SequenceScheduler::ResumeEndOfFrame() {
    // An end-of-frame wait set during this very pass waits for the next frame.
    const size_t count = running_.size();
    std::vector<SequenceId> due;
    for (size_t i = 0; i < count; ++i) {
        const Running& r = *running_[i];
        if (r.handle && !r.stopped && !r.running &&
            r.handle.promise().wait == WaitKind::EndOfFrame) {
            due.push_back(r.id);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        Running& r = *running_[i];
        // Checked again because a sequence resumed earlier in this loop may have stopped this one.
        if (r.handle && !r.stopped && !r.running &&
            std::find(due.begin(), due.end(), r.id) != due.end()) {
            Step(r);
        }
    }
    Compact();
}

void SequenceScheduler::Compact() {
    // While a Step is on the stack, a resume loop may be indexing running_ and Step holds a
    // reference into an entry, so erasing would shift or free them. Emptied entries wait for a
    // later call at depth 0.
    if (resumeDepth_ > 0) {
        return;
    }
    std::erase_if(running_, [](const auto& r) { return !r->handle; });
}

void SequenceScheduler::Stop(SequenceId id) {
    for (auto& r : running_) {
        if (r->id == id) {
            Kill(*r);
        }
    }
    Compact();
}

void SequenceScheduler::StopAllOf(const Component* starter) {
    for (auto& r : running_) {
        if (r->starter == starter) {
            Kill(*r);
        }
    }
    Compact();
}

void SequenceScheduler::StopAllOn(const GameObject* owner) {
    for (auto& r : running_) {
        if (r->owner == owner) {
            Kill(*r);
        }
    }
    Compact();
}

void SequenceScheduler::StopAll() {
    for (auto& r : running_) {
        Kill(*r);
    }
    Compact();
}

// A sequence that has stopped itself no longer counts, even while its frame still exists.
bool SequenceScheduler::IsRunning(SequenceId id) const {
    return std::any_of(running_.begin(), running_.end(),
                       [id](const auto& r) { return r->id == id && r->handle && !r->stopped; });
}

size_t SequenceScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(
        running_.begin(), running_.end(), [](const auto& r) { return r->handle && !r->stopped; }));
}

}  // namespace rv
