/*
 * Holds a fixed table of named recipes and turns each into a clip on demand, caching the result in
 * its entry. Effects go through Make(), which runs the recipe and levels it, either inside Get()
 * or on a worker started by Prepare(). Songs instead get a pending clip that can be handed out at
 * once, and a worker later fills that same object. The table is built in the constructor and never
 * resized afterwards, so pointers to its entries stay good. Nothing here locks, so the calls
 * belong on one thread.
 */
#include "platform/audio/AudioLibrary.h"

#include "platform/audio/MusicLoops.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace rv {

AudioLibrary::AudioLibrary() : AudioLibrary(EffectLevels::Shared()) {}

// A null table becomes an empty one, so levels_ can be dereferenced without a check everywhere
// else.
AudioLibrary::AudioLibrary(std::shared_ptr<const EffectLevels> levels)
    : levels_(levels ? std::move(levels) : std::make_shared<const EffectLevels>()) {
    using sfx::Effect;
    // Each entry gets either an effect or a song recipe, and music() tells them apart by which
    // pointer is set. The lambdas below capture nothing, so they fix a variant number and still
    // convert to a plain function pointer.
    auto add = [this](std::string name, Effect (*effect)()) {
        entries_.push_back(Entry{std::move(name), effect, nullptr, nullptr, {}, nullptr, {}});
    };
    auto song = [this](std::string name, synth::Sound (*make)()) {
        entries_.push_back(Entry{std::move(name), nullptr, make, nullptr, {}, nullptr, {}});
    };
    add("ball_hit_1", [] { return sfx::BallHit(0); });
    add("ball_hit_2", [] { return sfx::BallHit(1); });
    add("ball_hit_3", [] { return sfx::BallHit(2); });
    add("body_hit", sfx::BodyHit);
    add("box_hit", sfx::BoxHit);
    add("throw_1", [] { return sfx::Throw(0); });
    add("throw_2", [] { return sfx::Throw(1); });
    add("whoosh", sfx::Whoosh);
    add("push_1", [] { return sfx::Push(0); });
    add("push_2", [] { return sfx::Push(1); });
    add("pickup", sfx::Pickup);
    add("footstep_1", [] { return sfx::Footstep(0); });
    add("footstep_2", [] { return sfx::Footstep(1); });
    add("footstep_3", [] { return sfx::Footstep(2); });
    add("footstep_4", [] { return sfx::Footstep(3); });
    add("splash", sfx::Splash);
    add("explosion", [] { return sfx::Explosion(false); });
    add("explosion_big", [] { return sfx::Explosion(true); });
    add("ui_click", sfx::UiClick);
    add("ui_back", sfx::UiBack);
    add("ui_buy", sfx::UiBuy);
    add("ui_select", sfx::UiSelect);
    add("coin_tick", sfx::CoinTick);
    add("score_tick", sfx::ScoreTick);
    add("multiplier_tick", sfx::MultiplierTick);
    add("gift_count", sfx::GiftCount);
    add("unlock", sfx::Unlock);
    add("locked", sfx::Locked);
    add("jingle_win", sfx::JingleWin);
    add("jingle_lose", sfx::JingleLose);
    add("cheer", sfx::Cheer);
    add("applause", sfx::Applause);
    add("ouch_male_1", [] { return sfx::Ouch(false, 0); });
    add("ouch_male_2", [] { return sfx::Ouch(false, 1); });
    add("ouch_female_1", [] { return sfx::Ouch(true, 0); });
    add("ouch_female_2", [] { return sfx::Ouch(true, 1); });
    add("tutorial_cue", sfx::TutorialCue);
    add("pad_step", sfx::PadStep);
    song("music_menu", music::MenuLoop);
    song("music_play_1", music::PlayLoopA);
    song("music_play_2", music::PlayLoopB);
    song("music_victory", music::VictoryLoop);
}

// Linear search by name. An unknown name is remembered in warned_, so asking for it every frame
// logs a single line.
AudioLibrary::Entry* AudioLibrary::Find(std::string_view name) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.name == name; });
    if (it != entries_.end()) {
        return &*it;
    }
    if (warned_.find(name) == warned_.end()) {
        LogWarning("<AUDIO> no sound named '", name, "'");
        warned_.emplace(name);
    }
    return nullptr;
}

// pending and clip point at the same object: pending is the writable handle for the worker, clip
// the one handed to callers. Holders therefore see the samples arrive without fetching the clip
// again.
const AudioClipRef& AudioLibrary::PendingSong(Entry& e) {
    if (!e.pending) {
        e.pending = std::make_shared<AudioClip>(e.name, AudioClip::PendingTag{});
        e.clip = e.pending;
    }
    return e.clip;
}

// Starts at most one worker per song. Nothing ever calls get() on filling, so it stays valid after
// the work is done and keeps turning later calls away.
void AudioLibrary::StartFilling(Entry& e) {
    if (e.filling.valid() || !e.pending || !e.pending->Pending()) {
        return;
    }
    // The worker owns a share of the clip; the future's end waits for it.
    e.filling = std::async(std::launch::async, [clip = e.pending, make = e.song] {
        synth::Sound sound = make();
        // Songs run over a minute: 16 bits each sample halves their ~24 MB.
        clip->Fill(sound.channels, std::move(sound.samples), kAudioSampleRate,
                   SampleStorage::Compact16);
    });
}

AudioClipRef AudioLibrary::GetWhenPlayed(std::string_view name) {
    Entry* e = Find(name);
    if (e == nullptr) {
        return nullptr;
    }
    // A silenced song needs no worker, so it falls through to Get() like an effect.
    if (e->music() && !silent_) {
        return PendingSong(*e);
    }
    return Get(name);
}

