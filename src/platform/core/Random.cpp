#include "platform/core/Random.h"

namespace rv {
namespace {
// splitmix64 seeds xoshiro256**: small, fast, and the same on every platform,
// unlike the standard library's distributions.
struct Xoshiro {
    uint64_t s[4];
};
Xoshiro g_match{{0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 1}};
Xoshiro g_cosmetic{{0xD1B54A32D192ED03ull, 0xABC98388FB8FAC03ull, 0x8CB92BA72F3D8DD7ull, 1}};

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

void SeedState(Xoshiro& x, uint64_t seed) {
    for (auto& s : x.s) {
        s = SplitMix(seed);
    }
}

uint64_t NextOf(Xoshiro& x) {
    uint64_t* s = x.s;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int RangeOf(Xoshiro& x, int min, int max) {
    if (max <= min) {
        return min;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextOf(x) % span));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    SeedState(g_match, seed);
    // Another seed for the cosmetic stream, so it does not mirror this one.
    SeedState(g_cosmetic, ~seed);
}

uint64_t Random::Next() {
    return NextOf(g_match);
}

int Random::Range(int min, int max) {
    return RangeOf(g_match, min, max);
}

int CosmeticRandom::Range(int min, int max) {
    return RangeOf(g_cosmetic, min, max);
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace rv
