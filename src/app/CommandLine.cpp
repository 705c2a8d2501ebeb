/*
 * Turns the argument list into a RunOptions in one pass from left to right. An option either sets
 * a flag or takes the argument after it, which a strict helper converts and checks against a
 * range. The first bad or unknown option ends the pass with a message in error, and what was read
 * before it stays in the options, so the caller must not use them after a failure. Some values are
 * checked only for being non-empty here and are judged later, where they are used.
 */
#include "app/CommandLine.h"

#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"

#include <charconv>
#include <cmath>

namespace rv {
namespace {

// Accepts the text only if all of it is a number within min and max, both included. from_chars
// takes no leading space or plus sign and reports overflow through ec; the test on end refuses
// "12x". Since out is written last, a refused value leaves the default in place.
bool ParseInt(const std::string& text, int min, int max, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

// Covers the full 64-bit range. from_chars knows no minus sign for unsigned types, so "-1" is
// refused and does not wrap round.
bool ParseU64(const std::string& text, uint64_t& out) {
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    out = v;
    return true;
}

bool ParseFloat(const std::string& text, float min, float max, float& out) {
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars reads "nan" and "inf" as valid floats, and a NaN would slip past both range
    // comparisons, hence the isfinite test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < min ||
        v > max) {
        return false;
    }
    out = v;
    return true;
}

// A run with a GPU is held to its limits once the window is open.
constexpr int kMaxSide = RenderSystem::kMaxFrameSide;

// Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
// not a whole number. The width is stored before the height is looked at, so after a failure w may
// already be changed.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    return x != std::string::npos && ParseInt(text.substr(0, x), 16, kMaxSide, w) &&
           ParseInt(text.substr(x + 1), 16, kMaxSide, h);
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool missing = false;
        // Steps i past the value so that the main loop does not read it as an option. The next
        // argument is taken whatever it looks like: "--data-dir --headless" names a folder
        // "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                missing = true;
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Returns false so that a branch can report and leave in one statement. The missing flag
        // picks the wording: "--frames needs a value" at the end of the line, or the refused text
        // in quotes.
        auto bad = [&] {
            if (missing) {
                error = a + " needs a value";
            } else {
                error = Str("bad value for ", a, ": '", v, "'");
            }
            return false;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--until-end") {
            o.untilEnd = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--quit-after-first-frame") {
            o.quitAfterFirstFrame = true;
        } else if (a == "--dump-ui") {
            o.dumpUi = true;
        } else if (a == "--analytics-report") {
            o.analyticsReport = true;
        } else if (a == "--deliver-reminders") {
            o.deliverReminders = true;
        } else if (a == "--scene") {
            // The range is only a first limit. Game::Init checks the index against the scenes that
            // were loaded.
            if (!value(v) || !ParseInt(v, 0, 999, o.scene))
                return bad();
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v, 0, 100000000, o.frames))
                return bad();
            // Lets "--frames 600" be told apart from the default of 600.
            o.framesGiven = true;
        } else if (a == "--seed") {
            if (!value(v) || !ParseU64(v, o.seed))
                return bad();
        } else if (a == "--frame-time") {
            // The lower bound keeps the step above zero, as a run with zero steps would never gain
            // simulated time.
            if (!value(v) || !ParseFloat(v, 1e-4f, 1.0f, o.frameTime))
                return bad();
        } else if (a == "--max-seconds") {
            if (!value(v) || !ParseFloat(v, 0.1f, 1e6f, o.maxSeconds))
                return bad();
        } else if (a == "--campaign") {
            // Starts at 1 because 0 is the default and means no campaign.
            if (!value(v) || !ParseInt(v, 1, 100000, o.campaign))
                return bad();
        } else if (a == "--data-dir") {
            // An empty string is how RunOptions says "not given", so an empty value is refused
            // here and not silently ignored later.
            if (!value(v) || v.empty())
                return bad();
            o.dataDir = v;
        } else if (a == "--language") {
            if (!value(v) || v.empty())
                return bad();
            o.language = v;
        } else if (a == "--ads") {
            // Parsed only to refuse a bad mode early. The text itself is kept, and
            // Game::AdSettings parses it again to lay it over the settings file.
            LocalAdSettings::Mode mode;
            if (!value(v) || !LocalAdSettings::ParseMode(v, mode))
                return bad();
            o.ads = v;
        } else if (a == "--ads-test-panel") {
            o.adsTestPanel = true;
        } else if (a == "--log-level") {
            // The name of the level is checked in Game::Init, not here.
            if (!value(v) || v.empty())
                return bad();
            o.logLevel = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty())
                return bad();
            o.screenshot = v;
        } else if (a == "--map-pictures") {
            if (!value(v) || v.empty())
                return bad();
            o.mapPictures = v;
        } else if (a == "--lose-context") {
            // Frames count from 0, so 0 loses the context before the first one. The default of -1
            // matches no frame.
            if (!value(v) || !ParseInt(v, 0, 100000000, o.loseContextAt))
                return bad();
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height))
                return bad();
        } else {
            // Names must match exactly, so "--seed=5" ends up here.
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

// The defaults in this text are written by hand and must follow those in RunOptions, such as 600
// frames and 540x960.
std::string Usage() {
    return "usage: raravedu [options]\n"
           "  --help                 this text\n"
           "  --headless             run without window, GPU or audio device\n"
           "  --scene N              start at build index N (default: the loader)\n"
           "  --frames F             headless: frames to run (default 600)\n"
           "  --frame-time T         headless: seconds per frame (default 1/60)\n"
           "  --seed S               random seed (default 1)\n"
           "  --data-dir DIR         where the save store and every written file go\n"
           "  --language L           BR, ES or US instead of the device language\n"
           "  --log-level L          debug, info, warn, error or off\n"
           "  --ads M                the local ad network: fill, nofill, fail or off\n"
           "                         (default: ads.json in the data folder, else fill)\n"
           "  --ads-test-panel       the ad test panel's buttons over the game\n"
           "  --autoplay             the built-in bot plays\n"
           "  --until-end            headless: run until the match ends\n"
           "  --max-seconds T        headless: give up after T simulated seconds\n"
           "  --campaign K           headless: play K maps from the loader\n"
           "  --screenshot FILE      render frames in a window and save the last as PNG\n"
           "  --lose-context F       screenshot: lose the GL context before frame F\n"
           "  --map-pictures DIR     draw every map's picture and icon into DIR and exit\n"
           "  --size WxH             window or screenshot size (default 540x960)\n"
           "  --fullscreen           start full screen\n"
           "  --quit-after-first-frame  window: print the time to the first arena frame\n"
           "                         shown (to stderr, whatever the log level) and exit\n"
           "  --dump-ui              headless: after the run, one JSON line per visible\n"
           "                         interface element\n"
           "  --analytics-report     print the level funnel (JSON lines) and exit\n"
           "  --deliver-reminders    show the reminders that are due and exit\n";
}

}  // namespace rv
