/*
 * Plays the states of a controller on a tree of objects. Evaluate runs the frame: it binds targets
 * if needed, advances each layer and lets it take at most one transition, mixes the layer samples
 * into output_, writes that to bones, properties, float setters and root motion, and then calls
 * behaviours and event receivers. State changes and clip events are queued as notes along the way,
 * so their receivers see the finished frame. Parameters are kept as floats in values_, indexed as
 * in the controller. Without a controller Evaluate does nothing.
 */
#include "platform/animation/Animator.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// Two blend children and their mix. Outside the range of thresholds a equals b and w is 0.
struct BlendPick {
    int a = 0;
    int b = 0;
    float w = 0;  // weight of b
};

// Reads the thresholds as ascending. With 0, 2 and 6, the value 3 lies between the second and
// third and gives {1, 2, 0.25}; a value at or beyond an end holds that end's child. A missing
// parameter or a non-finite value picks the first child. An empty list also gives index 0, so
// callers must check for children before using the result.
BlendPick PickBlend(const AnimatorState& s, float value) {
    const int n = static_cast<int>(s.blend.size());
    if (n <= 1 || s.blendParameterIndex < 0 || !std::isfinite(value) ||
        value <= s.blend.front().threshold) {
        return {};
    }
    if (value >= s.blend.back().threshold) {
        return {n - 1, n - 1, 0};
    }
    for (int i = 0; i + 1 < n; ++i) {
        const float t0 = s.blend[i].threshold;
        const float t1 = s.blend[i + 1].threshold;
        if (value < t1) {
            return {i, i + 1, t1 > t0 ? (value - t0) / (t1 - t0) : 1.0f};
        }
    }
    return {n - 1, n - 1, 0};
}

// Depth first below `root`, not entering objects that have their own animator.
template <typename Visit>
void VisitBelow(const Transform* root, const Visit& visit) {
    // A child with its own animator is left out together with its whole subtree, so a nested
    // animator keeps its bones and targets to itself. The root is not visited either.
    for (Transform* child : root->children()) {
        GameObject* o = child->gameObject();
        if (o->GetComponent<Animator>()) {
            continue;
        }
        visit(o);
        VisitBelow(child, visit);
    }
}

}  // namespace

Animator::~Animator() = default;

// ---- set-up -----------------------------------------------------------------

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    if (inDispatch_) {
        // Behaviours and events of this update still refer to the old one.
        pendingController_ = std::move(controller);
        // A separate flag is needed because a null controller is a valid request too. Of several
        // calls during one dispatch the last one counts.
        hasPendingController_ = true;
        return;
    }
    controller_ = std::move(controller);
    behaviours_.clear();
    layers_.clear();
    values_.clear();
    notes_.clear();
    bindingDirty_ = true;
    // Without a controller the layers and values stay empty, so queries give their empty answers
    // and the parameter setters only warn.
    if (!controller_) {
        return;
    }
    if (!controller_->compiled()) {
        controller_->Compile();
    }
    // Each animator works on its own clones, indexed by layer and state, with an empty list for a
    // state that has none. This must come before Reset, or Queue would drop the enter notes of the
    // default states.
    for (const AnimatorLayer& layer : controller_->layers()) {
        auto& perState = behaviours_.emplace_back();
        for (const AnimatorState& s : layer.states) {
            auto& copies = perState.emplace_back();
            for (const auto& proto : s.behaviours) {
                copies.push_back(proto->Clone());
            }
        }
    }
    Reset();
}

// Needs a controller. Parameters and layers go back to their defaults and the default states are
// entered, so their enter notes go out with the next Dispatch. The behaviour clones are kept, with
// whatever they have stored.
void Animator::Reset() {
    notes_.clear();
    values_.clear();
    for (const AnimatorParameter& p : controller_->parameters()) {
        values_.push_back(p.defaultValue);
    }
    const auto& defs = controller_->layers();
    layers_.assign(defs.size(), LayerState{});
    for (size_t l = 0; l < defs.size(); ++l) {
        LayerState& ls = layers_[l];
        ls.weight = l == 0 ? 1.0f : defs[l].weight;
        // An empty mask means the layer covers the whole body, so it starts all true; otherwise it
        // starts all false and the loop adds the listed bones.
        ls.mask.fill(defs[l].mask.empty());
        for (Bone b : defs[l].mask) {
            ls.mask[BoneIndex(b)] = true;
        }
        if (defs[l].defaultIndex >= 0) {
            Enter(static_cast<int>(l), ls.current, defs[l].defaultIndex, 0);
        }
    }
}

