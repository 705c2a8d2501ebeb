/*
 * Steps the game's frame loop at a fixed frame time and turns what happens into JSON lines on
 * stdout. After a step, a MatchRecorder observes the scene; the run then asks it first for matches
 * whose scenes have gone and after that for the one still being played. UntilEnd stops at the
 * first match it can report, while Campaign keeps going until enough matches have been left, then
 * adds up the totals. Both build their lines from the same counters and share the stop signal's
 * exit status.
 */
#include "app/HeadlessRun.h"

#include "app/Game.h"
#include "app/MatchRecorder.h"
#include "app/ProcessMemory.h"
#include "bot/AutoPlayer.h"
#include "platform/app/StopSignal.h"
#include "platform/core/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"
#include "progress/PrefKeys.h"
#include "services/SuperADs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace rv {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds a match may go on after the bot was asked to restart it.
constexpr double kLeaveWithin = 120;

// Fractional milliseconds on the steady clock, so setting the system time during a run does not
// disturb the figure.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The part of a match line that both kinds of run share; the callers add seed, frames and times,
// which they measure differently.
nlohmann::json Counters(const MatchRecord& r) {
    nlohmann::json j = {
        {"scene", r.scene},
        {"result", r.result},
        {"totalShoots", r.totalShoots},
        {"deadEnemies", r.deadEnemies},
        {"totalEnemies", r.totalEnemies},
        {"headShots", r.headShots},
        {"ballsOut", r.ballsOut},
        {"totalBalls", r.totalBalls},
        {"ballsAvailable", r.ballsAvailable},
        {"secondsUsed", r.secondsUsed},
        {"minutesPlay", r.minutesPlay},
        {"secondsPlay", r.secondsPlay},
        {"tutorial", r.tutorial},
        {"coins", r.coins},
        {"coinsEarned", r.coinsEarned},
        {"launchSpeed", r.launchSpeed},
        {"walkSpeed", r.walkSpeed},
        {"ballKind", r.ballKind},
        {"skin", r.skin},
        {"revived", r.revived},
    };
    // The score stays -1 until the finished count has awarded it. A lost match therefore has no
    // score key, while a won match left before the award prints -1.
    if (r.score >= 0 || r.result == "finished") {
        j["score"] = r.score;
    }
    // This flag and the next are written only when true; a missing key means false.
    if (r.lastMapPanel) {
        j["lastMapPanel"] = true;
    }
    if (r.skipped) {
        j["skipped"] = true;
    }
    return j;
}

// Where the gifts and skins stand: the gift being filled, the skins claimed
// besides the first, and the skin worn.
void AddGifts(nlohmann::json& total) {
    const PreferenceStore& prefs = Prefs();
    const std::string claims = prefs.GetString(keys::kGiftClaim, keys::kGiftClaimDefault);
    int claimed = 0;
    // One character per skin, with index 0, the first skin, left out: "110100" gives 2. A string
    // shorter than six characters just ends the count early.
    for (size_t i = 1; i < claims.size() && i < 6; ++i) {
        claimed += claims[i] == '1';
    }
    total["giftLevel"] = prefs.GetInt(keys::kGiftLevel, keys::kGiftLevelDefault);
    total["skinsClaimed"] = claimed;
    total["skin"] = prefs.GetInt(keys::kSkin, keys::kSkinDefault);
}

// Ball kinds owned as the store has them saved (kind 0 always).
int BallsOwned() {
    const std::string owned(Prefs().GetString(keys::kBalls, keys::kBallsDefault));
    const size_t kinds = Balls::Shared().balls.size();
    // Kind 0 counts without looking at its character, and the loop stops at the shorter of the two
    // lengths. With four kinds and "0101" saved the result is 1 + 1 + 1 = 3; with no kinds at all
    // it is 0.
    int n = kinds > 0 ? 1 : 0;
    for (size_t i = 1; i < std::min(kinds, owned.size()); ++i) {
        n += owned[i] == '1' ? 1 : 0;
    }
    return n;
}

// Flushed per line, so a program reading through a pipe gets each result at once and finished
// lines survive if the process is killed later.
void Print(const nlohmann::json& j) {
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
}

}  // namespace

