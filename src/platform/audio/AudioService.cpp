/*
 * Publishes the newest audio service through one global and drives its system at each frame's end.
 * Each service remembers the one before it and restores it when destroyed, so nested services must
 * end newest first.
 */
#include "platform/audio/AudioService.h"

#include "platform/audio/SdlAudioDevice.h"
#include "platform/time/Time.h"

namespace rv {
namespace {
AudioService* g_audio = nullptr;
}

AudioService::AudioService(std::unique_ptr<AudioDevice> device)
    : system_(std::move(device)), previous_(g_audio) {
    g_audio = this;
}

AudioService::~AudioService() {
    if (g_audio == this) {
        g_audio = previous_;
    }
}

AudioService* AudioService::Current() {
    return g_audio;
}

void AudioService::OpenDeviceInBackground(AudioBackend backend) {
    opening_ = std::async(std::launch::async, [backend] {
        std::unique_ptr<AudioDevice> device = OpenAudioDevice(backend);
        SdlAudioDevice::ReleaseThreadState();
        return device;
    });
}

// The zero timeout only polls, so no frame waits for the device; get() empties the future, so the
// handover happens once.
void AudioService::TakeOpenedDevice() {
    if (opening_.valid() &&
        opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        system_.SetDevice(opening_.get());
    }
}

void AudioService::EndFrame() {
    TakeOpenedDevice();
    system_.Update(Time::UnscaledDeltaTime());
}

}  // namespace rv
