// A language file: the table holds exactly the entries the line format gives
// (a msgid line, a msgstr line, then any other line), however the lines end;
// a key defined twice stops the reading; text that is not UTF-8 leaves the
// loaded table as it was; a lookup gives the text with "*" as a line break,
// or the key when the text is empty.
#include "FuzzCheck.h"

#include "presentation/TextManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

using rv::fuzz::Require;
using Table = rv::TextManager::Table;

constexpr std::string_view kKey = "msgid \"";
constexpr std::string_view kText = "msgstr \"";
const std::string kSentinelKey = "\x01kept";

std::filesystem::path gFile;

// Lines as the format splits them: CR, LF and CRLF each end one; what follows
// the last line end is a line when it is not empty.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

std::string Joined(const std::vector<std::string_view>& lines, std::string_view end) {
    std::string out;
    for (std::string_view line : lines) {
        out.append(line);
        out.append(end);
    }
    return out;
}

struct Expected {
    Table table;
    bool whole = true;
};

// The entries the format promises, read the plain way: a prefixed line with
// something after its quote sets the key or the text; any other line adds a
// pending pair, and a key already present stops everything.
Expected Entries(std::string_view text, Table table) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::optional<std::string> key;
    std::optional<std::string> value;
    for (std::string_view line : Lines(text)) {
        if (line.size() > kKey.size() && line.starts_with(kKey)) {
            key = std::string(line.substr(kKey.size(), line.size() - kKey.size() - 1));
        } else if (line.size() > kText.size() && line.starts_with(kText)) {
            value = std::string(line.substr(kText.size(), line.size() - kText.size() - 1));
        } else if (key && value) {
            if (table.contains(*key)) {
                return {std::move(table), false};
            }
            table.emplace(*key, *value);
            key.reset();
            value.reset();
        }
    }
    return {std::move(table), true};
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80   ? 1
                              : lead < 0xC2 ? 0
                              : lead < 0xE0 ? 2
                              : lead < 0xF0 ? 3
                              : lead < 0xF5 ? 4
                                            : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

void CheckReading(std::string_view text) {
    const Table start = {{kSentinelKey, "kept"}};
    Table table = start;
    const bool whole = rv::TextManager::ReadEntries(text, "text_FZ.po", table);
    const Expected expected = Entries(text, start);
    Require(whole == expected.whole, "reading stops exactly at a key defined twice");
    Require(table == expected.table,
            "the table holds the entries the lines give, and the old ones");
    for (const auto& [key, value] : table) {
        Require(key.find_first_of("\r\n") == std::string::npos &&
                    value.find_first_of("\r\n") == std::string::npos,
                "no key or text holds a line end");
    }

    // The same lines ended another way read the same; one way per input keeps
    // the harness fast, and the fuzzer tries them all.
    const std::string_view ends[] = {"\n", "\r\n", "\r"};
    Table again = start;
    const bool wholeAgain = rv::TextManager::ReadEntries(Joined(Lines(text), ends[text.size() % 3]),
                                                         "text_FZ.po", again);
    Require(wholeAgain == whole && again == table, "line ends do not change the entries");

    // One more blank line can only complete the last entry.
    Table longer = start;
    const bool wholeLonger =
        rv::TextManager::ReadEntries(std::string(text) + "\n\n", "text_FZ.po", longer);
    if (!whole) {
        Require(!wholeLonger && longer == table, "a reading stopped early ends the same");
    }
    Require(longer.size() <= table.size() + 1,
            "a blank line at the end adds at most the last entry");
    for (const auto& [key, value] : table) {
        const auto found = longer.find(key);
        Require(found != longer.end() && found->second == value,
                "a blank line at the end keeps every entry");
    }
}

void CheckLoading(std::string_view text) {
    {
        std::ofstream out(gFile, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        Require(static_cast<bool>(out), "the file is written:", gFile.string());
    }
    const rv::TextManager::Table* before = rv::TextManager::table();
    const std::optional<Table> kept = before ? std::optional<Table>(*before) : std::nullopt;
    const bool loaded = rv::TextManager::LoadLanguage("text_FZ");
    const rv::TextManager::Table* after = rv::TextManager::table();
    if (!IsUtf8(text)) {
        Require(!loaded, "text that is not UTF-8 does not load");
        Require(kept ? after && *after == *kept : after == nullptr,
                "text that is not UTF-8 keeps the table loaded before");
        return;
    }
    const Expected expected = Entries(text, {});
    Require(after != nullptr && *after == expected.table && loaded == expected.whole,
            "UTF-8 text loads the entries its lines give");
    for (const auto& [key, value] : *after) {
        std::string shown = value.empty() ? key : value;
        if (!value.empty()) {
            std::replace(shown.begin(), shown.end(), '*', '\n');
        }
        Require(rv::TextManager::GetText(key) == shown,
                "a lookup shows the text with line breaks, or the key when it is empty");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rv::fuzz::Quiet();
    // The game finds language files under its assets: a folder of our own.
    std::string folder = (std::filesystem::temp_directory_path() / "rv-fuzz-lang-XXXXXX").string();
    Require(::mkdtemp(folder.data()) != nullptr, "a temporary folder:", folder);
    std::filesystem::create_directory(std::filesystem::path(folder) / "Languages");
    gFile = std::filesystem::path(folder) / "Languages" / "text_FZ.po";
    ::setenv("RARAVEDU_ASSETS", folder.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(gFile.parent_path().parent_path()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = rv::fuzz::Text(data, size);
    CheckReading(text);
    CheckLoading(text);
    return 0;
}
