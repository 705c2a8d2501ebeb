/*
 * Guards the stored table of effect levels that spares AudioLibrary from measuring its effects. A
 * library given a null table measures for itself, and its results are the reference for the
 * shipped table and for the samples levelled from it. An entry carries a hash of the samples it
 * was made for; if that does not match, the library measures again and logs a warning. The last
 * test feeds damaged JSON to the parser and checks the reported place and reason.
 */
#include "platform/audio/EffectLevels.h"

#include "platform/audio/AudioLibrary.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv {
namespace {

// The library's names without its music, in the order Names gives them. Music has no place in the
// table, so it is left out of the comparisons.
std::vector<std::string> EffectNames(const AudioLibrary& library) {
    std::vector<std::string> names;
    const std::vector<std::string> music = library.MusicNames();
    for (const std::string& name : library.Names()) {
        if (std::find(music.begin(), music.end(), name) == music.end()) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(EffectLevels, TheTableInTheAssetsFitsTheEffectsAsTheyAreMadeNow) {
    const AudioLibrary measuring(nullptr);
    const EffectLevels fresh = measuring.MeasureEffects();
    const std::shared_ptr<const EffectLevels> shipped = EffectLevels::Shared();
    // Compared first because the loop below only asks for names the library knows. An entry left
    // behind by a removed effect would show up only in the count.
    ASSERT_EQ(shipped->size(), fresh.size())
        << "stale: run build/raravedu_sounds --levels assets/effect_levels.json";
    for (const std::string& name : EffectNames(measuring)) {
        SCOPED_TRACE(name +
                     " is stale: run build/raravedu_sounds --levels "
                     "assets/effect_levels.json");
        const EffectLevel* want = fresh.Find(name);
        const EffectLevel* have = shipped->Find(name);
        ASSERT_NE(want, nullptr);
        ASSERT_NE(have, nullptr);
        EXPECT_EQ(have->channels, want->channels);
        EXPECT_EQ(have->frames, want->frames);
        // The hash ties an entry to the exact input samples. Channels and frames alone would miss
        // a changed recipe of the same length.
        EXPECT_EQ(have->samplesHash, want->samplesHash);
        EXPECT_TRUE(have->steps == want->steps);
    }
}

TEST(EffectLevels, EffectsLevelledFromTheTableAreTheMeasuredOnesToTheSample) {
    AudioLibrary fromTable;
    AudioLibrary measured(nullptr);
    for (const std::string& name : EffectNames(measured)) {
        SCOPED_TRACE(name);
        // Compared for exact equality, not within a tolerance: the stored steps must repeat the
        // measured result bit for bit in value.
        EXPECT_EQ(fromTable.Get(name)->Samples(), measured.Get(name)->Samples());
    }
}

TEST(EffectLevels, AnEntryForOtherSamplesIsMeasuredAgainAndSaysSo) {
    const AudioLibrary measuring(nullptr);
    // A copy of a correct entry, spoilt in two ways. One flipped hash bit makes it foreign, and 12
    // dB more gain, about four times the amplitude, would show in the samples if it were applied
    // anyway.
    EffectLevel wrong = *measuring.MeasureEffects().Find("ui_click");
    wrong.samplesHash ^= 1;  // as if the recipe had changed since
    wrong.steps.gainDb += 12;
    auto table = std::make_shared<EffectLevels>();
    table->Set("ui_click", wrong);
    AudioLibrary stale(table);
    AudioLibrary fresh(nullptr);
    std::vector<std::string> warnings;
    const int id = log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warn) {
            warnings.emplace_back(line);
        }
    });
    // The effect is levelled during Get, so the listener has to be in place by now. The reference
    // library is asked only after the listener is gone and cannot add to the count.
    const AudioClipRef click = stale.Get("ui_click");
    log::RemoveListener(id);
    EXPECT_EQ(click->Samples(), fresh.Get("ui_click")->Samples());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'ui_click'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("--levels"), std::string::npos) << warnings[0];
}

TEST(EffectLevels, ADamagedTableIsRefusedWithWhereAndWhat) {
    // A complete, valid entry. It comes before a broken one in a case below, so that parsing fails
    // after something has already been read.
    const std::string good =
        R"({"channels": 1, "frames": 10, "samples": "00000000000000ff", "gainDb": -3.5})";
    struct Case {
        std::string text;
        std::string where;
        std::string what;
    };
    // Where a column is given, it is counted from 1 and points at the offending value, not at its
    // key. For the unknown field "gain" the key starts at column 79 but the error names 87, where
    // its value stands.
    const Case cases[] = {
        {"[]", "levels.json:1:1", "must be an object"},
        {R"({"effects": []})", "levels.json:1:13", "\"effects\" object"},
        {R"({"effects": {"a": )" + good + R"(, "b": {"channels": 3}}})",
         "levels.json:1:", "has no \"frames\""},
        {R"({"effects": {"b": {"channels": 3, "frames": 1, "samples": "00000000000000ff"}}})",
         "levels.json:1:32", "channels"},
        {R"({"effects": {"b": {"channels": 1, "frames": 0, "samples": "00000000000000ff"}}})",
         "levels.json:1:45", "frames"},
        {R"({"effects": {"b": {"channels": 1, "frames": 9, "samples": "00FF"}}})",
         "levels.json:1:59", "16 lower-case hex digits"},
        {R"({"effects": {"b": {"channels": 1, "frames": 9, "samples": "00000000000000ff",)"
         R"( "gainDb": "loud"}}})",
         "levels.json:1:89", "must be a number"},
        {R"({"effects": {"b": {"channels": 1, "frames": 9, "samples": "00000000000000ff",)"
         R"( "gain": 1}}})",
         "levels.json:1:87", "not a known field"},
        {R"({"effects": {"b": )", "levels.json:1:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EffectLevels table;
        // An old entry is put in first: a failed parse must leave the table empty, with neither
        // earlier contents nor the entries read before the error.
        table.Set("left over", EffectLevel{});
        std::string error;
        EXPECT_FALSE(EffectLevels::Parse("levels.json", c.text, table, error));
        // rfind with position 0 can match only at the very start, so the message has to begin with
        // the file name and place.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        EXPECT_EQ(table.size(), 0u);
    }
    EffectLevels table;
    std::string error;
    ASSERT_TRUE(
        EffectLevels::Parse("levels.json", R"({"effects": {"a": )" + good + "}}", table, error))
        << error;
    ASSERT_NE(table.Find("a"), nullptr);
    EXPECT_EQ(table.Find("a")->samplesHash, 0xffu);
    // The JSON has no field for this: a parsed entry counts as measured. The limit is optional,
    // and leaving it out gives no value, not 0 dB.
    EXPECT_TRUE(table.Find("a")->steps.measured);
    EXPECT_FALSE(table.Find("a")->steps.limitDb.has_value());
}

}  // namespace
}  // namespace rv
