// The game's command line. Unknown flags and bad values are errors: the
// caller prints Usage() and exits with status 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rv {

struct RunOptions {
    bool headless = false;
    bool autoplay = false;
    bool untilEnd = false;
    int scene = -1;  // -1: start at the loader
    int frames = 600;
    bool framesGiven = false;
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    float maxSeconds = 600.0f;
    int campaign = 0;
    std::string dataDir;
    std::string language;
    std::string logLevel;
    std::string ads;            // the local ad network's mode; empty: its settings file's
    bool adsTestPanel = false;  // the ad component's test panel (windowed runs)
    std::string screenshot;
    std::string mapPictures;  // a folder: draw every map's pictures into it and exit
    int loseContextAt = -1;   // screenshot run: the frame before which the GL context is lost
    bool quitAfterFirstFrame = false;  // window run: end once an arena's first frame is shown
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool dumpUi = false;            // headless: the visible interface after the last frame
    bool analyticsReport = false;   // print the stored level funnel and exit
    bool deliverReminders = false;  // show the reminders that are due and exit
};

// Fills `out` from argv; on failure returns false and says why in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, RunOptions& out, std::string& error);
[[nodiscard]] std::string Usage();

}  // namespace rv
