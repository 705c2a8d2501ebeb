// The bot's own random draws, seeded once from the game's Random so a seed
// replays the same bot, without the bot's draws shifting the game's own
// sequence frame by frame. SplitMix64; float ranges include both ends.
#pragma once

#include <cstdint>

namespace rv {

class BotRandom {
public:
    explicit BotRandom(uint64_t seed = 1) : state_(seed) {}

    // A seed drawn from the game's Random.
    [[nodiscard]] static uint64_t SeedFromGame();

    [[nodiscard]] float Value();  // 0..1
    [[nodiscard]] float Range(float min, float max);
    [[nodiscard]] bool Chance(float probability);
    // Normal draw (Box-Muller) with the given spread.
    [[nodiscard]] float Normal(float sigma);

private:
    uint64_t Next();
    uint64_t state_;
};

}  // namespace rv
