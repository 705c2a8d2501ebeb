#include "platform/animation/HumanoidClips.h"

#include <cmath>
#include <tuple>

// Sign conventions of the bone euler angles (rest: legs and arms hang down,
// spine points up), worked out once so the numbers below read directly:
//   legs:  x < 0 swings the leg forward, x > 0 back; lower leg x > 0 bends
//          the knee; foot x > 0 points the toes down. z < 0 moves a left leg
//          out, z > 0 a right one.
//   arms:  x < 0 raises the arm forward, x > 0 back; lower arm x < 0 bends the
//          elbow; z < 0 lifts a left arm out to the side, z > 0 a right one.
//   spine, chest, neck, head: x > 0 bends forward, z > 0 leans left,
//          y > 0 turns right.

namespace rv::clips {
namespace {

constexpr float kTau = 2.0f * math::kPi;

using B = Bone;

// Every bone's euler key at one time, plus the root offset.
struct KeyPose {
    std::array<Vec3, kBoneCount> e{};
    Vec3 root{0};
    Vec3& operator[](Bone b) { return e[BoneIndex(b)]; }
};

// Standing at ease: arms a little away from the body, elbows soft.
KeyPose Neutral() {
    KeyPose k;
    k[B::LeftUpperArm] = {2, 0, -6};
    k[B::RightUpperArm] = {2, 0, 6};
    k[B::LeftLowerArm] = {-10, 0, 0};
    k[B::RightLowerArm] = {-10, 0, 0};
    return k;
}

// Foot flat on the ground whatever the thigh and shin do (all turns are about x).
void FlatFoot(KeyPose& k, Bone upper, Bone lower, Bone foot, float extra = 0) {
    k[foot].x = -(k[upper].x + k[lower].x) + extra;
}

void Key(AnimationClip& clip, float time, const KeyPose& k) {
    for (int i = 0; i < kBoneCount; ++i) {
        clip.KeyBone(static_cast<Bone>(i), time, k.e[i]);
    }
    clip.KeyRoot(time, k.root);
}

Pose ToPose(const KeyPose& k) {
    Pose p;
    for (int i = 0; i < kBoneCount; ++i) {
        p.rotations[i] = math::Euler(k.e[i]);
    }
    p.rootOffset = k.root;
    return p;
}

KeyPose Lying() {
    KeyPose k;
    k.root = {0, -0.84f, -0.45f};
    k[B::Hips] = {-90, 0, 0};  // on the back, face up
    k[B::Spine] = {-3, 0, 0};
    k[B::Neck] = {-8, 0, 0};
    k[B::Head] = {-5, 25, 0};  // head rolled to one side
    // Arms and legs tipped down onto the ground (x > 0 lowers them here).
    k[B::LeftUpperArm] = {12, 0, -28};
    k[B::RightUpperArm] = {10, 0, 22};
    k[B::LeftLowerArm] = {-6, 0, 0};
    k[B::RightLowerArm] = {-4, 0, 0};
    k[B::LeftUpperLeg] = {3, 0, -6};
    k[B::LeftLowerLeg] = {3, 0, 0};
    k[B::LeftFoot] = {25, 0, 0};
    k[B::RightUpperLeg] = {5, 0, 8};
    k[B::RightLowerLeg] = {0, 0, 0};
    k[B::RightFoot] = {30, 0, 0};
    return k;
}

std::shared_ptr<AnimationClip> Make(const char* name, float length, bool loop) {
    return std::make_shared<AnimationClip>(name, length, loop);
}

// Knee bend over a gait cycle: a loading bend early in the stance [0, toeOff)
// that straightens again for the push-off, and a large one through the
// swing, both easing to `base` at the joins.
float Knee(float p, float toeOff, float base, float stanceBend, float swingBend) {
    if (p < toeOff) {
        return base + stanceBend * std::sin(math::kPi * std::sqrt(p / toeOff));
    }
    const float s = std::sin(math::kPi * (p - toeOff) / (1.0f - toeOff));
    return base + swingBend * s * s;
}

// One leg of a walk or run at phase p (0 = this foot's heel strike).
struct LegShape {
    float hipMid, hipSwing;  // hip angle = hipMid + hipSwing cos(2 pi (p + lead)), forward positive
    float lead;              // how far ahead of the heel strike the leg reaches furthest forward
    float toeOff;            // phase the foot leaves the ground
    float kneeBase, kneeStance, kneeSwing;
    float toePush;  // toes down at toe-off, degrees
};

void Leg(Pose& pose, Bone upper, Bone lower, Bone foot, float p, const LegShape& s) {
    const float hip = s.hipMid + s.hipSwing * std::cos(kTau * (p + s.lead));
    const float knee = Knee(p, s.toeOff, s.kneeBase, s.kneeStance, s.kneeSwing);
    // Around toe-off the ankle pushes; through the swing the toes lift a little.
    const float d = (p - s.toeOff) / 0.12f;
    const float push = s.toePush * std::exp(-d * d);
    const float lift =
        p > s.toeOff ? -6.0f * std::sin(math::kPi * (p - s.toeOff) / (1 - s.toeOff)) : 0.0f;
    pose.Set(upper, {-hip, 0, 0});
    pose.Set(lower, {knee, 0, 0});
    pose.Set(foot, {-(-hip + knee) + push + lift, 0, 0});
}

float Wrap01(float p) {
    return p - std::floor(p);
}

}  // namespace

Pose LyingPose() {
    return ToPose(Lying());
}

ClipPtr Idle() {
    static const ClipPtr clip = [] {
        auto c = Make("Idle", 4.0f, true);
        c->SetProcedure([](float t, float length, Pose& pose) {
            const float p = t / length;
            const float breath = std::sin(kTau * p * 2);  // two breaths per loop
            const float sway = std::sin(kTau * p);
            pose.rootOffset = {0.018f * sway, -0.006f - 0.004f * breath, 0};
            pose.Set(B::Hips, {0, 2.0f * sway, -1.5f * sway});
            pose.Set(B::Spine, {1.5f + 0.6f * breath, -1.0f * sway, 1.0f * sway});
            pose.Set(B::Chest, {-1.2f * breath, 0, 0.5f * sway});
            pose.Set(B::Neck, {0.5f * breath, 0, 0});
            pose.Set(B::Head, {2.0f, 6.0f * std::sin(kTau * p + 1.0f), 0});
            const float shoulder = 1.2f * breath;
            pose.Set(B::LeftUpperArm, {2 + shoulder, 0, -6 - shoulder});
            pose.Set(B::RightUpperArm, {2 + shoulder, 0, 6 + shoulder});
            pose.Set(B::LeftLowerArm, {-12 - 2 * breath, 0, 0});
            pose.Set(B::RightLowerArm, {-10 - 2 * breath, 0, 0});
            // Soft knees, more on the side the weight is on.
            const float lk = 4 + 3 * std::max(0.0f, -sway);
            const float rk = 4 + 3 * std::max(0.0f, sway);
            pose.Set(B::LeftUpperLeg, {-lk * 0.5f, 0, 1.5f * sway});
            pose.Set(B::LeftLowerLeg, {lk, 0, 0});
            pose.Set(B::LeftFoot, {-lk * 0.5f, 0, 0});
            pose.Set(B::RightUpperLeg, {-rk * 0.5f, 0, 1.5f * sway});
            pose.Set(B::RightLowerLeg, {rk, 0, 0});
            pose.Set(B::RightFoot, {-rk * 0.5f, 0, 0});
        });
        return c;
    }();
    return clip;
}

ClipPtr Walk() {
    static const ClipPtr clip = [] {
        auto c = Make("Walk", 1.0f, true);
        c->SetRootVelocity({0, 0, kWalkSpeed});
        c->SetProcedure([](float t, float length, Pose& pose) {
            const float p = t / length;  // 0: left heel strike, 0.5: right heel strike
            const float c1 = std::cos(kTau * p);
            // Lowest with the legs split at each contact, highest as the legs pass.
            pose.rootOffset = {-0.025f * std::sin(kTau * p),
                               -0.022f - 0.022f * std::cos(2 * kTau * p), 0};
            pose.Set(B::Hips, {0, 5 * c1, -3 * std::sin(kTau * p)});
            pose.Set(B::Spine, {3, -3 * c1, 1.5f * std::sin(kTau * p)});
            pose.Set(B::Chest, {1, -4 * c1, 0});
            pose.Set(B::Neck, {-1, 1 * c1, 0});
            pose.Set(B::Head, {-2, 1 * c1, 0});
            const LegShape leg{4, 22, 0, 0.58f, 6, 10, 52, 8};
            Leg(pose, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, p, leg);
            Leg(pose, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, Wrap01(p + 0.5f), leg);
            // Arms swing against the legs: left arm forward as the left leg goes back.
            pose.Set(B::LeftUpperArm, {18 * c1, 0, -7});
            pose.Set(B::RightUpperArm, {-18 * c1, 0, 7});
            pose.Set(B::LeftLowerArm, {-14 - 10 * std::max(0.0f, -c1), 0, 0});
            pose.Set(B::RightLowerArm, {-14 - 10 * std::max(0.0f, c1), 0, 0});
        });
        c->AddEvent(0.0f, kStepEvent);
        c->AddEvent(0.5f, kStepEvent);
        return c;
    }();
    return clip;
}

ClipPtr Run() {
    static const ClipPtr clip = [] {
        auto c = Make("Run", 0.7f, true);
        c->SetRootVelocity({0, 0, kRunSpeed});
        c->SetProcedure([](float t, float length, Pose& pose) {
            const float p = t / length;  // 0: left foot lands, 0.5: right foot lands
            const float c1 = std::cos(kTau * p);
            // Lowest in mid-stance, highest in the flight between strides.
            pose.rootOffset = {-0.02f * std::sin(kTau * p),
                               -0.055f - 0.035f * std::cos(2 * kTau * (p - 0.15f)), 0};
            pose.Set(B::Hips, {0, 8 * c1, -3 * std::sin(kTau * p)});
            pose.Set(B::Spine, {9, -5 * c1, 0});
            pose.Set(B::Chest, {4, -7 * c1, 0});
            pose.Set(B::Neck, {-5, 2 * c1, 0});
            pose.Set(B::Head, {-5, 2 * c1, 0});
            const LegShape leg{8, 30, 0.1f, 0.36f, 10, 28, 92, 10};
            Leg(pose, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, p, leg);
            Leg(pose, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, Wrap01(p + 0.5f), leg);
            // Arms pump with the elbows bent near a right angle.
            pose.Set(B::LeftUpperArm, {-8 + 38 * c1, 0, -10});
            pose.Set(B::RightUpperArm, {-8 - 38 * c1, 0, 10});
            pose.Set(B::LeftLowerArm, {-80 - 15 * std::max(0.0f, -c1), 0, 0});
            pose.Set(B::RightLowerArm, {-80 - 15 * std::max(0.0f, c1), 0, 0});
            pose.Set(B::LeftHand, {-10, 0, 0});
            pose.Set(B::RightHand, {-10, 0, 0});
        });
        // The swing foot lands a little after the leg reaches furthest forward.
        c->AddEvent(0.02f, kStepEvent);
        c->AddEvent(0.37f, kStepEvent);
        return c;
    }();
    return clip;
}

ClipPtr PickUp() {
    static const ClipPtr clip = [] {
        auto c = Make("PickUp", 1.3f, false);
        const KeyPose stand = Neutral();
        KeyPose down = Neutral();
        // A squat with the back bent: thighs 70 deg forward, knees 90, hips back
        // over the feet so the feet stay put.
        down.root = {0, -0.31f, -0.24f};
        for (auto [u, l, f] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                               std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
            down[u] = {-70, 0, 0};
            down[l] = {90, 0, 0};
            FlatFoot(down, u, l, f);
        }
        down[B::LeftUpperLeg].z = -6;
        down[B::RightUpperLeg].z = 6;
        down[B::Spine] = {32, 0, 0};
        down[B::Chest] = {24, -8, 0};
        down[B::Neck] = {-12, 0, 0};
        down[B::Head] = {-10, 0, 0};
        down[B::RightUpperArm] = {-45, 0, 8};
        down[B::RightLowerArm] = {-12, 0, 0};
        down[B::RightHand] = {-15, 0, 0};
        down[B::LeftUpperArm] = {-35, 0, -12};
        down[B::LeftLowerArm] = {-35, 0, 0};
        // On the way down the knees lead, so the hips never sink into the feet.
        KeyPose lowering = Neutral();
        lowering.root = {0, -0.115f, -0.17f};
        for (auto [u, l, f] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                               std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
            lowering[u] = {-40, 0, 0};
            lowering[l] = {55, 0, 0};
            FlatFoot(lowering, u, l, f);
        }
        lowering[B::Spine] = {15, 0, 0};
        lowering[B::Chest] = {10, -4, 0};
        lowering[B::RightUpperArm] = {-25, 0, 8};
        KeyPose grab = down;
        grab[B::RightUpperArm] = {-52, 0, 6};
        grab[B::RightHand] = {-30, 0, 0};
        grab.root.y = -0.32f;
        KeyPose rising = Neutral();
        rising.root = {0, -0.08f, -0.06f};
        rising[B::Spine] = {10, 0, 0};
        rising[B::RightUpperArm] = {-30, 0, 10};
        rising[B::RightLowerArm] = {-60, 0, 0};
        for (auto [u, l, f] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                               std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
            rising[u] = {-22, 0, 0};
            rising[l] = {30, 0, 0};
            FlatFoot(rising, u, l, f);
        }
        Key(*c, 0.0f, stand);
        Key(*c, 0.22f, lowering);
        Key(*c, 0.45f, down);
        Key(*c, 0.65f, grab);
        Key(*c, 1.0f, rising);
        Key(*c, 1.3f, stand);
        return c;
    }();
    return clip;
}

ClipPtr Throw() {
    static const ClipPtr clip = [] {
        auto c = Make("Throw", 1.2f, false);
        const KeyPose stand = Neutral();

        // Wind-up: weight back on the right leg, left foot forward, torso turned
        // right, the ball hand cocked behind the head, the left arm aiming.
        KeyPose windUp = Neutral();
        windUp.root = {0.02f, -0.04f, -0.06f};
        windUp[B::Spine] = {-4, 12, 0};
        windUp[B::Chest] = {-4, 24, 0};
        windUp[B::Head] = {0, -30, 0};
        // The arm swings down and back up behind (x grows past 90), so the
        // release carries on over the top (x past 180) rather than back.
        windUp[B::RightUpperArm] = {160, 0, 18};
        windUp[B::RightLowerArm] = {-100, 0, 0};
        windUp[B::RightHand] = {-20, 0, 0};
        windUp[B::LeftUpperArm] = {-75, -10, -10};
        windUp[B::LeftLowerArm] = {-15, 0, 0};
        windUp[B::LeftUpperLeg] = {-24, 0, -4};
        windUp[B::LeftLowerLeg] = {10, 0, 0};
        FlatFoot(windUp, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot);
        windUp[B::RightUpperLeg] = {8, 0, 4};
        windUp[B::RightLowerLeg] = {22, 0, 0};
        FlatFoot(windUp, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot);

        // Release: the arm whips over the shoulder, torso turns through.
        KeyPose release = Neutral();
        release.root = {-0.02f, -0.04f, 0.07f};
        release[B::Spine] = {14, -10, 0};
        release[B::Chest] = {10, -20, 0};
        release[B::Head] = {-12, 20, 0};
        release[B::RightUpperArm] = {240, 0, 12};
        release[B::RightLowerArm] = {-12, 0, 0};
        release[B::RightHand] = {-20, 0, 0};
        release[B::LeftUpperArm] = {25, 0, -18};
        release[B::LeftLowerArm] = {-45, 0, 0};
        release[B::LeftUpperLeg] = {-30, 0, -4};
        release[B::LeftLowerLeg] = {24, 0, 0};
        FlatFoot(release, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot);
        release[B::RightUpperLeg] = {18, 0, 4};
        release[B::RightLowerLeg] = {12, 0, 0};
        FlatFoot(release, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, 18);

        // Follow-through: the arm falls across the body, the back bends.
        KeyPose follow = release;
        follow.root = {-0.03f, -0.05f, 0.09f};
        follow[B::Spine] = {24, -14, 0};
        follow[B::Chest] = {14, -24, 0};
        follow[B::Head] = {-20, 26, 0};
        follow[B::RightUpperArm] = {320, 0, -18};
        follow[B::RightLowerArm] = {-28, 0, 0};
        follow[B::RightHand] = {-10, 0, 0};
        follow[B::LeftUpperArm] = {20, 0, -12};

        KeyPose cocked = windUp;
        cocked[B::RightLowerArm] = {-115, 0, 0};
        KeyPose end = stand;  // the same turn as the first key, one full swing on
        end[B::RightUpperArm].x += 360;
        Key(*c, 0.0f, stand);
        Key(*c, 0.35f, windUp);
        Key(*c, 0.44f, cocked);
        Key(*c, kThrowRelease, release);
        Key(*c, 0.8f, follow);
        Key(*c, 1.2f, end);
        c->AddEvent(kThrowRelease, kReleaseEvent);
        return c;
    }();
    return clip;
}

ClipPtr Dodge() {
    static const ClipPtr clip = [] {
        auto c = Make("Dodge", 0.9f, false);
        const KeyPose stand = Neutral();
        // Body thrown 0.3 m to the left over a bent left leg; the right foot
        // stays planted, so the right leg tilts in toward it.
        KeyPose out = Neutral();
        out.root = {-0.3f, -0.12f, 0};  // both knees bend to drop the body this much
        out[B::Spine] = {6, 0, 14};
        out[B::Chest] = {4, 0, 10};
        out[B::Head] = {0, 0, -12};
        out[B::LeftUpperLeg] = {-30, 0, -14};
        out[B::LeftLowerLeg] = {60, 0, 0};
        FlatFoot(out, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot);
        out[B::RightUpperLeg] = {-25, 0, 22};
        out[B::RightLowerLeg] = {50, 0, 0};
        FlatFoot(out, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot);
        out[B::LeftUpperArm] = {-20, 0, -22};
        out[B::RightUpperArm] = {-10, 0, 38};
        out[B::RightLowerArm] = {-30, 0, 0};
        KeyPose hold = out;
        hold.root = {-0.32f, -0.13f, 0};
        hold[B::Spine].z = 16;
        Key(*c, 0.0f, stand);
        Key(*c, 0.28f, out);
        Key(*c, 0.45f, hold);
        Key(*c, 0.9f, stand);
        return c;
    }();
    return clip;
}

ClipPtr FrontChestHit() {
    static const ClipPtr clip = [] {
        auto c = Make("FrontChest", 0.8f, false);
        const KeyPose stand = Neutral();
        // The chest is knocked back, the head lags, the arms fly forward.
        KeyPose hit = Neutral();
        hit.root = {0, -0.03f, -0.1f};
        hit[B::Spine] = {-16, 0, 0};
        hit[B::Chest] = {-14, 0, 0};
        hit[B::Neck] = {10, 0, 0};
        hit[B::Head] = {12, 0, 0};
        hit[B::LeftUpperArm] = {-38, 0, -22};
        hit[B::RightUpperArm] = {-34, 0, 24};
        hit[B::LeftLowerArm] = {-30, 0, 0};
        hit[B::RightLowerArm] = {-28, 0, 0};
        // Then a step back with the left foot to catch the weight.
        KeyPose stepBack = hit;
        stepBack.root = {0, -0.06f, -0.24f};
        stepBack[B::Spine] = {-6, 0, 0};
        stepBack[B::Chest] = {-5, 0, 0};
        stepBack[B::Head] = {4, 0, 0};
        stepBack[B::LeftUpperLeg] = {18, 0, -3};
        stepBack[B::LeftLowerLeg] = {14, 0, 0};
        FlatFoot(stepBack, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot);
        stepBack[B::RightUpperLeg] = {-14, 0, 3};
        stepBack[B::RightLowerLeg] = {16, 0, 0};
        FlatFoot(stepBack, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot);
        Key(*c, 0.0f, stand);
        Key(*c, 0.12f, hit);
        Key(*c, 0.38f, stepBack);
        Key(*c, 0.8f, stand);
        return c;
    }();
    return clip;
}

ClipPtr BackChestHit() {
    static const ClipPtr clip = [] {
        auto c = Make("BackChest", 0.8f, false);
        const KeyPose stand = Neutral();
        // Shoved from behind: the trunk pitches forward, the head snaps back,
        // the arms are left behind.
        KeyPose hit = Neutral();
        hit.root = {0, -0.03f, 0.12f};
        hit[B::Spine] = {22, 0, 0};
        hit[B::Chest] = {14, 0, 0};
        hit[B::Neck] = {-10, 0, 0};
        hit[B::Head] = {-12, 0, 0};
        hit[B::LeftUpperArm] = {38, 0, -16};
        hit[B::RightUpperArm] = {36, 0, 16};
        hit[B::LeftLowerArm] = {-20, 0, 0};
        hit[B::RightLowerArm] = {-22, 0, 0};
        // A catching step forward with the right foot.
        KeyPose step = hit;
        step.root = {0, -0.055f, 0.26f};
        step[B::Spine] = {10, 0, 0};
        step[B::Chest] = {6, 0, 0};
        step[B::RightUpperLeg] = {-32, 0, 3};
        step[B::RightLowerLeg] = {30, 0, 0};
        FlatFoot(step, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot);
        step[B::LeftUpperLeg] = {14, 0, -3};
        step[B::LeftLowerLeg] = {12, 0, 0};
        FlatFoot(step, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, 12);
        step[B::LeftUpperArm] = {-20, 0, -25};
        step[B::RightUpperArm] = {-15, 0, 25};
        Key(*c, 0.0f, stand);
        Key(*c, 0.14f, hit);
        Key(*c, 0.4f, step);
        Key(*c, 0.8f, stand);
        return c;
    }();
    return clip;
}

ClipPtr Dance() {
    static const ClipPtr clip = [] {
        // Four beats at 120 per minute: a knee bounce on every beat, hips
        // swaying each bar, fists pumping overhead in turn.
        auto c = Make("Dance", 2.0f, true);
        c->SetProcedure([](float t, float length, Pose& pose) {
            const float p = t / length;
            const float beat = Wrap01(p * 4);
            const float bounce = 0.5f - 0.5f * std::cos(kTau * beat);  // 0 on the beat, 1 between
            const float sway = std::sin(kTau * p * 2);
            const float knee = 8 + 22 * (1 - bounce);
            pose.rootOffset = {0.05f * sway, -0.005f - 0.035f * (1 - bounce), 0};
            pose.Set(B::Hips, {0, 10 * sway, 7 * sway});
            pose.Set(B::Spine, {4, -6 * sway, -6 * sway});
            pose.Set(B::Chest, {-6 + 4 * bounce, -4 * sway, -4 * sway});
            pose.Set(B::Neck, {0, 0, 0});
            pose.Set(B::Head, {-10 + 14 * (1 - bounce), 0, 6 * sway});
            for (auto [u, l, f, side] :
                 {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, -1.0f},
                  std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, 1.0f}}) {
                pose.Set(u, {-knee * 0.5f, 0, side * 8 - 7 * sway});
                pose.Set(l, {knee, 0, 0});
                pose.Set(f, {-knee * 0.5f, 0, 0});
            }
            // Arms overhead, one punching up on each beat while the other drops a little.
            const bool leftTurn = static_cast<int>(p * 4) % 2 == 0;
            const float punch = std::sin(math::kPi * beat);
            const float leftUp = leftTurn ? punch : 0.0f;
            const float rightUp = leftTurn ? 0.0f : punch;
            pose.Set(B::LeftUpperArm, {-140 - 25 * leftUp, 0, -25 + 10 * leftUp});
            pose.Set(B::RightUpperArm, {-140 - 25 * rightUp, 0, 25 - 10 * rightUp});
            pose.Set(B::LeftLowerArm, {-70 + 60 * leftUp, 0, 0});
            pose.Set(B::RightLowerArm, {-70 + 60 * rightUp, 0, 0});
        });
        return c;
    }();
    return clip;
}

