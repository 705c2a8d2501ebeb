// How loud each sound effect is made, measured once instead of at every
// start. Measuring an effect's loudness costs many times what making it
// does, and the recipes are deterministic, so the levelling steps are kept
// as data (assets/effect_levels.json) with the length of each effect and a
// hash of its samples as made. An entry applies only to samples with that
// hash: a recipe changed since the table was written is measured again.
//
// Regenerate the table after changing a recipe:
//   build/raravedu_sounds --levels assets/effect_levels.json
#pragma once

#include "platform/audio/SoundSynth.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace rv {

struct EffectLevel {
    int channels = 1;
    std::int64_t frames = 0;
    std::uint64_t samplesHash = 0;  // of the samples before levelling
    synth::LoudnessSteps steps;

    // True when `made` (the recipe's output, before levelling) is the sound
    // this entry was measured on.
    [[nodiscard]] bool Fits(const synth::Sound& made) const;
};

class EffectLevels {
public:
    static constexpr std::string_view kAssetPath = "effect_levels.json";

    // The table of the assets folder, read on first use. A missing or
    // damaged table is logged once and reads as empty: every effect is then
    // measured as it is made.
    [[nodiscard]] static std::shared_ptr<const EffectLevels> Shared();

    // False with "file:line:column: problem"; `out` is then left empty.
    [[nodiscard]] static bool Parse(std::string fileName, std::string text, EffectLevels& out,
                                    std::string& error);
    [[nodiscard]] std::string ToJson() const;

    [[nodiscard]] const EffectLevel* Find(std::string_view name) const;
    void Set(const std::string& name, const EffectLevel& level);
    [[nodiscard]] std::size_t size() const { return levels_.size(); }

    [[nodiscard]] static std::uint64_t HashOf(const synth::Sound& sound);

private:
    std::map<std::string, EffectLevel, std::less<>> levels_;
};

}  // namespace rv
