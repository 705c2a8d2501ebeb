// A sound held in memory: interleaved PCM, mono or stereo, samples in
// [-1, 1], as 32-bit floats or, for long sounds (the songs), compact as
// 16-bit integers at half the memory. Clips are immutable once built and
// shared between the main thread and the mixing thread through AudioClipRef.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv {

// Rate of every clip the game makes and of the mixer's output.
inline constexpr int kAudioSampleRate = 44100;

enum class SampleStorage { Float, Compact16 };

class AudioClip {
public:
    // Bad data is repaired, with a log line: a channel count other than 1 or
    // 2 reads as mono, a trailing partial frame is dropped, non-finite samples
    // become silence and a rate <= 0 becomes kAudioSampleRate. Compact16
    // keeps the samples rounded to 16 bits (and held to [-1, 1]) instead.
    AudioClip(std::string name, int channels, std::vector<float> samples,
              int sampleRate = kAudioSampleRate, SampleStorage storage = SampleStorage::Float);

    // Silence `frames` long that keeps no samples: what a run without an
    // output device plays, where only lengths matter.
    [[nodiscard]] static std::shared_ptr<const AudioClip> Silent(std::string name, int channels,
                                                                 std::int64_t frames);

    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] int Channels() const { return channels_; }
    [[nodiscard]] int SampleRate() const { return sampleRate_; }
    [[nodiscard]] std::int64_t FrameCount() const {
        if (silent_) {
            return silentFrames_;
        }
        return static_cast<std::int64_t>(compact_ ? samples16_.size() : samples_.size()) /
               channels_;
    }
    // True for a clip made by Silent(): both sample lists are empty.
    [[nodiscard]] bool IsSilent() const { return silent_; }
    // Length in seconds at pitch 1.
    [[nodiscard]] float Length() const {
        return static_cast<float>(static_cast<double>(FrameCount()) / sampleRate_);
    }
    [[nodiscard]] bool Compact() const { return compact_; }
    // Interleaved samples, Channels() per frame: the float ones (empty for a
    // compact clip) and the 16-bit ones (empty for a float clip).
    [[nodiscard]] const std::vector<float>& Samples() const { return samples_; }
    [[nodiscard]] const std::vector<std::int16_t>& CompactSamples() const { return samples16_; }
    // The samples as floats, whichever way they are kept (a copy).
    [[nodiscard]] std::vector<float> ToFloats() const;
    // Bytes the samples take.
    [[nodiscard]] std::size_t SampleBytes() const {
        return samples_.size() * sizeof(float) + samples16_.size() * sizeof(std::int16_t);
    }

    // A 16-bit sample read back as a float.
    static constexpr float kCompactScale = 1.0f / 32767.0f;

private:
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = kAudioSampleRate;
    bool compact_ = false;
    bool silent_ = false;
    std::int64_t silentFrames_ = 0;
    std::vector<float> samples_;
    std::vector<std::int16_t> samples16_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace rv
