/*
 * Resets each shared field by hand, so these values must match the initialisers in the class.
 */
#include "progress/GameManager.h"

namespace rv {

void GameManager::ResetForTests() {
    coins = 0;
    ballOption = 0;
    ballHitPower = 0.1f;
    ballExplosive = false;
    speedLevel = 1;
    forceLevel = 1;
    textManager = false;
    idiom.clear();
    decoded = false;
    mapsLoaded = false;
    showComebackPrize = false;
}

}  // namespace rv
