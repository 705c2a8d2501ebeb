/*
 * Gives the program one current application object that holds the language, the URL opener, the
 * clock and the data folder. Outside strings are checked before use: language tags are normalised
 * and URLs classified, and a refused one is logged and changes nothing.
 */
#include "platform/app/Application.h"

#include "platform/app/DeviceLanguage.h"
#include "platform/app/SystemClock.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

// Printable form of an outside string for the log.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 256)) {
        // Where char is signed, UTF-8 bytes would compare as negative and all turn into '?'
        // without this cast.
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out;
}

}  // namespace

namespace {
Application* g_application = nullptr;
}

Application* Application::Current() {
    return g_application;
}

// Instances nest like a stack, so destroy them in reverse order of creation; otherwise previous_
// can outlive the object it points to.
Application::~Application() {
    if (g_application == this) {
        g_application = previous_;
    }
}

Application::Application(ApplicationSettings settings)
    : language_(DetectDeviceLanguage()),
      storeAppId_(std::move(settings.storeAppId)),
      opener_(MakeUrlOpener(settings.urlOpener)),
      clock_(std::make_unique<SystemClock>()),
      data_(std::move(settings.dataFolder)),
      previous_(g_application) {
    g_application = this;
    // An invalid override leaves the detected language in place.
    if (!settings.language.empty()) {
        SetLanguage(settings.language);
    }
}

std::string_view Application::LanguageName() const {
    return rv::LanguageName(language_);
}

bool Application::SetLanguage(std::string_view tag) {
    std::optional<std::string> normal = NormaliseLanguageTag(tag);
    if (!normal) {
        LogWarning("<APP> '", Printable(tag), "' is not a language tag; keeping ", language_);
        return false;
    }
    language_ = *normal;
    return true;
}

bool Application::OpenURL(std::string_view url) {
    switch (ClassifyUrl(url)) {
        case UrlKind::Web:
            return opener_->Open(std::string(url));
        case UrlKind::Store:
            Log("<APP> OpenURL: store links do not open on this platform: ", url);
            return false;
        case UrlKind::Rejected:
            break;
    }
    LogWarning("<APP> OpenURL refused (not a web address): ", Printable(url));
    return false;
}

void Application::SetUrlOpener(std::unique_ptr<UrlOpener> opener) {
    // Null selects the logging opener, so OpenURL can call through the pointer without a check.
    opener_ = opener ? std::move(opener) : std::make_unique<LogOnlyUrlOpener>();
}

void Application::SetClock(std::unique_ptr<Clock> clock) {
    clock_ = clock ? std::move(clock) : std::make_unique<SystemClock>();
}

bool Application::WriteFile(std::string_view relativePath,
                            std::span<const std::uint8_t> bytes) const {
    return data_.WriteFile(relativePath, bytes);
}

}  // namespace rv
