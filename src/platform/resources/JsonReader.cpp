/*
 * Checks values of a parsed JSON document against what the caller expects and copies the good ones
 * out. The caller walks the document itself and carries a JSON pointer beside each value; the
 * pointer only locates and names a problem, it never looks the value up. All checks share one
 * error string: the first failure fills it, and from then on the checks and reads return false
 * without looking at their input. A caller can therefore chain many reads and test Ok once at the
 * end.
 */
#include "platform/resources/JsonReader.h"

#include "platform/core/Log.h"

#include <cmath>
#include <limits>

namespace rv {

// The raw pointer gives the position, its readable form the wording. A pointer to an absent field
// works too: Where falls back to the deepest part that exists.
void JsonReader::Fail(const std::string& pointer, std::string_view problem) {
    if (error_.empty()) {
        error_ = Str(file_.Where(pointer), ": ", Readable(pointer), " ", problem);
    }
}

// Checks names only: an allowed key that is absent is no problem here. Keys are visited in the
// sorted order nlohmann::json keeps, so with two unknown keys the reported one need not come first
// in the text.
bool JsonReader::Object(const nlohmann::json& value, const std::string& pointer,
                        std::initializer_list<std::string_view> allowed) {
    if (!Ok()) {
        return false;
    }
    if (!value.is_object()) {
        Fail(pointer, Str("must be an object, found ", value.type_name()));
        return false;
    }
    for (const auto& [key, member] : value.items()) {
        bool known = false;
        for (std::string_view name : allowed) {
            known = known || key == name;
        }
        if (!known) {
            std::string expected;
            for (std::string_view name : allowed) {
                expected += expected.empty() ? "" : ", ";
                expected += name;
            }
            // Child escapes the key, so a key containing a slash still counts as one step when
            // Where resolves it.
            Fail(Child(pointer, key),
                 Str("is not a known field (expected one of: ", expected, ")"));
            return false;
        }
    }
    return true;
}

bool JsonReader::Array(const nlohmann::json& value, const std::string& pointer, size_t minSize,
                       size_t maxSize) {
    if (!Ok()) {
        return false;
    }
    if (!value.is_array()) {
        Fail(pointer, Str("must be an array, found ", value.type_name()));
        return false;
    }
    // Both bounds are inclusive. The largest size_t as maxSize means no upper limit, and the
    // message then says "at least".
    if (value.size() < minSize || value.size() > maxSize) {
        std::string range = maxSize == std::numeric_limits<size_t>::max()
                                ? Str("at least ", minSize)
                                : Str(minSize, " to ", maxSize);
        Fail(pointer, Str("must hold ", range, " entries, found ", value.size()));
        return false;
    }
    return true;
}

// Gives nullptr for an absent key, after an earlier error, and for a value that is no object.
// Callers answer nullptr with Ok(), which is true for the absent key and false after an error. A
// non-object looks like one without the field, so check it with Object first.
const nlohmann::json* JsonReader::Member(const nlohmann::json& object, std::string_view key) const {
    if (!Ok() || !object.is_object()) {
        return nullptr;
    }
    auto it = object.find(key);
    return it != object.end() ? &*it : nullptr;
}

bool JsonReader::Int(const nlohmann::json& object, const std::string& pointer, std::string_view key,
                     int min, int max, int& out) {
    const nlohmann::json* value = Member(object, key);
    if (value == nullptr) {
        return Ok();
    }
    std::string at = Child(pointer, key);
    // Goes by how the number was written: 3 passes, 3.0 is stored as a floating-point value and is
    // refused.
    if (!value->is_number_integer()) {
        Fail(at, Str("must be a whole number, found ", Shown(*value)));
        return false;
    }
    bool inRange = false;
    long long number = 0;
    // The parser stores non-negative integers as unsigned. One above the long long maximum would
    // change its value in the cast: 18446744073709551615 would turn into -1 and could pass a min
    // of -1. So the limit is tested before the cast result is used.
    if (value->is_number_unsigned()) {
        auto u = value->get<unsigned long long>();
        inRange = u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        number = static_cast<long long>(u);
    } else {
        number = value->get<long long>();
        inRange = true;
    }
    if (!inRange || number < min || number > max) {
        std::string range = max == std::numeric_limits<int>::max() ? Str("at least ", min)
                                                                   : Str("from ", min, " to ", max);
        Fail(at, Str("must be ", range, ", found ", Shown(*value)));
        return false;
    }
    // The cast keeps the value, because number lies between min and max, which are ints
    // themselves.
    out = static_cast<int>(number);
    return true;
}

bool JsonReader::Float(const nlohmann::json& object, const std::string& pointer,
                       std::string_view key, float& out) {
    const nlohmann::json* value = Member(object, key);
    double wide = 0;
    // The lookup here tells absent from read: Double also returns true for an absent field and
    // leaves wide at 0, which would otherwise overwrite the caller's default.
    if (value == nullptr || !Double(object, pointer, key, wide)) {
        return value == nullptr ? Ok() : false;
    }
    const auto number = static_cast<float>(wide);
    if (!std::isfinite(number)) {  // finite as a double, too large for a float
        Fail(Child(pointer, key), Str("must be a finite number, found ", Shown(*value)));
        return false;
    }
    out = number;
    return true;
}

bool JsonReader::Double(const nlohmann::json& object, const std::string& pointer,
                        std::string_view key, double& out) {
    const nlohmann::json* value = Member(object, key);
    if (value == nullptr) {
        return Ok();
    }
    std::string at = Child(pointer, key);
    // Whole numbers pass as well, so 3 and 3.0 read the same.
    if (!value->is_number()) {
        Fail(at, Str("must be a number, found ", Shown(*value)));
        return false;
    }
    auto number = value->get<double>();
    if (!std::isfinite(number)) {
        Fail(at, Str("must be a finite number, found ", Shown(*value)));
        return false;
    }
    out = number;
    return true;
}

bool JsonReader::Bool(const nlohmann::json& object, const std::string& pointer,
                      std::string_view key, bool& out) {
    const nlohmann::json* value = Member(object, key);
    if (value == nullptr) {
        return Ok();
    }
    // Nothing is converted: 0, 1 and "true" are refused.
    if (!value->is_boolean()) {
        Fail(Child(pointer, key), Str("must be true or false, found ", Shown(*value)));
        return false;
    }
    out = value->get<bool>();
    return true;
}

bool JsonReader::String(const nlohmann::json& object, const std::string& pointer,
                        std::string_view key, std::string& out) {
    const nlohmann::json* value = Member(object, key);
    if (value == nullptr) {
        return Ok();
    }
    if (!value->is_string()) {
        Fail(Child(pointer, key), Str("must be a string, found ", Shown(*value)));
        return false;
    }
    out = value->get<std::string>();
    return true;
}

std::string JsonReader::Shown(const nlohmann::json& value) {
    // A message quotes the start of a value; a whole list would drown it.
    constexpr size_t kMaxShown = 40;
    // Tested before dump, which would write out the whole container just to have it cut.
    if ((value.is_array() || value.is_object()) && value.size() > kMaxShown) {
        return Str(value.type_name(), " of ", value.size(), " entries");
    }
    // The replace handler substitutes invalid UTF-8; the default one would throw while an error is
    // being reported.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > kMaxShown) {
        // Leaves room for the dots: 37 bytes and "..." make 40.
        text.resize(kMaxShown - 3);
        text += "...";
    }
    return text;
}

