// The platform's audio output through SDL2: 44100 Hz stereo float, mixed by
// a VoiceMixer inside SDL's callback on SDL's audio thread.
//
// Hand-off: Submit() swaps the new voice list into a mutex-guarded slot; the
// callback only try-locks it, so the audio thread never waits for the main
// thread (it keeps mixing the previous list when the slot is busy). Lists
// are freed on the main thread, never in the callback.
#pragma once

#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rv {

class SdlAudioDevice final : public AudioDevice {
public:
    // Starts SDL's audio subsystem and opens the default output; nullptr,
    // after one log line saying why, when that is not possible.
    [[nodiscard]] static std::unique_ptr<SdlAudioDevice> Open();
    // Frees what SDL keeps for the calling thread (its error text); for a
    // thread of our own that called Open, before it ends.
    static void ReleaseThreadState();
    ~SdlAudioDevice() override;

    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    [[nodiscard]] std::string_view Name() const override;
    void Submit(std::vector<AudioVoice> voices) override;

    // Frames the callback has produced so far (any thread).
    [[nodiscard]] std::int64_t RenderedFrames() const;
    // Largest absolute sample the callback has written so far (any thread).
    [[nodiscard]] float PeakLevel() const;

    struct Impl;

private:
    explicit SdlAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rv