ClipPtr Fall() {
    static const ClipPtr clip = [] {
        auto c = Make("Fall", 1.0f, false);
        const KeyPose stand = Neutral();
        // Knees buckle, arms go up.
        KeyPose buckle = Neutral();
        buckle.root = {0, -0.15f, -0.05f};
        buckle[B::Spine] = {-12, 0, 4};
        buckle[B::Head] = {10, 0, 0};
        buckle[B::LeftUpperArm] = {-70, 0, -30};
        buckle[B::RightUpperArm] = {-60, 0, 34};
        buckle[B::LeftLowerArm] = {-30, 0, 0};
        buckle[B::RightLowerArm] = {-25, 0, 0};
        for (auto [u, l, f] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                               std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
            buckle[u] = {-32, 0, 0};
            buckle[l] = {52, 0, 0};
            FlatFoot(buckle, u, l, f);
        }
        // Down into a crouch over the feet...
        KeyPose crouch;
        crouch.root = {0, -0.5f, -0.15f};
        crouch[B::Hips] = {-15, 0, 0};
        crouch[B::Spine] = {10, 0, 0};
        crouch[B::Head] = {14, 0, 0};
        crouch[B::LeftUpperArm] = {-50, 0, -34};
        crouch[B::RightUpperArm] = {-45, 0, 36};
        crouch[B::LeftLowerArm] = {-20, 0, 0};
        crouch[B::RightLowerArm] = {-20, 0, 0};
        for (auto [u, l, f] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                               std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
            crouch[u] = {-85, 0, 0};
            crouch[l] = {120, 0, 0};
            crouch[f] = {-20, 0, 0};
        }
        // ...and back onto the seat, knees up, arms flung out.
        KeyPose sit;
        sit.root = {0, -0.77f, -0.32f};
        sit[B::Hips] = {-50, 0, 0};
        sit[B::Spine] = {10, 0, 0};
        sit[B::Head] = {16, 0, 0};
        sit[B::LeftUpperArm] = {-5, 0, -32};
        sit[B::RightUpperArm] = {-8, 0, 32};
        sit[B::LeftLowerArm] = {-40, 0, 0};
        sit[B::RightLowerArm] = {-40, 0, 0};
        sit[B::LeftUpperLeg] = {-60, 0, -6};
        sit[B::LeftLowerLeg] = {55, 0, 0};
        sit[B::LeftFoot] = {40, 0, 0};
        sit[B::RightUpperLeg] = {-52, 0, 6};
        sit[B::RightLowerLeg] = {45, 0, 0};
        sit[B::RightFoot] = {40, 0, 0};
        Key(*c, 0.0f, stand);
        Key(*c, 0.22f, buckle);
        Key(*c, 0.42f, crouch);
        Key(*c, 0.66f, sit);
        Key(*c, 1.0f, Lying());
        return c;
    }();
    return clip;
}