// Escapes the two characters with a meaning in JSON pointers: "a/b" below "/balls" becomes
// "/balls/a~1b". Going character by character keeps the tilde of an inserted "~1" from being
// escaped again.
std::string JsonReader::Child(const std::string& pointer, std::string_view key) {
    std::string out = pointer + "/";
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string JsonReader::Child(const std::string& pointer, size_t index) {
    return Str(pointer, "/", index);
}

std::string JsonReader::Readable(std::string_view pointer) {
    if (pointer.empty()) {
        return "the document";
    }
    std::string out;
    size_t at = 0;
    // at stands on the slash before the current segment. For "/balls/2/price" it takes the values
    // 0, 6 and 8, yielding "balls", "[2]" and ".price".
    while (at < pointer.size()) {
        size_t end = pointer.find('/', at + 1);
        std::string_view segment = pointer.substr(
            at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
        bool index =
            !segment.empty() && segment.find_first_not_of("0123456789") == std::string_view::npos;
        // A misspelt key can be any length; its start is enough to find it.
        constexpr size_t kMaxSegment = 40;
        std::string shown(segment.substr(0, kMaxSegment));
        if (segment.size() > kMaxSegment) {
            shown += "...";
        }
        if (index) {
            out += Str("[", shown, "]");
        } else {
            out += out.empty() ? "" : ".";
            out += shown;
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = end;
    }
    return out;
}

}  // namespace rv
