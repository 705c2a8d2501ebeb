/*
 * Simulates particles on the CPU, one time step per frame tick. A step ages, moves and retires the
 * live particles first, then emits the pending burst and the rate-driven particles, so newcomers
 * start at age zero and are first moved on the following step. Play and Stop only set flags and
 * counters that the next step acts on, whereas Emit spawns at once. Changes to the particle list
 * end in a bounds update, which yields the world-space sphere.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/render/ComponentList.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace rv {
namespace {
std::vector<ParticleSystem*> g_systems;
std::atomic<uint32_t> g_nextSeed{0x9e3779b9u};
constexpr float kGravity = 9.81f;

Color MixColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
}  // namespace

// Each system takes the next value of a shared counter as its seed. The low bit is forced on
// because an xorshift state of zero would stay zero forever.
ParticleSystem::ParticleSystem() : rng_(g_nextSeed.fetch_add(0x6d2b79f5u) | 1u) {}

ParticleSystem::~ParticleSystem() {
    detail::LeaveList(g_systems, this);
}

const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return g_systems;
}

void ParticleSystem::OnEnable() {
    detail::JoinList(g_systems, this);
    if (playOnAwake) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    detail::LeaveList(g_systems, this);
    Stop();
    Clear();
    visible_ = false;
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

void ParticleSystem::Play() {
    playing_ = true;
    emitting_ = true;
    burstPending_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
}

// Dropping the pending burst means that Play() followed by Stop() before the next step emits
// nothing. The particles themselves are left to age out.
void ParticleSystem::Stop() {
    playing_ = false;
    emitting_ = false;
    burstPending_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    UpdateBounds();
}

// The cap is tested before each spawn, so a request beyond maxParticles is cut short rather than
// queued. A negative maxParticles counts as zero.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(maxParticles, 0);
         ++i) {
        SpawnOne();
    }
    UpdateBounds();
}

float ParticleSystem::NextFloat() {
    // xorshift32: private to this system so effects never shift the game's draws.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never reaches 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

float ParticleSystem::RangeOf(float a, float b) {
    return a + (b - a) * NextFloat();
}

void ParticleSystem::SpawnOne() {
    Vec3 dir;
    if (shape == ParticleShape::Cone) {
        const float half = std::clamp(coneAngle, 0.0f, 180.0f) * math::kDeg2Rad;
        // An angle of 0 gives cosMax 1 and so only straight up; 180 gives -1, which covers the
        // whole sphere.
        const float cosMax = std::cos(half);
        const float c = 1.0f - NextFloat() * (1.0f - cosMax);  // uniform over the cap
        const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
        const float a = NextFloat() * 2.0f * math::kPi;
        dir = {s * std::cos(a), c, s * std::sin(a)};
    } else {
        const float z = NextFloat() * 2.0f - 1.0f;
        const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float a = NextFloat() * 2.0f * math::kPi;
        dir = {s * std::cos(a), z, s * std::sin(a)};
    }
    Particle p;
    // Offset and velocity share one direction, so with positive speeds particles fly outwards from
    // where they start.
    p.position = dir * (shapeRadius * NextFloat());
    p.velocity = dir * RangeOf(speedMin, speedMax);
    // The floor keeps the age / lifetime division in ColorOf and SizeOf away from zero.
    p.lifetime = std::max(RangeOf(lifetimeMin, lifetimeMax), 1e-3f);
    p.startSize = std::max(RangeOf(sizeMin, sizeMax), 0.0f);
    if (worldSpace && transform()) {
        p.position = transform()->TransformPoint(p.position);
        p.velocity = transform()->TransformDirection(p.velocity);
    }
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that a NaN step is rejected along with zero and negative ones.
    if (!(dt > 0)) {
        return;
    }
    // Age, move and retire.
    const Vec3 g = Vec3(0, -kGravity * gravity, 0);
    // Object-space particles need gravity turned into the object's frame, or it would tilt with
    // the object.
    const Vec3 localGravity =
        !worldSpace && transform() ? transform()->InverseTransformDirection(g) : g;
    // With drag 2 and dt 0.1, speed is multiplied by 0.8. The clamp stops a particle on a long
    // step instead of reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + localGravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    // Retiring before emission frees room under maxParticles for this step's new particles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (burstPending_) {
        burstPending_ = false;
        Emit(burstCount);
    }
    // Emission over the cycle, and the cycle's end.
    if (emitting_) {
        const float cycle = std::max(duration, 1e-3f);
        float remaining = dt;
        // A long step is split at cycle ends. With duration 1, loop on and dt 2.5 from cycle time
        // 0, the pieces are 1, 1 and 0.5, and two further bursts come out.
        while (remaining > 0 && emitting_) {
            const float step = std::min(remaining, cycle - cycleTime_);
            emitCarry_ += rate * step;
            // Only whole particles are emitted and the fraction is carried on: at rate 10 and
            // steps of 0.25 s, the carry reaches 2.5, emits 2 and keeps 0.5.
            const int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
            cycleTime_ += step;
            remaining -= step;
            if (cycleTime_ >= cycle - 1e-6f) {
                if (loop) {
                    cycleTime_ = 0;
                    Emit(burstCount);
                } else {
                    emitting_ = false;
                }
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) {
        playing_ = false;
    }
    UpdateBounds();
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return MixColor(startColor, endColor, math::Clamp01(p.age / p.lifetime));
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float t = math::Clamp01(p.age / p.lifetime);
    return p.startSize * (1.0f + (endSizeFactor - 1.0f) * t);
}

void ParticleSystem::UpdateBounds() {
    if (particles_.empty()) {
        boundsCenter_ = transform() ? transform()->position() : Vec3(0);
        boundsRadius_ = 0;
        return;
    }
    Vec3 lo = particles_[0].position, hi = lo;
    float maxSize = 0;
    for (const Particle& p : particles_) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        // Uses the larger of the start and end size, so the sphere also covers particles that
        // grow.
        maxSize = std::max(maxSize, p.startSize * std::max(1.0f, endSizeFactor));
    }
    Vec3 center = (lo + hi) * 0.5f;
    float radius = glm::length(hi - lo) * 0.5f + maxSize;
    if (!worldSpace && transform()) {
        const Vec3 s = transform()->lossyScale();
        center = transform()->TransformPoint(center);
        // The largest axis scale is used, by absolute value, so mirrored and unevenly scaled
        // objects are covered too.
        radius *= std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    }
    boundsCenter_ = center;
    boundsRadius_ = radius;
}

}  // namespace rv
