#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

#include <cmath>

namespace rv {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples, int sampleRate)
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
    if (samples_.size() % channels_ != 0) {
        LogWarning("<AUDIO> clip '", name_, "' ends with a partial frame; dropped");
        samples_.resize(samples_.size() - samples_.size() % channels_);
    }
    size_t repaired = 0;
    for (float& s : samples_) {
        if (!std::isfinite(s)) {
            s = 0.0f;
            ++repaired;
        }
    }
    if (repaired > 0) {
        LogError("<AUDIO> clip '", name_, "' had ", repaired, " non-finite samples; silenced");
    }
}

}  // namespace rv
