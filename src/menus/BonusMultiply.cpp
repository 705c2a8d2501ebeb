/*
 * Registers the four zone handlers as named messages on waking; each one passes its fixed number
 * to Set, which stores it and plays the tick.
 */
#include "menus/BonusMultiply.h"

#include "platform/audio/AudioSource.h"

namespace rv {

void BonusMultiply::Awake() {
    sound = GetComponent<AudioSource>();
    // The bar's animation events reach these by name.
    AddMessage("Multiply5", [this] { Multiply5(); });
    AddMessage("Multiply4", [this] { Multiply4(); });
    AddMessage("Multiply3", [this] { Multiply3(); });
    AddMessage("Multiply2", [this] { Multiply2(); });
}

void BonusMultiply::Multiply5() {
    Set(5);
}

void BonusMultiply::Multiply4() {
    Set(4);
}

void BonusMultiply::Multiply3() {
    Set(3);
}

void BonusMultiply::Multiply2() {
    Set(2);
}

// The latest call wins, and repeating the same value still plays the sound again.
void BonusMultiply::Set(int value) {
    multiplier = value;
    if (sound) {
        sound->Play();
    }
}

}  // namespace rv
