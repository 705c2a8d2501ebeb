/*
 * Stores keys in two parallel arrays sorted by time and interpolates between them with a cubic
 * whose slopes are limited. Evaluate finds the segment around the requested time, gathers one
 * neighbour on each side and passes the four keys to Hermite. Looping curves fetch those keys
 * through Periodic, which makes the sequence endless.
 */
#include "platform/animation/KeyCurve.h"

#include <algorithm>

namespace rv {
namespace {

// Slope at the middle key of three, per component: flat at extrema and
// holds, and at most three times the smaller neighbouring secant (which
// keeps a monotone run of keys monotone between them).
float Slope(float p0, float p1, float p2, float t0, float t1, float t2) {
    const float h0 = t1 - t0;
    const float h1 = t2 - t1;
    if (h0 <= 0 || h1 <= 0) {
        return 0;
    }
    const float d0 = (p1 - p0) / h0;
    const float d1 = (p2 - p1) / h1;
    if (d0 * d1 <= 0) {
        return 0;
    }
    const float m = (p2 - p0) / (t2 - t0);
    // With values 0, 0.1 and 2 at times 0, 1 and 2 the secants are 0.1 and 1.9; the average slope
    // of 1 is cut to 0.3, so the curve does not dip or overshoot beside the shallow segment.
    const float limit = 3.0f * std::min(std::abs(d0), std::abs(d1));
    return std::clamp(m, -limit, limit);
}

Vec3 Slope(const Vec3& p0, const Vec3& p1, const Vec3& p2, float t0, float t1, float t2) {
    return {Slope(p0.x, p1.x, p2.x, t0, t1, t2), Slope(p0.y, p1.y, p2.y, t0, t1, t2),
            Slope(p0.z, p1.z, p2.z, t0, t1, t2)};
}

}  // namespace

// Non-finite input is dropped: a NaN time would break the ordering that the binary searches rely
// on.
void KeyCurve::AddKey(float time, const Vec3& value) {
    if (!std::isfinite(time) || !math::IsFinite(value)) {
        return;
    }
    auto it = std::lower_bound(times_.begin(), times_.end(), time);
    // The index is taken before inserting, because the insertion invalidates the iterator and the
    // value must land in the same slot.
    const auto i = it - times_.begin();
    if (it != times_.end() && *it == time) {
        values_[i] = value;
        return;
    }
    times_.insert(it, time);
    values_.insert(values_.begin() + i, value);
}

// With keys at 0, 0.5, 1 and 1.5 and a length of 2, k = -1 gives the last key at -0.5 and k = 4
// the first at 2. The count must be positive or the loops never end.
KeyCurve::Key KeyCurve::Periodic(int k, int count, float length) const {
    int wraps = 0;
    while (k < 0) {
        k += count;
        --wraps;
    }
    while (k >= count) {
        k -= count;
        ++wraps;
    }
    return {times_[k] + static_cast<float>(wraps) * length, values_[k]};
}

Vec3 KeyCurve::Hermite(const Key& k0, const Key& k1, const Key& k2, const Key& k3, float time,
                       bool flatStart, bool flatEnd) const {
    const float h = k2.time - k1.time;
    if (h <= 0) {
        return k1.value;
    }
    const Vec3 m1 =
        flatStart ? Vec3(0) : Slope(k0.value, k1.value, k2.value, k0.time, k1.time, k2.time);
    const Vec3 m2 =
        flatEnd ? Vec3(0) : Slope(k1.value, k2.value, k3.value, k1.time, k2.time, k3.time);
    const float s = std::clamp((time - k1.time) / h, 0.0f, 1.0f);
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // The basis works on s from 0 to 1, so the slopes per second are scaled by the segment's
    // duration h.
    return h00 * k1.value + h10 * h * m1 + h01 * k2.value + h11 * h * m2;
}

Vec3 KeyCurve::Evaluate(float time, bool loop, float length) const {
    if (times_.empty()) {
        return Vec3(0);
    }
    const int n = static_cast<int>(times_.size());
    if (n == 1 || !std::isfinite(time)) {
        return values_.front();
    }
    // A loop without a positive length is read as a plain curve, since there is no period to wrap
    // by.
    if (!loop || length <= 0) {
        if (time <= times_.front()) {
            return values_.front();
        }
        if (time >= times_.back()) {
            return values_.back();
        }
        // The last key at or before the time; the two checks above guarantee that key i + 1
        // exists.
        const int i = static_cast<int>(std::upper_bound(times_.begin(), times_.end(), time) -
                                       times_.begin()) -
                      1;
        const Key k1{times_[i], values_[i]};
        const Key k2{times_[i + 1], values_[i + 1]};
        const Key k0 = i > 0 ? Key{times_[i - 1], values_[i - 1]} : k1;
        const Key k3 = i + 2 < n ? Key{times_[i + 2], values_[i + 2]} : k2;
        return Hermite(k0, k1, k2, k3, time, i == 0, i + 2 >= n);
    }
    // A closing key at the length that repeats the first is the same key one
    // period on; keep only the distinct ones.
    int count = n;
    if (times_.front() <= 0 && times_.back() >= length) {
        --count;
    }
    if (count == 1) {
        return values_.front();
    }
    // fmod keeps the sign of the time, so with a length of 1, -0.25 becomes 0.75 after the
    // correction.
    float t = std::fmod(time, length);
    if (t < 0) {
        t += length;
    }
    // Before the first key i is -1, which Periodic resolves: with keys at 0.2 and 0.7, length 1
    // and t = 0.1, the segment runs from -0.3 to 0.2.
    const int i = static_cast<int>(std::upper_bound(times_.begin(), times_.begin() + count, t) -
                                   times_.begin()) -
                  1;
    return Hermite(Periodic(i - 1, count, length), Periodic(i, count, length),
                   Periodic(i + 1, count, length), Periodic(i + 2, count, length), t, false, false);
}

}  // namespace rv
