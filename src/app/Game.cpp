/*
 * Builds the game from the run options and drives it as a window, a screenshot, a headless run or
 * a batch of map pictures. Init has to succeed first: it opens the data folder, log, save store,
 * application, engine, content lists and first scene, each resting on those before it. Window and
 * screenshot runs then step through RunShownFrame, while plain headless runs call the loop
 * directly with a fixed step. Each run method returns the exit status of the process. The
 * destructor lets go in the opposite order, the engine before the store it points to.
 */
#include "app/Game.h"

#include "app/HeadlessRun.h"
#include "app/ProcessClock.h"
#include "app/UiDump.h"
#include "bot/AutoPlayer.h"
#include "bot/BotRandom.h"
#include "content/BuildList.h"
#include "platform/app/Application.h"
#include "platform/app/StopSignal.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/time/Time.h"
#include "presentation/MapPictures.h"
#include "presentation/TextManager.h"
#include "progress/Balls.h"
#include "progress/Maps.h"
#include "progress/UserSettings.h"
#include "services/SuperADs.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace rv {

Game::Game(RunOptions options) : options_(std::move(options)) {}

// Init sets path only for a folder it made itself, so one given with --data-dir stays. A removal
// that fails is reported to ec and ignored, since a destructor should not throw.
Game::TemporaryFolder::~TemporaryFolder() {
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

Game::~Game() {
    // The engine is missing when Init failed early or was not called.
    if (engine_) {
        engine_->scene().Clear();  // while the bot and the store are still there
    }
    // The bot goes before the engine because it was installed on the engine's loop and scene.
    bot_.reset();
    engine_.reset();
    // store_ is destroyed after this body ends, so the global pointer to it is cleared while it is
    // still valid.
    SetPrefs(nullptr);
}

// Needs the data folder and store_ to be set, so Init calls it after both. The definition carries
// a plain pointer to the store, which must therefore outlive the engine.
EngineDef Game::MakeEngineDef() const {
    EngineDef def;
    def.windowed = !options_.headless;
    def.window.width = options_.width;
    def.window.height = options_.height;
    def.window.fullscreen = options_.fullscreen;
    if (!options_.screenshot.empty()) {
        // One drawable pixel per asked-for pixel, drawn as fast as possible.
        def.window.resizable = false;
        def.window.highDpi = false;
        def.window.vsync = false;
        def.window.pauseOnFocusLoss = false;
    }
    def.audioBackend = options_.headless ? AudioBackend::Null : AudioBackend::Sdl;
    def.publisherSettings = DataFolder::File("publisher.json");
    def.navMeshCache = DataFolder::File("navmesh");
    def.ads = AdSettings();
    def.store = store_.get();
    // Headless runs (tests, the bot) keep reminders off the desktop.
    def.desktopNotifications = !options_.headless;
    return def;
}

// Builds the settings in layers: the defaults, then ads.json, then the command line.
LocalAdSettings Game::AdSettings() const {
    LocalAdSettings ads;
    std::string error;
    if (!LocalAdSettings::Load(DataFolder::File("ads.json"), ads, error)) {
        // A bad settings file costs the run its tuning, not its ads.
        LogWarning("<ADS> ", error, "; the ad network keeps its defaults");
        // Drops whatever Load may have filled in before it failed, so the run gets the full
        // defaults and not a mixture.
        ads = LocalAdSettings{};
    }
    if (!options_.ads.empty()) {
        (void)LocalAdSettings::ParseMode(options_.ads, ads.mode);
    }
    // Set after the file is loaded, so the run's own seed is the one that counts.
    ads.seed = options_.seed;
    ads.rewardedPlacements = SuperADs::RewardedPlacements();
    return ads;
}

// Opens everything in order of dependence and stops at the first failure. What was opened by then
// is let go by the destructor, which copes with a half-built game.
bool Game::Init(std::string& error) {
    if (!options_.logLevel.empty()) {
        LogLevel level;
        if (!log::ParseLevel(options_.logLevel, level)) {
            error = "unknown log level '" + options_.logLevel + "'";
            return false;
        }
        log::SetLevel(level);
    }
    if (options_.campaign > 0 && options_.dataDir.empty()) {
        // A campaign plays from a fresh install unless told where to keep it.
        std::error_code ec;
        // mkdtemp writes the real name over the six X's, which is why the pattern is a string that
        // can be changed and why it serves as the path afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "raravedu-campaign-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = "cannot make a temporary data folder from '" + pattern + "'";
            return false;
        }
        // Handing the path over here has the folder deleted together with this Game.
        temporaryData_.path = pattern;
        options_.dataDir = pattern;
    }
    if (!options_.dataDir.empty()) {
        // Has to come before the first DataFolder::File call, or the log and the save store would
        // land in another folder than the one asked for.
        DataFolder::Set(options_.dataDir);
    }
    log::OpenFile(DataFolder::File("raravedu.log"));
    // Seeded before the engine, the bot and the scene exist, so that nothing they draw comes from
    // an unseeded generator.
    Random::Seed(options_.seed);
    Screen::Set(options_.width, options_.height);

    const double atStore = ProcessClock::MsSinceMain();
    auto store = SqlitePreferenceStore::Open(DataFolder::File("prefs.db"));
    if (!store) {
        error = "cannot open the save store in " + DataFolder::Path().string();
        return false;
    }
    store_ = std::move(store);
    // UserSettings::Load below reads through this global pointer, so it is set as soon as the
    // store is open.
    SetPrefs(store_.get());

    ApplicationSettings settings;
    settings.dataFolder = DataFolder::Path();
    settings.language = TextManager::DeviceLanguageForCode(options_.language);
    settings.urlOpener = options_.headless ? "log" : "system";
    app_ = std::make_unique<Application>(settings);
    UserSettings::Load();
    UserSettings::Apply(!options_.language.empty());  // --language wins over the saved one
    const double atEngine = ProcessClock::MsSinceMain();
    engine_ = std::make_unique<Engine>(MakeEngineDef());
    if (!engine_->Open(error)) {
        return false;
    }
    const double atLists = ProcessClock::MsSinceMain();

    // Stops at the first list that fails, so error tells of that one.
    if (!Balls::LoadShared(error) || !Maps::LoadShared(error)) {
        return false;
    }
    std::vector<SceneDefinition> scenes;
    if (!BuildList::Load(scenes, error)) {
        return false;
    }
    // Compares the two counts while scenes still holds the list; SetBuildList moves it away just
    // after.
    if (!BuildList::MatchesMapRecords(scenes.size(), Maps::Shared().maps.size(), error)) {
        return false;
    }
    Scene& scene = engine_->scene();
    scene.SetBuildList(std::move(scenes));
    // Without --autoplay bot_ stays null, and that null pointer is what HeadlessRun is given.
    if (options_.autoplay) {
        bot_ = std::make_unique<AutoPlayer>(BotRandom::SeedFromGame());
        bot_->Install(engine_->loop(), scene);
    }
    const int first = options_.scene >= 0 ? options_.scene : 0;
    const double atScene = ProcessClock::MsSinceMain();
    // Indexes run from 0 to the count minus one: a build of 12 scenes accepts 11 and refuses 12.
    if (first >= scene.SceneCountInBuildSettings()) {
        error = "no scene with build index " + std::to_string(first) + " (the build has " +
                std::to_string(scene.SceneCountInBuildSettings()) + ")";
        return false;
    }
    if (!scene.LoadSceneNow(first)) {
        return false;
    }
    LogDebug("<APP> start-up (ms after main): store ", static_cast<int>(atStore), ", engine ",
             static_cast<int>(atEngine), ", lists ", static_cast<int>(atLists), ", scene ",
             static_cast<int>(atScene), ", scene loaded ",
             static_cast<int>(ProcessClock::MsSinceMain()));
    // Find may give null, and then --ads-test-panel has no effect.
    if (SuperADs* ads = SuperADs::Find(); ads && options_.adsTestPanel) {
        ads->showTestUI = true;
    }
    return true;
}

