// Splits a game frame into its physics tick and the rest, for benchmarks.
// Add `start` to the loop before every other service and `end` right after
// the physics world: the physics tick is from the moment this frame's input
// is in place to the end of the physics world's step (every FixedUpdate, the
// sequences waiting for the tick, the navigation crowd and carving, the
// puppets' drives, the Bullet step and its callbacks). The frame tick is
// everything else in the frame. The physics tick's thread CPU time is kept
// too, read outside the wall-clock marks so it does not lengthen them.
#pragma once

#include "ThreadCpu.h"
#include "platform/scene/FrameLoop.h"

#include <chrono>

namespace rv::bench {

using Clock = std::chrono::steady_clock;

inline double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

class TickClock {
public:
    class Start : public EngineService {
    public:
        explicit Start(TickClock& c) : c_(c) {}
        void InputReady() override {
            c_.cpuStart_ = ThreadCpuMicros();
            c_.tickStart_ = Clock::now();
        }

    private:
        TickClock& c_;
    };
    class End : public EngineService {
    public:
        explicit End(TickClock& c) : c_(c) {}
        void PhysicsStep(float) override {
            c_.tickEnd_ = Clock::now();
            c_.cpuEnd_ = ThreadCpuMicros();
        }

    private:
        TickClock& c_;
    };

    // Thread CPU marks between the parts of the physics tick, for a bench
    // that splits it: each records when the service it precedes starts its
    // step. Not in the loop unless a bench inserts them, since each read
    // lengthens the tick it measures.
    class Mark : public EngineService {
    public:
        void PhysicsStep(float) override { cpu_ = ThreadCpuMicros(); }
        [[nodiscard]] double cpu() const { return cpu_; }

    private:
        double cpu_ = 0;
    };

    Start start{*this};
    End end{*this};

    // Runs one frame; returns the physics tick and the frame tick in microseconds.
    void Frame(FrameLoop& loop, float dt, double& physicsMicros, double& frameMicros) {
        const auto t0 = Clock::now();
        tickStart_ = tickEnd_ = t0;
        cpuStart_ = cpuEnd_ = 0;
        loop.RunFrame(dt);
        const auto t1 = Clock::now();
        physicsMicros = Micros(tickEnd_ - tickStart_);
        frameMicros = Micros(t1 - t0) - physicsMicros;
    }

    // The thread CPU time of the last frame's physics tick, in microseconds.
    [[nodiscard]] double physicsCpuMicros() const { return cpuEnd_ - cpuStart_; }
    // The thread CPU time from the tick's start to `m`, and from `m` to its end.
    [[nodiscard]] double CpuBefore(const Mark& m) const { return m.cpu() - cpuStart_; }
    [[nodiscard]] double CpuAfter(const Mark& m) const { return cpuEnd_ - m.cpu(); }

private:
    Clock::time_point tickStart_{};
    Clock::time_point tickEnd_{};
    double cpuStart_ = 0;
    double cpuEnd_ = 0;
};

}  // namespace rv::bench