ClipPtr Dead() {
    static const ClipPtr clip = [] {
        auto c = Make("Dead", 2.0f, true);
        Key(*c, 0.0f, Lying());
        return c;
    }();
    return clip;
}

ClipPtr GetUp() {
    static const ClipPtr clip = [] {
        auto c = Make("GetUp", 2.2f, false);
        // Sit up the way a crunch goes, arms reaching past the knees, feet drawn in.
        KeyPose sitUp;
        sitUp.root = {0, -0.8f, -0.35f};
        sitUp[B::Hips] = {-70, 0, 0};
        sitUp[B::Spine] = {30, 0, 0};
        sitUp[B::Chest] = {20, 0, 0};
        sitUp[B::Head] = {-5, 0, 0};
        sitUp[B::LeftUpperArm] = {-70, 0, -10};
        sitUp[B::RightUpperArm] = {-70, 0, 10};
        sitUp[B::LeftLowerArm] = {-10, 0, 0};
        sitUp[B::RightLowerArm] = {-10, 0, 0};
        for (auto [u, l, f] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                               std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
            sitUp[u] = {-60, 0, 0};
            sitUp[l] = {100, 0, 0};
            sitUp[f] = {-30, 0, 0};
        }
        // A deep squat over the feet, arms forward for balance. Thighs 100 deg,
        // knees 130: the hips sit 0.56 m lower and 0.22 m behind the ankles.
        KeyPose squat;
        squat.root = {0, -0.56f, -0.22f};
        squat[B::Spine] = {38, 0, 0};
        squat[B::Chest] = {12, 0, 0};
        squat[B::Neck] = {-15, 0, 0};
        squat[B::Head] = {-15, 0, 0};
        squat[B::LeftUpperArm] = {-65, 0, -10};
        squat[B::RightUpperArm] = {-65, 0, 10};
        squat[B::LeftLowerArm] = {-20, 0, 0};
        squat[B::RightLowerArm] = {-20, 0, 0};
        for (auto [u, l, f] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                               std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
            squat[u] = {-100, 0, 0};
            squat[l] = {130, 0, 0};
            FlatFoot(squat, u, l, f);
        }
        // Half way up: thighs 50, knees 70.
        KeyPose rising = Neutral();
        rising.root = {0, -0.18f, -0.19f};
        rising[B::Spine] = {20, 0, 0};
        rising[B::Chest] = {6, 0, 0};
        rising[B::LeftUpperArm] = {-30, 0, -10};
        rising[B::RightUpperArm] = {-30, 0, 10};
        for (auto [u, l, f] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                               std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
            rising[u] = {-50, 0, 0};
            rising[l] = {70, 0, 0};
            FlatFoot(rising, u, l, f);
        }
        Key(*c, 0.0f, Lying());
        Key(*c, 0.6f, sitUp);
        Key(*c, 1.15f, squat);
        Key(*c, 1.7f, rising);
        Key(*c, 2.2f, Neutral());
        return c;
    }();
    return clip;
}

