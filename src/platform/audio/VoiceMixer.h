// Software mixer of the audio thread: keeps a playing position for each
// voice id it is handed and renders them into interleaved stereo float
// frames at kAudioSampleRate. It has no locks and does not allocate after
// construction, so the device callback can own one.
//
// Pitch resamples with linear interpolation. Gain changes ramp across one
// rendered buffer, and voices that leave the list fade out over one buffer,
// so mixer blends and stops do not click. A limiter on the sum holds every
// frame to kCeiling: it sees the whole buffer before it writes, so its gain
// goes down over the kAttackFrames before a loud frame (all at once only for
// one at the very start of a buffer) and comes back up over kReleaseSeconds,
// so music and a burst of effects together are turned down, not clipped.
#pragma once

#include "platform/audio/AudioVoice.h"

#include <cstddef>
#include <vector>

namespace rv {

class VoiceMixer {
public:
    static constexpr int kChannels = 2;
    // About -1.5 dBFS of sample peak, for some room under full scale for the
    // peaks between samples (a capture of play measures -0.6 to -1 dBTP).
    static constexpr float kCeiling = 0.84f;
    static constexpr int kAttackFrames = 32;
    static constexpr float kReleaseSeconds = 0.25f;

    // At most `maxVoices` play at once; later voices of a list are dropped.
    explicit VoiceMixer(std::size_t maxVoices = 64);

    // Makes `voices` the set that should sound: new ids start at their
    // startTime, known ids take the new gain, pitch and loop.
    void SetVoices(const std::vector<AudioVoice>& voices);
    // Overwrites `frames` stereo frames at `out` with the mix, clamped to [-1, 1].
    void Render(float* out, int frames);

    [[nodiscard]] std::size_t PlayingCount() const { return playing_.size(); }
    // The limiter's gain after the last Render; 1 while the sum fits.
    [[nodiscard]] float LimiterGain() const { return limiterGain_; }

private:
    struct Playing {
        std::uint64_t id = 0;
        AudioClipRef clip;
        double cursor = 0.0;  // frame position in the clip
        float gain = 0.0f;
        float targetGain = 0.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool wanted = false;
        bool finished = false;
    };

    // Buffers are limited in blocks of at most this many frames.
    static constexpr int kLimitBlock = 4096;

    void RenderVoice(Playing& voice, float* out, int frames) const;
    template <typename Sample>
    void RenderVoiceFrom(Playing& voice, const Sample* samples, float scale, float* out,
                         int frames) const;
    void Limit(float* out, int frames);
    void LimitBlock(float* out, int frames);

    std::size_t maxVoices_;
    std::vector<Playing> playing_;
    float limiterGain_ = 1.0f;
    std::vector<float> gains_;  // per frame of a block, made once
};

}  // namespace rv
