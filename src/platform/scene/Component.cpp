/*
 * Ties a component to its owning object and, through it, to the scene. The sequences and delayed
 * calls live in the scene; the component keeps only its own flags and named messages. Without an
 * owner nothing can be scheduled, and the methods return without effect.
 */
#include "platform/scene/Component.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace rv {

Transform* Component::transform() const {
    return owner_ ? owner_->transform() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Before Awake only the flag is stored; no hook runs from here.
    if (!owner_ || !awoken_) {
        return;
    }
    Scene* scene = owner_->scene();
    // Testing live_ keeps OnEnable and OnDisable paired. Under an inactive object only the flag
    // changes.
    if (enabled && !live_ && owner_->activeInHierarchy()) {
        scene->EnableComponent(this);
    } else if (!enabled && live_) {
        scene->DisableComponent(this);
    }
}

SequenceId Component::StartSequence(Sequence sequence) {
    if (!owner_ || !owner_->activeInHierarchy() || owner_->destroyed()) {
        LogWarning("sequence not started: object '", owner_ ? owner_->name() : "?",
                   "' is inactive");
        // 0 stands for no sequence; StopSequence ignores it, so a caller may pass the result back
        // unchecked.
        return 0;
    }
    return owner_->scene()->sequences().Start(std::move(sequence), this, owner_);
}

void Component::StopSequence(SequenceId id) {
    if (owner_ && id != 0) {
        owner_->scene()->sequences().Stop(id);
    }
}

void Component::StopAllSequences() {
    if (owner_) {
        owner_->scene()->sequences().StopAllOf(this);
    }
}

void Component::Invoke(std::string name, float seconds, std::function<void()> call) {
    if (!owner_) {
        return;
    }
    Scene::DelayedCall d;
    d.target = this;
    d.name = std::move(name);
    d.call = std::move(call);
    // A negative delay counts as zero. Invoking the same name twice queues two separate calls.
    d.due = Time::Now() + std::max(0.0f, seconds);
    d.frameSet = Time::FrameCount();
    owner_->scene()->delayedCalls_.push_back(std::move(d));
}

void Component::CancelInvoke(std::string_view name) {
    if (!owner_) {
        return;
    }
    for (auto& d : owner_->scene()->delayedCalls_) {
        if (d.target.Get() == this && d.name == name) {
            // Marked rather than erased, so the other entries keep their places in the scene's
            // list while it may be in use. Every pending call of that name is cancelled.
            d.done = true;
        }
    }
}

void Component::CancelInvoke() {
    if (!owner_) {
        return;
    }
    for (auto& d : owner_->scene()->delayedCalls_) {
        if (d.target.Get() == this) {
            d.done = true;
        }
    }
}

bool Component::IsInvoking(std::string_view name) const {
    if (!owner_) {
        return false;
    }
    const auto& calls = owner_->scene()->delayedCalls_;
    return std::any_of(calls.begin(), calls.end(), [&](const auto& d) {
        // Cancelled calls can still sit in the list, hence the test of done.
        return !d.done && d.target.Get() == this && d.name == name;
    });
}

void Component::AddMessage(std::string name, std::function<void()> call) {
    messages_.emplace_back(std::move(name), std::move(call));
}

// Runs all handlers of that name in the order they were added; false means none matched.
bool Component::ReceiveMessage(std::string_view name) {
    bool any = false;
    for (auto& [n, call] : messages_) {
        if (n == name) {
            call();
            any = true;
        }
    }
    return any;
}

}  // namespace rv
