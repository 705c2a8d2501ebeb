// Software mixer of the audio thread: keeps a playing position for each
// voice id it is handed and renders them into interleaved stereo float
// frames at kAudioSampleRate. It has no locks and does not allocate after
// construction, so the device callback can own one.
//
// Pitch resamples with linear interpolation. Gain changes ramp across one
// rendered buffer, and voices that leave the list fade out over one buffer,
// so mixer blends and stops do not click.
#pragma once

#include "platform/audio/AudioVoice.h"

#include <cstddef>
#include <vector>

namespace rv {

class VoiceMixer {
public:
    static constexpr int kChannels = 2;

    // At most `maxVoices` play at once; later voices of a list are dropped.
    explicit VoiceMixer(std::size_t maxVoices = 64);

    // Makes `voices` the set that should sound: new ids start at their
    // startTime, known ids take the new gain, pitch and loop.
    void SetVoices(const std::vector<AudioVoice>& voices);
    // Overwrites `frames` stereo frames at `out` with the mix, clamped to [-1, 1].
    void Render(float* out, int frames);

    [[nodiscard]] std::size_t PlayingCount() const { return playing_.size(); }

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

    void RenderVoice(Playing& voice, float* out, int frames) const;

    std::size_t maxVoices_;
    std::vector<Playing> playing_;
};

}  // namespace rv
