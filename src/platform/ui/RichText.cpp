/*
 * Splits marked-up text into runs, each a stretch of characters sharing one style. ParseRichText
 * either returns the whole text as a single run or hands it to Parser, which walks the code points
 * once. Open tags live in a bold counter and in stacks of colours and sizes, and each plain
 * character takes the style those give at that moment. A '<' counts as a tag only when the whole
 * tag was read and applied; otherwise it falls through as an ordinary character. ParseColor serves
 * the colour tag and is also open to callers outside.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <charconv>

namespace rv {
namespace {

// Longest tag we look for; a '>' further away is not a tag's end.
constexpr size_t kMaxTagLength = 48;

struct NamedColor {
    std::string_view name;
    uint32_t rgba;
};

// Packed as 0xRRGGBBAA, the layout FromRgba unpacks. ParseColor searches it from the front,
// ignoring case.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFFFF},    {"black", 0x000000FF},     {"blue", 0x0000FFFF},
    {"brown", 0xA52A2AFF},   {"cyan", 0x00FFFFFF},      {"darkblue", 0x0000A0FF},
    {"fuchsia", 0xFF00FFFF}, {"green", 0x008000FF},     {"grey", 0x808080FF},
    {"gray", 0x808080FF},    {"lightblue", 0xADD8E6FF}, {"lime", 0x00FF00FF},
    {"magenta", 0xFF00FFFF}, {"maroon", 0x800000FF},    {"navy", 0x000080FF},
    {"olive", 0x808000FF},   {"orange", 0xFFA500FF},    {"purple", 0x800080FF},
    {"red", 0xFF0000FF},     {"silver", 0xC0C0C0FF},    {"teal", 0x008080FF},
    {"white", 0xFFFFFFFF},   {"yellow", 0xFFFF00FF},
};

// Maps each byte to 0..1, red in the top byte: 0xFFA500FF gives 1, 165/255 (about 0.647), 0 and 1.
Color FromRgba(uint32_t v) {
    return {static_cast<float>((v >> 24) & 0xFF) / 255.0f,
            static_cast<float>((v >> 16) & 0xFF) / 255.0f,
            static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view StripQuotes(std::string_view v) {
    // The length check stops a lone quote from serving as both ends of a pair. A mismatched pair
    // comes back unchanged and then fails as a value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

bool ParseSize(std::string_view text, float& out) {
    text = StripQuotes(text);
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must use up the whole text, so "12px" is refused at the 'p'. Writing !(v > 0)
    // turns away NaN along with zero and negatives, and infinity fails the upper bound.
    if (ec != std::errc() || end != text.data() + text.size() || !(v > 0) || v > 2000) {
        return false;
    }
    out = v;
    return true;
}

// Tag text between '<' and '>' as plain ASCII, or empty when it holds anything else.
std::string AsciiTag(std::u32string_view body) {
    std::string out;
    out.reserve(body.size());
    for (char32_t c : body) {
        // Past this check the cast to char loses nothing. One foreign character empties the whole
        // result, which TryTag takes as no tag; "<>" ends the same way.
        if (c < 0x20 || c > 0x7E) {
            return {};
        }
        out += static_cast<char>(c);
    }
    return out;
}

class Parser {
public:
    explicit Parser(std::u32string_view text) : text_(text) {}

    // Each turn either skips a whole applied tag or appends one character, so the index moves
    // forward every time and the loop ends.
    std::vector<RichTextRun> Run() {
        size_t i = 0;
        while (i < text_.size()) {
            if (text_[i] == U'<') {
                const size_t used = TryTag(i);
                if (used > 0) {
                    i += used;
                    continue;
                }
            }
            Append(text_[i]);
            ++i;
        }
        // Moves the runs out, so a Parser is good for one Run.
        return std::move(runs_);
    }

private:
    // The innermost open tag wins for colour and size, being the last on its stack. With none open
    // the defaults stay, and a size of 0 leaves the choice to the element.
    RichTextStyle Current() const {
        RichTextStyle s;
        s.bold = bold_ > 0;
        if (!colors_.empty()) {
            s.hasColor = true;
            s.color = colors_.back();
        }
        if (!sizes_.empty()) {
            s.size = sizes_.back();
        }
        return s;
    }

    void Append(char32_t c) {
        const RichTextStyle style = Current();
        // A run starts only when a character arrives in a new style, so tags alone make no run:
        // "a<b></b>c" gives the single run "ac".
        if (runs_.empty() || !(runs_.back().style == style)) {
            runs_.push_back({{}, style});
        }
        runs_.back().text.push_back(c);
    }

    // Applies the tag starting at `at`; the characters used, or 0 when it is no tag.
    size_t TryTag(size_t at) {
        // The limit counts both brackets, so the longest tag is 48 characters. The scan also stops
        // at a second '<': in "1 < 2 <b>" the first '<' becomes text and the second is tried by
        // itself.
        const size_t limit = std::min(text_.size(), at + kMaxTagLength);
        size_t close = at + 1;
        while (close < limit && text_[close] != U'>' && text_[close] != U'<') {
            ++close;
        }
        // The limit has to be tested first, since it can equal the text's size and text_[close]
        // would then read past the end.
        if (close >= limit || text_[close] != U'>') {
            return 0;
        }
        const std::string tag = AsciiTag(text_.substr(at + 1, close - at - 1));
        if (tag.empty() || !Apply(tag)) {
            return 0;
        }
        // Counts both brackets: "<b>" at 5 closes at 7 and uses 3 characters.
        return close - at + 1;
    }

    // Every path that returns false leaves the counter and stacks as they were, so a refused tag
    // can be shown as text without affecting what follows.
    bool Apply(std::string_view tag) {
        if (EqualsIgnoreCase(tag, "b")) {
            ++bold_;
            return true;
        }
        // A closing tag with nothing of its kind open is shown as text.
        if (EqualsIgnoreCase(tag, "/b")) {
            if (bold_ == 0) {
                return false;
            }
            --bold_;
            return true;
        }
        if (EqualsIgnoreCase(tag, "/color")) {
            if (colors_.empty()) {
                return false;
            }
            // Each closing tag touches only its own kind, so tags may overlap: in
            // "<b><color=red>x</b>y" the y is still red but no longer bold.
            colors_.pop_back();
            return true;
        }
        if (EqualsIgnoreCase(tag, "/size")) {
            if (sizes_.empty()) {
                return false;
            }
            sizes_.pop_back();
            return true;
        }
        // Splits at the first '=' and trims nothing, so "color = red" is refused because its name
        // ends in a space.
        const size_t eq = tag.find('=');
        if (eq == std::string_view::npos) {
            return false;
        }
        const std::string_view name = tag.substr(0, eq);
        const std::string_view value = tag.substr(eq + 1);
        if (EqualsIgnoreCase(name, "color")) {
            Color c;
            // Quotes come off here because ParseColor does not strip them, while ParseSize does so
            // itself.
            if (!ParseColor(StripQuotes(value), c)) {
                return false;
            }
            colors_.push_back(c);
            return true;
        }
        if (EqualsIgnoreCase(name, "size")) {
            float s = 0;
            if (!ParseSize(value, s)) {
                return false;
            }
            sizes_.push_back(s);
            return true;
        }
        return false;
    }

    std::u32string_view text_;
    std::vector<RichTextRun> runs_;
    int bold_ = 0;
    std::vector<Color> colors_;
    std::vector<float> sizes_;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = Lower(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

bool ParseColor(std::string_view text, Color& out) {
    if (!text.empty() && text[0] == '#') {
        const std::string_view hex = text.substr(1);
        // Checked before the loop so that at most eight digits, exactly 32 bits, are shifted into
        // v.
        if (hex.size() != 6 && hex.size() != 8) {
            return false;
        }
        uint32_t v = 0;
        for (char c : hex) {
            const int d = HexDigit(c);
            if (d < 0) {
                return false;
            }
            v = (v << 4) | static_cast<uint32_t>(d);
        }
        if (hex.size() == 6) {
            // Six digits carry no alpha, so an opaque one is added: "#FF8000" becomes 0xFF8000FF.
            v = (v << 8) | 0xFF;
        }
        out = FromRgba(v);
        return true;
    }
    for (const NamedColor& n : kNamedColors) {
        if (EqualsIgnoreCase(text, n.name)) {
            out = FromRgba(n.rgba);
            return true;
        }
    }
    return false;
}

std::vector<RichTextRun> ParseRichText(std::u32string_view text, bool markup) {
    if (!markup) {
        // Gives no runs rather than one empty run, as Parser does for empty text.
        if (text.empty()) {
            return {};
        }
        return {RichTextRun{std::u32string(text), {}}};
    }
    return Parser(text).Run();
}

}  // namespace rv
