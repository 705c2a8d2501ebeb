// Preference store held in memory: the stand-in before a real store is
// installed, and the store of tests. Same typing rules as every store.
#pragma once

#include "platform/storage/PreferenceStore.h"

#include <functional>
#include <map>
#include <string>
#include <variant>

namespace rv {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    [[nodiscard]] int GetInt(std::string_view key, int def) const override;
    void SetInt(std::string_view key, int value) override;
    [[nodiscard]] float GetFloat(std::string_view key, float def) const override;
    void SetFloat(std::string_view key, float value) override;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view def) const override;
    void SetString(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;
    void DeleteAll() override;

    [[nodiscard]] size_t Size() const { return values_.size(); }

private:
    using Value = std::variant<int, float, std::string>;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace rv