// Runs frames with the real time between them until the window is closed, a signal arrives or, if
// asked for, the first arena frame has been shown. It needs an engine opened with a window.
int Game::RunWindowed() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    Window& window = *engine_->window();
    while (!window.quitRequested()) {
        if (StopSignal::Requested()) {
            Log("<APP> stopped by a signal");
            return StopSignal::ExitStatus();
        }
        if (window.paused()) {
            window.BeginFrame();  // keep reading events until we come back
            // Keeps a paused game from using a whole processor core while it polls for events.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            // Moves the clock along during the pause; otherwise a pause of ten seconds would reach
            // the game as one step of ten seconds.
            last = Clock::now();
            continue;
        }
        if (RefreshMapPictures()) {
            last = Clock::now();  // the time it took is no game time
        }
        // One reading serves both as the end of this step and as the start of the next, so no time
        // is lost between them.
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (RunShownFrame(dt) && options_.quitAfterFirstFrame) {
            return 0;
        }
        if (Input::GetKeyDown(Key::F3)) {
            engine_->render()->ToggleOverlay();  // frame time, physics tick, objects, draw calls
        }
    }
    return 0;
}

// Steps at a fixed 1/60 second whatever the real speed, so the default 600 frames are ten seconds
// of game time. With --frames 0 the loop does not run, shot stays empty and the result is 1.
int Game::RunScreenshot() {
    PixelImage shot;
    for (int i = 0; i < options_.frames; ++i) {
        if (StopSignal::Requested()) {
            LogWarning("screenshot: stopped by a signal after ", i, " frames; nothing written");
            return StopSignal::ExitStatus();
        }
        // Frames count from 0. A context that cannot be lost ends the run with 1, since the
        // picture would not show what was asked for.
        if (i == options_.loseContextAt && !engine_->window()->LoseContext()) {
            return 1;
        }
        RefreshMapPictures(false);
        // Asked for before the last frame runs, so that this frame is the one captured: i = 599 of
        // 600. The callback writes into the local shot, which is tested after the loop.
        if (i == options_.frames - 1) {
            engine_->render()->RequestScreenCapture(
                [&shot](const PixelImage& image) { shot = image; });
        }
        RunShownFrame(1.0f / 60.0f);
    }
    if (shot.empty()) {
        LogError("screenshot: the last frame could not be read back");
        return 1;
    }
    if (!WritePng(options_.screenshot, shot)) {
        return 1;
    }
    Log("screenshot: wrote '", options_.screenshot, "' (", shot.width, "x", shot.height, ")");
    return 0;
}