void Animator::OnEnable() {
    // The first enabling is skipped because SetController has already reset; a second reset would
    // lose parameters set since then.
    if (everEnabled_ && !keepStateOnDisable && controller_) {
        Reset();
    }
    everEnabled_ = true;
}

void Animator::Bind() {
    bindingDirty_ = false;
    std::array<GameObject*, kBoneCount> found{};
    VisitBelow(transform(), [&](GameObject* o) {
        const int i = Skeleton::Find(o->name());
        // When several objects share a bone's name, the first in depth-first order becomes the
        // bone.
        if (i >= 0 && !found[i]) {
            found[i] = o;
        }
    });
    anyBone_ = false;
    for (int i = 0; i < kBoneCount; ++i) {
        BoneBinding& b = bones_[i];
        if (!found[i]) {
            b.object = nullptr;
            continue;
        }
        anyBone_ = true;
        // A rebind that finds the same object keeps the old rest. The bone may hold an animated
        // pose by then, and taking that as rest would add the pose on top of itself.
        if (b.object.Get() != found[i]) {
            // Rest is what the bone holds when first bound, before any pose.
            b.object = found[i];
            b.restRotation = found[i]->transform()->localRotation();
            b.restPosition = found[i]->transform()->localPosition();
        }
    }
    BindProperties();
}

void Animator::BindProperties() {
    properties_.clear();
    trackBindings_.clear();
    if (!controller_) {
        return;
    }
    auto bindClip = [&](const AnimationClip* clip) {
        if (!clip || clip->properties().empty() || trackBindings_.contains(clip)) {
            return;
        }
        // Holds the slot in properties_ for each track of the clip, in track order; SampleClip
        // walks both lists side by side.
        std::vector<int>& indices = trackBindings_[clip];
        for (const PropertyTrack& track : clip->properties()) {
            int index = -1;
            // Tracks of different clips with the same object, property and float name share one
            // slot. That is what lets BlendSamples fade from one clip's value to another's.
            for (size_t i = 0; i < properties_.size(); ++i) {
                const PropertyBinding& p = properties_[i];
                if (p.object == track.object && p.property == track.property &&
                    p.floatName == track.floatName) {
                    index = static_cast<int>(i);
                    break;
                }
            }
            if (index < 0) {
                PropertyBinding p;
                p.object = track.object;
                p.property = track.property;
                p.floatName = track.floatName;
                GameObject* target = nullptr;
                if (track.object.empty()) {
                    target = gameObject();
                } else {
                    VisitBelow(transform(), [&](GameObject* o) {
                        if (!target && o->name() == track.object) {
                            target = o;
                        }
                    });
                }
                if (!target && track.property != AnimatedProperty::Float) {
                    WarnOnce("animated object", track.object);
                }
                p.target = target;
                if (target) {
                    p.restEuler = target->transform()->localEulerAngles();
                }
                for (size_t s = 0; s < floatSetters_.size(); ++s) {
                    if (floatSetters_[s].first == track.floatName) {
                        // Kept as an index, since floatSetters_ may grow and move its elements.
                        p.setter = static_cast<int>(s);
                    }
                }
                if (track.property == AnimatedProperty::Float && p.setter < 0) {
                    WarnOnce("float binding", track.floatName);
                }
                index = static_cast<int>(properties_.size());
                properties_.push_back(std::move(p));
            }
            indices.push_back(index);
        }
    };
    for (const AnimatorLayer& layer : controller_->layers()) {
        for (const AnimatorState& s : layer.states) {
            bindClip(s.clip.get());
            for (const BlendChild& c : s.blend) {
                bindClip(c.clip.get());
            }
        }
    }
}

void Animator::BindFloat(std::string name, std::function<void(float)> setter) {
    for (auto& [n, fn] : floatSetters_) {
        if (n == name) {
            fn = std::move(setter);
            bindingDirty_ = true;
            return;
        }
    }
    floatSetters_.emplace_back(std::move(name), std::move(setter));
    // Setters are looked up only while binding, so a new name has no effect until the next Bind.
    bindingDirty_ = true;
}

Transform* Animator::GetBoneTransform(Bone bone) {
    // A bone can be asked for before the first Evaluate; its rest is then taken at this moment.
    if (bindingDirty_) {
        Bind();
    }
    GameObject* o = bones_[BoneIndex(bone)].object.Get();
    return o ? o->transform() : nullptr;
}

// ---- parameters ---------------------------------------------------------------

