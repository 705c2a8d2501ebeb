// A sound held in memory: interleaved 32-bit float PCM, mono or stereo,
// samples in [-1, 1]. Clips are immutable once built and shared between the
// main thread and the mixing thread through AudioClipRef.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv {

// Rate of every clip the game makes and of the mixer's output.
inline constexpr int kAudioSampleRate = 44100;

class AudioClip {
public:
    // Bad data is repaired, with a log line: a channel count other than 1 or
    // 2 reads as mono, a trailing partial frame is dropped, non-finite samples
    // become silence and a rate <= 0 becomes kAudioSampleRate.
    AudioClip(std::string name, int channels, std::vector<float> samples,
              int sampleRate = kAudioSampleRate);

    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] int Channels() const { return channels_; }
    [[nodiscard]] int SampleRate() const { return sampleRate_; }
    [[nodiscard]] std::int64_t FrameCount() const {
        return static_cast<std::int64_t>(samples_.size()) / channels_;
    }
    // Length in seconds at pitch 1.
    [[nodiscard]] float Length() const {
        return static_cast<float>(static_cast<double>(FrameCount()) / sampleRate_);
    }
    // Interleaved samples, Channels() per frame.
    [[nodiscard]] const std::vector<float>& Samples() const { return samples_; }

private:
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = kAudioSampleRate;
    std::vector<float> samples_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace rv
