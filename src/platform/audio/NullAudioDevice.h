// A device that plays nothing. It keeps the last list it was given so tests
// can see what would be heard (gains after mixer and distance).
#pragma once

#include "platform/audio/AudioDevice.h"

#include <cstdint>

namespace rv {

class NullAudioDevice final : public AudioDevice {
public:
    [[nodiscard]] std::string_view Name() const override { return "null"; }
    void Submit(std::vector<AudioVoice> voices) override {
        last_ = std::move(voices);
        ++submits_;
    }

    [[nodiscard]] const std::vector<AudioVoice>& LastVoices() const { return last_; }
    [[nodiscard]] std::int64_t SubmitCount() const { return submits_; }

private:
    std::vector<AudioVoice> last_;
    std::int64_t submits_ = 0;
};

}  // namespace rv
