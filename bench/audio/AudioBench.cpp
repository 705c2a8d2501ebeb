// Audio costs: synthesising every clip (what a loader pays with
// SynthesiseAll), the worst single first-use hitch, mixing one device buffer,
// and the main thread's per-frame update.
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/VoiceMixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rv {
namespace {

void BM_SynthesiseWholeLibrary(benchmark::State& state) {
    for (auto _ : state) {
        AudioLibrary library;
        library.SynthesiseAll();
        benchmark::DoNotOptimize(library.SynthesisedCount());
    }
}
BENCHMARK(BM_SynthesiseWholeLibrary)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SynthesiseOneClip(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        AudioLibrary library;
        benchmark::DoNotOptimize(library.Get(name));
    }
}
BENCHMARK_CAPTURE(BM_SynthesiseOneClip, music_play_1, "music_play_1")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SynthesiseOneClip, cheer, "cheer")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SynthesiseOneClip, ball_hit_1, "ball_hit_1")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Every effect made and levelled: from the level table, and measured as
// when the table is missing or stale (what every start paid before it).
void BM_MakeEveryEffect(benchmark::State& state, bool measured) {
    const std::vector<std::string> music = AudioLibrary().MusicNames();
    for (auto _ : state) {
        AudioLibrary library = measured ? AudioLibrary(nullptr) : AudioLibrary();
        for (const std::string& name : library.Names()) {
            if (std::find(music.begin(), music.end(), name) == music.end()) {
                benchmark::DoNotOptimize(library.Get(name));
            }
        }
    }
}
BENCHMARK_CAPTURE(BM_MakeEveryEffect, from_table, false)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_MakeEveryEffect, measured, true)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A busy moment: two music loops and thirty effects, mono and stereo, at
// assorted pitches (so every voice resamples), all looping to stay steady.
std::vector<AudioVoice> BusyVoices(AudioLibrary& library, int count) {
    const char* names[] = {"music_play_1", "music_menu", "ball_hit_1", "footstep_2", "cheer",
                           "explosion",    "splash",     "throw_1",    "applause",   "ui_click"};
    std::vector<AudioVoice> voices;
    for (int i = 0; i < count; ++i) {
        AudioVoice v;
        v.id = static_cast<std::uint64_t>(i + 1);
        v.clip = library.Get(names[i % 10]);
        v.gain = 0.05f;
        v.pitch = 0.8f + 0.03f * static_cast<float>(i % 12);
        v.loop = true;
        voices.push_back(v);
    }
    return voices;
}

void BM_MixOneBuffer(benchmark::State& state) {
    AudioLibrary library;
    VoiceMixer mixer;
    mixer.SetVoices(BusyVoices(library, static_cast<int>(state.range(0))));
    std::vector<float> out(1024 * VoiceMixer::kChannels);
    for (auto _ : state) {
        mixer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixOneBuffer)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SystemUpdate(benchmark::State& state) {
    AudioSystem audio;
    AudioClipRef clip = audio.Library().Get("footstep_1");
    for (int i = 0; i < state.range(0); ++i) {
        AudioEmitter* e = audio.Emitter(audio.CreateEmitter());
        e->SetClip(clip);
        e->SetLoop(true);
        e->SetSpatial(true);
        e->SetPosition({static_cast<float>(i), 0.0f, 3.0f});
        e->Play();
    }
    for (auto _ : state) {
        audio.Update(1.0f / 60.0f);
    }
}
BENCHMARK(BM_SystemUpdate)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace rv
