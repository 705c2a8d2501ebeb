/*
 * Finds the regular and bold font files, loads them on the first call to Face and hands out
 * pointers to fonts it keeps owning. Face calls EnsureLoaded, which runs Load for each face; Load
 * takes the paths from UseFiles or asks Locate to search, and logs the outcome. They share the one
 * State behind S(). UseFiles only records paths and clears searched, so loading waits for the next
 * Face.
 */
#include "platform/ui/FontLibrary.h"

#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace rv {
namespace {

constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
constexpr const char* kSystemDir = "/usr/share/fonts/truetype/dejavu";

struct State {
    bool searched = false;
    std::filesystem::path regularFile, boldFile;  // given by UseFiles
    std::unique_ptr<Font> regular, bold;
    // Faces replaced by UseFiles, held until the program ends.
    std::vector<std::unique_ptr<Font>> retired;
    int generation = 0;
};

State& S() {
    static State s;
    return s;
}

bool IsFontFile(const std::filesystem::path& p) {
    std::error_code ec;
    if (p.empty() || !std::filesystem::is_regular_file(p, ec)) {
        return false;
    }
    std::string ext = p.extension().string();
    // Lowercases ASCII letters so that an extension such as .TTF passes as well.
    for (char& c : ext) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// What fontconfig picks for a fixed pattern; empty when it is unavailable.
std::filesystem::path FcMatch(bool bold) {
#if defined(__ANDROID__)
    (void)bold;
    return {};
#else
    const char* command = bold ? "fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null"
                               : "fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null";
    FILE* pipe = popen(command, "r");
    if (!pipe) {
        return {};
    }
    std::string out;
    char buf[512];
    size_t n = 0;
    // Reading stops once 4096 bytes are held, so unexpected output cannot grow the string without
    // limit.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0 && out.size() < 4096) {
        out.append(buf, n);
    }
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    // If fc-match is not installed, out stays empty and IsFontFile rejects the empty path.
    return IsFontFile(out) ? std::filesystem::path(out) : std::filesystem::path{};
#endif
}

std::filesystem::path Locate(bool bold, std::vector<std::string>& tried) {
    const char* file = bold ? kBoldFile : kRegularFile;
    if (const char* dir = std::getenv("RARAVEDU_FONT_DIR"); dir && *dir) {
        std::filesystem::path p = std::filesystem::path(dir) / file;
        // Each place is recorded before it is checked, so the log in Load can name those that
        // failed.
        tried.push_back(p.string());
        if (IsFontFile(p)) {
            return p;
        }
    }
    std::filesystem::path system = std::filesystem::path(kSystemDir) / file;
    tried.push_back(system.string());
    if (IsFontFile(system)) {
        return system;
    }
    tried.emplace_back("fc-match");
    return FcMatch(bold);
}

std::unique_ptr<Font> Load(bool bold) {
    State& s = S();
    const std::filesystem::path& given = bold ? s.boldFile : s.regularFile;
    std::vector<std::string> tried;
    std::filesystem::path file;
    // One path from UseFiles is enough to switch off the search for both faces. With only a
    // regular file given, the bold path is empty, Load returns null and Face falls back to the
    // regular face.
    if (!s.regularFile.empty() || !s.boldFile.empty()) {
        tried.push_back(given.string());
        file = IsFontFile(given) ? given : std::filesystem::path{};
    } else {
        file = Locate(bold, tried);
    }
    std::unique_ptr<Font> font = file.empty() ? nullptr : Font::FromFile(file);
    if (font) {
        Log("UI: ", bold ? "bold" : "regular", " font ", file.string());
        return font;
    }
    std::string where;
    for (const std::string& t : tried) {
        where += where.empty() ? t : ", " + t;
    }
    if (bold) {
        LogWarning("UI: no bold font found (tried ", where, "); bold text uses the regular face");
    } else {
        LogError("UI: no font found (tried ", where,
                 "); texts will not be drawn. Install fonts-dejavu-core or set RARAVEDU_FONT_DIR");
    }
    return nullptr;
}

void EnsureLoaded() {
    State& s = S();
    if (s.searched) {
        return;
    }
    // Set before loading so that a failure counts as searched too; otherwise each Face call would
    // search and log again.
    s.searched = true;
    s.regular = Load(false);
    // Without a regular face the bold one is not looked for, and Face returns null for both.
    if (s.regular) {
        s.bold = Load(true);
    }
}

}  // namespace

Font* FontLibrary::Face(bool bold) {
    EnsureLoaded();
    State& s = S();
    if (bold && s.bold) {
        return s.bold.get();
    }
    return s.regular.get();
}

void FontLibrary::UseFiles(const std::filesystem::path& regular,
                           const std::filesystem::path& bold) {
    State& s = S();
    if (s.regular) {
        s.retired.push_back(std::move(s.regular));
    }
    if (s.bold) {
        s.retired.push_back(std::move(s.bold));
    }
    s.regularFile = regular;
    s.boldFile = bold;
    s.searched = false;
    // Goes up on each call, even with unchanged paths, because the next Face loads new Font
    // objects.
    ++s.generation;
}

int FontLibrary::Generation() {
    return S().generation;
}

}  // namespace rv