// Runs one frame and returns true once in the life of this Game, for the first arena frame that
// reached the screen. Callers can stop on that result.
bool Game::RunShownFrame(float dt) {
    // A scene load happens at the end of a frame: this frame draws the
    // scene active now. Build index 0 is the loader; every other is an arena.
    const int drawn = scene().ActiveBuildIndex();
    const RenderSystem* render = engine_->render();
    const int shownBefore = render ? render->presentedFrames() : 0;
    loop().RunFrame(dt);
    // An unchanged count means that this frame presented nothing, so the wait goes on. After
    // arenaShown_ is set, later frames leave here at once.
    if (arenaShown_ || drawn < 1 || !render || render->presentedFrames() == shownBefore) {
        return false;
    }
    arenaShown_ = true;
    const std::string line =
        Str("<APP> first frame of scene ", drawn, " shown ",
            static_cast<int>(ProcessClock::MsSinceStart()), " ms after the process started (",
            static_cast<int>(ProcessClock::MsSinceMain()), " ms after main)");
    // Written straight to stderr because the log level could hide a log line.
    if (options_.quitAfterFirstFrame) {
        std::fprintf(stderr, "%s\n", line.c_str());
    } else {
        Log(line);
    }
    return true;
}

// Does its work once and returns true for that call alone, which tells RunWindowed to restart its
// clock. The draw flag is passed on to MapPictures::Refresh.
bool Game::RefreshMapPictures(bool draw) {
    // After the loader has handed over (or at once for --scene): the loader's
    // last frame stays on screen meanwhile, and the map has not started yet.
    if (mapPicturesChecked_ || scene().ActiveBuildIndex() < 1) {
        return false;
    }
    mapPicturesChecked_ = true;
    MapPictures::Refresh(scene(), draw);
    return true;
}

