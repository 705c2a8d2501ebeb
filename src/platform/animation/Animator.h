// The animation controller component: plays an AnimatorController on this
// object and writes the resulting pose onto the bone objects below it
// (children named after the skeleton's bones, found depth first, not
// looking into children that carry their own Animator) and the animated
// properties onto their objects.
//
// Time: runs in Update on scaled time (Time::DeltaTime() x speed), so a time
// scale of 0 holds it. Order inside one update: clocks advance, then at most
// one transition per layer starts, then the pose is sampled and applied,
// then animation events (GameObject::SendMessage on this object) and state
// behaviours run, in the order they happened. Events fire once each time
// play passes their time, once per loop of a looping clip, and a large step
// never skips one.
//
// Disabled, the animator holds the last pose it wrote. Enabled again it
// starts over from its default states with default parameters, unless
// keepStateOnDisable is set (then it carries on where it stopped).
#pragma once

#include "platform/animation/AnimatorController.h"
#include "platform/animation/Pose.h"
#include "platform/scene/Component.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rv {

class Animator : public Component {
public:
    float speed = 1;
    bool applyRootMotion = false;  // move this object by the clips' root velocity
    bool keepStateOnDisable = false;

    Animator() = default;
    ~Animator() override;

    // Compiles the controller if needed; starts every layer in its default
    // state with default parameters. Null clears the controller.
    void SetController(std::shared_ptr<AnimatorController> controller);
    [[nodiscard]] const AnimatorController* controller() const { return controller_.get(); }

    // Parameters. Unknown names log one warning each and read as 0/false.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    [[nodiscard]] bool GetBool(std::string_view name) const;
    [[nodiscard]] float GetFloat(std::string_view name) const;
    [[nodiscard]] int GetInteger(std::string_view name) const;
    [[nodiscard]] bool HasParameter(std::string_view name) const;

    // The playing state; during a cross-fade, the state being faded out.
    [[nodiscard]] std::string_view GetCurrentStateName(int layer = 0) const;
    [[nodiscard]] bool IsInState(std::string_view name, int layer = 0) const;
    [[nodiscard]] bool IsInTransition(int layer = 0) const;
    // The state being faded in, empty when no fade runs.
    [[nodiscard]] std::string_view GetNextStateName(int layer = 0) const;
    // Weight of the state being faded in, 0..1 (0 when no fade runs).
    [[nodiscard]] float GetTransitionWeight(int layer = 0) const;
    [[nodiscard]] float GetNormalizedTime(int layer = 0) const;
    [[nodiscard]] AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;

    // Jumps to a state (no fade), or fades to it over `seconds`.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
    void CrossFade(std::string_view state, float seconds, int layer = 0);

    void SetLayerWeight(int layer, float weight);
    [[nodiscard]] float GetLayerWeight(int layer) const;

    // Receives a Float property track of that name (alpha, fill amount).
    void BindFloat(std::string name, std::function<void(float)> setter);
    // Finds the bone and property objects again (after the model changed).
    void Rebind() { bindingDirty_ = true; }
    // The bone object the pose is written to, or null (binds first if needed).
    [[nodiscard]] Transform* GetBoneTransform(Bone bone);

    // Advances by `deltaSeconds` of game time (before `speed`) and applies.
    // Update calls it; it also runs on a disabled animator (tools, tests).
    void Evaluate(float deltaSeconds);

    // This animator's first copy of a behaviour of type T, or null.
    template <typename T>
    [[nodiscard]] T* GetBehaviour() const {
        for (const auto& layer : behaviours_) {
            for (const auto& state : layer) {
                for (const auto& b : state) {
                    if (T* t = dynamic_cast<T*>(b.get())) {
                        return t;
                    }
                }
            }
        }
        return nullptr;
    }
    // The pose written by the last update (rest before the first).
    [[nodiscard]] const Pose& pose() const { return output_.pose; }
    // World displacement the clips' root velocity asked for in the last update.
    [[nodiscard]] const Vec3& deltaPosition() const { return deltaPosition_; }

