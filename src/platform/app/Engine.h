// The engine assembly: one scene, its frame loop and every engine service,
// made from an EngineDef of defaults. Services are created and registered
// once, in frame-phase order:
//   window (events) -> interface (touches on panels) -> navigation (agents
//   move before the step) -> physics -> publisher -> ad network ->
//   analytics -> notifications -> rendering (after every tick's poses are
//   final) -> audio
// and torn down in reverse, after the scene's objects are gone. A service
// that is switched off in the def is simply absent; the others keep their
// order. Services adopted later run after these and go first.
#pragma once

#include "platform/ads/LocalAdNetwork.h"
#include "platform/audio/AudioDevice.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/physics/PhysicsWorldDef.h"
#include "platform/render/Window.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv {

class AnalyticsService;
class AudioService;
class LocalNotifications;
class NavMeshService;
class PhysicsWorld;
class PublisherSdk;
class RenderSystem;
class SqlitePreferenceStore;
class UiSystem;

struct EngineDef {
    // A real window and GPU context; otherwise rendering draws nothing (its
    // visibility flags still come from the cameras) and no device is opened.
    bool windowed = false;
    WindowOptions window;
    bool interface = true;
    bool navigation = true;
    NavMeshSettings navMesh;
    // Where built navigation meshes are kept for the next load of an
    // unchanged scene; empty to build every time.
    std::filesystem::path navMeshCache;
    bool physics = true;
    PhysicsWorldDef physicsWorld;
    bool render = true;
    bool audio = true;
    AudioBackend audioBackend = AudioBackend::Null;
    // The publisher's settings file; empty for no publisher.
    std::filesystem::path publisherSettings;
    // The local ad network with these settings; none: the run has no network.
    std::optional<LocalAdSettings> ads;
    // Analytics and local notifications keep their tables in this store's
    // database; without one analytics only logs and nothing is scheduled.
    bool analytics = true;
    bool notifications = true;
    const SqlitePreferenceStore* store = nullptr;
    // Due notifications go to the desktop's notification service (else the log).
    bool desktopNotifications = false;

    // Only the scene and its frame loop: for tests of single services.
    [[nodiscard]] static EngineDef Bare();
};

class Engine {
public:
    explicit Engine(EngineDef def = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Creates and registers the services. False with a message when the
    // window or its context cannot be had.
    [[nodiscard]] bool Open(std::string& error);

    [[nodiscard]] Scene& scene() { return scene_; }
    [[nodiscard]] FrameLoop& loop() { return loop_; }
    [[nodiscard]] const EngineDef& def() const { return def_; }

    // Each is null when the def leaves it out.
    [[nodiscard]] Window* window() { return window_.get(); }
    [[nodiscard]] UiSystem* ui() { return ui_.get(); }
    [[nodiscard]] NavMeshService* navigation() { return nav_.get(); }
    [[nodiscard]] PhysicsWorld* physics() { return physics_.get(); }
    [[nodiscard]] PublisherSdk* publisher() { return publisher_.get(); }
    [[nodiscard]] LocalAdNetwork* ads() { return ads_.get(); }
    [[nodiscard]] AnalyticsService* analytics() { return analytics_.get(); }
    [[nodiscard]] LocalNotifications* notifications() { return notifications_.get(); }
    [[nodiscard]] RenderSystem* render() { return render_.get(); }
    [[nodiscard]] AudioService* audio() { return audio_.get(); }

    // Runs a further service after the engine's own, until the engine closes;
    // adopted services are torn down first, the last adopted first.
    void Adopt(std::unique_ptr<EngineService> service);

    // The engine's services, adopted ones included, in the order they run.
    [[nodiscard]] const std::vector<EngineService*>& services() const { return services_; }

private:
    void Register(EngineService* service);
    bool CheckFrameSize(std::string& error) const;
    void OnFocusPause(bool paused);
    void FollowRendererWithUi();
    void Close();

    EngineDef def_;
    Scene scene_;
    FrameLoop loop_{scene_};
    std::unique_ptr<Window> window_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<NavMeshService> nav_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<PublisherSdk> publisher_;
    std::unique_ptr<LocalAdNetwork> ads_;
    std::unique_ptr<AnalyticsService> analytics_;
    std::unique_ptr<LocalNotifications> notifications_;
    std::unique_ptr<RenderSystem> render_;
    std::unique_ptr<AudioService> audio_;
    std::vector<std::unique_ptr<EngineService>> adopted_;
    std::vector<EngineService*> services_;
    bool open_ = false;
};

}  // namespace rv
