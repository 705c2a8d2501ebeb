/*
 * Turns the table of levelling steps into JSON and back, and decides by hash whether an entry
 * still belongs to a sound. Parse hands the members of "effects" to ReadLevel, with errors
 * gathered in one JsonReader; ToJson writes the same fields, so the two must change together.
 * Shared loads the table once and falls back to an empty one on failure. Fits compares against
 * HashOf, so changing the hash makes the entries of an existing table stop matching.
 */
#include "platform/audio/EffectLevels.h"

#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace rv {
namespace {

// Longer than any effect; a bigger count is a damaged table.
constexpr int kMaxFrames = 60 * kAudioSampleRate;

// Pads with zeros because ParseHex takes nothing but 16 digits: 255 becomes "00000000000000ff".
// The 17th char holds the terminator.
std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool ParseHex(const std::string& text, std::uint64_t& out) {
    if (text.size() != 16) {
        return false;
    }
    out = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
        if (digit < 0) {
            return false;
        }
        // Four bits per digit, highest first, so 16 digits fill the 64 bits exactly and none is
        // shifted out.
        out = out << 4 | static_cast<std::uint64_t>(digit);
    }
    return true;
}

void ReadOptional(JsonReader& in, const nlohmann::json& value, const std::string& at,
                  std::string_view key, std::optional<double>& out) {
    double number = 0;
    if (value.contains(key) && in.Double(value, at, key, number)) {
        out = number;
    }
}

bool ReadLevel(JsonReader& in, const nlohmann::json& value, const std::string& at,
               EffectLevel& level) {
    if (!in.Object(value, at,
                   {"channels", "frames", "samples", "gainDb", "downDb", "limitDb", "trimDb"})) {
        return false;
    }
    // These three identify the sound an entry was measured on, so an entry without one is refused;
    // the steps below may be absent.
    for (std::string_view key : {"channels", "frames", "samples"}) {
        if (!value.contains(key)) {
            in.Fail(at, Str("has no \"", key, "\""));
            return false;
        }
    }
    in.Int(value, at, "channels", 1, 2, level.channels);
    int frames = 0;
    if (in.Int(value, at, "frames", 1, kMaxFrames, frames)) {
        level.frames = frames;
    }
    std::string hash;
    if (in.String(value, at, "samples", hash) && !ParseHex(hash, level.samplesHash)) {
        in.Fail(JsonReader::Child(at, "samples"), "must be 16 lower-case hex digits");
    }
    // No gain: the effect was silence, left as it was.
    level.steps.measured = value.contains("gainDb");
    in.Double(value, at, "gainDb", level.steps.gainDb);
    ReadOptional(in, value, at, "downDb", level.steps.downDb);
    ReadOptional(in, value, at, "limitDb", level.steps.limitDb);
    ReadOptional(in, value, at, "trimDb", level.steps.trimDb);
    // The value reads above run on after a bad one; the reader's state decides here whether the
    // entry counts.
    return in.Ok();
}

}  // namespace

// Cheap tests come first: samples are interleaved, so 100 stereo frames must be 200 floats, and
// the hash runs only when channels and length already agree.
bool EffectLevel::Fits(const synth::Sound& made) const {
    return made.channels == channels &&
           static_cast<std::int64_t>(made.samples.size()) == frames * channels &&
           EffectLevels::HashOf(made) == samplesHash;
}

std::shared_ptr<const EffectLevels> EffectLevels::Shared() {
    // A function-local static, so the load runs once even if several threads make the first call.
    static const std::shared_ptr<const EffectLevels> shared = [] {
        auto table = std::make_shared<EffectLevels>();
        std::string text, error;
        if (!Assets::ReadText(kAssetPath, text, error) ||
            !Parse(Assets::Path(kAssetPath).string(), std::move(text), *table, error)) {
            LogError("<AUDIO> ", error, "; every effect is measured as it is made");
        }
        return table;
    }();
    return shared;
}

bool EffectLevels::Parse(std::string fileName, std::string text, EffectLevels& out,
                         std::string& error) {
    // Cleared before anything can fail, so the early returns below leave no old entries behind.
    out.levels_.clear();
    JsonFile file;
    if (!file.Parse(std::move(fileName), std::move(text), error)) {
        return false;
    }
    JsonReader in(file);
    const nlohmann::json& root = file.Root();
    if (!in.Object(root, "", {"effects"})) {
        error = in.Error();
        return false;
    }
    const auto effects = root.find("effects");
    if (effects == root.end() || !effects->is_object()) {
        in.Fail(effects == root.end() ? "" : "/effects", "must hold an \"effects\" object");
        error = in.Error();
        return false;
    }
    for (const auto& [name, value] : effects->items()) {
        EffectLevel level;
        if (!ReadLevel(in, value, JsonReader::Child("/effects", name), level)) {
            break;
        }
        out.levels_[name] = level;
    }
    // A bad entry ends the loop with earlier ones already stored; they are dropped so that a table
    // is taken whole or not at all.
    if (!in.Ok()) {
        out.levels_.clear();
        error = in.Error();
        return false;
    }
    return true;
}

std::string EffectLevels::ToJson() const {
    nlohmann::ordered_json effects = nlohmann::ordered_json::object();
    for (const auto& [name, level] : levels_) {
        nlohmann::ordered_json& e = effects[name];
        e["channels"] = level.channels;
        e["frames"] = level.frames;
        e["samples"] = Hex(level.samplesHash);
        // ReadLevel takes the presence of "gainDb" as the measured flag, so silence must be
        // written without it.
        if (level.steps.measured) {
            e["gainDb"] = level.steps.gainDb;
        }
        for (auto [key, step] :
             {std::pair{"downDb", &level.steps.downDb}, std::pair{"limitDb", &level.steps.limitDb},
              std::pair{"trimDb", &level.steps.trimDb}}) {
            // The first star reaches the optional, the second its value; steps that were not taken
            // leave no key.
            if (*step) {
                e[key] = **step;
            }
        }
    }
    return nlohmann::ordered_json{{"effects", effects}}.dump(2) + "\n";
}

// The map compares with std::less<>, so a string_view is looked up without building a string. The
// pointer stays good while other names are set, but not once the table is cleared.
const EffectLevel* EffectLevels::Find(std::string_view name) const {
    auto it = levels_.find(name);
    return it != levels_.end() ? &it->second : nullptr;
}

void EffectLevels::Set(const std::string& name, const EffectLevel& level) {
    levels_[name] = level;
}

// The channel count goes in first, so equal samples in mono and stereo differ. Samples are hashed
// by bit pattern, which tells 0.0 from -0.0.
std::uint64_t EffectLevels::HashOf(const synth::Sound& sound) {
    // FNV-1a over whole samples: any changed sample changes it.
    std::uint64_t h = 14695981039346656037ull;
    h = (h ^ static_cast<std::uint64_t>(sound.channels)) * 1099511628211ull;
    for (float s : sound.samples) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &s, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

}  // namespace rv
