// Persistent key-value store of the player's progress: integers, floats and
// strings by key. Keys are case-sensitive and used exactly as given. A key
// holds one value of one type; reading it as another type, or reading a key
// that is absent, gives the caller's default. Writes take effect at once and
// are durable when the call returns: game code never flushes.
//
// Everything runs on the main thread; stores are not thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace rv {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    [[nodiscard]] virtual int GetInt(std::string_view key, int def) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    [[nodiscard]] virtual float GetFloat(std::string_view key, float def) const = 0;
    // A NaN is refused (logged, the stored value stays): it cannot be read back.
    virtual void SetFloat(std::string_view key, float value) = 0;
    [[nodiscard]] virtual std::string GetString(std::string_view key,
                                                std::string_view def) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    // True when the key holds a value of any type.
    [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;
    // Erases every key.
    virtual void DeleteAll() = 0;
};

// The store game code uses. Until SetPrefs installs one, an in-memory store
// stands in (logged once), so nothing crashes but nothing persists either.
[[nodiscard]] PreferenceStore& Prefs();
// Installs the store Prefs() returns; the caller keeps it alive. nullptr
// returns to the in-memory stand-in.
void SetPrefs(PreferenceStore* store);

}  // namespace rv
