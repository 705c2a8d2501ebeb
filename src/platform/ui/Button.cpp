/*
 * Turns pointer events into clicks and a tint. Each finger that goes down on the button gets an
 * entry in presses_, which moves update and which a release, cancel or disable removes; a release
 * inside runs Click. UpdateState stores the groups' verdict, which IsInteractable reads until the
 * next update, and fades the target graphic toward the colour that the current state calls for.
 */
#include "platform/ui/Button.h"

#include "platform/scene/GameObject.h"

#include <algorithm>

namespace rv {

int Button::AddListener(std::function<void()> listener) {
    if (!listener) {
        // Ids start at 1, so the 0 returned for an empty function matches no listener in
        // RemoveListener.
        return 0;
    }
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    // A listener may add or remove listeners (or hide this button); call the set we had.
    const auto calls = listeners_;
    for (const auto& [id, call] : calls) {
        call();
    }
}

Button::Press* Button::Find(int fingerId) {
    for (Press& p : presses_) {
        if (p.fingerId == fingerId) {
            return &p;
        }
    }
    return nullptr;
}

void Button::OnPointerDown(const PointerEvent& e) {
    if (!Find(e.fingerId)) {
        presses_.push_back({e.fingerId, true});
    }
}

void Button::OnPointerMove(const PointerEvent& e) {
    if (Press* p = Find(e.fingerId)) {
        p->inside = e.inside;
    }
}

void Button::OnPointerUp(const PointerEvent& e) {
    Press* p = Find(e.fingerId);
    if (!p) {
        return;
    }
    // The press goes before Click runs, so listeners no longer see this finger in pressed(). The
    // erase invalidates p, which must not be used below.
    std::erase_if(presses_, [&](const Press& q) { return q.fingerId == e.fingerId; });
    if (e.inside) {
        Click();
    }
}

void Button::OnPointerCancel(const PointerEvent& e) {
    std::erase_if(presses_, [&](const Press& q) { return q.fingerId == e.fingerId; });
}

void Button::OnDisable() {
    presses_.clear();
}

// Growth is split evenly so the centre stays put: a button 60 pixels wide at 2 pixels per dp needs
// 96, so x moves left by 18.
UiRect Button::HitArea(const UiRect& rect, float pixelsPerDp) const {
    const float minSide = minTouchSizeDp * pixelsPerDp;
    UiRect r = rect;
    if (r.width < minSide) {
        r.x -= (minSide - r.width) * 0.5f;
        r.width = minSide;
    }
    if (r.height < minSide) {
        r.y -= (minSide - r.height) * 0.5f;
        r.height = minSide;
    }
    return r;
}

Graphic* Button::Target() const {
    if (targetGraphic) {
        return targetGraphic.Get();
    }
    return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

bool Button::Catches() const {
    const Graphic* g = Target();
    return enabled() && (!g || g->enabled());
}

void Button::UpdateState(bool groupsAllow, float unscaledDelta) {
    groupsAllow_ = groupsAllow;
    const bool held =
        std::any_of(presses_.begin(), presses_.end(), [](const Press& p) { return p.inside; });
    const Color goal = !IsInteractable() ? disabledColor : held ? pressedColor : normalColor;
    // The first update and a zero duration jump straight to the goal, which also keeps zero out of
    // the division by fadeDuration below.
    if (!tintStarted_ || fadeDuration <= 0) {
        tintStarted_ = true;
        fadeFrom_ = fadeGoal_ = currentTint_ = goal;
        fadeElapsed_ = fadeDuration;
    } else {
        if (!(goal == fadeGoal_)) {
            // A change in mid-fade starts from the tint now on screen, so the colour does not
            // jump.
            fadeFrom_ = currentTint_;
            fadeGoal_ = goal;
            fadeElapsed_ = 0;
        }
        fadeElapsed_ += std::max(0.0f, unscaledDelta);
        const float t = std::clamp(fadeElapsed_ / fadeDuration, 0.0f, 1.0f);
        currentTint_ = {math::Lerp(fadeFrom_.r, goal.r, t), math::Lerp(fadeFrom_.g, goal.g, t),
                        math::Lerp(fadeFrom_.b, goal.b, t), math::Lerp(fadeFrom_.a, goal.a, t)};
    }
    if (Graphic* g = Target()) {
        g->SetStateTint(currentTint_);
    }
}

}  // namespace rv
