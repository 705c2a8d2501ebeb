// Group volumes (master, music, effects) and named snapshots of them.
// Volumes are linear gains in [0, 1]. TransitionTo() blends every group
// linearly from its current value to the snapshot's over the given seconds.
// Blends run on unscaled time: Update() is given the real frame time, so a
// menu that pauses the game (time scale 0) still blends its mix.
//
// Three layers multiply into what an emitter hears:
//   mix    - the snapshot levels above, owned by the scenes;
//   user   - one gain per group set by the player's settings, which no
//            snapshot or SetVolume() ever touches;
//   focus  - one factor that silences everything while the application is
//            in the background, so resuming never has to remember a level.
#pragma once

#include "platform/audio/AudioGroup.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

struct AudioSnapshot {
    std::string name;
    float master = 1.0f;
    float music = 1.0f;
    float effects = 1.0f;
};

class AudioMixer {
public:
    using Volumes = std::array<float, kAudioGroupCount>;

    // Current mix level of one group (not multiplied by master, user or focus).
    [[nodiscard]] float Volume(AudioGroup group) const;
    // What an emitter of that group is scaled by: (mix x user) of the group
    // times (mix x user) of master times the focus factor.
    [[nodiscard]] float EffectiveVolume(AudioGroup group) const;
    // Sets one group's mix level at once and ends any running blend where it stands.
    void SetVolume(AudioGroup group, float volume);

    // The player's own gain of a group, 1 until set; clamped to [0, 1].
    [[nodiscard]] float UserVolume(AudioGroup group) const;
    void SetUserVolume(AudioGroup group, float volume);

    // Silences every group while true (the application lost focus).
    void SetFocusMuted(bool muted) { focusMuted_ = muted; }
    [[nodiscard]] bool FocusMuted() const { return focusMuted_; }

    // Adds a snapshot, or replaces the one of the same name.
    void AddSnapshot(AudioSnapshot snapshot);
    // Nullptr when no snapshot has that name.
    [[nodiscard]] const AudioSnapshot* FindSnapshot(std::string_view name) const;

    // Starts a blend from the current values; a blend already running is
    // replaced and the new one starts from wherever the old one had got to.
    // seconds <= 0 applies the snapshot at once. False (logged) for an
    // unknown name; the mix is then left alone.
    bool TransitionTo(std::string_view name, float seconds);
    void TransitionTo(const AudioSnapshot& snapshot, float seconds);

    // Advances a running blend by unscaled seconds.
    void Update(float unscaledDt);

    [[nodiscard]] bool IsTransitioning() const { return transitioning_; }
    // Name of the snapshot last transitioned to; empty before the first.
    [[nodiscard]] const std::string& TargetSnapshot() const { return target_; }

private:
    Volumes current_{1.0f, 1.0f, 1.0f};
    Volumes user_{1.0f, 1.0f, 1.0f};
    bool focusMuted_ = false;
    Volumes from_{};
    Volumes to_{};
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    bool transitioning_ = false;
    std::string target_;
    std::vector<AudioSnapshot> snapshots_;
};

}  // namespace rv
