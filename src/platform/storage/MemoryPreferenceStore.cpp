/*
 * Keeps each value in a map of variants, so the alternative held doubles as the key's type.
 * Getters return the default unless the key exists with exactly the type asked for; setters
 * replace both value and type.
 */
#include "platform/storage/MemoryPreferenceStore.h"

#include "platform/core/Log.h"

#include <cmath>

namespace rv {

int MemoryPreferenceStore::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    // The type test must come before std::get, which throws on a mismatch. No conversion is made:
    // an int 3 read through GetFloat gives def.
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) {
        return def;
    }
    return std::get<int>(it->second);
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    // Overwrites whatever type was there, so a key that held a string now reads as an int only.
    values_.insert_or_assign(std::string(key), value);
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<float>(it->second)) {
        return def;
    }
    return std::get<float>(it->second);
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        LogError("<PREFS> Refused to store NaN under \"", key, "\"");
        return;
    }
    values_.insert_or_assign(std::string(key), value);
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) {
        return std::string(def);
    }
    return std::get<std::string>(it->second);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void MemoryPreferenceStore::DeleteAll() {
    values_.clear();
}

}  // namespace rv