void Animator::WarnOnce(std::string_view what, std::string_view name) const {
    // Keyed by kind and name, and not cleared by a controller change, so a mistake repeated every
    // frame is logged once per animator.
    std::string key = Str(what, ":", name);
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) {
        return;
    }
    warned_.push_back(std::move(key));
    LogWarning("animator on '", gameObject() ? gameObject()->name() : std::string("?"),
               "' (controller '", controller_ ? controller_->name() : std::string("none"),
               "'): no ", what, " '", name, "'");
}

int Animator::ParameterIndex(std::string_view name) const {
    const int i = controller_ ? controller_->FindParameter(name) : -1;
    if (i < 0) {
        WarnOnce("parameter", name);
    }
    return i;
}

// A trigger stays at 1 through updates that take no transition; ConsumeTriggers clears it when a
// transition that tests it is taken.
void Animator::SetTrigger(std::string_view name) {
    if (const int i = ParameterIndex(name); i >= 0) {
        values_[i] = 1;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (const int i = ParameterIndex(name); i >= 0) {
        values_[i] = 0;
    }
}

void Animator::SetBool(std::string_view name, bool value) {
    if (const int i = ParameterIndex(name); i >= 0) {
        values_[i] = value ? 1.0f : 0.0f;
    }
}

void Animator::SetFloat(std::string_view name, float value) {
    // A non-finite value used as a speed factor would spoil the play time until the state is
    // entered again, so the old value is kept.
    if (!std::isfinite(value)) {
        WarnOnce("finite value for float", name);
        return;
    }
    if (const int i = ParameterIndex(name); i >= 0) {
        values_[i] = value;
    }
}

void Animator::SetInteger(std::string_view name, int value) {
    if (const int i = ParameterIndex(name); i >= 0) {
        // A float holds integers exactly up to 16777216; beyond that Equals conditions and
        // GetInteger may see a neighbouring number.
        values_[i] = static_cast<float>(value);
    }
}

bool Animator::GetBool(std::string_view name) const {
    const int i = ParameterIndex(name);
    return i >= 0 && values_[i] != 0;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = ParameterIndex(name);
    return i >= 0 ? values_[i] : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const int i = ParameterIndex(name);
    // Rounds rather than truncates, so 2.6 stored through SetFloat reads as 3.
    return i >= 0 ? static_cast<int>(std::lround(values_[i])) : 0;
}

bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

// ---- queries ------------------------------------------------------------------

const AnimatorState* Animator::StateAt(int layer, int state) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers().size())) {
        return nullptr;
    }
    const auto& states = controller_->layers()[layer].states;
    return state >= 0 && state < static_cast<int>(states.size()) ? &states[state] : nullptr;
}

std::string_view Animator::GetCurrentStateName(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        return {};
    }
    const LayerState& ls = layers_[layer];
    // Fading out of a frozen pose, the state being faded in is all there is.
    const int state = ls.current.state >= 0 ? ls.current.state : ls.next.state;
    const AnimatorState* s = StateAt(layer, state);
    return s ? std::string_view(s->name) : std::string_view();
}

bool Animator::IsInState(std::string_view name, int layer) const {
    const std::string_view current = GetCurrentStateName(layer);
    return !current.empty() && current == name;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].next.state >= 0;
}

std::string_view Animator::GetNextStateName(int layer) const {
    if (!IsInTransition(layer)) {
        return {};
    }
    const AnimatorState* s = StateAt(layer, layers_[layer].next.state);
    return s ? std::string_view(s->name) : std::string_view();
}

float Animator::GetTransitionWeight(int layer) const {
    if (!IsInTransition(layer)) {
        return 0;
    }
    const LayerState& ls = layers_[layer];
    // The same ratio SampleLayer blends with: 0.1 s into a fade of 0.25 s gives 0.4.
    return ls.fadeDuration > 0 ? math::Clamp01(ls.fadeElapsed / ls.fadeDuration) : 1.0f;
}

float Animator::GetNormalizedTime(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        return 0;
    }
    const LayerState& ls = layers_[layer];
    // Counts passes and is not wrapped: 2.5 is halfway through the third pass. A non-looping state
    // runs on past 1 as well.
    return static_cast<float>(ls.current.state >= 0 ? ls.current.time : ls.next.time);
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        return {};
    }
    const LayerState& ls = layers_[layer];
    const Playing& p = ls.current.state >= 0 ? ls.current : ls.next;
    return InfoOf(layer, p.state, static_cast<float>(p.time));
}

AnimatorStateInfo Animator::InfoOf(int layer, int state, float normalizedTime) const {
    AnimatorStateInfo info;
    if (const AnimatorState* s = StateAt(layer, state)) {
        info.name = s->name;
        info.normalizedTime = normalizedTime;
        info.length = StateLength(*s);
        info.speed = StateSpeed(*s);
        info.loop = s->Loops();
    }
    return info;
}

