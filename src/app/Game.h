// One run of the game: the data folder, the development log file, the save
// store, the shared data assets and the build list, over the engine
// assembly. Windowed and headless runs share all of it; only the services
// that draw and play sound differ.
#pragma once

#include "app/CommandLine.h"
#include "platform/app/Engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class SqlitePreferenceStore;
class Application;
class AutoPlayer;

class Game {
public:
    explicit Game(RunOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Everything that must work before the first frame. False with a message
    // naming the file and the problem when authored data cannot be used.
    [[nodiscard]] bool Init(std::string& error);

    // Runs the frame loop without window, GPU or audio device at a fixed frame
    // time: a number of frames, one match to its end, or a campaign of
    // matches; prints JSON lines, the summary last. Returns the exit status.
    int RunHeadless();
    // Runs in the window until it is closed. Returns the exit status.
    int RunWindowed();
    // Runs the given number of frames in the window and saves the last as PNG.
    int RunScreenshot();
    // Draws every map's picture and icon into the --map-pictures folder.
    int RunMapPictures();

    [[nodiscard]] Scene& scene() { return engine_->scene(); }
    [[nodiscard]] FrameLoop& loop() { return engine_->loop(); }
    [[nodiscard]] const RunOptions& options() const { return options_; }
    // The built-in player, when the run has one.
    [[nodiscard]] AutoPlayer* bot() { return bot_.get(); }

    // Hash of every object's name and world pose: equal for equal runs.
    [[nodiscard]] uint64_t StateHash() const;

private:
    [[nodiscard]] EngineDef MakeEngineDef() const;
    // The local ad network's: ads.json in the data folder, then --ads.
    [[nodiscard]] LocalAdSettings AdSettings() const;
    int RunHeadlessFrames();
    // Window runs: the map pictures, once, before a map scene's first frame
    // (screenshot runs, which may start from a scene already playing, only
    // take the kept ones); true when that was now.
    bool RefreshMapPictures(bool draw = true);
    // Runs one window frame; logs the time from the process start to the
    // first frame shown of an arena. True when that frame was this one.
    bool RunShownFrame(float dt);

    // Removed last, after everything that writes into it has closed.
    struct TemporaryFolder {
        std::string path;
        ~TemporaryFolder();
    };
    TemporaryFolder temporaryData_;
    RunOptions options_;
    std::unique_ptr<SqlitePreferenceStore> store_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<AutoPlayer> bot_;
    bool mapPicturesChecked_ = false;
    bool arenaShown_ = false;
};

}  // namespace rv