// ---- first-person hands ----------------------------------------------------------

namespace {

// Both arms raised in front of the eyes, the right hand ready to hold a ball.
KeyPose HandsReady() {
    KeyPose k;
    k[B::RightUpperArm] = {-72, 0, -10};
    k[B::RightLowerArm] = {-38, 0, 0};
    k[B::RightHand] = {-12, 0, 0};
    k[B::LeftUpperArm] = {-66, 0, 12};
    k[B::LeftLowerArm] = {-42, 0, 0};
    k[B::LeftHand] = {-10, 0, 0};
    return k;
}

void KeyArms(AnimationClip& clip, float time, const KeyPose& k) {
    for (Bone b : {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, B::RightUpperArm,
                   B::RightLowerArm, B::RightHand}) {
        clip.KeyBone(b, time, k.e[BoneIndex(b)]);
    }
}

// Hands bob: `amount` in degrees, `cycles` bobs per loop.
AnimationClip::Procedure HandsBob(float amount, float cycles) {
    return [amount, cycles](float t, float length, Pose& pose) {
        const KeyPose base = HandsReady();
        const float p = t / length;
        const float up = std::sin(kTau * p * cycles);
        const float side = std::sin(kTau * p * cycles * 0.5f);
        for (Bone b : {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, B::RightUpperArm,
                       B::RightLowerArm, B::RightHand}) {
            pose.Set(b, base.e[BoneIndex(b)]);
        }
        pose.Set(B::RightUpperArm,
                 base.e[BoneIndex(B::RightUpperArm)] + Vec3(amount * up, 0, amount * 0.5f * side));
        pose.Set(B::LeftUpperArm,
                 base.e[BoneIndex(B::LeftUpperArm)] + Vec3(amount * up, 0, amount * 0.5f * side));
        pose.Set(B::RightLowerArm,
                 base.e[BoneIndex(B::RightLowerArm)] + Vec3(-amount * 0.6f * up, 0, 0));
        pose.Set(B::LeftLowerArm,
                 base.e[BoneIndex(B::LeftLowerArm)] + Vec3(-amount * 0.6f * up, 0, 0));
    };
}

}  // namespace

