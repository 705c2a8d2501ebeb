// The one seedable random source of a run. The same seed replays the same
// draws. An integer range excludes its upper bound; a float range includes
// both ends.
#pragma once

#include <cstdint>

namespace rv {

class Random {
public:
    // Seeds this source and CosmeticRandom together.
    static void Seed(uint64_t seed);
    // Integer in [min, max); returns min when max <= min.
    [[nodiscard]] static int Range(int min, int max);
    // Float in [min, max], both ends included.
    [[nodiscard]] static float Range(float min, float max);
    // Float in [0, 1], both ends included.
    [[nodiscard]] static float Value();

private:
    static uint64_t Next();
};

// A stream of its own for choices that only change what is seen or heard
// (which clip, which flourish), so they never move a seeded match: drawing
// here leaves Random's sequence as it was. Same ranges as Random.
class CosmeticRandom {
public:
    [[nodiscard]] static int Range(int min, int max);
};

}  // namespace rv
