// Ball icons drawn from the game's own ball models. At the first request for
// a kind in a run with a GPU, that kind of the ball list is built far below the
// arena, drawn by a small camera into an off-screen picture against a key
// colour, read back and kept as an interface picture with the key colour
// made transparent. Without a GPU (headless) there are none, and the
// screens keep their named sprites.
#pragma once

#include "platform/ui/UiSprite.h"

namespace rv {

class BallIcons {
public:
    BallIcons() = delete;

    // The picture of a ball kind; false when none could be drawn.
    static bool Find(int kind, UiSprite& out);
    // Square side of each picture, pixels.
    static constexpr int kSize = 192;

    // Forgets the pictures (a new GPU context, tests).
    static void Forget();

private:
    static bool Draw(int kind);
};

}  // namespace rv
