/*
 * Builds an animation state graph by name, then resolves the names to indices. The Add calls
 * append parameters, layers, states and transitions, and the transition setters return the
 * transition itself so settings can be chained. Destinations, default states and parameter names
 * stay plain strings until Compile looks them up, so they may be mentioned before they exist. The
 * controller's own building calls clear compiled_ when they change the graph, and Compile sets it
 * once the indices are recomputed. Mistakes are logged and given a fallback instead of being
 * thrown.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace rv {

// Appends to the list, so If("a").Greater("b", 0.5f) leaves two conditions in that order. The
// parameter's index is filled in by CompileTransition.
AnimatorTransition& AnimatorTransition::If(std::string parameter) {
    conditions.push_back({std::move(parameter), ConditionMode::If, 0});
    return *this;
}

AnimatorTransition& AnimatorTransition::IfNot(std::string parameter) {
    conditions.push_back({std::move(parameter), ConditionMode::IfNot, 0});
    return *this;
}

AnimatorTransition& AnimatorTransition::Greater(std::string parameter, float threshold) {
    conditions.push_back({std::move(parameter), ConditionMode::Greater, threshold});
    return *this;
}

AnimatorTransition& AnimatorTransition::Less(std::string parameter, float threshold) {
    conditions.push_back({std::move(parameter), ConditionMode::Less, threshold});
    return *this;
}

AnimatorTransition& AnimatorTransition::Equals(std::string parameter, float threshold) {
    conditions.push_back({std::move(parameter), ConditionMode::Equals, threshold});
    return *this;
}

AnimatorTransition& AnimatorTransition::NotEqual(std::string parameter, float threshold) {
    conditions.push_back({std::move(parameter), ConditionMode::NotEqual, threshold});
    return *this;
}

// The separate flag lets ExitTime(0) still count as an exit time when CompileTransition looks for
// something that can fire the transition.
AnimatorTransition& AnimatorTransition::ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
}

// Sets only the fade length. A transition given just a duration and an offset has no cause to
// fire, and CompileTransition disables it.
AnimatorTransition& AnimatorTransition::Duration(float seconds) {
    duration = seconds;
    return *this;
}

AnimatorTransition& AnimatorTransition::Offset(float normalized) {
    offset = normalized;
    return *this;
}

AnimatorTransition& AnimatorState::AddTransition(std::string destination) {
    transitions.emplace_back();
    transitions.back().destination = std::move(destination);
    return transitions.back();
}

bool AnimatorState::Loops() const {
    // Tests whether an override is set, not its value, so an explicit false wins over a looping
    // clip.
    if (loop) {
        return *loop;
    }
    if (clip) {
        return clip->loop();
    }
    // AddBlendState sorts the children, so for its states the front one has the lowest threshold
    // and decides for the whole blend.
    return !blend.empty() && blend.front().clip && blend.front().clip->loop();
}

// A state's own clip comes first, then the first blend child. A state with neither reports 1, so
// it still has a nonzero length.
float AnimatorState::Length() const {
    if (clip) {
        return clip->length();
    }
    if (!blend.empty() && blend.front().clip) {
        return blend.front().clip->length();
    }
    return 1;
}

// Returns the position of the first match, or -1. With duplicate names the later state can't be
// reached through this lookup.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {}

void AnimatorController::AddParameter(std::string name, ParameterType type, float defaultValue) {
    // A repeated name is dropped even if its type or default differs, which keeps one index per
    // name.
    if (FindParameter(name) >= 0) {
        LogWarning("controller '", name_, "': parameter '", name, "' added twice, kept the first");
        return;
    }
    parameters_.push_back({std::move(name), type, defaultValue});
    compiled_ = false;
}

void AnimatorController::AddFloat(std::string name, float defaultValue) {
    AddParameter(std::move(name), ParameterType::Float, defaultValue);
}

void AnimatorController::AddInt(std::string name, int defaultValue) {
    // Values of every type are stored as float, so integers beyond 2^24 may be rounded: 16777217
    // becomes 16777216.
    AddParameter(std::move(name), ParameterType::Int, static_cast<float>(defaultValue));
}

void AnimatorController::AddBool(std::string name, bool defaultValue) {
    AddParameter(std::move(name), ParameterType::Bool, defaultValue ? 1.0f : 0.0f);
}

void AnimatorController::AddTrigger(std::string name) {
    AddParameter(std::move(name), ParameterType::Trigger, 0);
}

AnimatorLayer& AnimatorController::AddLayer(std::string name, float weight) {
    layers_.emplace_back();
    layers_.back().name = std::move(name);
    layers_.back().weight = weight;
    compiled_ = false;
    return layers_.back();
}

// Layers are created on demand, but only the next one in line. With two layers, index 2 adds
// "Layer 2", while index 3 or -1 logs an error and gives the base layer, which is created first if
// there is none.
AnimatorLayer& AnimatorController::Layer(int index) {
    const int count = static_cast<int>(layers_.size());
    if (index == count) {
        return AddLayer(index == 0 ? "Base Layer" : Str("Layer ", index));
    }
    if (index < 0 || index > count) {
        LogError("controller '", name_, "': no layer ", index, ", using the base layer");
        return layers_.empty() ? AddLayer("Base Layer") : layers_.front();
    }
    return layers_[index];
}

AnimatorState& AnimatorController::AddState(std::string name,
                                            std::shared_ptr<const AnimationClip> clip, int layer) {
    AnimatorLayer& l = Layer(layer);
    // A duplicate is only warned about and still appended, so the caller gets a fresh state to
    // fill in. Transitions and defaults using the name resolve to the earlier one.
    if (l.FindState(name) >= 0) {
        LogWarning("controller '", name_, "': state '", name, "' added twice to layer '", l.name,
                   "'");
    }
    l.states.emplace_back();
    l.states.back().name = std::move(name);
    l.states.back().clip = std::move(clip);
    compiled_ = false;
    return l.states.back();
}

AnimatorState& AnimatorController::AddBlendState(std::string name, std::string parameter,
                                                 std::vector<BlendChild> children, int layer) {
    AnimatorState& s = AddState(std::move(name), nullptr, layer);
    s.blendParameter = std::move(parameter);
    // Puts children in ascending threshold order, for example 6, 0, 2 becomes 0, 2, 6. The stable
    // sort keeps equal thresholds in the order given.
    std::stable_sort(
        children.begin(), children.end(),
        [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
    // Children without a clip are removed. If none remain, the blend is empty and Compile skips
    // the parameter lookup.
    std::erase_if(children, [](const BlendChild& c) { return !c.clip; });
    s.blend = std::move(children);
    return s;
}

// The source state must already exist because it is looked up right here, whereas the destination
// may be added later.
AnimatorTransition& AnimatorController::AddTransition(std::string_view from,
                                                      std::string destination, int layer) {
    AnimatorLayer& l = Layer(layer);
    const int i = l.FindState(from);
    compiled_ = false;
    if (i < 0) {
        // Keep the caller's chain working; the transition belongs to no state and never runs.
        LogError("controller '", name_, "': transition from unknown state '", from, "'");
        orphans_.emplace_back();
        return orphans_.back();
    }
    return l.states[i].AddTransition(std::move(destination));
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string destination, int layer) {
    AnimatorLayer& l = Layer(layer);
    l.anyState.emplace_back();
    l.anyState.back().destination = std::move(destination);
    compiled_ = false;
    return l.anyState.back();
}

void AnimatorController::SetDefaultState(std::string name, int layer) {
    // Only the name is stored, so the state may be added afterwards.
    Layer(layer).defaultState = std::move(name);
    compiled_ = false;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Sets every index afresh, so it can run again after the graph changes. An unknown parameter
// leaves -1 in its condition but doesn't clear the destination index.
void AnimatorController::CompileTransition(AnimatorTransition& t, const AnimatorLayer& layer,
                                           std::string_view from) {
    t.destinationIndex = layer.FindState(t.destination);
    if (t.destinationIndex < 0) {
        LogError("controller '", name_, "': transition ", from, " -> '", t.destination,
                 "' leads to no state; it never fires");
    }
    for (AnimatorCondition& c : t.conditions) {
        c.parameterIndex = FindParameter(c.parameter);
        if (c.parameterIndex < 0) {
            LogError("controller '", name_, "': transition ", from, " -> '", t.destination,
                     "' tests unknown parameter '", c.parameter, "'; it never fires");
        }
    }
    if (t.conditions.empty() && !t.hasExitTime) {
        LogError("controller '", name_, "': transition ", from, " -> '", t.destination,
                 "' has neither a condition nor an exit time; it never fires");
        // Reuses the mark of a missing destination, so both cases look the same to code reading
        // the index.
        t.destinationIndex = -1;
    }
}

void AnimatorController::Compile() {
    for (AnimatorLayer& layer : layers_) {
        // Without a chosen default the first state is used, or -1 if the layer has no states. A
        // chosen name that isn't found also falls back to 0 below, but an empty layer keeps -1
        // without an error.
        layer.defaultIndex = layer.defaultState.empty() ? (layer.states.empty() ? -1 : 0)
                                                        : layer.FindState(layer.defaultState);
        if (layer.defaultIndex < 0 && !layer.states.empty()) {
            LogError("controller '", name_, "': default state '", layer.defaultState,
                     "' not in layer '", layer.name, "', using the first state");
            layer.defaultIndex = 0;
        }
        for (AnimatorState& s : layer.states) {
            // Cleared first so that a recompile can't keep an index from a speed parameter that
            // has since been removed from the state.
            s.speedParameterIndex = -1;
            if (!s.speedParameter.empty()) {
                s.speedParameterIndex = FindParameter(s.speedParameter);
                if (s.speedParameterIndex < 0) {
                    LogWarning("controller '", name_, "': state '", s.name, "' speed parameter '",
                               s.speedParameter, "' unknown; speed x1");
                }
            }
            s.blendParameterIndex = -1;
            // Only states with blend children need the parameter, so plain clip states keep -1
            // without a warning.
            if (!s.blend.empty()) {
                s.blendParameterIndex = FindParameter(s.blendParameter);
                if (s.blendParameterIndex < 0) {
                    LogWarning("controller '", name_, "': blend state '", s.name, "' parameter '",
                               s.blendParameter, "' unknown; first clip only");
                }
            }
            for (AnimatorTransition& t : s.transitions) {
                CompileTransition(t, layer, s.name);
            }
        }
        for (AnimatorTransition& t : layer.anyState) {
            CompileTransition(t, layer, "Any State");
        }
    }
    // Set even when errors were logged, since each of them has left a fallback or a -1 behind.
    compiled_ = true;
}

}  // namespace rv
