#include "platform/publisher/PublisherSdk.h"

#include "platform/core/Log.h"
#include "platform/time/Time.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <sstream>

namespace rv {
namespace {

PublisherSdk* g_api = nullptr;

std::map<std::string, int, std::less<>> ReadRemote(const std::filesystem::path& file) {
    std::map<std::string, int, std::less<>> values;
    std::ifstream in(file);
    if (!in) {
        return values;  // no settings: every key gives its default
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogWarning("<PUBLISHER> ", file.string(), " is not a JSON object; no remote values");
        return values;
    }
    const auto remote = doc.find("remote");
    if (remote == doc.end() || !remote->is_object()) {
        LogWarning("<PUBLISHER> ", file.string(), " has no \"remote\" object; no remote values");
        return values;
    }
    for (const auto& [key, value] : remote->items()) {
        if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int>::min() &&
            value.get<int64_t>() <= std::numeric_limits<int>::max()) {
            values[key] = value.get<int>();
        } else {
            LogWarning("<PUBLISHER> remote value \"", key, "\" is not a 32-bit integer; ignored");
        }
    }
    return values;
}

}  // namespace

PublisherSdk::PublisherSdk(const std::filesystem::path& settingsFile)
    : remote_(ReadRemote(settingsFile)), previous_(g_api) {
    g_api = this;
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
    if (onReady) {
        listeners_.push_back(std::move(onReady));
    }
}

void PublisherSdk::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    initFrame_ = Time::FrameCount();
}

void PublisherSdk::AfterUpdate() {
    if (!initialized_ || (!ready_ && Time::FrameCount() <= initFrame_)) {
        return;
    }
    ready_ = true;
    // Listeners may add listeners (or load a scene); call each one once.
    auto due = std::move(listeners_);
    listeners_.clear();
    for (auto& call : due) {
        call();
    }
}

int PublisherSdk::GetRemoteInt(std::string_view key, int defaultValue) const {
    const auto it = remote_.find(key);
    return it == remote_.end() ? defaultValue : it->second;
}

void PublisherSdk::Report(LevelReport::Kind kind, int map, const std::function<void()>& done) {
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
