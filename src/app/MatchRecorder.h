// Follows the matches of a run from outside the game: after every frame it
// reads the map scene's match controller and screen controller (counters,
// mode, the finished count's score) and tells when a match has reached its
// end and when its scene has been left. A match is over when it is lost
// (out of balls), the player is knocked out, or it is won and the finished
// count has awarded its score and coins. A scene left before its match
// began (the store's way back reloads the map) is not a match and is not
// reported. Times: simulated seconds.
#pragma once

#include "platform/scene/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

class Raravedu;
class RaraveduMenu;
class Scene;

struct MatchRecord {
    int scene = -1;               // build index
    std::string result = "play";  // play, finished, lose, dead, timeout
    bool over = false;            // the result above is final for this match
    int totalShoots = 0;
    int deadEnemies = 0;
    int totalEnemies = 0;
    int headShots = 0;
    int ballsOut = 0;
    int totalBalls = 0;
    int ballsAvailable = 0;
    int secondsUsed = 0;
    int minutesPlay = 0;
    int secondsPlay = 0;
    int score = -1;  // the finished count's score; -1 when not won
    int coins = 0;   // the balance after the match
    int coinsEarned = 0;
    int revived = 0;       // times the player was knocked out and revived
    bool skipped = false;  // left for the next map through a skip video
    bool tutorial = false;
    bool lastMapPanel = false;  // the last-map panel came up: the campaign's end
    bool played = false;        // play began; a scene left before that (a store visit) is no match
    float launchSpeed = 0;      // of a throw in this match
    float walkSpeed = 0;
    int ballKind = -1;  // the kind of the player's balls in this match
    int skin = 0;       // the skin the player wore
    int64_t startFrame = 0;
    int64_t frames = 0;
    double startSeconds = 0;
    double simSeconds = 0;  // of this match
};

class MatchRecorder {
public:
    // Call once after every frame.
    void Observe(Scene& scene);
    // The match now being played (scene < 0 when none).
    [[nodiscard]] const MatchRecord& current() const { return current_; }
    [[nodiscard]] bool playing() const { return current_.scene >= 0; }
    // Matches whose scenes have been left, oldest first; TakeLeft empties it.
    [[nodiscard]] std::vector<MatchRecord> TakeLeft();
    [[nodiscard]] int matchesStarted() const { return started_; }
    // Marks the current match as given up (it ran too long).
    void MarkTimeout();

private:
    void Begin(Raravedu& control);
    void Snapshot(Raravedu& control);

    Ref<Raravedu> control_;
    Ref<RaraveduMenu> menu_;
    MatchRecord current_;
    int coinsBefore_ = 0;
    bool wasDead_ = false;
    int skipsBefore_ = 0;
    bool timedOut_ = false;
    std::vector<MatchRecord> left_;
    int started_ = 0;
};

}  // namespace rv
