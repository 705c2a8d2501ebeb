// Publisher settings: every remote value kept is the 32-bit integer the file
// holds under that key, and every such integer is kept.
#include "FuzzCheck.h"

#include "platform/publisher/PublisherSdk.h"

#include <nlohmann/json.hpp>

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using rv::fuzz::Require;
    rv::fuzz::Quiet();
    const std::string text = rv::fuzz::Text(data, size);
    const auto values = rv::PublisherSdk::ParseRemote(text, "publisher.json");
    // The same text is parsed again, apart from ParseRemote, to get the expected answer. With
    // exceptions off, broken JSON comes back as a discarded value.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // The order matters: the subscript on a const object needs a key that exists, so contains is
    // asked first.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("remote") ||
        !doc["remote"].is_object()) {
        Require(values.empty(), "unreadable settings give no remote values");
        return 0;
    }
    size_t fitting = 0;
    for (const auto& [key, value] : doc["remote"].items()) {
        bool fits = false;
        long long number = 0;
        // is_number_integer is true for unsigned numbers too, so these are taken first:
        // 18446744073709551615 read as long long would become -1 and seem to fit.
        if (value.is_number_unsigned()) {
            fits = value.get<unsigned long long>() <= std::numeric_limits<int>::max();
            number = fits ? static_cast<long long>(value.get<unsigned long long>()) : 0;
        } else if (value.is_number_integer()) {
            number = value.get<long long>();
            fits = number >= std::numeric_limits<int>::min() &&
                   number <= std::numeric_limits<int>::max();
        }
        const auto found = values.find(key);
        if (fits) {
            ++fitting;
            Require(found != values.end() && found->second == number,
                    "a 32-bit value is kept as written:", key);
        } else {
            Require(found == values.end(), "a value outside the int range is left out:", key);
        }
    }
    // The loop looks up just the keys in the file, so equal counts rule out an extra one.
    Require(values.size() == fitting, "nothing else is kept");
    return 0;
}
