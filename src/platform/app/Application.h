// Application services: the product's name, the device language, opening
// web pages, the local clock and writing files into the data folder.
// One instance per run, owned by the engine; main thread only.
#pragma once

#include "platform/app/Clock.h"
#include "platform/app/DataFiles.h"
#include "platform/app/UrlOpener.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace rv {

struct ApplicationSettings {
    // Where WriteFile writes (the --data-dir folder); created when missing.
    std::filesystem::path dataFolder = ".";
    // A language tag such as "pt-BR" (--language); empty: the device locale.
    std::string language;
    // "system" opens pages in the desktop browser, "log" only logs them.
    std::string urlOpener = "system";
    // The game's id in the phone store, for its rate link.
    std::string storeAppId = "com.raravedu.game";
};

class Application {
public:
    static constexpr std::string_view kProductName = "Raravedu";

    explicit Application(ApplicationSettings settings = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The run's application services; null before the run sets them up.
    [[nodiscard]] static Application* Current();

    [[nodiscard]] std::string_view ProductName() const { return kProductName; }

    // Tag such as "pt-BR" or "en".
    [[nodiscard]] const std::string& Language() const { return language_; }
    // English name of the language: "Portuguese", "Spanish", "English"...
    [[nodiscard]] std::string_view LanguageName() const;
    // Overrides the device language; false (logged, language unchanged) for
    // something that is not a language tag.
    bool SetLanguage(std::string_view tag);

    [[nodiscard]] const std::string& StoreAppId() const { return storeAppId_; }

    // http(s) addresses go to the opener; a market:// store address opens
    // nothing on this platform and is logged; anything else is refused and
    // logged. True only when an opener took the address.
    bool OpenURL(std::string_view url);
    void SetUrlOpener(std::unique_ptr<UrlOpener> opener);

    [[nodiscard]] const Clock& LocalClock() const { return *clock_; }
    void SetClock(std::unique_ptr<Clock> clock);

    // Writes `bytes` to `relativePath` inside the data folder (see DataFiles).
    bool WriteFile(std::string_view relativePath, std::span<const std::uint8_t> bytes) const;
    [[nodiscard]] const DataFiles& Data() const { return data_; }

private:
    std::string language_;
    std::string storeAppId_;
    std::unique_ptr<UrlOpener> opener_;
    std::unique_ptr<Clock> clock_;
    DataFiles data_;
    Application* previous_ = nullptr;
};

}  // namespace rv
