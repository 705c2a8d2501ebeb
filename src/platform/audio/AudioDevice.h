// Where the mix goes. The main thread calls Submit() once per frame with the
// voices that should sound; a real device mixes them on its own thread. All
// state the game can see (playing flags, times) stays on the main thread in
// AudioSystem, so every back-end behaves the same to the game.
#pragma once

#include "platform/audio/AudioVoice.h"

#include <memory>
#include <string_view>
#include <vector>

namespace rv {

enum class AudioBackend {
    Sdl,   // the platform's output device, through SDL
    Null,  // no output: headless runs and tests
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Short name for logs, e.g. "null" or "sdl:pulseaudio".
    [[nodiscard]] virtual std::string_view Name() const = 0;
    // Replaces the set of voices being heard. Main thread only.
    virtual void Submit(std::vector<AudioVoice> voices) = 0;
};

// Opens a device of that back-end. A device that cannot be opened logs one
// line and gives the null device instead; this never fails.
[[nodiscard]] std::unique_ptr<AudioDevice> OpenAudioDevice(AudioBackend backend);

}  // namespace rv
