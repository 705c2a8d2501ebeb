/*
 * Finds the text for a key in one static table that a language file fills. A load reads the file,
 * checks that it is UTF-8, and then clears and refills the table through a line-by-line parser.
 * The language can come from the device or from a code, and both ways end in LoadLanguage and
 * record the code in GameManager::idiom. GameManager::textManager lets the first component to wake
 * do the set-up and makes later ones remove themselves. Lookups work without a table and then give
 * back the key.
 */
#include "presentation/TextManager.h"

#include "platform/app/Application.h"
#include "platform/app/DeviceLanguage.h"
#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Utf8.h"
#include "progress/GameManager.h"

#include <algorithm>
#include <cctype>

namespace rv {
namespace {

constexpr std::string_view kKeyPrefix = "msgid \"";
constexpr std::string_view kTextPrefix = "msgstr \"";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // toupper is undefined for negative values other than EOF, and a plain char may be
        // negative for non-ASCII bytes, hence the cast to unsigned char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Calls `line(text, number)` for each line; the text after the last line end
// is a line only when it is not empty.
template <typename OnLine>
bool ForEachLine(std::string_view text, OnLine line) {
    int number = 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            return line(text.substr(start), number);
        }
        if (!line(text.substr(start, end - start), number)) {
            return false;
        }
        // Steps over CRLF as one line end, so it does not produce an extra empty line. In "a\r\nb"
        // the end is at 1 and the next line starts at 3.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        ++number;
    }
    return true;
}

// Line and column (in bytes, from 1) of a byte offset, for problems.
std::string Position(std::string_view text, size_t offset) {
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        // A CR directly before an LF is not counted, because the LF that follows counts for both.
        // For "ab\ncd" and offset 4, the line start becomes 3 and the result is "2:2".
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return Str(line, ":", offset - lineStart + 1);
}

size_t FirstBadUtf8(std::string_view text) {
    // Decoding replaces each bad byte, so a text that does not survive the
    // round trip unchanged is not UTF-8; the first difference is the culprit.
    std::string again;
    for (char32_t c : DecodeUtf8(text)) {
        AppendUtf8(again, c);
    }
    if (again == text) {
        return std::string_view::npos;
    }
    // The four-iterator form stops at the end of the shorter range, which matters because a
    // replacement may differ in length from the bytes it replaces.
    auto [a, b] = std::mismatch(text.begin(), text.end(), again.begin(), again.end());
    return static_cast<size_t>(a - text.begin());
}

}  // namespace

bool TextManager::ReadEntries(std::string_view text, std::string_view source, Table& table) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // The pending halves of an entry outlive a single line. A line that is neither half leaves a
    // lone key or text pending, so a comment between msgid and msgstr does not part them.
    std::optional<std::string> key;
    std::optional<std::string> value;
    int keyLine = 0;
    // The rest of a msgid/msgstr line without its last character, or none
    // when nothing follows the opening quote.
    auto rest = [source](std::string_view line, size_t prefix, int number,
                         std::optional<std::string>& out) {
        std::string_view tail = line.substr(prefix);
        if (tail.empty()) {
            LogWarning("[TextManager] ", source, ":", number, ":", prefix + 1,
                       ": nothing after the opening quote; line ignored");
            return false;
        }
        if (tail.back() != '"') {
            LogWarning("[TextManager] ", source, ":", number, ":", line.size(),
                       ": line does not end in a quote; its last character is dropped");
        }
        out = std::string(tail.substr(0, tail.size() - 1));
        return true;
    };
    return ForEachLine(text, [&](std::string_view line, int number) {
        // A msgid line with nothing after its quote fails in rest and falls through to the checks
        // below, where it can close a pending entry like any other line. A second msgid before
        // that point replaces the pending key.
        if (line.starts_with(kKeyPrefix) && rest(line, kKeyPrefix.size(), number, key)) {
            keyLine = number;
            return true;
        }
        if (line.starts_with(kTextPrefix) && rest(line, kTextPrefix.size(), number, value)) {
            return true;
        }
        if (key && value) {
            // emplace leaves an existing entry alone, so the first text of a repeated key is the
            // one kept. Returning false makes ForEachLine stop, and ReadEntries passes that false
            // on.
            if (!table.emplace(*key, *value).second) {
                LogError("[TextManager] ", source, ":", keyLine, ":1: key \"", *key,
                         "\" is defined twice; the rest of the file is not read");
                return false;
            }
            key.reset();
            value.reset();
        }
        return true;
    });
}

