// The definition an Animator plays, built in code and shared by every
// animator that uses it: parameters, layers of states with their clips, and
// transitions between states on parameter conditions and exit times.
//
// Times: a state's speed multiplies clip time; exit times and offsets are
// normalised state time (1 = one pass through the clip); cross-fade
// durations are seconds of animator time. References between the parts are
// by name and resolved by Compile(), which an animator runs when it first
// gets the controller; build the whole controller before handing it out.
// States, transitions and layers keep their addresses while more are added,
// so the references returned by the Add functions stay valid.
#pragma once

#include "platform/animation/AnimationClip.h"
#include "platform/animation/StateMachineBehaviour.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

enum class ParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0;  // ints and bools are stored as floats (bools 0 or 1)
};

enum class ConditionMode : uint8_t {
    If,       // bool true or trigger set
    IfNot,    // bool false
    Greater,  // value > threshold
    Less,     // value < threshold
    Equals,   // value == threshold (ints)
    NotEqual,
};

struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    int parameterIndex = -1;  // resolved by Compile
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;      // normalised; below 1 on a looping state: at that point of any loop
    float duration = 0.25f;  // cross-fade seconds; 0 switches at once
    float offset = 0;        // normalised time the destination starts at
    bool canTransitionToSelf = false;  // any-state transitions: may restart the playing state
    int destinationIndex = -1;         // resolved by Compile

    AnimatorTransition& If(std::string parameter);  // also the form for triggers
    AnimatorTransition& IfNot(std::string parameter);
    AnimatorTransition& Greater(std::string parameter, float threshold);
    AnimatorTransition& Less(std::string parameter, float threshold);
    AnimatorTransition& Equals(std::string parameter, float threshold);
    AnimatorTransition& NotEqual(std::string parameter, float threshold);
    AnimatorTransition& ExitTime(float normalized);
    AnimatorTransition& Duration(float seconds);
    AnimatorTransition& Offset(float normalized);
};

// One clip of a 1D blend: weights come from where the blend parameter lies
// between neighbouring thresholds.
struct BlendChild {
    std::shared_ptr<const AnimationClip> clip;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // empty: an empty state (holds the pose)
    float speed = 1;
    std::string speedParameter;  // float parameter that multiplies speed; empty for none
    std::optional<bool> loop;    // unset: the clip's own flag
    std::string blendParameter;  // with `blend`: a 1D blend of clips in place of `clip`
    std::vector<BlendChild> blend;
    std::deque<AnimatorTransition> transitions;
    std::vector<std::unique_ptr<StateMachineBehaviour>>
        behaviours;  // prototypes, cloned per animator

    int speedParameterIndex = -1;  // resolved by Compile
    int blendParameterIndex = -1;

    AnimatorTransition& AddTransition(std::string destination);
    // The behaviour is copied into every animator that plays this state.
    template <typename T, typename... Args>
    T& AddBehaviour(Args&&... args) {
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *b;
        behaviours.push_back(std::move(b));
        return ref;
    }

    [[nodiscard]] bool Loops() const;
    // Clip seconds of one pass (for a blend: of its first child).
    [[nodiscard]] float Length() const;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;          // default weight; animators may change theirs
    std::vector<Bone> mask;    // bones this layer moves; empty: all
    std::string defaultState;  // empty: the first state
    std::deque<AnimatorState> states;
    std::deque<AnimatorTransition> anyState;

    int defaultIndex = -1;  // resolved by Compile
    [[nodiscard]] int FindState(std::string_view name) const;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller");

    [[nodiscard]] const std::string& name() const { return name_; }

    void AddFloat(std::string name, float defaultValue = 0);
    void AddInt(std::string name, int defaultValue = 0);
    void AddBool(std::string name, bool defaultValue = false);
    void AddTrigger(std::string name);

    // Layer 0 is the base layer; it is created with the first state if absent.
    AnimatorLayer& AddLayer(std::string name, float weight = 1);
    AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                            int layer = 0);
    AnimatorState& AddBlendState(std::string name, std::string parameter,
                                 std::vector<BlendChild> children, int layer = 0);
    AnimatorTransition& AddTransition(std::string_view from, std::string destination,
                                      int layer = 0);
    AnimatorTransition& AddAnyStateTransition(std::string destination, int layer = 0);
    void SetDefaultState(std::string name, int layer = 0);

    // Resolves names to indices and logs what does not resolve: a transition
    // with an unknown destination or parameter, or with neither a condition
    // nor an exit time, never fires; an unknown speed parameter counts as 1.
    void Compile();
    [[nodiscard]] bool compiled() const { return compiled_; }

    [[nodiscard]] int FindParameter(std::string_view name) const;
    [[nodiscard]] const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    [[nodiscard]] const std::deque<AnimatorLayer>& layers() const { return layers_; }
    [[nodiscard]] std::deque<AnimatorLayer>& layers() { return layers_; }

private:
    void AddParameter(std::string name, ParameterType type, float defaultValue);
    AnimatorLayer& Layer(int index);
    void CompileTransition(AnimatorTransition& t, const AnimatorLayer& layer,
                           std::string_view from);

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::deque<AnimatorLayer> layers_;
    std::deque<AnimatorTransition> orphans_;  // transitions from unknown states, never run
    bool compiled_ = false;
};

}  // namespace rv
