/*
 * Builds a clip by repairing its input step by step, then optionally packs it into 16 bits. Each
 * step relies on the one before, and ToFloats reverses the packing for readers that want floats.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace rv {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples, int sampleRate,
                     SampleStorage storage)
    : name_(std::move(name)), samples_(std::move(samples)) {
    if (channels == 1 || channels == 2) {
        channels_ = channels;
    } else {
        LogError("<AUDIO> clip '", name_, "' has ", channels, " channels; read as mono");
    }
    if (sampleRate > 0) {
        sampleRate_ = sampleRate;
    } else {
        LogError("<AUDIO> clip '", name_, "' has sample rate ", sampleRate, "; using ",
                 kAudioSampleRate);
    }
    // Uses the channel count settled above: 5 stereo samples become 4, so every frame is whole.
    if (samples_.size() % channels_ != 0) {
        LogWarning("<AUDIO> clip '", name_, "' ends with a partial frame; dropped");
        samples_.resize(samples_.size() - samples_.size() % channels_);
    }
    size_t repaired = 0;
    // Must run before the packing below, since clamping lets NaN through and lround has no defined
    // result for it.
    for (float& s : samples_) {
        if (!std::isfinite(s)) {
            s = 0.0f;
            ++repaired;
        }
    }
    if (repaired > 0) {
        LogError("<AUDIO> clip '", name_, "' had ", repaired, " non-finite samples; silenced");
    }
    if (storage == SampleStorage::Compact16) {
        compact_ = true;
        samples16_.resize(samples_.size());
        for (size_t i = 0; i < samples_.size(); ++i) {
            // Clamping first keeps the result within 16 bits: 1.0 gives 32767, 0.5 gives 16384 and
            // -2.0 gives -32767.
            samples16_[i] = static_cast<std::int16_t>(
                std::lround(std::clamp(samples_[i], -1.0f, 1.0f) * 32767.0f));
        }
        // Assigning a new vector releases the memory; clear() would keep the capacity.
        samples_ = std::vector<float>();  // gives the float storage back
    }
}

std::shared_ptr<const AudioClip> AudioClip::Silent(std::string name, int channels,
                                                   std::int64_t frames) {
    // Marked silent while still non-const; callers receive it as const.
    auto clip = std::make_shared<AudioClip>(std::move(name), channels, std::vector<float>());
    clip->silent_ = true;
    clip->silentFrames_ = std::max<std::int64_t>(0, frames);
    return clip;
}

std::vector<float> AudioClip::ToFloats() const {
    if (silent_) {
        // Frames times channels: 100 stereo frames give 200 zeros.
        return std::vector<float>(static_cast<size_t>(silentFrames_ * channels_), 0.0f);
    }
    if (!compact_) {
        return samples_;
    }
    std::vector<float> out(samples16_.size());
    for (size_t i = 0; i < samples16_.size(); ++i) {
        out[i] = static_cast<float>(samples16_[i]) * kCompactScale;
    }
    return out;
}

}  // namespace rv
