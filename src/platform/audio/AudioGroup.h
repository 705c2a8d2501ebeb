// Mixer groups an emitter is routed through. Every emitter's level is scaled
// by its own group's volume and by the master volume.
#pragma once

#include <cstdint>
#include <string_view>

namespace rv {

enum class AudioGroup : std::uint8_t { Master = 0, Music = 1, Effects = 2 };

inline constexpr int kAudioGroupCount = 3;

[[nodiscard]] constexpr std::string_view AudioGroupName(AudioGroup group) {
    switch (group) {
        case AudioGroup::Master:
            return "Master";
        case AudioGroup::Music:
            return "Music";
        case AudioGroup::Effects:
            return "Effects";
    }
    return "Unknown";
}

}  // namespace rv
