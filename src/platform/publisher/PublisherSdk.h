// The publisher's SDK as the game sees it, with a local implementation: it
// becomes ready on a frame after Initialize (never inside the call), serves
// remote integers from "publisher.json" in the data folder
// ({"remote": {"Key": 12}}; absent keys give the caller's default), and
// records level reports. The privacy page is the web address under
// "privacy" in the same file ({"privacy": "https://..."}), opened through
// Application::OpenURL, which refuses anything but http(s). Callbacks arrive on the main thread, in
// the frame loop's AfterUpdate phase.
#pragma once

#include "platform/scene/FrameLoop.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

struct LevelReport {
    enum class Kind { Started, Completed, Failed };
    Kind kind;
    int map;
};

class PublisherSdk final : public EngineService {
public:
    using RemoteValues = std::map<std::string, int, std::less<>>;

    // Reads the remote values from `settingsFile` (missing file: none).
    explicit PublisherSdk(const std::filesystem::path& settingsFile);
    ~PublisherSdk() override;
    PublisherSdk(const PublisherSdk&) = delete;
    PublisherSdk& operator=(const PublisherSdk&) = delete;

    // The one API object of the run; null when the run has none.
    [[nodiscard]] static PublisherSdk* Api();

    // Called once when the SDK is ready (at once, on a later frame, if it
    // already is).
    void AddReadyListener(std::function<void()> onReady);
    void Initialize();
    [[nodiscard]] bool ready() const { return ready_; }

    // The "remote" object of a settings text: every member holding a whole
    // number in the 32-bit range; anything else is logged and left out.
    [[nodiscard]] static RemoteValues ParseRemote(std::string_view text, std::string_view name);

    // The "privacy" member of a settings text; empty when absent or not a text.
    [[nodiscard]] static std::string ParsePrivacy(std::string_view text, std::string_view name);
    // Opens the privacy page; false (logged) when none is set or it could not be opened.
    bool ShowPrivacyPolicy();
    [[nodiscard]] const std::string& privacyUrl() const { return privacyUrl_; }
    [[nodiscard]] int privacyRequests() const { return privacyRequests_; }

    [[nodiscard]] int GetRemoteInt(std::string_view key, int defaultValue) const;

    void NotifyLevelStarted(int map, const std::function<void()>& done);
    void NotifyLevelCompleted(int map, const std::function<void()>& done);
    void NotifyLevelFailed(int map, const std::function<void()>& done);
    [[nodiscard]] const std::vector<LevelReport>& reports() const { return reports_; }

    void AfterUpdate() override;

private:
    void Report(LevelReport::Kind kind, int map, const std::function<void()>& done);

    RemoteValues remote_;
    std::string privacyUrl_;
    int privacyRequests_ = 0;
    std::vector<std::function<void()>> listeners_;
    std::vector<LevelReport> reports_;
    bool initialized_ = false;
    bool ready_ = false;
    int64_t initFrame_ = 0;
    PublisherSdk* previous_ = nullptr;
};

}  // namespace rv
