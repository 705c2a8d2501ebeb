// The engine's audio: owns the emitters, the mixer, the clip library, the
// listener and the output device. Everything here is main-thread state.
//
// Call Update(unscaledDt) once per frame with the real (unscaled) frame time:
// sounds keep playing and mixer blends keep moving while the game is paused
// at time scale 0. Update advances every emitter, then hands the device the
// voices to hear, so a headless run with the null device sees exactly the
// same playing flags and times as a run with speakers.
//
// Emitters are reached by AudioEmitterId. Emitter(id) reads nullptr once
// that emitter is destroyed; keep ids across frames and use the pointer only
// within one call.
#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioEmitter.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace rv {

struct AudioEmitterId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no emitter

    [[nodiscard]] bool IsValid() const { return generation != 0; }
    friend bool operator==(const AudioEmitterId&, const AudioEmitterId&) = default;
};

class AudioSystem {
public:
    // Loudest voices kept when more sound at once.
    static constexpr std::size_t kMaxVoices = 64;
    // Snapshots every system starts with; scenes may replace them.
    static constexpr std::string_view kMenuSnapshot = "Menu";  // music 1, effects 1
    static constexpr std::string_view kPlaySnapshot = "Play";  // music 0.6, effects 1

    // Without a device, sound goes to the null device.
    explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioSystem();

    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    [[nodiscard]] AudioEmitterId CreateEmitter(AudioGroup group = AudioGroup::Effects);
    // Silences and frees the emitter; stale or empty ids are ignored.
    void DestroyEmitter(AudioEmitterId id);
    // Nullptr for an empty, stale or destroyed id.
    [[nodiscard]] AudioEmitter* Emitter(AudioEmitterId id);
    [[nodiscard]] const AudioEmitter* Emitter(AudioEmitterId id) const;
    [[nodiscard]] std::size_t EmitterCount() const { return live_; }

    [[nodiscard]] AudioMixer& Mixer() { return mixer_; }
    [[nodiscard]] AudioLibrary& Library() { return library_; }

    // World position (metres) spatial emitters are heard from.
    void SetListenerPosition(const Vec3& position) { listener_ = position; }
    [[nodiscard]] const Vec3& ListenerPosition() const { return listener_; }

    void Update(float unscaledDt);

    [[nodiscard]] AudioDevice& Device() { return *device_; }
    // Hands the mix to another device (null: the null device); what plays
    // goes on there from where it stands at the next Update.
    void SetDevice(std::unique_ptr<AudioDevice> device);

private:
    struct Slot {
        std::unique_ptr<AudioEmitter> emitter;
        std::uint32_t generation = 1;
    };

    void SubmitVoices();

    std::unique_ptr<AudioDevice> device_;
    AudioMixer mixer_;
    AudioLibrary library_;
    Vec3 listener_{0.0f};
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t live_ = 0;
    std::uint32_t nextUid_ = 1;
    bool warnedVoiceCap_ = false;
};

}  // namespace rv