bool TextManager::LoadLanguage(std::optional<std::string_view> filename) {
    // Dropping the table returns false although nothing failed, since no language was loaded.
    if (!filename) {
        Log("[TextManager] loading default language.");
        textTable.reset();
        return false;
    }
    const std::string path = Str("Languages/", *filename, ".po");
    std::string text;
    std::string error;
    if (!Assets::ReadText(path, text, error)) {
        LogError("[TextManager] ", path, " file not found.");
        LogError("[TextManager] ", error);
        return false;
    }
    // This check has to come before the table is cleared, because a refused file must leave the
    // current texts in place.
    if (size_t bad = FirstBadUtf8(text); bad != std::string::npos) {
        LogError("[TextManager] ", path, ":", Position(text, bad),
                 ": not UTF-8 text; keeping the texts loaded before");
        return false;
    }
    Log("[TextManager] loading: ", path);
    if (!textTable) {
        textTable.emplace();
    }
    // Clearing first keeps keys of the previous language from showing through where the new file
    // lacks them, and from being taken for duplicates.
    textTable->clear();
    const bool whole = ReadEntries(text, path, *textTable);
    if (textTable->empty()) {
        LogWarning("[TextManager] ", path, ": no entries; every key shows as itself");
    }
    return whole;
}

std::string TextManager::GetText(std::string_view key) {
    if (textTable) {
        // The map is searched with its own key type, so the view is copied into a string first.
        auto it = textTable->find(std::string(key));
        if (it != textTable->end() && !it->second.empty()) {
            std::string out = it->second;
            // The stars are replaced in a copy, so the table keeps the text as written in the
            // file. "One*Two" comes back as two lines.
            std::replace(out.begin(), out.end(), '*', '\n');
            return out;
        }
    }
    return std::string(key);
}

// The comparison is exact and case-sensitive. The results are views of string literals, so they do
// not depend on the argument's lifetime.
std::string_view TextManager::CodeForLanguageName(std::string_view languageName) {
    if (languageName == "Portuguese") {
        return "BR";
    }
    if (languageName == "Spanish") {
        return "ES";
    }
    return "US";
}

std::string TextManager::DeviceLanguageForCode(std::string_view code) {
    const std::string upper = Upper(code);
    if (upper == "BR") {
        return "pt-BR";
    }
    if (upper == "ES") {
        return "es-ES";
    }
    if (upper == "US") {
        return "en-US";
    }
    // The upper-case copy serves the comparisons alone; an unknown code goes back with its own
    // letter case.
    return std::string(code);
}

void TextManager::SetarIdioma(std::string_view codigo) {
    if (codigo == "BR") {
        LoadLanguage("text_BR");
    } else if (codigo == "ES") {
        LoadLanguage("text_ES");
    } else {
        LoadLanguage("text_US");
    }
    GameManager::idiom = std::string(codigo);
}

void TextManager::AutoSetarIdioma() {
    const Application* app = Application::Current();
    const std::string_view name = app ? app->LanguageName() : LanguageName(DetectDeviceLanguage());
    Log("LANGUAGE: ", name);
    const std::string_view code = CodeForLanguageName(name);
    // The string built here lives until the end of the full expression, so the view LoadLanguage
    // receives stays valid for the whole call.
    LoadLanguage(Str("text_", code));
    GameManager::idiom = std::string(code);
}

void TextManager::Awake() {
    if (GameManager::textManager) {
        gameObject()->scene()->Destroy(gameObject());
        Log("<<TEXTMAN>> DESTROIR : TextManager duplicado!");
        return;
    }
    // Set before any loading, so a TextManager that wakes later sees the flag and destroys its own
    // object.
    GameManager::textManager = true;
    gameObject()->scene()->DontDestroyOnLoad(gameObject());
    if (autoSetar) {
        AutoSetarIdioma();
    }
    // Each successful load replaces the whole table, so the order decides: Spanish overrides
    // English, and both override the device's choice.
    if (usarIngles) {
        LoadLanguage("text_US");
    }
    if (usarEspanhol) {
        LoadLanguage("text_ES");
    }
}

// The pointer refers to the static table itself, so a later load changes what it shows, and
// dropping the table leaves it dangling.
const TextManager::Table* TextManager::table() {
    return textTable ? &*textTable : nullptr;
}

void TextManager::ResetForTests() {
    textTable.reset();
}

}  // namespace rv
