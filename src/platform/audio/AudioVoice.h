// One sound that should be heard right now, as the main thread hands it to
// an audio device once per frame. The device plays every voice of the
// latest list and silences voices that left it.
#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>

namespace rv {

struct AudioVoice {
    // Unique for each start of a sound; a restart or a seek gets a new id.
    std::uint64_t id = 0;
    AudioClipRef clip;
    // Where in the clip (seconds) a device that has not heard this id yet
    // starts; a device that already plays it keeps its own position.
    float startTime = 0.0f;
    // Final linear gain: emitter volume, one-shot scale, mixer groups and
    // distance, all folded in.
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

}  // namespace rv
