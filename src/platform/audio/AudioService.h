// Puts the audio system into the frame loop: one per run, reached by the
// audio components through AudioService::Current(). Advances sounds and
// mixer blends once per frame on unscaled time.
#pragma once

#include "platform/audio/AudioSystem.h"
#include "platform/scene/FrameLoop.h"

#include <future>

namespace rv {

class AudioService final : public EngineService {
public:
    explicit AudioService(std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    [[nodiscard]] static AudioService* Current();
    [[nodiscard]] AudioSystem& system() { return system_; }

    // Opens the output device on a worker thread, playing into the null
    // device meanwhile; the first frame after it is open hands it the mix.
    // Opening can take a tenth of a second (more where no device answers).
    // Only once SDL's events run on this thread (the window is open).
    void OpenDeviceInBackground(AudioBackend backend);

    void EndFrame() override;

private:
    void TakeOpenedDevice();

    AudioSystem system_;
    std::future<std::unique_ptr<AudioDevice>> opening_;
    AudioService* previous_ = nullptr;
};

}  // namespace rv