float Animator::StateSpeed(const AnimatorState& s) const {
    // The parameter multiplies the state's own speed: 1.5 with a value of 2 plays at 3, and a
    // negative product plays backwards.
    const float m = s.speedParameterIndex >= 0 ? values_[s.speedParameterIndex] : 1.0f;
    return s.speed * m;
}

float Animator::StateLength(const AnimatorState& s) const {
    if (s.clip || s.blend.empty()) {
        return s.Length();
    }
    const float v = s.blendParameterIndex >= 0 ? values_[s.blendParameterIndex] : 0.0f;
    // The length moves with the blend weight while the children share one normalized time, which
    // keeps their cycles in step. Lengths 1 and 0.6 at weight 0.25 give 0.9 s per pass.
    const BlendPick pick = PickBlend(s, v);
    const float a = s.blend[pick.a].clip->length();
    const float b = s.blend[pick.b].clip->length();
    return a + (b - a) * pick.w;
}

const AnimationClip* Animator::EventClip(const AnimatorState& s) const {
    if (s.clip || s.blend.empty()) {
        return s.clip.get();
    }
    const float v = s.blendParameterIndex >= 0 ? values_[s.blendParameterIndex] : 0.0f;
    const BlendPick pick = PickBlend(s, v);
    // Only the heavier child sends events, so two blended cycles do not both fire theirs. At
    // exactly 0.5 it is the second.
    return s.blend[pick.w < 0.5f ? pick.a : pick.b].clip.get();
}

// ---- playback -------------------------------------------------------------------

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    const AnimatorState* s = nullptr;
    int index = -1;
    if (controller_ && layer >= 0 && layer < static_cast<int>(layers_.size())) {
        index = controller_->layers()[layer].FindState(state);
        s = StateAt(layer, index);
    }
    if (!s) {
        WarnOnce(Str("state in layer ", layer), state);
        return;
    }
    // A duration of 0 makes this a cut, which also restarts the state if it is already playing.
    StartTransition(layer, index, 0, std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
}

void Animator::CrossFade(std::string_view state, float seconds, int layer) {
    int index = -1;
    if (controller_ && layer >= 0 && layer < static_cast<int>(layers_.size())) {
        index = controller_->layers()[layer].FindState(state);
    }
    if (index < 0) {
        WarnOnce(Str("state in layer ", layer), state);
        return;
    }
    StartTransition(layer, index, std::isfinite(seconds) ? seconds : 0.0f, 0);
}

void Animator::SetLayerWeight(int layer, float weight) {
    // A weight set for layer 0 is stored and reported but does not change the mix, as Evaluate
    // takes that layer whole.
    if (layer >= 0 && layer < static_cast<int>(layers_.size()) && std::isfinite(weight)) {
        layers_[layer].weight = math::Clamp01(weight);
    }
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) ? layers_[layer].weight : 0.0f;
}

void Animator::Update() {
    Evaluate(Time::DeltaTime());
}

void Animator::Evaluate(float deltaSeconds) {
    if (!controller_) {
        return;
    }
    // Binding comes first because samples are sized by properties_ and filled through
    // trackBindings_.
    if (bindingDirty_) {
        Bind();
    }
    // A negative speed gives a negative step, which plays backwards. A step of 0 still checks
    // transitions and writes the pose.
    const float step =
        std::isfinite(deltaSeconds) && std::isfinite(speed) ? deltaSeconds * speed : 0.0f;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        UpdateLayer(l, step);
    }
    ClearSample(output_);
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        const LayerState& ls = layers_[l];
        if (l == 0) {
            output_ = ls.output;
        } else if (ls.weight > 0) {
            BlendSamples(output_, ls.output, ls.weight, &ls.mask, output_);
        }
    }
    // The order matters: behaviours and event receivers called from Dispatch find the objects
    // already posed for this frame, and changes they ask for cannot disturb the sample being
    // written.
    Apply(step);
    Dispatch();
}

