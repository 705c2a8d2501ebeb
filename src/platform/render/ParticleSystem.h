// A particle emitter simulated on the CPU in the frame tick (scaled time),
// so its state is the same in windowed and headless runs. Each cycle of
// `duration` seconds emits `burstCount` particles at its start plus `rate`
// per second; a looping system starts a new cycle when one ends.
// Start values are drawn uniformly between their min and max from the
// system's own random stream (never the game's), seeded per system.
// Units: seconds, metres, metres per second; gravity is a multiple of
// 9.81 m/s^2 downwards. Colour and size change linearly over each
// particle's life, from the start values to the end values.
// isPlaying(): true from Play() until Stop(), or, without looping, until the
// cycle has ended and its last particle has died. Particles alive at Stop()
// live out their lives unless Clear() is called.
// Play() starts a cycle; its burst comes out on the next simulation step, so
// settings made right after adding or switching on the system still apply.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <vector>

namespace rv {

enum class ParticleShape {
    Sphere,  // any direction
    Cone,    // around the object's up (+Y) axis, within coneAngle
};

struct Particle {
    Vec3 position{0};  // world space (object space when !worldSpace)
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float startSize = 0.1f;
};

class ParticleSystem : public Component {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    bool playOnAwake = true;  // play each time the object is switched on
    bool loop = false;
    float duration = 1.0f;
    int burstCount = 20;
    float rate = 0;
    int maxParticles = 256;

    float lifetimeMin = 0.5f, lifetimeMax = 1.0f;
    float speedMin = 2.0f, speedMax = 4.0f;
    float sizeMin = 0.1f, sizeMax = 0.2f;
    ParticleShape shape = ParticleShape::Sphere;
    float coneAngle = 25.0f;  // degrees from the axis
    float shapeRadius = 0;    // particles start within this distance of the origin

    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float endSizeFactor = 0.5f;  // size at the end of life, times the start size
    float gravity = 0;
    float drag = 0;          // fraction of speed lost per second
    bool worldSpace = true;  // particles stay where they were emitted when the object moves

    void Play();
    void Stop();
    void Clear();
    // Emits `count` particles now (playing or not).
    void Emit(int count);
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    [[nodiscard]] float cycleTime() const { return cycleTime_; }
    void SetSeed(uint32_t seed) { rng_ = seed ? seed : 1; }

    // Colour and size of a particle at its current age.
    [[nodiscard]] Color ColorOf(const Particle& p) const;
    [[nodiscard]] float SizeOf(const Particle& p) const;
    // Sphere around the live particles in world space (radius 0 when empty).
    [[nodiscard]] Vec3 boundsCenter() const { return boundsCenter_; }
    [[nodiscard]] float boundsRadius() const { return boundsRadius_; }
    [[nodiscard]] bool isVisible() const { return visible_; }

    // Advances the simulation by `dt` seconds; Update() calls it with the
    // frame's scaled time.
    void Simulate(float dt);

    [[nodiscard]] static const std::vector<ParticleSystem*>& All();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class FrameBuilder;
    [[nodiscard]] float NextFloat();
    [[nodiscard]] float RangeOf(float a, float b);
    void SpawnOne();
    void UpdateBounds();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool burstPending_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    uint32_t rng_;
    Vec3 boundsCenter_{0};
    float boundsRadius_ = 0;
    bool visible_ = false;
};

}  // namespace rv
