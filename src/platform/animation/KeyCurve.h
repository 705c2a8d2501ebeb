// Keyframes of a 3-vector over clip time (seconds), read with a smooth cubic
// that never overshoots: a key that is a peak, a trough or a hold has a flat
// tangent, and the slopes elsewhere are limited so a rising run of keys
// keeps rising. Looping curves wrap around the clip length; a key at the
// length that repeats the key at 0 is allowed.
// Float curves use the x component.
#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace rv {

class KeyCurve {
public:
    // Keys stay sorted by time; a key at an existing time replaces it.
    void AddKey(float time, const Vec3& value);
    void AddKey(float time, float value) { AddKey(time, Vec3(value, 0, 0)); }

    [[nodiscard]] bool empty() const { return times_.empty(); }
    [[nodiscard]] size_t size() const { return times_.size(); }
    [[nodiscard]] float LastTime() const { return times_.empty() ? 0.0f : times_.back(); }

    // Value at `time`; `length` is the clip length used to wrap a looping curve.
    [[nodiscard]] Vec3 Evaluate(float time, bool loop, float length) const;
    [[nodiscard]] float EvaluateFloat(float time, bool loop, float length) const {
        return Evaluate(time, loop, length).x;
    }

private:
    struct Key {
        float time;
        Vec3 value;
    };
    // Key k of the endless periodic sequence (k may be negative or >= count).
    [[nodiscard]] Key Periodic(int k, int count, float length) const;
    [[nodiscard]] Vec3 Hermite(const Key& k0, const Key& k1, const Key& k2, const Key& k3,
                               float time, bool flatStart, bool flatEnd) const;

    std::vector<float> times_;
    std::vector<Vec3> values_;
};

}  // namespace rv