// A timeout still exits with 0, since the result is in the printed line; only a stop request
// changes the status.
int HeadlessRun::UntilEnd() {
    const RunOptions& o = game_.options();
    MatchRecorder recorder;
    const auto start = Clock::now();
    bool ended = false;
    MatchRecord r;
    while (!ended && Time::UnscaledNow() < o.maxSeconds && !StopSignal::Requested()) {
        game_.loop().RunFrame(o.frameTime);
        recorder.Observe(game_.scene());
        // Asked before current(), because Observe may already have begun the next match in the
        // same frame, and current() would then describe that one.
        if (std::vector<MatchRecord> left = recorder.TakeLeft(); !left.empty()) {
            // Its scene went before the match was seen to end (a reload from
            // the pause panel): that match is the one reported, as it was.
            r = left.front();
            ended = true;
        } else if (recorder.playing() &&
                   (recorder.current().over || recorder.current().result == "dead")) {
            // The recorder leaves `over` false for "dead", as a revive may follow. This run does
            // not wait for one and reports the knock-out as the end.
            r = recorder.current();
            ended = true;
        }
    }
    if (!ended) {
        // May be a blank record with scene -1 if no match had begun. The result is replaced even
        // if it was "finished" with the count still running, and the score key is then left out.
        r = recorder.current();
        r.result = StopSignal::Requested() ? "stopped" : "timeout";
    }
    nlohmann::json j = Counters(r);
    j["seed"] = o.seed;
    j["frames"] = Time::FrameCount();
    j["simSeconds"] = Time::Now();
    // Counted from the frame in which the match controller was found, whereas simSeconds above
    // also holds the time spent before it, such as in the loader.
    j["matchSeconds"] = r.simSeconds;
    j["wallMs"] = MsSince(start);
    if (bot_) {
        j["throwsTapped"] = bot_->throwsTapped();
        j["dodges"] = bot_->dodges();
    }
    j["stateHash"] = game_.StateHash();
    Print(j);
    return StopSignal::Requested() ? StopSignal::ExitStatus() : 0;
}

