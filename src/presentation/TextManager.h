// The process-wide table of localised texts (key -> text), loaded from one of
// the three language files "Languages/text_BR.po", "text_ES.po" and
// "text_US.po" under assets/. The first TextManager created chooses the
// language and survives scene loads; later ones destroy themselves.
//
// File format, one entry per pair of lines (any of LF, CR or CRLF ends a
// line):
//   msgid "key"        the rest of the line without its last character
//   msgstr "text"      (normally the closing quote), taken verbatim
//   <any other line>   closes the entry: a pending key and text are added
// Only a line's first characters count, so an indented line is an "other"
// line; continuation lines are not joined; the last entry needs some line
// after its text line. A "*" in a text stands for a line break.
#pragma once

#include "platform/scene/Component.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rv {

class TextManager : public Component {
public:
    using Table = std::unordered_map<std::string, std::string>;

    bool autoSetar = true;      // choose the language from the device's at creation
    bool usarIngles = false;    // then load the US English table
    bool usarEspanhol = false;  // then load the Spanish table (wins over both)

    void Awake() override;

    // The text of `key` with each "*" as a line feed; the key itself when
    // there is no table, the key is absent or its text is empty.
    [[nodiscard]] static std::string GetText(std::string_view key);
    // Loads "Languages/<filename>.po" into the table; true when loaded. No
    // name drops the table. A missing or unreadable file, or one that is not
    // UTF-8, keeps the table as it was. A key defined twice stops the load
    // at the second one (the entries before it stay) and returns false.
    static bool LoadLanguage(std::optional<std::string_view> filename);
    // "BR" loads text_BR, "ES" text_ES, any other code text_US; the code is
    // kept, unchanged, in GameManager::idiom. For a language switch.
    static void SetarIdioma(std::string_view codigo);
    // Chooses by the device language: Portuguese BR, Spanish ES, else US.
    void AutoSetarIdioma();

    // The code the device language gives: "BR", "ES" or "US".
    [[nodiscard]] static std::string_view CodeForLanguageName(std::string_view languageName);
    // The device language a game code stands for on the command line
    // ("BR" -> "pt-BR", "es" -> "es-ES", "us" -> "en-US"); anything else as given.
    [[nodiscard]] static std::string DeviceLanguageForCode(std::string_view code);

    // Reads the entries of one file's text into `table`. `source` names the
    // file in problems, which go to the log as source:line:column. False when
    // a duplicate key stopped the reading.
    static bool ReadEntries(std::string_view text, std::string_view source, Table& table);

    // The table, or null before the first load (and after a load with no name).
    [[nodiscard]] static const Table* table();
    static void ResetForTests();

private:
    static inline std::optional<Table> textTable;
};

}  // namespace rv
