// How the player's progress moves between memory (GameManager, the Balls and
// Maps records) and the preference store (Prefs()). Every change is written
// at once; loads only happen when their callers say so, and never write.
// Stored strings hold one character per list entry; a string shorter than its
// list leaves the remaining records as they are in memory, a longer one is
// read only as far as the list reaches. Callers own the on-screen side
// (labels, panels, analytics); these only touch data and the log.
#pragma once

#include "platform/storage/WallClock.h"
#include "progress/Balls.h"
#include "progress/Maps.h"

#include <optional>
#include <string>
#include <vector>

namespace rv {

class SavedProgress {
public:
    SavedProgress() = delete;

    // Map progress ("MAPS", one star-code digit per record; a character that
    // is not a digit loads as 0, locked). available follows stars > 0.
    static void LoadMapsInfo(Maps& maps);
    static void SaveMapsInfo(const Maps& maps);
    // The map with build index numero was completed with star code estrelas:
    // its record keeps the better code, the next record opens, and the
    // progress is saved. True when numero was the last map of the list
    // (nothing left to open): the caller then shows the last-map panel and
    // reports the end of the game.
    [[nodiscard]] static bool CompletedMap(Maps& maps, int numero, int estrelas);

    // Ball ownership ("BALLS", "1" owned, anything else not owned).
    static void LoadSpheres(Balls& balls);
    static void SaveSpheres(const Balls& balls);

    // Marks gift (skin index) num as claimed in "GiftClaim".
    static void RewardGiftClaim(int num);
    // Fills claimed[i] from "GiftClaim" for as many entries as claimed has
    // (the skin panel keeps 6); entries past the string keep their values.
    static void LoadClaimedGifts(std::vector<bool>& claimed);

    // The two skin numberings: a skin button passes the skin number (1 to 6)
    // and it is stored as is; a claimed gift passes its gift index (1 to 5 for
    // skins 2 to 6) and the skin number stored is one more.
    static void SelectSkin(int num);
    static void SetPlayerSkin(int num);

    // Coin balance: changes GameManager::coins and writes "Coins". No lower
    // bound; the sum saturates at the int range instead of overflowing.
    static void GetCoins(int n);
    static void UseCoins(int n);

    // Copies "Coins", "BALL", "SPEED" and "FORCE" into GameManager (done when
    // each map scene's match controller is created).
    // A stored ball index outside the list loads as 0 and a level outside
    // 1 to 10 is clamped, both logged: damaged values never reach the match.
    static void ReloadCopies(const Balls& balls);

    // Development key: erases the whole store; in memory, ball kinds and map
    // records from index 1 on go back to not owned / locked.
    static void DeveloperReset(Balls& balls, Maps& maps);
    // Development key: owns every kind (in memory only) and opens every map
    // with three stars (saved).
    static void DeveloperUnlockAll(Balls& balls, Maps& maps);

    // Moment of the last comeback check ("install"); empty when none has run
    // yet. Unreadable stored text is logged and counts as none.
    [[nodiscard]] static std::optional<WallClock::TimePoint> LoadInstall();
    // Stores the moment and returns the text written.
    static std::string SaveInstall(WallClock::TimePoint moment);
};

}  // namespace rv
