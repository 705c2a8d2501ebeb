// The headless runs that play matches to their end and print JSON lines:
//   until-end  one match, from the scene asked for (or from the loader to
//              the map it opens), to its end or to --max-seconds; one line.
//   campaign   K matches along the road a player takes from the loader: the
//              finished panel's next map, retry after a loss, a revive when
//              one is offered; one line per match as its scene is left, then
//              a total line. A match that runs past --max-seconds is given
//              up through the pause panel's restart; where the screens
//              offer no way off the map, the run loads it again itself
//              (counted as forcedReloads in the total line).
// Exit status 0 when the run completed, whatever the results; 3 when the
// game got stuck (no scene change long after a match should have ended).
#pragma once

#include <cstdint>

namespace rv {

class AutoPlayer;
class Game;

class HeadlessRun {
public:
    HeadlessRun(Game& game, AutoPlayer* bot) : game_(game), bot_(bot) {}

    int UntilEnd();
    int Campaign();

private:
    Game& game_;
    AutoPlayer* bot_;
};

}  // namespace rv
