/*
 * Stores keyed poses, property curves and timed events, and works out what they give at a play
 * time. Keys go in through the Key methods and AddEvent; sampling first folds the unwrapped play
 * time into the clip with LocalTime, then evaluates the curves with the same loop flag.
 * CollectEvents works on unwrapped times instead, since it must know which loops a step crossed.
 * The length is finite and positive from construction on, and the divisions and fmod here rely on
 * that.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace rv {

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length), loop_(loop) {
    if (!std::isfinite(length_) || length_ <= 0) {
        LogWarning("clip '", name_, "': length ", length_, " is not positive, using 1 s");
        length_ = 1;
    }
}

void AnimationClip::KeyBone(Bone bone, float time, const Vec3& eulerDegrees) {
    bones_[BoneIndex(bone)].AddKey(time, eulerDegrees);
    animatesBones_ = true;
}

void AnimationClip::KeyRoot(float time, const Vec3& offset) {
    root_.AddKey(time, offset);
    animatesBones_ = true;
}

void AnimationClip::SetProcedure(Procedure procedure) {
    procedure_ = std::move(procedure);
    // Sticky: clearing the procedure later leaves the flag set, so the clip still samples a pose.
    animatesBones_ = animatesBones_ || static_cast<bool>(procedure_);
}

void AnimationClip::KeyProperty(const std::string& object, AnimatedProperty property, float time,
                                float value) {
    for (PropertyTrack& t : properties_) {
        // Float tracks are told apart by floatName, not by object, so KeyFloat does the matching
        // for them.
        if (t.object == object && t.property == property && property != AnimatedProperty::Float) {
            t.curve.AddKey(time, value);
            return;
        }
    }
    PropertyTrack track;
    track.object = object;
    track.property = property;
    track.curve.AddKey(time, value);
    properties_.push_back(std::move(track));
}

void AnimationClip::KeyFloat(const std::string& floatName, float time, float value) {
    for (PropertyTrack& t : properties_) {
        if (t.property == AnimatedProperty::Float && t.floatName == floatName) {
            t.curve.AddKey(time, value);
            return;
        }
    }
    PropertyTrack track;
    track.property = AnimatedProperty::Float;
    track.floatName = floatName;
    track.curve.AddKey(time, value);
    properties_.push_back(std::move(track));
}

void AnimationClip::AddEvent(float time, std::string function) {
    if (!std::isfinite(time)) {
        LogWarning("clip '", name_, "': event '", function, "' has no valid time, dropped");
        return;
    }
    AnimationEvent e{std::clamp(time, 0.0f, length_), std::move(function)};
    // upper_bound puts an event behind those of equal time, so events sharing a time fire in the
    // order they were added when playing forwards.
    auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& ev) { return t < ev.time; });
    events_.insert(it, std::move(e));
}

float AnimationClip::LocalTime(float playTime, bool loop) const {
    if (!std::isfinite(playTime)) {
        return 0;
    }
    if (!loop) {
        return std::clamp(playTime, 0.0f, length_);
    }
    float t = std::fmod(playTime, length_);
    // fmod keeps the sign of the play time: with length 2, -0.5 stays -0.5 and becomes 1.5 here.
    return t < 0 ? t + length_ : t;
}

void AnimationClip::SamplePose(float playTime, bool loop, Pose& out) const {
    const float t = LocalTime(playTime, loop);
    for (int i = 0; i < kBoneCount; ++i) {
        out.rotations[i] = bones_[i].empty() ? math::Identity()
                                             : math::Euler(bones_[i].Evaluate(t, loop, length_));
    }
    out.rootOffset = root_.empty() ? Vec3(0) : root_.Evaluate(t, loop, length_);
    if (procedure_) {
        procedure_(t, length_, out);
    }
}

float AnimationClip::SampleProperty(const PropertyTrack& track, float playTime, bool loop) const {
    return track.curve.EvaluateFloat(LocalTime(playTime, loop), loop, length_);
}

// The pointers put into `out` refer to elements of events_, so a later AddEvent can leave them
// dangling.
void AnimationClip::CollectEvents(float from, float to, bool loop, bool includeFrom,
                                  std::vector<const AnimationEvent*>& out) const {
    if (events_.empty() || !std::isfinite(from) || !std::isfinite(to)) {
        return;
    }
    if (from == to && !includeFrom) {
        return;
    }
    const bool forward = to >= from;
    // An event at unwrapped time t is passed when it lies between from and to.
    auto passed = [&](float t) {
        if (forward) {
            return (t > from || (includeFrom && t == from)) && t <= to;
        }
        return (t < from || (includeFrom && t == from)) && t >= to;
    };
    if (!loop) {
        const float a = std::clamp(from, 0.0f, length_);
        const float b = std::clamp(to, 0.0f, length_);
        // Beyond an end both times clamp to the same value, so an event at the very end fires
        // once: with length 1, a step from 0.9 to 1.2 passes time 1, and one from 1.2 to 1.4 stops
        // here. A first step that starts inside the clip goes on, to catch an event exactly at its
        // start.
        if (a == b && !(includeFrom && from == a)) {
            return;  // resting at an end; nothing is passed
        }
        from = a;
        to = b;
        if (forward) {
            for (const AnimationEvent& e : events_) {
                if (passed(e.time)) {
                    out.push_back(&e);
                }
            }
        } else {
            for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
                if (passed(it->time)) {
                    out.push_back(&*it);
                }
            }
        }
        return;
    }
    const double first = std::floor(std::min(from, to) / length_);
    double last = std::floor(std::max(from, to) / length_);
    if (last - first > kMaxLoopsPerStep) {
        LogWarning("clip '", name_, "': one step covered ", last - first,
                   " loops, events of the first ", kMaxLoopsPerStep, " only");
        last = first + kMaxLoopsPerStep;
    }
    const int loops = static_cast<int>(last - first);
    for (int i = 0; i <= loops; ++i) {
        const double cycle = forward ? first + i : last - i;
        // Each cycle shifts the events by a whole number of lengths. With length 2, a step from
        // 1.5 to 4.5 covers cycles 0 to 2; an event at 1 is tried at 1, 3 and 5, and only 3 is
        // passed.
        const float base = static_cast<float>(cycle * length_);
        if (forward) {
            for (const AnimationEvent& e : events_) {
                if (passed(base + e.time)) {
                    out.push_back(&e);
                }
            }
        } else {
            for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
                if (passed(base + it->time)) {
                    out.push_back(&*it);
                }
            }
        }
    }
}

}  // namespace rv
