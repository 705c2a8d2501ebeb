// One frame of humanoid animators: sampling the stock enemy controller and
// writing the pose to 17 bone objects each.
#include "platform/animation/Animator.h"
#include "platform/animation/HumanoidControllers.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace rv {
namespace {

struct Crowd {
    Scene scene;
    FrameLoop loop{scene};
    std::vector<Animator*> animators;

    // Half run, half stand; with `fading` every one is caught in a long cross-fade,
    // so two states are sampled and blended each frame.
    Crowd(int count, bool fading) {
        auto controller = controllers::Enemy();
        for (int i = 0; i < count; ++i) {
            GameObject* o = scene.CreateObject("Enemy");
            o->transform()->SetPosition({static_cast<float>(i), 0, 0});
            Skeleton::CreateBoneObjects(o->transform());
            auto* a = o->AddComponent<Animator>();
            a->SetController(controller);
            if (i % 2 == 0) {
                a->SetTrigger("Run");
            }
            animators.push_back(a);
        }
        Step();  // bind and settle
        for (Animator* a : animators) {
            if (fading) {
                a->CrossFade(a->IsInState("Run") ? "Idle" : "Run", 1e6f);
            }
        }
        Step();
    }
    void Step() {
        for (Animator* a : animators) {
            a->Evaluate(1 / 60.0f);
        }
    }
};

void BM_AnimatorsOneFrame(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        crowd.Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AnimatorsOneFrameCrossFading(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        crowd.Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_AnimatorsOneFrame)
    ->Arg(12)
    ->Arg(48)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AnimatorsOneFrameCrossFading)
    ->Arg(12)
    ->Arg(48)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace rv
