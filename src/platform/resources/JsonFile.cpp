#include "platform/resources/JsonFile.h"

#include "platform/core/Log.h"
#include "platform/resources/Assets.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace rv {
namespace {

// Finds values in text that the JSON parser has already accepted, so it can
// be lenient: it only needs to step over strings, scalars and nesting.
class Locator {
public:
    explicit Locator(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            pos_ = 3;
        }
    }

    // Offset of the value at the pointer's segments, or of the deepest one found.
    size_t Find(const std::vector<std::string>& segments) {
        SkipSpace();
        for (const std::string& segment : segments) {
            size_t child = 0;
            if (!Child(segment, child)) {
                break;
            }
            pos_ = child;
        }
        return std::min(pos_, text_.size());
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++pos_;
        }
    }

    // Reads a string at pos_, decoding the escapes that keys can carry.
    std::string ReadString() {
        std::string out;
        ++pos_;  // opening quote
        while (!AtEnd() && Peek() != '"') {
            char c = text_[pos_++];
            if (c != '\\' || AtEnd()) {
                out += c;
                continue;
            }
            char e = text_[pos_++];
            switch (e) {
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    AppendCodePoint(out);
                    break;
                default:
                    out += e;
                    break;
            }
        }
        ++pos_;  // closing quote
        return out;
    }

    unsigned ReadHex4() {
        unsigned value = 0;
        if (pos_ + 4 <= text_.size()) {
            std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
            pos_ += 4;
        }
        return value;
    }

    void AppendCodePoint(std::string& out) {
        unsigned cp = ReadHex4();
        if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            unsigned low = ReadHex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Steps over one value of any kind, nested ones included, without recursion.
    void SkipValue() {
        int depth = 0;
        do {
            SkipSpace();
            char c = Peek();
            if (c == '"') {
                ReadString();
            } else if (c == '{' || c == '[') {
                ++depth;
                ++pos_;
            } else if (c == '}' || c == ']') {
                --depth;
                ++pos_;
            } else if (c == ',' || c == ':') {
                ++pos_;
            } else {
                while (!AtEnd() &&
                       std::string_view(",:]} \t\r\n").find(Peek()) == std::string_view::npos) {
                    ++pos_;
                }
            }
        } while (depth > 0 && !AtEnd());
    }

    // With pos_ on a container, finds the offset of the member or element
    // named by segment. For a repeated key the last one counts, as in parsing.
    bool Child(const std::string& segment, size_t& found) {
        SkipSpace();
        char open = Peek();
        if (open != '{' && open != '[') {
            return false;
        }
        const size_t start = pos_;
        size_t wantIndex = 0;
        if (open == '[') {
            auto [p, ec] =
                std::from_chars(segment.data(), segment.data() + segment.size(), wantIndex);
            if (ec != std::errc() || p != segment.data() + segment.size()) {
                return false;
            }
        }
        bool matched = false;
        ++pos_;
        for (size_t index = 0;; ++index) {
            SkipSpace();
            if (AtEnd() || Peek() == '}' || Peek() == ']') {
                break;
            }
            bool isMatch = false;
            if (open == '{') {
                isMatch = ReadString() == segment;
                SkipSpace();
                ++pos_;  // ':'
                SkipSpace();
            } else {
                isMatch = index == wantIndex;
            }
            if (isMatch) {
                found = pos_;
                matched = true;
                if (open == '[') {
                    break;
                }
            }
            SkipValue();
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
            }
        }
        if (!matched) {
            pos_ = start;
        }
        return matched;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// Splits a JSON pointer into its unescaped segments ("~1" is '/', "~0" is '~').
std::vector<std::string> Segments(std::string_view pointer) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < pointer.size() && pointer[at] == '/') {
        size_t end = pointer.find('/', at + 1);
        std::string_view raw = pointer.substr(
            at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
        std::string segment;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '~' && i + 1 < raw.size()) {
                segment += raw[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                segment += raw[i];
            }
        }
        out.push_back(std::move(segment));
        if (end == std::string_view::npos) {
            break;
        }
        at = end;
    }
    return out;
}

// The parser's message without its own prefix and position, which we print
// in our form.
std::string ParserProblem(std::string what) {
    if (what.starts_with("[json.exception.")) {
        size_t close = what.find("] ");
        if (close != std::string::npos) {
            what.erase(0, close + 2);
        }
    }
    if (what.starts_with("parse error at line ")) {
        size_t colon = what.find(": ");
        if (colon != std::string::npos) {
            what.erase(0, colon + 2);
        }
    }
    // The parser quotes everything since the last token, and a number that
    // overflows whole, either of which can be most of the file: keep the
    // start of it.
    constexpr size_t kMaxQuoted = 40;
    for (std::string_view marker : {"last read: '", "parsing '"}) {
        const size_t quoted = what.find(marker);
        const size_t start = quoted + marker.size();
        if (quoted != std::string::npos && what.size() > start + kMaxQuoted + 1) {
            what.resize(start + kMaxQuoted);
            what += "...'";
            break;
        }
    }
    return what;
}

// Offset of the first bracket that opens a level deeper than kMaxDepth, or
// npos. Checked before parsing: printing a value in a message recurses once
// per level, so an absurd nesting must never reach the parsed tree.
size_t TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > JsonFile::kMaxDepth) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool JsonFile::Parse(std::string name, std::string text, std::string& error) {
    name_ = std::move(name);
    text_ = std::move(text);
    root_ = nullptr;
    if (size_t deep = TooDeepAt(text_); deep != std::string_view::npos) {
        error = Str(WhereOffset(deep), ": nested deeper than ", kMaxDepth, " levels");
        return false;
    }
    try {
        root_ = nlohmann::json::parse(text_);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // byte counts from 1 and may sit one past the end at an early end of input.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        error = Str(WhereOffset(offset), ": ", ParserProblem(e.what()));
    } catch (const nlohmann::json::exception& e) {
        // Number overflows carry no position, only the literal: find it.
        std::string what = e.what();
        size_t open = what.find("parsing '");
        size_t close = open == std::string::npos ? open : what.find('\'', open + 9);
        size_t at = close == std::string::npos
                        ? std::string::npos
                        : text_.find(what.substr(open + 9, close - open - 9));
        error = Str(at == std::string::npos ? name_ : WhereOffset(at), ": ", ParserProblem(what));
    } catch (const std::exception& e) {
        // Anything else the library throws (it should not) still ends here.
        error = Str(name_, ": cannot parse: ", e.what());
    }
    return false;
}

bool JsonFile::LoadAsset(std::string_view relative, std::string& error) {
    std::string text;
    if (!Assets::ReadText(relative, text, error)) {
        return false;
    }
    return Parse(Assets::Path(relative).string(), std::move(text), error);
}

std::string JsonFile::Where(std::string_view pointer) const {
    return WhereOffset(Locator(text_).Find(Segments(pointer)));
}

std::string JsonFile::WhereOffset(size_t offset) const {
    offset = std::min(offset, text_.size());
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text_[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return Str(name_, ":", line, ":", offset - lineStart + 1);
}

}  // namespace rv
