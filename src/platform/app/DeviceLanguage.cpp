/*
 * Reduces locale strings and loosely written language tags to one canonical spelling, and maps a
 * tag to an English language name. Detection takes the first variable that has a value,
 * LanguageFromLocale strips what is not part of the tag, and NormaliseLanguageTag checks and
 * recases the remainder. A value that fails on the way comes back as nullopt, which detection
 * turns into the default language.
 */
#include "platform/app/DeviceLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace rv {
namespace {

bool AllOf(std::string_view s, int (*test)(int)) {
    // The empty test is needed because all_of is true for an empty range. The cast matters because
    // the ctype functions are undefined for negative char values.
    return !s.empty() && std::all_of(s.begin(), s.end(), [test](char c) {
        return test(static_cast<unsigned char>(c)) != 0;
    });
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end so the last part is pushed too: "pt_BR" gives "pt" and "BR", and
    // an empty string gives one empty part. The parts are views into `s` and must not outlive it.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '-' || s[i] == '_') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

std::optional<std::string> NormaliseLanguageTag(std::string_view tag) {
    std::vector<std::string_view> parts = Split(tag);
    if (parts.empty() || parts.size() > 3) {
        return std::nullopt;
    }
    std::string_view language = parts[0];
    if (language.size() < 2 || language.size() > 3 || !AllOf(language, std::isalpha)) {
        return std::nullopt;
    }
    std::string out = Lower(language);
    size_t next = 1;
    // The script is optional, and `next` moves on only when one is found. In "zh-hant-tw" the
    // second part has four letters and becomes "Hant", leaving "tw" for the region; in "pt-br" the
    // second part is too short and is tried as the region instead.
    if (next < parts.size() && parts[next].size() == 4 && AllOf(parts[next], std::isalpha)) {
        std::string script = Lower(parts[next]);
        script[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(script[0])));
        out += "-" + script;
        ++next;
    }
    if (next < parts.size()) {
        std::string_view region = parts[next];
        bool letters = region.size() == 2 && AllOf(region, std::isalpha);
        bool digits = region.size() == 3 && AllOf(region, std::isdigit);
        if (!letters && !digits) {
            return std::nullopt;
        }
        out += "-" + Upper(region);
        ++next;
    }
    // Catches parts left over, such as "pt-BR-x", where no script was taken and the third part is
    // still unread.
    if (next != parts.size()) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> LanguageFromLocale(std::string_view locale) {
    // A list such as "pt_BR:en" names the preferred language first.
    locale = locale.substr(0, locale.find(':'));
    // Drop the codeset ("." ...) and the modifier ("@" ...).
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return std::nullopt;
    }
    return NormaliseLanguageTag(locale);
}

std::string DetectDeviceLanguage(const EnvironmentLookup& lookup) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(name);
        if (value != nullptr && *value != '\0') {
            // The first non-empty variable decides even when it is unreadable: LC_ALL=C with
            // LANG=pt_BR gives "en", not "pt-BR".
            return LanguageFromLocale(value).value_or(std::string(kDefaultLanguage));
        }
    }
    return std::string(kDefaultLanguage);
}

std::string DetectDeviceLanguage() {
    return DetectDeviceLanguage([](const char* name) { return std::getenv(name); });
}

std::string_view LanguageName(std::string_view tag) {
    static const std::pair<std::string_view, std::string_view> names[] = {
        {"ar", "Arabic"},     {"de", "German"},  {"en", "English"},    {"es", "Spanish"},
        {"fr", "French"},     {"hi", "Hindi"},   {"id", "Indonesian"}, {"it", "Italian"},
        {"ja", "Japanese"},   {"ko", "Korean"},  {"nl", "Dutch"},      {"pl", "Polish"},
        {"pt", "Portuguese"}, {"ru", "Russian"}, {"tr", "Turkish"},    {"zh", "Chinese"},
    };
    // Without a '-' the whole tag is used. The comparison is case-sensitive, so tags should
    // already be normalised: "pt-BR" finds "Portuguese" but "PT" gives "Unknown".
    std::string_view language = tag.substr(0, tag.find('-'));
    for (const auto& [code, name] : names) {
        if (code == language) {
            return name;
        }
    }
    return "Unknown";
}

}  // namespace rv
