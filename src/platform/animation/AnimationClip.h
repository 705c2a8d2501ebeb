// A clip: poses of the humanoid over clip time, curves of object properties
// (for interface pieces: position, scale, a z turn, named floats), and
// events that call a named operation on the animator's object.
//
// Times are clip seconds in [0, length]. Bone keys are local euler degrees
// (applied Z, then X, then Y) relative to the bone's rest rotation; the root
// key is the Hips offset from rest in the character's frame, metres. A
// procedure, when set, runs after the keys and may add to or replace what
// they gave (walk and run cycles are written as functions of their phase).
// Root velocity is the speed, in the character's frame and metres per
// second, at which the clip carries the body when the animator applies root
// motion.
#pragma once

#include "platform/animation/KeyCurve.h"
#include "platform/animation/Pose.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rv {

enum class AnimatedProperty : uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    ScaleUniform,
    RotationZ,  // local euler z, degrees
    Float,      // a named float the animator hands to a bound setter (alpha, fill)
};

struct PropertyTrack {
    std::string object;  // child object name under the animator; empty: the animator's own
    AnimatedProperty property = AnimatedProperty::ScaleUniform;
    std::string floatName;  // for Float tracks
    KeyCurve curve;
};

struct AnimationEvent {
    float time = 0;        // clip seconds
    std::string function;  // sent with GameObject::SendMessage
};

class AnimationClip {
public:
    // time is clip seconds, length the clip length; the pose holds the keyed values.
    using Procedure = std::function<void(float time, float length, Pose& pose)>;

    AnimationClip(std::string name, float length, bool loop);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] float length() const { return length_; }
    [[nodiscard]] bool loop() const { return loop_; }

    void KeyBone(Bone bone, float time, const Vec3& eulerDegrees);
    void KeyRoot(float time, const Vec3& offset);
    void SetProcedure(Procedure procedure);
    void SetRootVelocity(const Vec3& metresPerSecond) { rootVelocity_ = metresPerSecond; }
    [[nodiscard]] const Vec3& rootVelocity() const { return rootVelocity_; }

    void KeyProperty(const std::string& object, AnimatedProperty property, float time, float value);
    void KeyFloat(const std::string& floatName, float time, float value);
    [[nodiscard]] const std::vector<PropertyTrack>& properties() const { return properties_; }

    // Times outside [0, length] are clamped into it.
    void AddEvent(float time, std::string function);
    [[nodiscard]] const std::vector<AnimationEvent>& events() const { return events_; }

    // Whether the clip moves bones at all (interface clips only move properties).
    [[nodiscard]] bool animatesBones() const { return animatesBones_; }

    // Clip time of an unwrapped play time: wrapped when looping, clamped otherwise.
    [[nodiscard]] float LocalTime(float playTime, bool loop) const;
    // The pose at unwrapped play time `playTime`. Bones without keys rest.
    void SamplePose(float playTime, bool loop, Pose& out) const;
    [[nodiscard]] float SampleProperty(const PropertyTrack& track, float playTime, bool loop) const;

    // Appends the events passed when play time moves from `from` to `to`
    // (unwrapped clip seconds, either direction), in the order they are
    // passed. An event exactly at `from` counts only when `includeFrom` (the
    // first step after entering). A looping clip yields an event once for
    // every loop the step covers, up to kMaxLoopsPerStep loops.
    void CollectEvents(float from, float to, bool loop, bool includeFrom,
                       std::vector<const AnimationEvent*>& out) const;

    static constexpr int kMaxLoopsPerStep = 64;

private:
    std::string name_;
    float length_;
    bool loop_;
    bool animatesBones_ = false;
    std::array<KeyCurve, kBoneCount> bones_;
    KeyCurve root_;
    Procedure procedure_;
    Vec3 rootVelocity_{0};
    std::vector<PropertyTrack> properties_;
    std::vector<AnimationEvent> events_;  // sorted by time
};

}  // namespace rv
