// The device's language as a tag of the form "pt-BR": a lower-case language,
// optionally a title-case script ("zh-Hant-TW") and an upper-case region
// (two letters or three digits, "es-419").
//
// On desktop the language comes from the POSIX locale variables: the first
// non-empty of LC_ALL, LC_MESSAGES and LANG. "C", "POSIX" or an unreadable
// value give kDefaultLanguage.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

inline constexpr std::string_view kDefaultLanguage = "en";

// "pt_BR.UTF-8" -> "pt-BR", "es_ES@euro" -> "es-ES", "de" -> "de";
// "C", "POSIX", "" and malformed values -> nullopt.
[[nodiscard]] std::optional<std::string> LanguageFromLocale(std::string_view locale);
// "pt-br", "PT_BR" -> "pt-BR"; nullopt when it is not a language tag.
[[nodiscard]] std::optional<std::string> NormaliseLanguageTag(std::string_view tag);

// Reads a variable by name, nullptr when unset (std::getenv in the game).
using EnvironmentLookup = std::function<const char*(const char*)>;
[[nodiscard]] std::string DetectDeviceLanguage(const EnvironmentLookup& lookup);
[[nodiscard]] std::string DetectDeviceLanguage();

// English name of a tag's language ("pt-BR" -> "Portuguese"); "Unknown"
// for languages the game has no name for.
[[nodiscard]] std::string_view LanguageName(std::string_view tag);

}  // namespace rv