// Time moves first, so transitions can test the span of this step from previousTime to time. A
// state entered here is not advanced until the next update and first shows at its start offset.
void Animator::UpdateLayer(int layer, float step) {
    LayerState& ls = layers_[layer];
    if (ls.current.state >= 0) {
        Advance(layer, ls.current, step);
    }
    if (ls.next.state >= 0) {
        Advance(layer, ls.next, step);
        // The fade runs on the size of the step, so it also completes when playing backwards, and
        // it stands still while the animator's speed is 0. A fade of 0.25 s with steps of 0.1 s
        // ends on the third update.
        ls.fadeElapsed += std::abs(step);
        if (ls.fadeElapsed >= ls.fadeDuration) {
            // After an interrupted fade there is no current state; StartTransition has already
            // queued its exit.
            if (ls.current.state >= 0) {
                Queue(NoteKind::Exit, layer, ls.current);
            }
            ls.current = ls.next;
            ls.next = Playing{};
            ls.fromSnapshot = false;
            ls.fadeElapsed = ls.fadeDuration = 0;
        }
    }
    if (const AnimatorTransition* t = FindTransition(layer)) {
        ConsumeTriggers(*t);
        StartTransition(layer, t->destinationIndex, t->duration, t->offset);
    }
    // Queued after the transition, so a new state's enter note comes before its first update note,
    // and a state just cut away gets no update after its exit.
    if (ls.current.state >= 0) {
        Queue(NoteKind::Update, layer, ls.current);
    }
    if (ls.next.state >= 0) {
        Queue(NoteKind::Update, layer, ls.next);
    }
    SampleLayer(layer, ls.output);
}

void Animator::Advance(int layer, Playing& p, float step) {
    const AnimatorState* s = StateAt(layer, p.state);
    if (!s) {
        return;
    }
    const float length = StateLength(*s);
    p.previousTime = p.time;
    // Play time counts passes: a step of 0.1 s at speed 2 in a state of 0.5 s adds 0.4. The lower
    // bound keeps the division finite when the length is 0.
    p.time += static_cast<double>(step) * StateSpeed(*s) / std::max(length, 1e-4f);
    const AnimationClip* clip = EventClip(*s);
    if (clip && !clip->events().empty()) {
        const bool loop = s->Loops();
        const double len = clip->length();
        // Event times are seconds of the sending clip, so its own length is used here, not the
        // blended length of the state.
        double from = p.previousTime * len;
        double to = p.time * len;
        if (loop) {
            // Keep the numbers small so float clip times stay exact over long plays.
            const double shift = std::floor(std::min(from, to) / len) * len;
            // In a 2 s clip, passes 1000.9 to 1001.1 are seconds 2001.8 to 2002.2. Taking 2000 off
            // both leaves 1.8 to 2.2, which still shows CollectEvents that the loop end was
            // crossed.
            from -= shift;
            to -= shift;
        }
        eventScratch_.clear();
        clip->CollectEvents(static_cast<float>(from), static_cast<float>(to), loop, p.fresh,
                            eventScratch_);
        for (const AnimationEvent* e : eventScratch_) {
            // The note points into the clip's event list, so the clip must stay alive and
            // unchanged until Dispatch. SetController drops queued notes along with the old
            // controller.
            notes_.push_back({NoteKind::Event, layer, p.state, static_cast<float>(p.time), e});
        }
    }
    // Left set, it would make an event lying exactly where this step ended fire again in the next
    // one.
    p.fresh = false;
}

// Every condition must hold, so a transition without conditions is decided by its exit time alone.
// A condition without a parameter index blocks its transition.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        if (c.parameterIndex < 0) {
            return false;
        }
        const float v = values_[c.parameterIndex];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v != 0;
                break;
            case ConditionMode::IfNot:
                ok = v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t, const AnimatorState& s, double before,
                               double now) {
    // Here the exit time counts passes since the start: 2.5 is reached after two and a half of
    // them.
    if (!s.Loops() || t.exitTime >= 1) {
        return now >= t.exitTime;
    }
    // Below one pass on a looping state: the exit point of any loop.
    const double frac = now - std::floor(now);
    // True from the exit point to the end of the loop, and on the step that crosses the loop end,
    // since that step may jump over the exit point. With an exit time of 0.9, going from 0.85 to
    // 1.05 leaves a fraction of 0.05 but still counts.
    return frac >= t.exitTime || std::floor(now) > std::floor(before);
}

