/*
 * Keeps the mix and user gains per group and multiplies them on request into the gain an emitter
 * gets. Volumes pass through SafeVolume() on their way in, so blending and multiplying can rely on
 * values in [0, 1]. A blend stores its start and target, and Update() moves the mix between them.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// The finite check comes first because clamp would let NaN through. Infinity also gives 0, not 1.
float SafeVolume(float v, std::string_view what) {
    if (!std::isfinite(v)) {
        LogWarning("<AUDIO> ", what, " volume is not a number; using 0");
        return 0.0f;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

int Index(AudioGroup group) {
    return static_cast<int>(group);
}

}  // namespace

float AudioMixer::Volume(AudioGroup group) const {
    return current_[Index(group)];
}

// Music at mix 0.6 and user 0.5, under master at mix 1 and user 0.5, gives 0.5 * 0.3 = 0.15.
// Master returns early so that it is not multiplied by itself.
float AudioMixer::EffectiveVolume(AudioGroup group) const {
    if (focusMuted_) {
        return 0.0f;
    }
    const int m = Index(AudioGroup::Master);
    const float master = current_[m] * user_[m];
    if (group == AudioGroup::Master) {
        return master;
    }
    return master * current_[Index(group)] * user_[Index(group)];
}

float AudioMixer::UserVolume(AudioGroup group) const {
    return user_[Index(group)];
}

void AudioMixer::SetUserVolume(AudioGroup group, float volume) {
    user_[Index(group)] = SafeVolume(volume, AudioGroupName(group));
}

void AudioMixer::SetVolume(AudioGroup group, float volume) {
    current_[Index(group)] = SafeVolume(volume, AudioGroupName(group));
    // A blend left running would overwrite this value on the next Update().
    transitioning_ = false;
}

void AudioMixer::AddSnapshot(AudioSnapshot snapshot) {
    snapshot.master = SafeVolume(snapshot.master, snapshot.name);
    snapshot.music = SafeVolume(snapshot.music, snapshot.name);
    snapshot.effects = SafeVolume(snapshot.effects, snapshot.name);
    for (AudioSnapshot& s : snapshots_) {
        if (s.name == snapshot.name) {
            s = std::move(snapshot);
            return;
        }
    }
    snapshots_.push_back(std::move(snapshot));
}

const AudioSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
    for (const AudioSnapshot& s : snapshots_) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

bool AudioMixer::TransitionTo(std::string_view name, float seconds) {
    const AudioSnapshot* snapshot = FindSnapshot(name);
    if (snapshot == nullptr) {
        LogWarning("<AUDIO> no mixer snapshot named '", name, "'");
        return false;
    }
    TransitionTo(*snapshot, seconds);
    return true;
}

void AudioMixer::TransitionTo(const AudioSnapshot& snapshot, float seconds) {
    target_ = snapshot.name;
    to_ = {SafeVolume(snapshot.master, snapshot.name), SafeVolume(snapshot.music, snapshot.name),
           SafeVolume(snapshot.effects, snapshot.name)};
    // Written as a negated comparison so that NaN also applies the snapshot at once; duration_ is
    // thus positive whenever a blend runs.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        current_ = to_;
        transitioning_ = false;
        return;
    }
    from_ = current_;
    duration_ = seconds;
    elapsed_ = 0.0f;
    transitioning_ = true;
}

void AudioMixer::Update(float unscaledDt) {
    if (!transitioning_ || !(unscaledDt > 0.0f)) {
        return;
    }
    elapsed_ += unscaledDt;
    // Copies the target exactly, so a long frame cannot overshoot and no rounding remains.
    if (elapsed_ >= duration_) {
        current_ = to_;
        transitioning_ = false;
        return;
    }
    // From 1.0 to 0.6 over 2 seconds, 0.5 seconds in: t is 0.25 and the level 0.9.
    float t = elapsed_ / duration_;
    for (int i = 0; i < kAudioGroupCount; ++i) {
        current_[i] = from_[i] + (to_[i] - from_[i]) * t;
    }
}

}  // namespace rv
