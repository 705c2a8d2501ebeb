// An audio source: one main clip with volume, pitch, loop and mute, plus
// fire-and-forget one-shots that overlay it. Emitters live in AudioSystem and
// are reached through AudioEmitterId; all of it is main-thread state.
//
// Times are seconds of clip, advanced by AudioSystem::Update with unscaled
// frame time times pitch; a sound started during a frame counts its time
// from the next Update, so IsPlaying() holds for at least that frame.
// Positions are metres in world space (Y up); distance attenuation falls
// linearly from full level at minDistance to silence at maxDistance.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioGroup.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

namespace rv {

// Gain for a listener at `distance` from a source: 1 up to minDistance,
// falling linearly to 0 at maxDistance.
[[nodiscard]] float DistanceAttenuation(float distance, float minDistance, float maxDistance);

class AudioEmitter {
public:
    static constexpr float kMaxPitch = 3.0f;
    // More one-shots than this at once drop the oldest.
    static constexpr int kMaxOneShots = 8;

    // `uid` keeps voice ids of different emitters apart; AudioSystem assigns it.
    explicit AudioEmitter(std::uint32_t uid = 0) : uid_(uid) {}

    // Changing the clip stops the main clip (like the engine's audio source).
    void SetClip(AudioClipRef clip);
    [[nodiscard]] const AudioClipRef& Clip() const { return clip_; }

    void SetVolume(float volume);  // clamped to [0, 1]
    [[nodiscard]] float Volume() const { return volume_; }
    void SetPitch(float pitch);  // clamped to [0, kMaxPitch]; 0 holds the sound in place
    [[nodiscard]] float Pitch() const { return pitch_; }
    void SetLoop(bool loop) { loop_ = loop; }
    [[nodiscard]] bool Loop() const { return loop_; }
    // A muted emitter keeps its time running; it is only silent.
    void SetMute(bool mute) { mute_ = mute; }
    [[nodiscard]] bool Mute() const { return mute_; }
    void SetGroup(AudioGroup group) { group_ = group; }
    [[nodiscard]] AudioGroup Group() const { return group_; }

    // Off: heard at full level wherever it is.
    void SetSpatial(bool spatial) { spatial_ = spatial; }
    [[nodiscard]] bool Spatial() const { return spatial_; }
    void SetPosition(const Vec3& position) { position_ = position; }
    [[nodiscard]] const Vec3& Position() const { return position_; }
    // maxDistance is kept above minDistance; negative values read as 0.
    void SetDistanceRange(float minDistance, float maxDistance);
    [[nodiscard]] float MinDistance() const { return minDistance_; }
    [[nodiscard]] float MaxDistance() const { return maxDistance_; }
    // Distance gain for a listener at `listener`; 1 when not spatial.
    [[nodiscard]] float AttenuationFrom(const Vec3& listener) const;

    // Plays the main clip from its start (restarts it if playing). Without a
    // clip, or with an empty one, nothing plays. A pending clip counts as
    // playing and holds at its start, silent, until its samples come.
    void Play();
    // Playing a clip whose samples are not there yet.
    [[nodiscard]] bool Waiting() const { return playing_ && clip_->Pending(); }
    // Stops the main clip and every one-shot.
    void Stop();
    // True while the main clip plays; one-shots do not count.
    [[nodiscard]] bool IsPlaying() const { return playing_; }
    // Plays `clip` once over whatever this emitter is doing, at
    // Volume() * volumeScale; the main clip and its state are untouched.
    void PlayOneShot(AudioClipRef clip, float volumeScale = 1.0f);
    [[nodiscard]] int OneShotCount() const { return static_cast<int>(oneShots_.size()); }

    // Position in the main clip in seconds; 0 when stopped.
    [[nodiscard]] float Time() const { return time_; }
    // Seeks within the main clip, clamped to its length.
    void SetTime(float seconds);

    // Engine side, called by AudioSystem::Update.
    void Advance(float unscaledDt);
    // Appends what should sound now, every gain multiplied by `mixGain`
    // (group volumes times distance). Silent sounds are left out.
    void AppendVoices(std::vector<AudioVoice>& out, float mixGain) const;

private:
    struct OneShot {
        std::uint32_t serial = 0;
        AudioClipRef clip;
        float time = 0.0f;
        float volumeScale = 1.0f;
        bool fresh = true;
    };

    [[nodiscard]] std::uint64_t VoiceId(std::uint32_t serial) const {
        return (static_cast<std::uint64_t>(uid_) << 32) | serial;
    }

    std::uint32_t uid_ = 0;
    std::uint32_t nextSerial_ = 1;
    AudioClipRef clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    AudioGroup group_ = AudioGroup::Effects;
    bool spatial_ = false;
    Vec3 position_{0.0f};
    float minDistance_ = 1.0f;
    float maxDistance_ = 50.0f;

    bool playing_ = false;
    bool fresh_ = false;
    float time_ = 0.0f;
    std::uint32_t serial_ = 0;
    std::vector<OneShot> oneShots_;
};

}  // namespace rv
