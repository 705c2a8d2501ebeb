/*
 * Turns the command line into one run of the program and returns its exit status. Arguments are
 * parsed, the data folder jobs branch off, and option combinations that do not fit together are
 * refused before a game is built. What remains starts the game and hands over to one of its four
 * run modes. Bad usage returns 2, a failed start 1.
 */
#include "platform/app/Main.h"
#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/ProcessClock.h"
#include "app/ServiceCommands.h"
#include "platform/app/StopSignal.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    rv::ProcessClock::MarkMain();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for ahead of parsing, so help is printed even when other arguments are invalid.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::printf("%s", rv::Usage().c_str());
            return 0;
        }
    }
    rv::RunOptions options;
    std::string error;
    if (!rv::ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "raravedu: %s\n%s", error.c_str(), rv::Usage().c_str());
        return 2;
    }
    // These return before the combination checks below, which therefore do not apply to them; with
    // both given, the report wins.
    if (options.analyticsReport) {
        return rv::RunAnalyticsReport(options);
    }
    if (options.deliverReminders) {
        return rv::RunDeliverReminders(options);
    }
    if (options.dumpUi && !options.headless) {
        std::fprintf(stderr, "raravedu: --dump-ui is for headless runs\n%s", rv::Usage().c_str());
        return 2;
    }
    if (options.headless && !options.mapPictures.empty()) {
        std::fprintf(stderr, "raravedu: --map-pictures needs a window, not --headless\n%s",
                     rv::Usage().c_str());
        return 2;
    }
    if (options.headless && !options.screenshot.empty()) {
        std::fprintf(stderr, "raravedu: --screenshot needs a window, not --headless\n%s",
                     rv::Usage().c_str());
        return 2;
    }
    if ((options.untilEnd || options.campaign > 0) && !options.headless) {
        std::fprintf(stderr, "raravedu: --until-end and --campaign are headless runs\n%s",
                     rv::Usage().c_str());
        return 2;
    }
    // A campaign that gets here is headless, as the check above refused the others.
    if (options.campaign > 0 && !options.autoplay) {
        std::fprintf(stderr, "raravedu: --campaign needs --autoplay: the bot plays it\n%s",
                     rv::Usage().c_str());
        return 2;
    }
    // Negative means not asked for; frame 0 is a valid request and needs a screenshot run too.
    if (options.loseContextAt >= 0 && options.screenshot.empty()) {
        std::fprintf(stderr, "raravedu: --lose-context belongs to a --screenshot run\n%s",
                     rv::Usage().c_str());
        return 2;
    }
    if (options.quitAfterFirstFrame &&
        (options.headless || !options.screenshot.empty() || !options.mapPictures.empty())) {
        std::fprintf(stderr, "raravedu: --quit-after-first-frame is for window runs\n%s",
                     rv::Usage().c_str());
        return 2;
    }
    // Tests whether a count was given, not its value, so an explicit number is kept whatever it
    // is. At the fixed 1/60 s step, 60 frames are one second of play.
    if (!options.screenshot.empty() && !options.framesGiven) {
        options.frames = 60;
    }
    rv::StopSignal::Install();  // before SDL starts, so it keeps its hands off them
    rv::Game game(options);
    if (!game.Init(error)) {
        std::fprintf(stderr, "raravedu: %s\n", error.c_str());
        return 1;
    }
    // The checks above keep headless apart from both picture modes, but not those from each other:
    // given both, map pictures are made and the screenshot is not.
    if (options.headless) {
        return game.RunHeadless();
    }
    if (!options.mapPictures.empty()) {
        return game.RunMapPictures();
    }
    if (!options.screenshot.empty()) {
        return game.RunScreenshot();
    }
    return game.RunWindowed();
}
