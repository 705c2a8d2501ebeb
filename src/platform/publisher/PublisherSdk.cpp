/*
 * Loads publisher settings once at construction, then answers lookups from memory. Initialize only
 * notes the frame; AfterUpdate turns the SDK ready on a later frame and from then on empties the
 * listener queue whenever it runs. Level reports do not wait for readiness: they are stored and
 * their callback is run before the call returns.
 */
#include "platform/publisher/PublisherSdk.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/time/Time.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace rv {
namespace {

PublisherSdk* g_api = nullptr;

// The settings text; empty when there is no file (every value then takes
// its default) or it cannot be read (logged).
std::string ReadSettings(const std::filesystem::path& file) {
    std::error_code ec;
    // The link itself is tested, not its target, so a dangling link goes on to ReadRegularFile
    // instead of passing silently for a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        return {};
    }
    std::string text;
    std::string error;
    if (!Assets::ReadRegularFile(file, text, error)) {
        LogWarning("<PUBLISHER> ", error, "; no remote values");
        return {};
    }
    return text;
}

}  // namespace

// previous_ takes the old g_api before the body overwrites it, so the destructor can hand the slot
// back.
PublisherSdk::PublisherSdk(const std::filesystem::path& settingsFile) : previous_(g_api) {
    g_api = this;
    const std::string text = ReadSettings(settingsFile);
    // Empty text skips both parsers, so a missing file does not also log that it is no JSON
    // object.
    if (!text.empty()) {
        remote_ = ParseRemote(text, settingsFile.string());
        privacyUrl_ = ParsePrivacy(text, settingsFile.string());
    }
}

PublisherSdk::~PublisherSdk() {
    if (g_api == this) {
        g_api = previous_;
    }
}

PublisherSdk* PublisherSdk::Api() {
    return g_api;
}

void PublisherSdk::AddReadyListener(std::function<void()> onReady) {
    // AfterUpdate calls entries unchecked, and calling an empty std::function throws, so empty
    // ones are kept out here.
    if (onReady) {
        listeners_.push_back(std::move(onReady));
    }
}

void PublisherSdk::Initialize() {
    // A repeated call must not move initFrame_ forward, which would delay readiness.
    if (initialized_) {
        return;
    }
    initialized_ = true;
    initFrame_ = Time::FrameCount();
}

void PublisherSdk::AfterUpdate() {
    // Initialized in frame 10, it still returns in frame 10 and becomes ready in frame 11. Once
    // ready_ is set the frame test is skipped, so a late listener is called by the next
    // AfterUpdate.
    if (!initialized_ || (!ready_ && Time::FrameCount() <= initFrame_)) {
        return;
    }
    ready_ = true;
    // Listeners may add listeners (or load a scene); call each one once.
    auto due = std::move(listeners_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly. Listeners added
    // during the loop land here and wait for the next AfterUpdate.
    listeners_.clear();
    for (auto& call : due) {
        call();
    }
}

PublisherSdk::RemoteValues PublisherSdk::ParseRemote(std::string_view text, std::string_view name) {
    RemoteValues values;
    // With exceptions off, malformed text yields a discarded value that the next test catches.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogWarning("<PUBLISHER> ", name, " is not a JSON object; no remote values");
        return values;
    }
    const auto remote = doc.find("remote");
    if (remote == doc.end() || !remote->is_object()) {
        LogWarning("<PUBLISHER> ", name, " has no \"remote\" object; no remote values");
        return values;
    }
    for (const auto& [key, value] : remote->items()) {
        // An unsigned value is read as such: as a signed one, 2^64 - 1 would be -1.
        const bool fits =
            value.is_number_unsigned()
                ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                : value.is_number_integer() &&
                      value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                      value.get<int64_t>() <= std::numeric_limits<int>::max();
        // 2147483647 is kept and 2147483648 is logged. A value written 3.0 is a floating-point
        // number to the parser and is left out too.
        if (fits) {
            values[key] = static_cast<int>(value.get<int64_t>());
        } else {
            LogWarning("<PUBLISHER> remote value \"", key, "\" is not a 32-bit integer; ignored");
        }
    }
    return values;
}

std::string PublisherSdk::ParsePrivacy(std::string_view text, std::string_view name) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return {};  // ParseRemote has said so
    }
    const auto privacy = doc.find("privacy");
    if (privacy == doc.end()) {
        return {};
    }
    if (!privacy->is_string()) {
        LogWarning("<PUBLISHER> ", name, ": \"privacy\" is not a text; no privacy page");
        return {};
    }
    return privacy->get<std::string>();
}

bool PublisherSdk::ShowPrivacyPolicy() {
    // Counted before any check, so requests that open nothing count as well.
    ++privacyRequests_;
    if (privacyUrl_.empty()) {
        Log("<PUBLISHER> no privacy page set (\"privacy\" in the publisher settings)");
        return false;
    }
    Application* app = Application::Current();
    if (!app) {
        Log("<PUBLISHER> privacy page: ", privacyUrl_, " (nothing to open it with)");
        return false;
    }
    // OpenURL lets only web addresses through to the browser.
    return app->OpenURL(privacyUrl_);
}

int PublisherSdk::GetRemoteInt(std::string_view key, int defaultValue) const {
    // The map's transparent std::less<> lets a string_view be looked up without building a string.
    const auto it = remote_.find(key);
    return it == remote_.end() ? defaultValue : it->second;
}

void PublisherSdk::Report(LevelReport::Kind kind, int map, const std::function<void()>& done) {
    // Stored before done runs, so a callback that reads reports() finds its own entry.
    reports_.push_back({kind, map});
    if (done) {
        done();
    }
}

void PublisherSdk::NotifyLevelStarted(int map, const std::function<void()>& done) {
    Report(LevelReport::Kind::Started, map, done);
}

void PublisherSdk::NotifyLevelCompleted(int map, const std::function<void()>& done) {
    Report(LevelReport::Kind::Completed, map, done);
}

void PublisherSdk::NotifyLevelFailed(int map, const std::function<void()>& done) {
    Report(LevelReport::Kind::Failed, map, done);
}

}  // namespace rv
