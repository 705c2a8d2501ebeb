#include "platform/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

namespace rv {

VoiceMixer::VoiceMixer(std::size_t maxVoices) : maxVoices_(maxVoices) {
    // Room for a full new list while the previous one fades out.
    playing_.reserve(maxVoices_ * 2);
    gains_.resize(kLimitBlock);
}

void VoiceMixer::SetVoices(const std::vector<AudioVoice>& voices) {
    for (Playing& p : playing_) {
        p.wanted = false;
    }
    std::size_t taken = 0;
    for (const AudioVoice& v : voices) {
        if (taken == maxVoices_) {
            break;
        }
        if (v.clip == nullptr || v.clip->FrameCount() == 0 || v.clip->IsSilent()) {
            continue;
        }
        ++taken;
        auto it = std::find_if(playing_.begin(), playing_.end(),
                               [&](const Playing& p) { return p.id == v.id; });
        if (it != playing_.end()) {
            it->targetGain = v.gain;
            it->pitch = v.pitch;
            it->loop = v.loop;
            it->wanted = true;
            continue;
        }
        if (playing_.size() == playing_.capacity()) {
            continue;
        }
        Playing p;
        p.id = v.id;
        p.clip = v.clip;
        p.cursor = static_cast<double>(v.startTime) * v.clip->SampleRate();
        // A sound heard from its start begins at full level to keep its
        // attack; one joined midway fades in.
        p.gain = v.startTime > 0.0f ? 0.0f : v.gain;
        p.targetGain = v.gain;
        p.pitch = v.pitch;
        p.loop = v.loop;
        p.wanted = true;
        playing_.push_back(std::move(p));
    }
    for (Playing& p : playing_) {
        if (!p.wanted) {
            p.targetGain = 0.0f;
        }
    }
}

void VoiceMixer::Render(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
    if (frames <= 0) {
        return;
    }
    for (Playing& voice : playing_) {
        RenderVoice(voice, out, frames);
    }
    Limit(out, frames);
    // Faded-out voices are dropped. A voice that ran out stays known (and
    // silent) while the main thread still lists it, so that it is not
    // started again from the main thread's slightly later idea of its time.
    std::erase_if(playing_,
                  [](const Playing& p) { return !p.wanted && (p.finished || p.gain <= 0.0f); });
}

void VoiceMixer::Limit(float* out, int frames) {
    for (int done = 0; done < frames; done += kLimitBlock) {
        LimitBlock(out + static_cast<std::ptrdiff_t>(done) * kChannels,
                   std::min(kLimitBlock, frames - done));
    }
}

void VoiceMixer::LimitBlock(float* out, int frames) {
    constexpr float kFullScale = 0.999f;
    constexpr float kAttackStep = 1.0f / kAttackFrames;
    constexpr float kReleaseStep = 1.0f / (kReleaseSeconds * kAudioSampleRate);
    // The gain each frame may have at most to stay under the ceiling.
    for (int f = 0; f < frames; ++f) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(f) * kChannels;
        const float peak = std::max(std::fabs(out[at]), std::fabs(out[at + 1]));
        gains_[f] = peak > kCeiling ? kCeiling / peak : 1.0f;
    }
    // The whole buffer is known: walking back from each loud frame, the gain
    // is already on its way down before it, so the loud frame itself is held
    // to the ceiling rather than clipped. Forward, it comes back up slowly.
    for (int f = frames - 2; f >= 0; --f) {
        gains_[f] = std::min(gains_[f], gains_[f + 1] + kAttackStep);
    }
    float gain = limiterGain_;
    for (int f = 0; f < frames; ++f) {
        gain = std::min(gains_[f], gain + kReleaseStep);
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(f) * kChannels;
        for (int c = 0; c < kChannels; ++c) {
            float& s = out[at + c];
            s = std::clamp(s * gain, -kFullScale, kFullScale);
        }
    }
    limiterGain_ = gain;
}

void VoiceMixer::RenderVoice(Playing& voice, float* out, int frames) const {
    if (voice.finished) {
        return;
    }
    const AudioClip& clip = *voice.clip;
    if (clip.Compact()) {
        RenderVoiceFrom(voice, clip.CompactSamples().data(), AudioClip::kCompactScale, out, frames);
    } else {
        RenderVoiceFrom(voice, clip.Samples().data(), 1.0f, out, frames);
    }
}

// `scale` turns a stored sample into [-1, 1].
template <typename Sample>
void VoiceMixer::RenderVoiceFrom(Playing& voice, const Sample* samples, float scale, float* out,
                                 int frames) const {
    const AudioClip& clip = *voice.clip;
    const int channels = clip.Channels();
    const double length = static_cast<double>(clip.FrameCount());
    const double step = static_cast<double>(voice.pitch) * clip.SampleRate() /
                        static_cast<double>(kAudioSampleRate);
    const float gainStep = (voice.targetGain - voice.gain) / static_cast<float>(frames);
    float gain = voice.gain;
    double cursor = voice.cursor;
    for (int f = 0; f < frames; ++f) {
        if (cursor >= length) {
            if (!voice.loop) {
                voice.finished = true;
                break;
            }
            cursor = std::fmod(cursor, length);
        }
        const auto i0 = static_cast<std::int64_t>(cursor);
        const float frac = static_cast<float>(cursor - static_cast<double>(i0));
        std::int64_t i1 = i0 + 1;
        const bool hasNext = i1 < clip.FrameCount();
        if (!hasNext) {
            i1 = 0;
        }
        const float nextWeight = (hasNext || voice.loop) ? frac : 0.0f;
        gain += gainStep;
        const float g = gain * scale;
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(f) * 2;
        if (channels == 1) {
            const float s = static_cast<float>(samples[i0]) * (1.0f - frac) +
                            static_cast<float>(samples[i1]) * nextWeight;
            out[at] += s * g;
            out[at + 1] += s * g;
        } else {
            const float l = static_cast<float>(samples[2 * i0]) * (1.0f - frac) +
                            static_cast<float>(samples[2 * i1]) * nextWeight;
            const float r = static_cast<float>(samples[2 * i0 + 1]) * (1.0f - frac) +
                            static_cast<float>(samples[2 * i1 + 1]) * nextWeight;
            out[at] += l * g;
            out[at + 1] += r * g;
        }
        cursor += step;
    }
    voice.cursor = cursor;
    voice.gain = voice.targetGain;
}

}  // namespace rv
