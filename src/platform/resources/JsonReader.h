// Reads records out of an authored JSON file with checks, keeping the first
// problem found as "file:line:column: path problem". Fields are optional:
// an absent one leaves the caller's default in place; a present one must have
// the right type and range. Unknown keys are errors, so a misspelt field
// never passes silently.
#pragma once

#include "platform/resources/JsonFile.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace rv {

class JsonReader {
public:
    explicit JsonReader(const JsonFile& file) : file_(file) {}

    // True when value is an object with no keys outside allowed.
    bool Object(const nlohmann::json& value, const std::string& pointer,
                std::initializer_list<std::string_view> allowed);
    // True when value is an array holding minSize to maxSize elements.
    bool Array(const nlohmann::json& value, const std::string& pointer, size_t minSize,
               size_t maxSize);

    // Each reads object[key] into out when present; false after any problem.
    bool Int(const nlohmann::json& object, const std::string& pointer, std::string_view key,
             int min, int max, int& out);
    // Any finite number that fits a float.
    bool Float(const nlohmann::json& object, const std::string& pointer, std::string_view key,
               float& out);
    // Any finite number, to the full precision of the text.
    bool Double(const nlohmann::json& object, const std::string& pointer, std::string_view key,
                double& out);
    bool Bool(const nlohmann::json& object, const std::string& pointer, std::string_view key,
              bool& out);
    bool String(const nlohmann::json& object, const std::string& pointer, std::string_view key,
                std::string& out);

    // Records a problem at the value the pointer names (the first one wins).
    void Fail(const std::string& pointer, std::string_view problem);

    [[nodiscard]] bool Ok() const { return error_.empty(); }
    [[nodiscard]] const std::string& Error() const { return error_; }

    // A value as a message quotes it: its JSON text, cut to a short prefix.
    [[nodiscard]] static std::string Shown(const nlohmann::json& value);
    // Pointer of a member or an element below pointer.
    [[nodiscard]] static std::string Child(const std::string& pointer, std::string_view key);
    [[nodiscard]] static std::string Child(const std::string& pointer, size_t index);
    // "balls[2].price" for "/balls/2/price".
    [[nodiscard]] static std::string Readable(std::string_view pointer);

private:
    const nlohmann::json* Member(const nlohmann::json& object, std::string_view key) const;

    const JsonFile& file_;
    std::string error_;
};

}  // namespace rv