const AnimatorTransition* Animator::FindTransition(int layer) const {
    const LayerState& ls = layers_[layer];
    const AnimatorLayer& def = controller_->layers()[layer];
    // During a fade the state being entered counts as the playing one. Otherwise an any-state
    // transition whose condition stays true would restart its own fade on each update.
    const int playing = ls.next.state >= 0 ? ls.next.state : ls.current.state;
    // Any-state transitions are tried first and may interrupt a running fade. In both lists the
    // first that holds wins, so their order is their priority.
    for (const AnimatorTransition& t : def.anyState) {
        if (t.destinationIndex < 0 || (!t.canTransitionToSelf && t.destinationIndex == playing)) {
            continue;
        }
        if (t.hasExitTime) {
            // The exit time is measured on the state being left. While fading from a frozen pose
            // there is none, so any-state transitions with an exit time have to wait.
            const AnimatorState* s = StateAt(layer, ls.current.state);
            if (!s || !ExitTimeReached(t, *s, ls.current.previousTime, ls.current.time)) {
                continue;
            }
        }
        if (ConditionsHold(t)) {
            return &t;
        }
    }
    // A running fade is not interrupted by the states' own transitions.
    if (ls.next.state >= 0 || ls.current.state < 0) {
        return nullptr;
    }
    const AnimatorState& s = def.states[ls.current.state];
    for (const AnimatorTransition& t : s.transitions) {
        if (t.destinationIndex < 0) {
            continue;
        }
        if (t.hasExitTime && !ExitTimeReached(t, s, ls.current.previousTime, ls.current.time)) {
            continue;
        }
        if (ConditionsHold(t)) {
            return &t;
        }
    }
    return nullptr;
}

// values_ is shared by the layers, which update in order, so a trigger consumed by a lower layer
// is gone for the higher ones in the same update. Triggers tested only by transitions that were
// not taken stay set.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    const auto& params = controller_->parameters();
    for (const AnimatorCondition& c : t.conditions) {
        if (c.parameterIndex >= 0 && params[c.parameterIndex].type == ParameterType::Trigger) {
            values_[c.parameterIndex] = 0;
        }
    }
}

void Animator::Enter(int layer, Playing& p, int state, float normalizedTime) {
    p.state = state;
    // Equal times mean that nothing has been passed yet; fresh makes the first Advance include an
    // event exactly at the start.
    p.time = p.previousTime = normalizedTime;
    p.fresh = true;
    Queue(NoteKind::Enter, layer, p);
}

// Dropping notes of states without behaviours also means that Dispatch can index behaviours_
// without a check. State and time are copied because the Playing may be overwritten before the
// note is delivered.
void Animator::Queue(NoteKind kind, int layer, const Playing& p) {
    if (kind != NoteKind::Event && (layer >= static_cast<int>(behaviours_.size()) || p.state < 0 ||
                                    p.state >= static_cast<int>(behaviours_[layer].size()) ||
                                    behaviours_[layer][p.state].empty())) {
        return;
    }
    notes_.push_back({kind, layer, p.state, static_cast<float>(p.time), nullptr});
}

void Animator::StartTransition(int layer, int destination, float duration, float offset) {
    LayerState& ls = layers_[layer];
    if (duration <= 0) {
        // A cut ends both sides of a running fade. Exits are queued before the enter, so
        // behaviours see the old states close before the new one opens.
        if (ls.next.state >= 0) {
            Queue(NoteKind::Exit, layer, ls.next);
        }
        if (ls.current.state >= 0) {
            Queue(NoteKind::Exit, layer, ls.current);
        }
        ls.next = Playing{};
        ls.fromSnapshot = false;
        ls.fadeElapsed = ls.fadeDuration = 0;
        Enter(layer, ls.current, destination, offset);
        return;
    }
    if (ls.next.state >= 0 || ls.fromSnapshot) {
        // Interrupting a fade: freeze what shows now and fade from that.
        SampleLayer(layer, scratchC_);
        // Sampled into scratchC_ first, because SampleLayer may be reading ls.snapshot as its
        // source. The swap hands the result over and keeps both buffers for reuse.
        std::swap(ls.snapshot, scratchC_);
        if (ls.next.state >= 0) {
            Queue(NoteKind::Exit, layer, ls.next);
        }
        if (ls.current.state >= 0) {
            Queue(NoteKind::Exit, layer, ls.current);
        }
        ls.current = Playing{};
        ls.fromSnapshot = true;
    }
    // In an uninterrupted fade the current state keeps running underneath, and its exit is queued
    // when UpdateLayer ends the fade.
    Enter(layer, ls.next, destination, offset);
    ls.fadeElapsed = 0;
    ls.fadeDuration = duration;
}

// ---- sampling -------------------------------------------------------------------

void Animator::ClearSample(Sample& s) const {
    // The pose keeps its old contents; hasPose alone tells whether it may be read.
    s.hasPose = false;
    s.rootVelocity = Vec3(0);
    s.values.assign(properties_.size(), 0.0f);
    s.hasValue.assign(properties_.size(), 0);
}

