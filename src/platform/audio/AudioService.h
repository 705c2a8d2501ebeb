// Puts the audio system into the frame loop: one per run, reached by the
// audio components through AudioService::Current(). Advances sounds and
// mixer blends once per frame on unscaled time.
#pragma once

#include "platform/audio/AudioSystem.h"
#include "platform/scene/FrameLoop.h"

namespace rv {

class AudioService final : public EngineService {
public:
    explicit AudioService(std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    [[nodiscard]] static AudioService* Current();
    [[nodiscard]] AudioSystem& system() { return system_; }

    void EndFrame() override;

private:
    AudioSystem system_;
    AudioService* previous_ = nullptr;
};

}  // namespace rv
