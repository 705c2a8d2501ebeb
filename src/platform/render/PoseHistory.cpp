/*
 * Keeps the poses of the last two ticks and blends between them for drawing. Record shifts the
 * newest pose in after a tick, and Rebase makes both poses equal when frame code moved the object.
 * The Transform overloads compare version numbers first to avoid needless matrix work.
 */
#include "platform/render/PoseHistory.h"

#include <glm/gtc/quaternion.hpp>

namespace rv {
namespace {
struct Trs {
    Vec3 t;
    Quat r;
    Vec3 s;
};

Trs Decompose(const Mat4& m) {
    Trs out;
    out.t = Vec3(m[3]);
    Mat3 basis(m);
    for (int i = 0; i < 3; ++i) {
        out.s[i] = glm::length(basis[i]);
        // An axis scaled to nearly nothing becomes zero instead of being divided by its length.
        basis[i] = out.s[i] > 1e-9f ? basis[i] / out.s[i] : Vec3(0);
    }
    if (glm::determinant(basis) < 0) {  // mirrored: keep the rotation proper
        out.s.x = -out.s.x;
        basis[0] = -basis[0];
    }
    out.r = glm::normalize(glm::quat_cast(basis));
    return out;
}
}  // namespace

void PoseHistory::Rebase(const Mat4& pose) {
    version_ = 0;
    if (count_ > 0 && pose != last_) {
        previous_ = last_ = pose;
        // With a single tick recorded, the next Record must still run to bring the count to 2, so
        // the history is not yet at rest.
        atRest_ = count_ == 2;
    }
}

void PoseHistory::Record(const Mat4& pose) {
    // The first record fills both poses, so there is nothing to blend from yet.
    previous_ = count_ == 0 ? pose : last_;
    last_ = pose;
    count_ = count_ < 2 ? count_ + 1 : 2;
    atRest_ = count_ == 2 && previous_ == last_;
    version_ = 0;
}

void PoseHistory::Rebase(const Transform& t) {
    const uint64_t version = t.version();
    if (version != version_ || count_ == 0) {
        Rebase(t.localToWorldMatrix());
        // Without recorded ticks, last_ was not set to this pose, so no version may be claimed for
        // it.
        version_ = count_ > 0 ? version : 0;  // last_ is the pose of this version
    }
}

void PoseHistory::Record(const Transform& t) {
    const uint64_t version = t.version();
    if (version == version_ && atRest_) {
        return;  // the same pose again: previous and last stay as they are
    }
    Record(t.localToWorldMatrix());
    version_ = version;
}

Mat4 PoseHistory::Blend(const Mat4& now, float interpolation) const {
    if (count_ == 0 || now != last_) {
        return now;
    }
    const Vec3 jump = Vec3(last_[3]) - Vec3(previous_[3]);
    // Squared lengths are compared, which spares a square root: a 5 m jump gives 25 against 16.
    if (glm::dot(jump, jump) > kTeleportDistance * kTeleportDistance) {
        return now;
    }
    return Interpolate(previous_, last_, interpolation);
}

Mat4 PoseHistory::Interpolate(const Mat4& a, const Mat4& b, float t) {
    // Equal poses are returned exactly, without rounding from taking the matrix apart and
    // rebuilding it.
    if (a == b) {
        return b;
    }
    t = math::Clamp01(t);
    const Trs x = Decompose(a), y = Decompose(b);
    const Vec3 pos = x.t + (y.t - x.t) * t;
    const Vec3 scale = x.s + (y.s - x.s) * t;
    const Quat rot = glm::slerp(x.r, y.r, t);
    Mat4 m = glm::mat4_cast(rot);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(pos, 1);
    return m;
}

}  // namespace rv
