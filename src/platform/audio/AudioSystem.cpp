/*
 * Owns the emitters, the mixer, the clip library and the output device, and joins them once per
 * update. Update() moves the mixer first, then each emitter, then submits the resulting voices, so
 * the gains sent are those of the current frame. Emitters live in reusable slots and are reached
 * through ids that go stale when the slot is freed.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace rv {

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (device_ == nullptr) {
        device_ = std::make_unique<NullAudioDevice>();
    }
    mixer_.AddSnapshot(AudioSnapshot{std::string(kMenuSnapshot), 1.0f, 1.0f, 1.0f});
    mixer_.AddSnapshot(AudioSnapshot{std::string(kPlaySnapshot), 1.0f, 0.6f, 1.0f});
}

// The old device is emptied before it is replaced. Emitters are untouched, so the next Update()
// sends their voices to the new device.
void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    device_->Submit({});
    device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

AudioSystem::~AudioSystem() {
    // Silence before the device goes, so nothing is cut mid-buffer by teardown.
    device_->Submit({});
}

// Reuses the last freed slot before growing. Each emitter is its own allocation, so growing slots_
// moves the slots but not the emitters callers point to.
AudioEmitterId AudioSystem::CreateEmitter(AudioGroup group) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.emitter = std::make_unique<AudioEmitter>(nextUid_++);
    slot.emitter->SetGroup(group);
    ++live_;
    return AudioEmitterId{index, slot.generation};
}

// Raising the generation cuts off old ids: after slot 5 at generation 3 is freed, id {5, 3} finds
// nothing even once the slot is reused. A second destroy with that id does nothing.
void AudioSystem::DestroyEmitter(AudioEmitterId id) {
    if (Emitter(id) == nullptr) {
        return;
    }
    Slot& slot = slots_[id.index];
    slot.emitter.reset();
    // Generation 0 means "no emitter", so skip it when wrapping.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    freeSlots_.push_back(id.index);
    --live_;
}

AudioEmitter* AudioSystem::Emitter(AudioEmitterId id) {
    if (!id.IsValid() || id.index >= slots_.size()) {
        return nullptr;
    }
    Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.emitter.get() : nullptr;
}

const AudioEmitter* AudioSystem::Emitter(AudioEmitterId id) const {
    return const_cast<AudioSystem*>(this)->Emitter(id);
}

void AudioSystem::Update(float unscaledDt) {
    mixer_.Update(unscaledDt);
    for (Slot& slot : slots_) {
        if (!slot.emitter) {
            continue;
        }
        if (slot.emitter->Waiting()) {
            library_.StartMaking(slot.emitter->Clip());  // a song is made when first played
        }
        slot.emitter->Advance(unscaledDt);
    }
    SubmitVoices();
}

void AudioSystem::SubmitVoices() {
    std::vector<AudioVoice> voices;
    for (const Slot& slot : slots_) {
        if (!slot.emitter) {
            continue;
        }
        const AudioEmitter& e = *slot.emitter;
        // An emitter muted by the mix or out of range takes no voice, yet Update() has still
        // advanced it, so it comes back at the right place.
        float mixGain = mixer_.EffectiveVolume(e.Group()) * e.AttenuationFrom(listener_);
        if (mixGain > 0.0f) {
            e.AppendVoices(voices, mixGain);
        }
    }
    if (voices.size() > kMaxVoices) {
        if (!warnedVoiceCap_) {
            LogWarning("<AUDIO> ", voices.size(), " sounds at once; only the loudest ", kMaxVoices,
                       " are heard");
            warnedVoiceCap_ = true;
        }
        // Loudest first, so the cut drops the quietest; the stable sort keeps slot order between
        // equal gains.
        std::stable_sort(voices.begin(), voices.end(),
                         [](const AudioVoice& a, const AudioVoice& b) { return a.gain > b.gain; });
        voices.resize(kMaxVoices);
    }
    device_->Submit(std::move(voices));
}

}  // namespace rv