    void Update() override;
    void OnEnable() override;

private:
    struct Sample {
        Pose pose;
        bool hasPose = false;
        Vec3 rootVelocity{0};
        std::vector<float> values;      // one per property binding
        std::vector<uint8_t> hasValue;  // whether `values[i]` was animated
    };
    struct Playing {
        int state = -1;
        double time = 0;          // normalised, unwrapped
        double previousTime = 0;  // before the last step
        bool fresh = false;       // the first step after entering includes its start time
    };
    struct LayerState {
        Playing current;
        Playing next;  // state == -1 when no fade runs
        float fadeElapsed = 0;
        float fadeDuration = 0;
        bool fromSnapshot = false;  // fading from a frozen pose (an interrupted fade)
        Sample snapshot;
        Sample output;
        float weight = 1;
        std::array<bool, kBoneCount> mask{};
    };
    enum class NoteKind : uint8_t { Enter, Update, Exit, Event };
    struct Note {
        NoteKind kind;
        int layer;
        int state;
        float normalizedTime;
        const AnimationEvent* event;
    };
    struct BoneBinding {
        Ref<GameObject> object;
        Quat restRotation = math::Identity();
        Vec3 restPosition{0};
    };
    struct PropertyBinding {
        std::string object;
        AnimatedProperty property;
        std::string floatName;
        Ref<GameObject> target;
        Vec3 restEuler{0};
        int setter = -1;  // index into floatSetters_
    };

    void Reset();
    void Bind();
    void BindProperties();
    void ClearSample(Sample& s) const;
    [[nodiscard]] const AnimatorState* StateAt(int layer, int state) const;
    [[nodiscard]] int ParameterIndex(std::string_view name) const;
    void WarnOnce(std::string_view what, std::string_view name) const;

    void UpdateLayer(int layer, float step);
    void Advance(int layer, Playing& p, float step);
    [[nodiscard]] const AnimatorTransition* FindTransition(int layer) const;
    [[nodiscard]] bool ConditionsHold(const AnimatorTransition& t) const;
    [[nodiscard]] static bool ExitTimeReached(const AnimatorTransition& t, const AnimatorState& s,
                                              double before, double now);
    void StartTransition(int layer, int destination, float duration, float offset);
    void ConsumeTriggers(const AnimatorTransition& t);
    void Enter(int layer, Playing& p, int state, float normalizedTime);
    void Queue(NoteKind kind, int layer, const Playing& p);
    void SampleState(int layer, const Playing& p, Sample& out);
    void SampleClip(const AnimationClip& clip, double normalized, bool loop, Sample& out);
    void SampleLayer(int layer, Sample& out);
    void BlendSamples(const Sample& a, const Sample& b, float w,
                      const std::array<bool, kBoneCount>* mask, Sample& out) const;
    void Apply(float step);
    void Dispatch();
    [[nodiscard]] AnimatorStateInfo InfoOf(int layer, int state, float normalizedTime) const;
    [[nodiscard]] float StateSpeed(const AnimatorState& s) const;
    [[nodiscard]] float StateLength(const AnimatorState& s) const;
    [[nodiscard]] const AnimationClip* EventClip(const AnimatorState& s) const;

    std::shared_ptr<AnimatorController> controller_;
    std::vector<float> values_;  // parameter values, by controller index
    std::vector<LayerState> layers_;
    // behaviours_[layer][state]: this animator's copies.
    std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> behaviours_;
    std::vector<Note> notes_;
    std::vector<Note> dispatching_;
    bool inDispatch_ = false;
    std::shared_ptr<AnimatorController> pendingController_;
    bool hasPendingController_ = false;

    std::array<BoneBinding, kBoneCount> bones_;
    bool anyBone_ = false;
    std::vector<PropertyBinding> properties_;
    std::vector<std::pair<std::string, std::function<void(float)>>> floatSetters_;
    bool bindingDirty_ = true;
    bool everEnabled_ = false;

    std::unordered_map<const AnimationClip*, std::vector<int>> trackBindings_;

    Sample output_;
    Sample scratchA_, scratchB_, scratchC_, blendScratch_;
    std::vector<const AnimationEvent*> eventScratch_;
    Vec3 deltaPosition_{0};
    mutable std::vector<std::string> warned_;
};

}  // namespace rv
