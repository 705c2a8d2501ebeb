/*
 * Rotates a list of bones step by step until the aim transform's axis points at a position. Each
 * pass visits the bones in the order they were added, measures the remaining error and gives each
 * bone its share of the turn. The overall weight is applied only at the end, by blending from the
 * saved local rotations to the solved ones.
 */
#include "platform/ik/AimIK.h"

#include "platform/scene/GameObject.h"

#include <algorithm>

namespace rv {

void AimIK::SetAimTransform(Transform* aim) {
    aim_ = aim ? aim->gameObject() : nullptr;
}

void AimIK::SetTarget(Transform* target) {
    target_ = target ? target->gameObject() : nullptr;
}

void AimIK::AddBone(Transform* bone, float boneWeight) {
    if (bone) {
        bones_.push_back({bone->gameObject(), math::Clamp01(boneWeight)});
    }
}

void AimIK::Solve() {
    if (weight <= 0 || !aim_ || bones_.empty()) {
        return;
    }
    Transform* aim = aim_->transform();
    if (target_) {
        // Overwrites the public field, so once the target is gone the aim stays on its last
        // position.
        IKPosition = target_->transform()->position();
    }
    if (!math::IsFinite(IKPosition) || !math::IsFinite(axis) || glm::length(axis) < 1e-6f) {
        return;
    }
    // Solve all the way, then keep `weight` of the change on each bone.
    original_.clear();
    // Missing bones get a placeholder, so original_ keeps the indices of bones_.
    for (const AimBone& b : bones_) {
        original_.push_back(b.object ? b.object->transform()->localRotation() : math::Identity());
    }
    for (int it = 0; it < std::clamp(iterations, 1, 16); ++it) {
        for (const AimBone& b : bones_) {
            GameObject* o = b.object.Get();
            if (!o || b.weight <= 0) {
                continue;
            }
            // Measured afresh for each bone, because turning the previous one may have moved the
            // aim transform.
            const Vec3 pointing = aim->rotation() * glm::normalize(axis);
            const Vec3 wanted = IKPosition - aim->position();
            if (glm::length(wanted) < 1e-5f) {
                break;
            }
            const Quat turn = math::FromToRotation(pointing, wanted);
            // The turn is in world space, so it multiplies from the left. With one bone of weight
            // 0.5 and the aim at its pivot, an error of 90 degrees shrinks to 45, 22.5, 11.25 and
            // 5.6 over four passes.
            o->transform()->SetRotation(math::Slerp(math::Identity(), turn, b.weight) *
                                        o->transform()->rotation());
        }
    }
    const float w = math::Clamp01(weight);
    if (w < 1) {
        for (size_t i = 0; i < bones_.size(); ++i) {
            if (GameObject* o = bones_[i].object.Get()) {
                Transform* t = o->transform();
                t->SetLocalRotation(math::Slerp(original_[i], t->localRotation(), w));
            }
        }
    }
}

}  // namespace rv