void Animator::SampleClip(const AnimationClip& clip, double normalized, bool loop, Sample& out) {
    double n = normalized;
    if (loop) {
        n -= std::floor(n);
    } else {
        // A finished non-looping state therefore holds its last frame.
        n = std::clamp(n, 0.0, 1.0);
    }
    const float t = static_cast<float>(n * clip.length());
    // A clip that only moves properties leaves hasPose unset, so it does not pull the bones back
    // to rest.
    if (clip.animatesBones()) {
        clip.SamplePose(t, loop, out.pose);
        out.hasPose = true;
    }
    out.rootVelocity = clip.rootVelocity();
    if (!clip.properties().empty()) {
        auto it = trackBindings_.find(&clip);
        if (it == trackBindings_.end()) {
            return;
        }
        const auto& tracks = clip.properties();
        // Tracks added to the clip since the last bind have no slot yet; the second bound leaves
        // them out.
        for (size_t i = 0; i < tracks.size() && i < it->second.size(); ++i) {
            const int b = it->second[i];
            out.values[b] = clip.SampleProperty(tracks[i], t, loop);
            out.hasValue[b] = 1;
        }
    }
}

void Animator::SampleState(int layer, const Playing& p, Sample& out) {
    ClearSample(out);
    const AnimatorState* s = StateAt(layer, p.state);
    if (!s) {
        return;
    }
    const bool loop = s->Loops();
    if (s->clip) {
        SampleClip(*s->clip, p.time, loop, out);
    } else if (!s->blend.empty()) {
        const float v = s->blendParameterIndex >= 0 ? values_[s->blendParameterIndex] : 0.0f;
        const BlendPick pick = PickBlend(*s, v);
        SampleClip(*s->blend[pick.a].clip, p.time, loop, out);
        if (pick.b != pick.a && pick.w > 0) {
            // blendScratch_ is separate from scratchA_ and scratchB_, since SampleLayer passes
            // those in as `out`.
            ClearSample(blendScratch_);
            SampleClip(*s->blend[pick.b].clip, p.time, loop, blendScratch_);
            BlendSamples(out, blendScratch_, pick.w, nullptr, out);
        }
    }
    // The step used in Apply carries only the animator's speed, so the state's own factor goes in
    // here: a clip that moves 1.5 m/s, in a state playing at 2, carries the body at 3 m/s.
    out.rootVelocity *= StateSpeed(*s);
}

// The fade starts from the frozen snapshot if there is one, else from the live current state. With
// neither, the next state shows in full however far the fade has come.
void Animator::SampleLayer(int layer, Sample& out) {
    LayerState& ls = layers_[layer];
    const Sample* from = nullptr;
    if (ls.fromSnapshot) {
        from = &ls.snapshot;
    } else if (ls.current.state >= 0) {
        SampleState(layer, ls.current, scratchA_);
        from = &scratchA_;
    }
    if (ls.next.state < 0) {
        if (from) {
            out = *from;
        } else {
            ClearSample(out);
        }
        return;
    }
    SampleState(layer, ls.next, scratchB_);
    if (!from) {
        out = scratchB_;
        return;
    }
    const float w = ls.fadeDuration > 0 ? math::Clamp01(ls.fadeElapsed / ls.fadeDuration) : 1.0f;
    BlendSamples(*from, scratchB_, w, nullptr, out);
}

// Values and poses are mixed only where both sides have them; what one side alone holds is taken
// whole, so an alpha keyed only in b appears in full at once. Root velocity is mixed in each case.
// `out` may be `a` itself, as in Evaluate, so each value is read before its slot is written.
void Animator::BlendSamples(const Sample& a, const Sample& b, float w,
                            const std::array<bool, kBoneCount>* mask, Sample& out) const {
    if (a.hasPose && b.hasPose) {
        if (mask) {
            BlendPosesMasked(a.pose, b.pose, w, *mask, out.pose);
        } else {
            BlendPoses(a.pose, b.pose, w, out.pose);
        }
    } else if (b.hasPose) {
        out.pose = b.pose;
    } else if (a.hasPose && &out != &a) {
        out.pose = a.pose;
    }
    out.hasPose = a.hasPose || b.hasPose;
    out.rootVelocity = a.rootVelocity + (b.rootVelocity - a.rootVelocity) * w;
    const size_t n = properties_.size();
    out.values.resize(n, 0.0f);
    out.hasValue.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const bool ha = i < a.hasValue.size() && a.hasValue[i];
        const bool hb = i < b.hasValue.size() && b.hasValue[i];
        if (ha && hb) {
            out.values[i] = a.values[i] + (b.values[i] - a.values[i]) * w;
        } else if (hb) {
            out.values[i] = b.values[i];
        } else if (ha) {
            out.values[i] = a.values[i];
        }
        out.hasValue[i] = ha || hb;
    }
}

// ---- output ---------------------------------------------------------------------

