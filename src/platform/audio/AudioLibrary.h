// Every clip the game uses, by name. The game carries no sound files: each
// clip is synthesised from a recipe the first time it is asked for and kept
// for the life of the library, so start-up costs nothing until a sound is
// needed. SynthesiseAll() makes everything at once (e.g. behind a loader).
//
// Names: ball_hit_1..3, body_hit, box_hit, throw_1, throw_2, whoosh,
// push_1, push_2, pickup, footstep_1..4, splash, explosion, explosion_big,
// ui_click, ui_back, ui_buy, ui_select, coin_tick, score_tick,
// multiplier_tick, gift_count, unlock, locked, jingle_win, jingle_lose,
// cheer, applause, ouch_male_1, ouch_male_2, ouch_female_1, ouch_female_2,
// tutorial_cue, pad_step, and the music loops music_menu, music_play_1,
// music_play_2, music_victory.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/EffectLevels.h"
#include "platform/audio/SoundEffects.h"
#include "platform/audio/SoundSynth.h"

#include <future>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class AudioLibrary {
public:
    // Effects are levelled from `levels` where it knows them (see EffectLevels).
    AudioLibrary();
    explicit AudioLibrary(std::shared_ptr<const EffectLevels> levels);

    // The clip of that name, made on first use; nullptr for an unknown name
    // (logged once per name). Waits for a song still being made.
    [[nodiscard]] AudioClipRef Get(std::string_view name);
    // The same without waiting for a song: a pending clip (AudioClip::Pending)
    // until it is made, which starts when an emitter first plays it (or on
    // Prepare). Effects are made at once, as Get makes them.
    [[nodiscard]] AudioClipRef GetWhenPlayed(std::string_view name);
    // Starts making a pending clip of this library on a worker thread;
    // nothing for any other clip or one already on its way.
    void StartMaking(const AudioClipRef& clip);
    [[nodiscard]] bool Has(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> Names() const;
    // Names of the music loops only.
    [[nodiscard]] std::vector<std::string> MusicNames() const;

    // With no output device nobody hears anything, and each song costs
    // ~170 ms to make (and ~12 MB kept, as 16-bit samples): the songs are
    // then a second of silence each (still looping, so what plays when stays
    // the same), and each effect the level table knows is silence of its own
    // length and channels, so nothing that waits for a sound to end changes.
    void SetSilent(bool silent) { silent_ = silent; }

    void SynthesiseAll();
    [[nodiscard]] std::size_t SynthesisedCount() const;
    // Starts making these clips on worker threads, so that a later Get finds
    // them made (or waits only for the rest). Known names only; made or
    // started ones are skipped. For a loader: the songs take a few hundred
    // milliseconds each.
    void Prepare(const std::vector<std::string>& names);

    // Every effect made and measured afresh: what EffectLevels keeps.
    [[nodiscard]] EffectLevels MeasureEffects() const;

private:
    struct Entry {
        std::string name;
        sfx::Effect (*effect)() = nullptr;  // or
        synth::Sound (*song)() = nullptr;
        AudioClipRef clip;
        struct Made {
            synth::Sound sound;
            bool measured = false;  // an effect the level table did not fit
        };
        std::shared_future<Made> making;  // valid while Prepare's worker runs
        // Songs: the clip is made pending and filled by this worker.
        std::shared_ptr<AudioClip> pending;
        std::future<void> filling;
        [[nodiscard]] bool music() const { return song != nullptr; }
    };

    [[nodiscard]] Entry* Find(std::string_view name);
    // A song's pending clip, made if needed (not started).
    const AudioClipRef& PendingSong(Entry& e);
    void StartFilling(Entry& e);
    // The finished samples; safe on a worker thread.
    [[nodiscard]] Entry::Made Make(const Entry& entry) const;
    // Whether a silent stand-in of the right length can be made without making it.
    [[nodiscard]] bool Silenceable(const Entry& entry) const;
    [[nodiscard]] AudioClipRef SilentClip(const Entry& entry) const;

    // Before the entries: a worker still running when they go reads it.
    std::shared_ptr<const EffectLevels> levels_;
    std::vector<Entry> entries_;
    bool silent_ = false;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace rv