// Matches by identity, not by name, so a null clip, an effect or a clip from elsewhere starts
// nothing.
void AudioLibrary::StartMaking(const AudioClipRef& clip) {
    for (Entry& e : entries_) {
        if (e.pending != nullptr && e.pending == clip) {
            StartFilling(e);
        }
    }
}

AudioClipRef AudioLibrary::Get(std::string_view name) {
    Entry* const it = Find(name);
    if (it == nullptr) {
        return nullptr;
    }
    // A song already handed out as pending is still filled after SetSilent(true), because someone
    // may hold that clip and wait for it.
    if (it->pending || (it->music() && !silent_)) {
        (void)PendingSong(*it);
        StartFilling(*it);
        if (it->filling.valid()) {
            // wait() rather than get(): the future has to stay valid for StartFilling() to see
            // that the song was started.
            it->filling.wait();
        }
        return it->clip;
    }
    // Silence only replaces what has not been made or started: an effect with a clip keeps it, and
    // one Prepare() is working on is taken from its worker below.
    if (it->clip == nullptr && silent_ && !it->making.valid() && Silenceable(*it)) {
        it->clip = SilentClip(*it);
    }
    if (it->clip == nullptr) {
        Entry::Made made = it->making.valid() ? it->making.get() : Make(*it);
        // get() on a shared future returns a reference, so made is a copy; resetting the future
        // lets go of the worker's own samples.
        it->making = {};
        if (made.measured && levels_->size() > 0) {  // without a table, said once at its load
            LogWarning("<AUDIO> '", it->name, "' is not in ", EffectLevels::kAssetPath,
                       " as it is made now; measured instead (raravedu_sounds --levels "
                       "rewrites the table)");
        }
        // Songs are made through their pending clip above; this is an effect.
        it->clip = std::make_shared<const AudioClip>(
            it->name, made.sound.channels, std::move(made.sound.samples), kAudioSampleRate);
    }
    return it->clip;
}

// Stored level steps are applied only if they fit the sound the recipe gives now. Otherwise
// Finish() works without them and the result is flagged as measured, which Get() reports. Const,
// and touches no entry's cached state, so that Prepare() can run it on a worker.
AudioLibrary::Entry::Made AudioLibrary::Make(const Entry& entry) const {
    if (entry.music()) {
        return {entry.song(), false};
    }
    sfx::Effect effect = entry.effect();
    const EffectLevel* level = levels_->Find(entry.name);
    if (level != nullptr && level->Fits(effect.sound)) {
        return {sfx::Finish(std::move(effect), level->steps), false};
    }
    return {sfx::Finish(std::move(effect)), true};
}

EffectLevels AudioLibrary::MeasureEffects() const {
    EffectLevels table;
    for (const Entry& e : entries_) {
        if (e.music()) {
            continue;
        }
        sfx::Effect effect = e.effect();
        EffectLevel level;
        level.channels = effect.sound.channels;
        // The sample vector counts all channels together: 88200 samples in 2 channels are 44100
        // frames. Size and hash must be read before Finish() below, which takes the sound away.
        level.frames = static_cast<std::int64_t>(effect.sound.samples.size()) / level.channels;
        level.samplesHash = EffectLevels::HashOf(effect.sound);
        (void)sfx::Finish(std::move(effect), &level.steps);
        table.Set(e.name, level);
    }
    return table;
}

bool AudioLibrary::Silenceable(const Entry& entry) const {
    return entry.music() || levels_->Find(entry.name) != nullptr;
}

// Call only when Silenceable() holds: the effect branch dereferences the table row unchecked. For
// a song, a frame count equal to the sample rate gives one second.
AudioClipRef AudioLibrary::SilentClip(const Entry& entry) const {
    if (entry.music()) {
        return AudioClip::Silent(entry.name, 2, kAudioSampleRate);
    }
    const EffectLevel* level = levels_->Find(entry.name);
    return AudioClip::Silent(entry.name, level->channels, level->frames);
}

// Unlike Find(), asking here neither logs nor marks an unknown name as warned about.
bool AudioLibrary::Has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.name == name; });
}

std::vector<std::string> AudioLibrary::Names() const {
    std::vector<std::string> names;
    for (const Entry& e : entries_) {
        names.push_back(e.name);
    }
    return names;
}

std::vector<std::string> AudioLibrary::MusicNames() const {
    std::vector<std::string> names;
    for (const Entry& e : entries_) {
        if (e.music()) {
            names.push_back(e.name);
        }
    }
    return names;
}

// Get() waits for each clip, so the entries are made one after another; calling Prepare() first
// lets them overlap.
void AudioLibrary::SynthesiseAll() {
    for (const Entry& e : entries_) {
        (void)Get(e.name);
    }
}

// Walks the table rather than the list, so unknown names are passed over without a log line and a
// repeated name starts one worker.
void AudioLibrary::Prepare(const std::vector<std::string>& names) {
    for (Entry& e : entries_) {
        if (std::find(names.begin(), names.end(), e.name) == names.end()) {
            continue;
        }
        if (e.music() && !silent_) {
            (void)PendingSong(e);
            StartFilling(e);
            continue;
        }
        if (e.clip || e.making.valid() || (silent_ && Silenceable(e))) {
            continue;
        }
        // Recipes are pure functions of their name, and the level table is
        // never written once made: nothing is shared.
        e.making = std::async(std::launch::async, [this, &e] { return Make(e); }).share();
    }
}

// A song's clip is non-null from the moment it is pending, so the null test alone would count
// songs not yet made.
std::size_t AudioLibrary::SynthesisedCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const Entry& e) { return e.clip != nullptr && !e.clip->Pending(); }));
}

}  // namespace rv