void Animator::Apply(float step) {
    if (output_.hasPose && anyBone_) {
        for (int i = 0; i < kBoneCount; ++i) {
            GameObject* o = bones_[i].object.Get();
            if (!o) {
                continue;
            }
            Transform* t = o->transform();
            t->SetLocalRotation(bones_[i].restRotation * output_.pose.rotations[i]);
            // Only the hips take a position; for the other bones only the rotation is written, so
            // their offsets from the parent stay as they are.
            if (i == BoneIndex(Bone::Hips)) {
                t->SetLocalPosition(bones_[i].restPosition + output_.pose.rootOffset);
            }
        }
    }
    for (size_t i = 0; i < properties_.size(); ++i) {
        // A slot that no sampled clip filled is not written, so its target keeps the last value
        // instead of dropping to 0.
        if (i >= output_.hasValue.size() || !output_.hasValue[i]) {
            continue;
        }
        const PropertyBinding& p = properties_[i];
        const float v = output_.values[i];
        if (p.property == AnimatedProperty::Float) {
            if (p.setter >= 0 && floatSetters_[p.setter].second) {
                floatSetters_[p.setter].second(v);
            }
            continue;
        }
        GameObject* o = p.target.Get();
        if (!o) {
            continue;
        }
        Transform* t = o->transform();
        // Read anew for each slot, so an x track and a y track on the same object do not undo each
        // other.
        Vec3 pos = t->localPosition();
        Vec3 scale = t->localScale();
        switch (p.property) {
            case AnimatedProperty::PositionX:
                pos.x = v;
                t->SetLocalPosition(pos);
                break;
            case AnimatedProperty::PositionY:
                pos.y = v;
                t->SetLocalPosition(pos);
                break;
            case AnimatedProperty::PositionZ:
                pos.z = v;
                t->SetLocalPosition(pos);
                break;
            case AnimatedProperty::ScaleX:
                scale.x = v;
                t->SetLocalScale(scale);
                break;
            case AnimatedProperty::ScaleY:
                scale.y = v;
                t->SetLocalScale(scale);
                break;
            case AnimatedProperty::ScaleZ:
                scale.z = v;
                t->SetLocalScale(scale);
                break;
            case AnimatedProperty::ScaleUniform:
                t->SetLocalScale(Vec3(v));
                break;
            case AnimatedProperty::RotationZ:
                // x and y come from the time of binding, because Euler angles read back from a
                // rotation can come out as a different triple for the same rotation.
                t->SetLocalEulerAngles({p.restEuler.x, p.restEuler.y, v});
                break;
            case AnimatedProperty::Float:
                break;
        }
    }
    deltaPosition_ = Vec3(0);
    if (output_.rootVelocity != Vec3(0) && step != 0) {
        // Metres for this step, turned out of the character's frame: 3 m/s over 0.02 s gives 0.06
        // m. It is stored even when applyRootMotion is off.
        deltaPosition_ = transform()->TransformDirection(output_.rootVelocity * step);
        if (applyRootMotion) {
            transform()->SetPosition(transform()->position() + deltaPosition_);
        }
    }
}

void Animator::Dispatch() {
    if (notes_.empty()) {
        return;
    }
    // Handlers may call Play or CrossFade, which queue into notes_. The swap keeps the list being
    // walked unchanged, and the new notes go out with the next Evaluate.
    dispatching_.swap(notes_);
    notes_.clear();
    inDispatch_ = true;
    for (const Note& n : dispatching_) {
        if (n.kind == NoteKind::Event) {
            if (n.event && gameObject() && !gameObject()->SendMessage(n.event->function)) {
                WarnOnce("receiver for event", n.event->function);
            }
            continue;
        }
        // The time is the one from when the note was queued, but length and speed are worked out
        // now and follow parameters an earlier handler may have changed.
        const AnimatorStateInfo info = InfoOf(n.layer, n.state, n.normalizedTime);
        for (const auto& b : behaviours_[n.layer][n.state]) {
            switch (n.kind) {
                case NoteKind::Enter:
                    b->OnStateEnter(*this, info, n.layer);
                    break;
                case NoteKind::Update:
                    b->OnStateUpdate(*this, info, n.layer);
                    break;
                case NoteKind::Exit:
                    b->OnStateExit(*this, info, n.layer);
                    break;
                case NoteKind::Event:
                    break;
            }
        }
    }
    dispatching_.clear();
    inDispatch_ = false;
    // inDispatch_ must be false by now, or SetController would only postpone the change again. The
    // list is cleared before that because its events belong to the old controller's clips.
    if (hasPendingController_) {
        hasPendingController_ = false;
        SetController(std::move(pendingController_));
    }
}

}  // namespace rv