// A match counts towards the campaign when its scene is left, not when it ends, so its line
// includes coins paid in the very frame that left the map.
int HeadlessRun::Campaign() {
    const RunOptions& o = game_.options();
    const int maps = o.campaign;
    MatchRecorder recorder;
    const auto start = Clock::now();
    // Set again after each printed line, so a map's wallMs also covers the loading and menus since
    // the previous line.
    auto mapStart = Clock::now();
    int printed = 0;
    int finished = 0, lost = 0, dead = 0, timeouts = 0;
    int coinsEarned = 0;
    int64_t peakRss = 0;
    // Well past what the given number of matches may take, each given up at
    // maxSeconds: beyond it the game is stuck somewhere.
    const double budget = maps * (o.maxSeconds + 120.0);
    double restartAskedAt = -1;
    bool reloading = false;
    int forcedReloads = 0;
    while (printed < maps && !StopSignal::Requested()) {
        // With 3 maps and maxSeconds 300 the limit is 3 * (300 + 120) = 1260 seconds for the whole
        // campaign.
        if (Time::UnscaledNow() > budget) {
            LogError("campaign: stuck after ", printed, " of ", maps, " maps (scene ",
                     game_.scene().ActiveBuildIndex(), ")");
            // Leaves before the total line is built: the match lines already printed stand without
            // a summary.
            return 3;
        }
        game_.loop().RunFrame(o.frameTime);
        recorder.Observe(game_.scene());
        for (const MatchRecord& r : recorder.TakeLeft()) {
            if (printed >= maps) {
                break;
            }
            ++printed;
            // The comparisons add 0 or 1. A match left while its result was still "play" falls in
            // none of the four tallies, so their sum can be less than `printed`.
            finished += r.result == "finished";
            lost += r.result == "lose";
            dead += r.result == "dead";
            timeouts += r.result == "timeout";
            coinsEarned += r.coinsEarned;
            const int64_t rss = ProcessMemory::ResidentKb();
            peakRss = std::max(peakRss, ProcessMemory::PeakResidentKb());
            nlohmann::json j = Counters(r);
            j["map"] = printed;
            j["seed"] = o.seed;
            j["frames"] = r.frames;
            j["simSeconds"] = r.simSeconds;
            j["wallMs"] = MsSince(mapStart);
            j["rssKb"] = rss;
            Print(j);
            mapStart = Clock::now();
            // The next match starts with a clean slate; a kept time would make it skip its own
            // restart request.
            restartAskedAt = -1;
            reloading = false;
        }
        const MatchRecord& now = recorder.current();
        // Measured on this match's own time, not the campaign's. A match that is already over is
        // not given up, however long its end screens stay.
        if (recorder.playing() && !now.over && now.simSeconds > o.maxSeconds) {
            if (restartAskedAt < 0) {
                // Marked before the restart is asked for, because the scene goes in a later frame
                // and its record must still say "timeout" then. A win or loss reached in between
                // replaces the mark. Without a bot nothing presses restart, and the reload below
                // is what remains.
                recorder.MarkTimeout();
                if (bot_) {
                    bot_->RequestRestart();
                }
                restartAskedAt = Time::UnscaledNow();
            } else if (Time::UnscaledNow() - restartAskedAt > kLeaveWithin && !reloading) {
                // The screens offered no way off this map (the tutorial has no
                // pause button) and the match did not end: start the map
                // again the way a player would by reopening the game there.
                LogWarning("campaign: map ", printed + 1, " (scene ",
                           game_.scene().ActiveBuildIndex(),
                           ") could not be left from its screens; loading it again");
                game_.scene().LoadScene(game_.scene().ActiveBuildIndex());
                // Stays set until a left match is printed, so the load is requested once and not
                // again in each frame until then.
                reloading = true;
                ++forcedReloads;
            }
        }
    }
    // One more frame lets the next map's screen controller start (it writes
    // the last map played).
    game_.loop().RunFrame(o.frameTime);
    nlohmann::json total = {
        {"campaign", maps},
        {"seed", o.seed},
        {"finished", finished},
        {"lose", lost},
        {"dead", dead},
        {"timeout", timeouts},
        {"nextScene", game_.scene().ActiveBuildIndex()},
        {"forcedReloads", forcedReloads},
        {"coins", GameManager::coins},
        {"coinsEarned", coinsEarned},
        {"ballsOwned", BallsOwned()},
        {"ballInUse", GameManager::ballOption},
        {"speedLevel", GameManager::speedLevel},
        {"forceLevel", GameManager::forceLevel},
        {"frames", Time::FrameCount()},
        {"simSeconds", Time::Now()},
        {"wallMs", MsSince(start)},
        {"rssKb", ProcessMemory::ResidentKb()},
        {"peakRssKb", std::max(peakRss, ProcessMemory::PeakResidentKb())},
    };
    // What the ads did, as the ad component counted it (the revives and
    // skips that were paid for, not the buttons pressed).
    const SuperADs* ads = SuperADs::Find();
    // Without an ad component these counts are 0 and not missing, so the total line keeps the same
    // keys.
    total["interstitials"] = ads ? ads->interstitialsOpened() : 0;
    total["rewarded"] = ads ? ads->grantsTotal() : 0;
    total["revives"] = ads ? ads->grants(SuperADs::RewardedType::Revive_RV) : 0;
    total["skips"] = ads ? ads->grants(SuperADs::RewardedType::Skip_Level) : 0;
    AddGifts(total);
    total["cashGranted"] = ads ? ads->grants(SuperADs::RewardedType::Store_CashCoins) : 0;
    // These keys appear only in runs with a bot.
    if (bot_) {
        total["retries"] = bot_->retriesPressed();
        const BotShopper& shop = bot_->shopper();
        total["coinsSpent"] = shop.coinsSpent();
        total["ballsBought"] = shop.ballsBought();
        total["levelsBought"] = shop.levelsBought();
        total["cashVideos"] = shop.cashVideos();
        total["mapsPicked"] = shop.mapsPicked();
        total["mapScrolls"] = shop.mapScrolls();
        total["skillPages"] = shop.skillPages();
        total["privacyPages"] = shop.privacyPages();
        total["skinVideos"] = shop.skinVideos();
        total["skinsWorn"] = shop.skinsWorn();
    }
    if (StopSignal::Requested()) {
        total["stopped"] = true;  // after `printed` maps
        total["played"] = printed;
    }
    Print(total);
    return StopSignal::Requested() ? StopSignal::ExitStatus() : 0;
}

}  // namespace rv