// Runs no frames: it works on the scene Init loaded and returns 1 if a picture could not be
// written.
int Game::RunMapPictures() {
    std::string error;
    if (!MapPictures::WriteAll(scene(), options_.mapPictures, error)) {
        LogError("map pictures: ", error);
        return 1;
    }
    Log("map pictures: wrote every map's picture and icon into '", options_.mapPictures, "'");
    return 0;
}

// Prints the interface after the frames even when the run failed or was stopped, and still returns
// the status of the frames.
int Game::RunHeadless() {
    const int status = RunHeadlessFrames();
    if (options_.dumpUi) {
        for (const nlohmann::ordered_json& line : DumpUi(scene())) {
            std::printf("%s\n", line.dump().c_str());
        }
        std::fflush(stdout);
    }
    return status;
}

int Game::RunHeadlessFrames() {
    // A campaign takes precedence over --until-end, and both over a plain count of frames. The
    // JSON summary below belongs to the plain run only.
    if (options_.campaign > 0) {
        return HeadlessRun(*this, bot_.get()).Campaign();
    }
    if (options_.untilEnd) {
        return HeadlessRun(*this, bot_.get()).UntilEnd();
    }
    const auto start = std::chrono::steady_clock::now();
    // The signal is looked at before each frame, so a stopped run ends between frames and still
    // prints a summary.
    for (int i = 0; i < options_.frames && !StopSignal::Requested(); ++i) {
        loop().RunFrame(options_.frameTime);
    }
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // wallMs is real time and simSeconds is game time, so the two together show how fast the run
    // went. The dump has no indent and so fills a single line.
    nlohmann::json summary = {
        {"scene", scene().ActiveBuildIndex()},
        {"sceneName", scene().ActiveSceneName()},
        {"seed", options_.seed},
        {"frames", Time::FrameCount()},
        {"physicsTicks", Time::FixedTickCount()},
        {"simSeconds", Time::Now()},
        {"wallMs", wallMs},
        {"objects", scene().ObjectCount()},
        {"stateHash", StateHash()},
    };
    if (StopSignal::Requested()) {
        summary["stopped"] = true;  // the summary of the frames run so far
    }
    std::printf("%s\n", summary.dump().c_str());
    std::fflush(stdout);
    return StopSignal::Requested() ? StopSignal::ExitStatus() : 0;
}

// Folds the name, position and rotation of each object into one number for comparing runs. Objects
// are taken in the scene's order, so the same objects in another order give another hash. Speeds,
// scales and the like are not part of it.
uint64_t Game::StateHash() const {
    uint64_t h = 1469598103934665603ull;
    auto mixByte = [&h](uint32_t byte) { h = (h ^ byte) * 1099511628211ull; };
    // Floats by their bits, low byte first, so the hash is the same on any
    // byte order.
    auto mixFloat = [&mixByte](float f) {
        // Works on the exact bits: a difference in the last one changes the hash, and 0.0 differs
        // from -0.0. For example 1.0f is 0x3f800000 and is mixed as 00, 00, 80, 3f.
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8) {
            mixByte((bits >> shift) & 0xffu);
        }
    };
    for (const auto& o : engine_->scene().objects()) {
        for (const char c : o->name()) {
            // Where char is signed, a byte such as 0xE9 would widen to 0xFFFFFFE9 without the
            // cast, and the hash would differ between platforms.
            mixByte(static_cast<unsigned char>(c));
        }
        const Vec3 p = o->transform()->position();
        const Quat r = o->transform()->rotation();
        for (const float f : {p.x, p.y, p.z, r.x, r.y, r.z, r.w}) {
            mixFloat(f);
        }
    }
    return h;
}

}  // namespace rv
