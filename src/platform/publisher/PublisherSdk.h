// The publisher's SDK as the game sees it, with a local implementation: it
// becomes ready on a frame after Initialize (never inside the call), serves
// remote integers from "publisher.json" in the data folder
// ({"remote": {"Key": 12}}; absent keys give the caller's default), and
// records level reports. Callbacks arrive on the main thread, in the frame
// loop's AfterUpdate phase.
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

    [[nodiscard]] int GetRemoteInt(std::string_view key, int defaultValue) const;

    void NotifyLevelStarted(int map, const std::function<void()>& done);
    void NotifyLevelCompleted(int map, const std::function<void()>& done);
    void NotifyLevelFailed(int map, const std::function<void()>& done);
    [[nodiscard]] const std::vector<LevelReport>& reports() const { return reports_; }

    void AfterUpdate() override;

private:
    void Report(LevelReport::Kind kind, int map, const std::function<void()>& done);

    std::map<std::string, int, std::less<>> remote_;
    std::vector<std::function<void()>> listeners_;
    std::vector<LevelReport> reports_;
    bool initialized_ = false;
    bool ready_ = false;
    int64_t initFrame_ = 0;
    PublisherSdk* previous_ = nullptr;
};

}  // namespace rv
