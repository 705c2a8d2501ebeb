#include "platform/app/Engine.h"

#include "platform/analytics/AnalyticsService.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/navigation/ColliderGeometry.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/notifications/DesktopNotifier.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/ui/UiSprites.h"
#include "platform/ui/UiSystem.h"

namespace rv {
namespace {

template <typename Service>
void Drop(FrameLoop& loop, std::unique_ptr<Service>& service) {
    if (service) {
        loop.RemoveService(service.get());
        service.reset();
    }
}

}  // namespace

EngineDef EngineDef::Bare() {
    EngineDef def;
    def.interface = false;
    def.navigation = false;
    def.physics = false;
    def.render = false;
    def.audio = false;
    def.analytics = false;
    def.notifications = false;
    return def;
}

Engine::Engine(EngineDef def) : def_(std::move(def)) {}

Engine::~Engine() {
    Close();
}

bool Engine::Open(std::string& error) {
    if (open_) {
        return true;
    }
    if (def_.windowed) {
        window_ = std::make_unique<Window>();
        if (!window_->Open(def_.window)) {
            error = window_->error();
            window_.reset();
            return false;
        }
        window_->AddPauseListener([this](bool paused) { OnFocusPause(paused); });
        Register(window_.get());
    }
    if (def_.interface) {
        // The interface's sprites are painted while the rest starts up; a
        // run without a window paints them only if something reads them.
        if (def_.windowed) {
            UiSprites::GenerateInBackground();
        }
        ui_ = std::make_unique<UiSystem>();
        Register(ui_.get());
    }
    if (def_.navigation) {
        nav_ = std::make_unique<NavMeshService>(def_.navMesh);
        nav_->SetGatherer(GatherStaticColliders);
        nav_->SetBakeCache(def_.navMeshCache);
        Register(nav_.get());
        scene_.AddListener(nav_.get());
    }
    if (def_.physics) {
        physics_ = std::make_unique<PhysicsWorld>(def_.physicsWorld);
        physics_->Install(loop_);  // registers with the loop and the scene
        services_.push_back(physics_.get());
    }
    if (!def_.publisherSettings.empty()) {
        publisher_ = std::make_unique<PublisherSdk>(def_.publisherSettings);
        Register(publisher_.get());
    }
    if (def_.ads) {
        ads_ = std::make_unique<LocalAdNetwork>(*def_.ads);
        Register(ads_.get());
    }
    sqlite3* database = def_.store ? def_.store->Connection() : nullptr;
    if (def_.analytics) {
        analytics_ = std::make_unique<AnalyticsService>(database);
    }
    if (def_.notifications) {
        std::unique_ptr<NotificationPresenter> presenter;
        if (def_.desktopNotifications) {
            presenter = std::make_unique<DesktopNotifier>();
        }
        notifications_ = std::make_unique<LocalNotifications>(database, std::move(presenter));
        Register(notifications_.get());
    }
    if (def_.render) {
        render_ = std::make_unique<RenderSystem>(window_.get());
        if (ui_) {
            render_->SetUiDrawList(&ui_->DrawList());
        }
        Register(render_.get());
        if (window_) {
            // After the renderer's own listener, which has the new back-end ready.
            window_->AddContextResetListener([this] { FollowRendererWithUi(); });
        }
        if (!CheckFrameSize(error)) {
            return false;
        }
    }
    FollowRendererWithUi();
    if (def_.audio && def_.audioBackend != AudioBackend::Null && window_) {
        // Not on the way to the first frame.
        audio_ = std::make_unique<AudioService>();
        audio_->OpenDeviceInBackground(def_.audioBackend);
    } else if (def_.audio) {
        audio_ = std::make_unique<AudioService>(OpenAudioDevice(def_.audioBackend));
    }
    if (audio_) {
        audio_->system().Library().SetSilent(def_.audioBackend == AudioBackend::Null);
        Register(audio_.get());
    }
    open_ = true;
    return true;
}

void Engine::FollowRendererWithUi() {
    // The interface's list is built only for a renderer that draws it.
    if (ui_) {
        ui_->SetDrawingEnabled(render_ && render_->buildsWholeFrames());
    }
}

bool Engine::CheckFrameSize(std::string& error) const {
    if (!window_ || !render_->hasGpu()) {
        return true;  // nothing is drawn, whatever the size
    }
    // Refused before the first frame rather than failing at read-back.
    std::string problem;
    if (!def_.window.fullscreen) {
        problem = render_->FrameSizeProblem(def_.window.width, def_.window.height);
    }
    if (problem.empty()) {
        problem = render_->FrameSizeProblem(window_->drawableWidth(), window_->drawableHeight());
    }
    if (!problem.empty()) {
        error = "window: " + problem;
        return false;
    }
    return true;
}

void Engine::Adopt(std::unique_ptr<EngineService> service) {
    Register(service.get());
    adopted_.push_back(std::move(service));
}

void Engine::Register(EngineService* service) {
    loop_.AddService(service);
    services_.push_back(service);
}

void Engine::OnFocusPause(bool paused) {
    scene_.SendApplicationPause(paused);
    if (!audio_) {
        return;
    }
    // Like a phone game sent to the background: no frames and no sound. The
    // focus factor leaves the scenes' mix and the player's volumes alone, so
    // a snapshot blend running meanwhile cannot bring the sound back.
    audio_->system().Mixer().SetFocusMuted(paused);
    Log(paused ? "<APP> paused" : "<APP> resumed");
    audio_->system().Update(0);
}

void Engine::Close() {
    // The scene's components may still talk to the services while they go.
    scene_.Clear();
    // The last registered goes first, so each service outlives those after it.
    while (!adopted_.empty()) {
        loop_.RemoveService(adopted_.back().get());
        adopted_.pop_back();
    }
    if (nav_) {
        scene_.RemoveListener(nav_.get());
    }
    Drop(loop_, audio_);
    Drop(loop_, render_);
    Drop(loop_, notifications_);
    analytics_.reset();
    Drop(loop_, ads_);
    Drop(loop_, publisher_);
    Drop(loop_, physics_);
    Drop(loop_, nav_);
    Drop(loop_, ui_);
    Drop(loop_, window_);
    services_.clear();
    open_ = false;
}

}  // namespace rv