ClipPtr HandsIdle() {
    static const ClipPtr clip = [] {
        auto c = Make("HandsIdle", 3.0f, true);
        c->SetProcedure(HandsBob(1.2f, 1));
        return c;
    }();
    return clip;
}

ClipPtr HandsWalk() {
    static const ClipPtr clip = [] {
        auto c = Make("HandsWalk", 0.8f, true);
        c->SetProcedure(HandsBob(4.0f, 2));
        return c;
    }();
    return clip;
}

ClipPtr HandsShoot() {
    static const ClipPtr clip = [] {
        auto c = Make("HandsShoot", 0.9f, false);
        const KeyPose ready = HandsReady();
        KeyPose cock = ready;  // the ball hand comes up beside the head
        cock[B::RightUpperArm] = {-125, 18, 22};
        cock[B::RightLowerArm] = {-105, 0, 0};
        cock[B::RightHand] = {25, 0, 0};
        cock[B::LeftUpperArm] = {-80, 0, 8};
        KeyPose release = ready;  // arm straight out toward the aim
        release[B::RightUpperArm] = {-95, 0, -6};
        release[B::RightLowerArm] = {-6, 0, 0};
        release[B::RightHand] = {-25, 0, 0};
        release[B::LeftUpperArm] = {-45, 0, 16};
        release[B::LeftLowerArm] = {-60, 0, 0};
        KeyPose follow = release;  // and down across the body
        follow[B::RightUpperArm] = {-45, 0, -22};
        follow[B::RightLowerArm] = {-22, 0, 0};
        KeyArms(*c, 0.0f, ready);
        KeyArms(*c, 0.12f, cock);
        KeyArms(*c, 0.22f, release);
        KeyArms(*c, 0.45f, follow);
        KeyArms(*c, 0.9f, ready);
        return c;
    }();
    return clip;
}

