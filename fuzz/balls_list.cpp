// The ball list: an accepted list is one the store and the match can use.
#include "FuzzCheck.h"

#include "progress/Balls.h"

#include <cmath>

// Feeds the input to Balls::Parse as a file's text and checks both outcomes: a refusal must
// explain itself and leave the output alone, and an accepted list must have usable values in every
// entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using rv::fuzz::Require;
    rv::fuzz::Quiet();
    rv::Balls list;
    list.balls.resize(1);
    // A marker entry: if a refused parse cleared, grew or overwrote the list, the check below
    // would notice.
    list.balls[0].name = "untouched";
    std::string error;
    if (!rv::Balls::Parse("fuzz.json", rv::fuzz::Text(data, size), list, error)) {
        rv::fuzz::RequireClearMessage(error, "fuzz.json:");
        Require(list.balls.size() == 1 && list.balls[0].name == "untouched",
                "a refused list changes nothing");
        return 0;
    }
    Require(!list.balls.empty() && list.balls[0].available, "kind 0 is owned from the start");
    for (const rv::BallInfo& ball : list.balls) {
        Require(!ball.name.empty(), "every kind has a name");
        Require(ball.price >= 0, "prices are not negative");
        // The isfinite test matters because infinity would pass the comparison with 0.
        Require(std::isfinite(ball.hitPower) && ball.hitPower > 0, "hit power is above 0");
        Require(std::isfinite(ball.mass) && ball.mass > 0, "mass is above 0");
    }
    return 0;
}
