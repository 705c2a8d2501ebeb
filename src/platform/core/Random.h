// The one seedable random source of a run. The same seed replays the same
// draws. An integer range excludes its upper bound; a float range includes
// both ends.
#pragma once

#include <cstdint>

namespace rv {

class Random {
public:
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

}  // namespace rv