ClipPtr HandsPush() {
    static const ClipPtr clip = [] {
        auto c = Make("HandsPush", 0.7f, false);
        const KeyPose ready = HandsReady();
        KeyPose back = ready;  // both hands drawn in, palms forward
        for (auto [u, l, h, side] :
             {std::tuple{B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, -1.0f},
              std::tuple{B::RightUpperArm, B::RightLowerArm, B::RightHand, 1.0f}}) {
            back[u] = {-40, 0, side * 14};
            back[l] = {-110, 0, 0};
            back[h] = {-60, 0, 0};
        }
        KeyPose shove = ready;  // both arms thrust straight out
        for (auto [u, l, h, side] :
             {std::tuple{B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, -1.0f},
              std::tuple{B::RightUpperArm, B::RightLowerArm, B::RightHand, 1.0f}}) {
            shove[u] = {-88, 0, -side * 6};
            shove[l] = {-6, 0, 0};
            shove[h] = {-75, 0, 0};
        }
        KeyArms(*c, 0.0f, ready);
        KeyArms(*c, 0.1f, back);
        KeyArms(*c, 0.25f, shove);
        KeyArms(*c, 0.42f, shove);
        KeyArms(*c, 0.7f, ready);
        return c;
    }();
    return clip;
}

}  // namespace rv::clips
