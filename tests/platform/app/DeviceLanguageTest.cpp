/*
 * Checks how the language is found from the environment: POSIX locale names become language tags,
 * tags are brought to one spelling, and the first variable that is set decides. The environment is
 * passed in as a lookup function, so the real one is neither read nor changed. Display names are
 * checked last.
 */
#include "platform/app/DeviceLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace rv {
namespace {

TEST(DeviceLanguage, LocaleBecomesALanguageTag) {
    struct Case {
        const char* locale;
        std::optional<std::string> tag;
    };
    // Encoding and modifier are cut off and the underscore becomes a hyphen. A language of two or
    // three letters passes, one or seven does not; a region may be two letters or three digits, so
    // 419 passes and BRA fails.
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt-BR"},
        {"pt_BR", "pt-BR"},
        {"es_ES@euro", "es-ES"},
        {"es_419.UTF-8", "es-419"},
        {"en_US.ISO-8859-1", "en-US"},
        {"sr_RS@latin", "sr-RS"},
        {"EN_us", "en-US"},
        {"de", "de"},
        {"fil_PH.UTF-8", "fil-PH"},
        {"pt_BR:en_US", "pt-BR"},
        {"C", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},
        {"", std::nullopt},
        {"e", std::nullopt},
        {"english_US", std::nullopt},
        {"pt_BRA", std::nullopt},
        {"12_34", std::nullopt},
        {"pt_BR_extra_bits", std::nullopt},
        {"pt__BR", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageFromLocale(c.locale), c.tag);
    }
}

TEST(DeviceLanguage, TagsAreNormalisedWhateverTheirCase) {
    EXPECT_EQ(NormaliseLanguageTag("pt-br"), "pt-BR");
    EXPECT_EQ(NormaliseLanguageTag("PT_BR"), "pt-BR");
    // Each part has its own case: language lower, four-letter script capitalised, region upper.
    EXPECT_EQ(NormaliseLanguageTag("zh-hant-tw"), "zh-Hant-TW");
    EXPECT_EQ(NormaliseLanguageTag("es"), "es");
    EXPECT_EQ(NormaliseLanguageTag("pt BR"), std::nullopt);
    EXPECT_EQ(NormaliseLanguageTag("-BR"), std::nullopt);
    EXPECT_EQ(NormaliseLanguageTag("pt-"), std::nullopt);
}

TEST(DeviceLanguage, FirstSetVariableDecidesInPosixOrder) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string expected;
    };
    const Case cases[] = {
        {{{"LANG", "pt_BR.UTF-8"}}, "pt-BR"},
        {{{"LANG", "pt_BR.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}}, "es-ES"},
        {{{"LANG", "pt_BR"}, {"LC_MESSAGES", "es_ES"}, {"LC_ALL", "fr_FR"}}, "fr-FR"},
        {{{"LANG", "pt_BR"}, {"LC_ALL", ""}}, "pt-BR"},  // empty counts as unset
        {{{"LANG", "pt_BR"}, {"LC_ALL", "C"}}, "en"},    // C wins, and means no language
        {{{"LANG", "garbage!"}}, "en"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        // Acts like getenv: null for a variable that is not set. The returned pointer belongs to
        // the map in c, which outlives the call.
        auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        // "en" is the answer when no usable language is found.
        EXPECT_EQ(DetectDeviceLanguage(lookup), c.expected);
    }
}

TEST(DeviceLanguage, NamesTheGamesLanguages) {
    EXPECT_EQ(LanguageName("pt-BR"), "Portuguese");
    EXPECT_EQ(LanguageName("pt"), "Portuguese");
    // The region does not have to be a known country; the language part gives the name.
    EXPECT_EQ(LanguageName("es-419"), "Spanish");
    EXPECT_EQ(LanguageName("en-US"), "English");
    EXPECT_EQ(LanguageName("xx"), "Unknown");
}

}  // namespace
}  // namespace rv
