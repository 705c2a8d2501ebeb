#include "platform/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

namespace rv {

VoiceMixer::VoiceMixer(std::size_t maxVoices) : maxVoices_(maxVoices) {
    // Room for a full new list while the previous one fades out.
    playing_.reserve(maxVoices_ * 2);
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
        if (v.clip == nullptr || v.clip->FrameCount() == 0) {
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
    constexpr float kFullScale = 0.999f;
    float peak = 0.0f;
    for (int i = 0; i < frames * kChannels; ++i) {
        peak = std::max(peak, std::fabs(out[i]));
    }
    const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
    const float from = limiterGain_;
    int rampFrames = frames;
    float to = needed;
    if (needed < from) {
        rampFrames = std::min(frames, kAttackFrames);
    } else {
        const float rise = static_cast<float>(frames) / (kReleaseSeconds * kAudioSampleRate);
        to = std::min(needed, from + rise);
    }
    for (int f = 0; f < frames; ++f) {
        const float t =
            f < rampFrames ? static_cast<float>(f + 1) / static_cast<float>(rampFrames) : 1.0f;
        float gain = from + (to - from) * t;
        // While the gain is still on its way down, no frame may reach full scale.
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(f) * kChannels;
        const float framePeak = std::max(std::fabs(out[at]), std::fabs(out[at + 1]));
        if (framePeak * gain > kFullScale) {
            gain = kFullScale / framePeak;
        }
        for (int c = 0; c < kChannels; ++c) {
            float& s = out[at + c];
            s = std::clamp(s * gain, -kFullScale, kFullScale);
        }
    }
    limiterGain_ = to;
}

void VoiceMixer::RenderVoice(Playing& voice, float* out, int frames) const {
    if (voice.finished) {
        return;
    }
    const AudioClip& clip = *voice.clip;
    const float* samples = clip.Samples().data();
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
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(f) * 2;
        if (channels == 1) {
            float s = samples[i0] * (1.0f - frac) + samples[i1] * nextWeight;
            out[at] += s * gain;
            out[at + 1] += s * gain;
        } else {
            float l = samples[2 * i0] * (1.0f - frac) + samples[2 * i1] * nextWeight;
            float r = samples[2 * i0 + 1] * (1.0f - frac) + samples[2 * i1 + 1] * nextWeight;
            out[at] += l * gain;
            out[at + 1] += r * gain;
        }
        cursor += step;
    }
    voice.cursor = cursor;
    voice.gain = voice.targetGain;
}

}  // namespace rv
