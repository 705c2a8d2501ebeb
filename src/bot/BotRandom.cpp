/*
 * Steps one 64-bit state per draw and shapes the result into floats, chances and normal values, so
 * equal seeds and equal call order give equal results.
 */
#include "bot/BotRandom.h"

#include "platform/core/Random.h"

#include <cmath>

namespace rv {

uint64_t BotRandom::SeedFromGame() {
    const auto hi = static_cast<uint64_t>(Random::Range(0, 1 << 30));
    const auto lo = static_cast<uint64_t>(Random::Range(0, 1 << 30));
    return hi << 30 | lo;
}

uint64_t BotRandom::Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float BotRandom::Value() {
    // The top 24 bits fit a float exactly; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1ull << 24) - 1);
}

float BotRandom::Range(float min, float max) {
    return min + (max - min) * Value();
}

bool BotRandom::Chance(float probability) {
    return Value() < probability;
}

float BotRandom::Normal(float sigma) {
    // The floor keeps log away from zero and limits a draw to about 5.3 sigma.
    const float u1 = std::max(Value(), 1e-6f);
    const float u2 = Value();
    return sigma * std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
}

}  // namespace rv
