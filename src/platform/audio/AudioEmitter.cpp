/*
 * Keeps the playing state and times of one sound source and turns them into voices for the device.
 * Play, PlayOneShot and SetTime take a new serial from one shared counter, so no two sounds of an
 * emitter carry the same voice id. Advance moves the times on, and AppendVoices then reads the
 * state without changing it.
 */
#include "platform/audio/AudioEmitter.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// Runs before every clamp in the setters, because std::clamp would pass NaN on.
float Finite(float v, float fallback, const char* what) {
    if (std::isfinite(v)) {
        return v;
    }
    LogWarning("<AUDIO> emitter ", what, " is not a number; using ", fallback);
    return fallback;
}

bool Playable(const AudioClipRef& clip) {
    return clip != nullptr && clip->FrameCount() > 0;
}

// A pending clip plays once its samples come: it waits at its start.
bool PlayableLater(const AudioClipRef& clip) {
    return Playable(clip) || (clip != nullptr && clip->Pending());
}

// Moves `time` on by `step` seconds of a clip of `length`; false once a
// sound that does not loop has run past its end.
bool Step(float& time, float step, float length, bool loop) {
    time += step;
    if (time < length) {
        return true;
    }
    // The length test also keeps fmod from dividing by zero, which would make the time NaN.
    if (!loop || length <= 0.0f) {
        time = 0.0f;
        return false;
    }
    // Keeps the overshoot so loops stay in step: 2.25 s in a 2 s clip becomes 0.25 s. fmod also
    // copes with a step longer than the clip.
    time = std::fmod(time, length);
    return true;
}

}  // namespace

float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
    // Written as a negation so that a NaN distance gives full level.
    if (!(distance > minDistance)) {
        return 1.0f;
    }
    // An empty range ends here, before the division below.
    if (distance >= maxDistance || maxDistance <= minDistance) {
        return 0.0f;
    }
    // With a range of 1 to 50, a distance of 25.5 gives 1 - 24.5 / 49 = 0.5.
    return 1.0f - (distance - minDistance) / (maxDistance - minDistance);
}

void AudioEmitter::SetClip(AudioClipRef clip) {
    // Setting the same clip again lets it play on undisturbed.
    if (clip == clip_) {
        return;
    }
    clip_ = std::move(clip);
    playing_ = false;
    time_ = 0.0f;
}

void AudioEmitter::SetVolume(float volume) {
    volume_ = std::clamp(Finite(volume, 0.0f, "volume"), 0.0f, 1.0f);
}

void AudioEmitter::SetPitch(float pitch) {
    pitch_ = std::clamp(Finite(pitch, 1.0f, "pitch"), 0.0f, kMaxPitch);
}

void AudioEmitter::SetDistanceRange(float minDistance, float maxDistance) {
    minDistance_ = std::max(0.0f, Finite(minDistance, 1.0f, "min distance"));
    // The margin keeps the range from being empty: a minimum of 5 with a maximum of 3 gives 5 to
    // 5.01.
    maxDistance_ = std::max(minDistance_ + 0.01f, Finite(maxDistance, 50.0f, "max distance"));
}

float AudioEmitter::AttenuationFrom(const Vec3& listener) const {
    if (!spatial_) {
        return 1.0f;
    }
    return DistanceAttenuation(math::Distance(position_, listener), minDistance_, maxDistance_);
}

void AudioEmitter::Play() {
    time_ = 0.0f;
    playing_ = PlayableLater(clip_);
    // Makes the next Advance leave the time at 0, so the sound is heard from its very start.
    fresh_ = true;
    serial_ = nextSerial_++;
}

void AudioEmitter::Stop() {
    playing_ = false;
    time_ = 0.0f;
    oneShots_.clear();
}

void AudioEmitter::PlayOneShot(AudioClipRef clip, float volumeScale) {
    if (!Playable(clip)) {
        LogWarning("<AUDIO> PlayOneShot without a playable clip; nothing played");
        return;
    }
    if (static_cast<int>(oneShots_.size()) >= kMaxOneShots) {
        // New one-shots go to the back, so the front is the oldest.
        oneShots_.erase(oneShots_.begin());
    }
    float scale = std::clamp(Finite(volumeScale, 0.0f, "one-shot volume"), 0.0f, 4.0f);
    oneShots_.push_back(OneShot{nextSerial_++, std::move(clip), 0.0f, scale, true});
}

void AudioEmitter::SetTime(float seconds) {
    if (clip_ == nullptr || clip_->Pending()) {
        return;
    }
    // One frame before the end, so a seek never lands on the end itself.
    float last = std::max(0.0f, clip_->Length() - 1.0f / clip_->SampleRate());
    time_ = std::clamp(Finite(seconds, 0.0f, "time"), 0.0f, last);
    // A new id makes the device jump to the new position.
    serial_ = nextSerial_++;
}

void AudioEmitter::Advance(float unscaledDt) {
    // A negative or NaN frame time counts as 0. One-shots share this step, so pitch speeds them up
    // too.
    float step = unscaledDt > 0.0f ? unscaledDt * pitch_ : 0.0f;
    // `clip_` is not null while `playing_` is true: Play checks it and SetClip stops playback.
    // Keep that, as the code here does not test again.
    if (playing_) {
        if (clip_->Pending()) {
            fresh_ = true;  // its time starts with the Update after its samples come
        } else if (fresh_) {
            fresh_ = false;
        } else {
            playing_ = Step(time_, step, clip_->Length(), loop_);
        }
    }
    std::erase_if(oneShots_, [step](OneShot& shot) {
        if (shot.fresh) {
            shot.fresh = false;
            return false;
        }
        return !Step(shot.time, step, shot.clip->Length(), false);
    });
}

void AudioEmitter::AppendVoices(std::vector<AudioVoice>& out, float mixGain) const {
    // A held sound (pitch 0) is silent rather than a frozen sample.
    if (mute_ || pitch_ <= 0.0f) {
        return;
    }
    float gain = volume_ * mixGain;
    // A main clip that is stopped or pending does not hold back the one-shots below.
    if (playing_ && gain > 0.0f && !clip_->Pending()) {
        out.push_back(AudioVoice{VoiceId(serial_), clip_, time_, gain, pitch_, loop_});
    }
    for (const OneShot& shot : oneShots_) {
        float shotGain = gain * shot.volumeScale;
        if (shotGain > 0.0f) {
            out.push_back(
                AudioVoice{VoiceId(shot.serial), shot.clip, shot.time, shotGain, pitch_, false});
        }
    }
}

}  // namespace rv
