// Values every scene shares during one run of the game. Fields start at their
// defaults when the process starts and keep their values across scene loads;
// the persisted ones are in-memory copies of preference keys (see PrefKeys.h).
#pragma once

#include <string>

namespace rv {

class GameManager {
public:
    GameManager() = delete;

    static inline int coins = 0;               // copy of "Coins"
    static inline int ballOption = 0;          // index in Balls of the kind in use; copy of "BALL"
    static inline float ballHitPower = 0.1f;   // hit power of the kind in use
    static inline bool ballExplosive = false;  // the kind in use explodes
    static inline int speedLevel = 1;          // 1 to 10; copy of "SPEED"
    static inline int forceLevel = 1;          // 1 to 10; copy of "FORCE"
    static inline bool textManager = false;    // a localisation table exists
    static inline std::string idiom;           // "BR", "ES" or "US"
    static inline bool decoded = false;
    static inline bool mapsLoaded = false;         // map progress read this run
    static inline bool showComebackPrize = false;  // comeback check done this run

    // Puts every field back to its start-of-run default.
    static void ResetForTests();
};

}  // namespace rv
