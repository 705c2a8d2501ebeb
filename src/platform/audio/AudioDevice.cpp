/*
 * Picks the output device, falling back to the null one when SDL's cannot be opened, so callers
 * always get a device.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"

namespace rv {

std::unique_ptr<AudioDevice> OpenAudioDevice(AudioBackend backend) {
    if (backend == AudioBackend::Sdl) {
        if (auto device = SdlAudioDevice::Open()) {
            return device;
        }
    }
    return std::make_unique<NullAudioDevice>();
}

}  // namespace rv
