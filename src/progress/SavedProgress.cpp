/*
 * Converts map, ball, gift, coin and level state between in-memory records and the strings and
 * numbers kept under the preference keys. Map and ball saves rebuild the whole string from the
 * list, so the list has to be loaded first or its stale records replace the stored ones. Gift
 * claims are edited inside the stored string instead, and coins change in GameManager and in the
 * store together. Values that come back damaged are replaced in memory while the stored text stays
 * as it was.
 */
#include "progress/SavedProgress.h"

#include "platform/core/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/GameManager.h"
#include "progress/InstallStamp.h"
#include "progress/PrefKeys.h"

#include <algorithm>
#include <limits>

namespace rv {
namespace {

// Both the speed and the force level are held to this range by LoadLevel.
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 10;

// The sum is formed in 64 bits and then clamped, so 2147483647 plus 5 stays 2147483647 instead of
// wrapping. b is wider than int so that UseCoins can pass the negation of any int.
int SaturatingAdd(int a, long long b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// One character of "MAPS": a decimal digit, anything else counts as 0.
int StarDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// An outside level goes to the nearest end: 0 reads as 1, 37 reads as 10. The store is not
// corrected, so the warning returns on each load until a valid level is written.
int LoadLevel(std::string_view key, int def) {
    int level = Prefs().GetInt(key, def);
    if (level < kMinLevel || level > kMaxLevel) {
        LogWarning("<CTRL> Stored ", key, " level ", level, " is outside ", kMinLevel, " to ",
                   kMaxLevel, "; clamped");
        level = std::clamp(level, kMinLevel, kMaxLevel);
    }
    return level;
}

}  // namespace

// A stored "310" gives the first record 3 stars, opens the second with code 1 and locks the third.
void SavedProgress::LoadMapsInfo(Maps& maps) {
    std::string stored = Prefs().GetString(keys::kMaps, keys::kMapsDefault);
    Log("<< LOAD MAPS >> String: ", stored);
    for (size_t i = 0; i < stored.size(); ++i) {
        // This check must come before the record is indexed, because the stored string may be
        // longer than the list.
        if (i >= maps.maps.size()) {
            Log("<< LOAD MAPS >> Final MAPAS registrados: ", i);
            break;
        }
        int code = StarDigit(stored[i]);
        maps.maps[i].stars = code > 0 ? code : 0;
        maps.maps[i].available = code > 0;
    }
}

void SavedProgress::SaveMapsInfo(const Maps& maps) {
    std::string text;
    text.reserve(maps.maps.size());
    for (size_t i = 0; i < maps.maps.size(); ++i) {
        int code = maps.maps[i].stars;
        if (code < 0 || code > 9) {
            // One character per record: a wider value would shift every later map.
            LogWarning("<SAVE MAPS> Record ", i, " holds star code ", code, "; saved as ",
                       std::clamp(code, 0, 9));
            code = std::clamp(code, 0, 9);
        }
        // Adding to '0' yields a single digit only for 0 to 9, which the clamp above ensures.
        text += static_cast<char>('0' + code);
    }
    Log("<SAVE MAPS> => ", text);
    Prefs().SetString(keys::kMaps, text);
}

// Build indexes start at 1 and records at 0, so maps[numero - 1] is the finished map and
// maps[numero] the one after it. With 33 records, numero 5 updates record 4 and opens record 5,
// while 33 opens nothing and returns true. A larger numero is logged, changes no record, and still
// saves and returns true. Only stars is raised here; available is derived from it when
// LoadMapsInfo reads the string.
bool SavedProgress::CompletedMap(Maps& maps, int numero, int estrelas) {
    Log("<MENU> CompletedMap: ", numero, " stars: ", estrelas);
    // Leaving here keeps numero - 1 from going below the first record; nothing is saved.
    if (numero < 1) {
        LogError("<MENU> CompletedMap: build index ", numero, " is not a map");
        return false;
    }
    const auto count = static_cast<int>(maps.maps.size());
    if (numero <= count) {
        MapInfo& done = maps.maps[numero - 1];
        done.stars = std::max(done.stars, estrelas);
    } else {
        LogError("<MENU> CompletedMap: no map record for build index ", numero);
    }
    bool lastMap = numero >= count;
    if (lastMap) {
        Log("<color=blue><b>FIM JOGO - SEM MAPAS EXTRA!</b></color>");
    } else {
        MapInfo& next = maps.maps[numero];
        // The floor of 1 opens a locked map, yet a next map that already has 3 stars keeps them.
        next.stars = std::max(next.stars, 1);
    }
    SaveMapsInfo(maps);
    return lastMap;
}

void SavedProgress::LoadSpheres(Balls& balls) {
    std::string stored = Prefs().GetString(keys::kBalls, keys::kBallsDefault);
    Log("<<LOAD>> : ", stored);
    for (size_t i = 0; i < stored.size(); ++i) {
        if (i >= balls.balls.size()) {
            Log("<<LOAD>> End: ", i);
            break;
        }
        balls.balls[i].available = stored[i] == '1';
    }
}

void SavedProgress::SaveSpheres(const Balls& balls) {
    std::string text;
    text.reserve(balls.balls.size());
    for (const BallInfo& ball : balls.balls) {
        text += ball.available ? '1' : '0';
    }
    Log("<SAVE> : ", text);
    Prefs().SetString(keys::kBalls, text);
}

void SavedProgress::RewardGiftClaim(int num) {
    std::string claims = Prefs().GetString(keys::kGiftClaim, keys::kGiftClaimDefault);
    // A damaged, short string would swallow a claim the player paid a video
    // for: it grows to its full length first.
    if (num >= 0 && static_cast<size_t>(num) < keys::kGiftClaimDefault.size() &&
        claims.size() < keys::kGiftClaimDefault.size()) {
        LogWarning("<CTRL> Stored GiftClaim \"", claims, "\" is short; padding it with 0");
        // Growing only appends, so earlier claims survive: "11" becomes "1100000".
        claims.resize(keys::kGiftClaimDefault.size(), '0');
    }
    // A num outside the string marks nothing, and the string is then written back unchanged.
    if (num >= 0 && static_cast<size_t>(num) < claims.size()) {
        claims[static_cast<size_t>(num)] = '1';
    }
    Prefs().SetString(keys::kGiftClaim, claims);
    Log("<CTRL> SAVED RewardGiftClaim: ", claims);
}

void SavedProgress::LoadClaimedGifts(std::vector<bool>& claimed) {
    std::string claims = Prefs().GetString(keys::kGiftClaim, keys::kGiftClaimDefault);
    for (size_t i = 0; i < claims.size() && i < claimed.size(); ++i) {
        claimed[i] = claims[i] == '1';
    }
}

void SavedProgress::SelectSkin(int num) {
    Prefs().SetInt(keys::kSkin, num);
}

void SavedProgress::SetPlayerSkin(int num) {
    // Gift index 1 stores skin 2; the saturating sum keeps the largest int from overflowing.
    int real = SaturatingAdd(num, 1);
    Log("<CTRL> SetPlayerSkin: ", num, " real: ", real);
    Prefs().SetInt(keys::kSkin, real);
}

void SavedProgress::GetCoins(int n) {
    GameManager::coins = SaturatingAdd(GameManager::coins, n);
    Prefs().SetInt(keys::kCoins, GameManager::coins);
}

void SavedProgress::UseCoins(int n) {
    Log("<CTRL> UseCoins : ", n);
    // n is widened before the minus sign because the negation of the smallest int does not fit in
    // an int.
    GameManager::coins = SaturatingAdd(GameManager::coins, -static_cast<long long>(n));
    Prefs().SetInt(keys::kCoins, GameManager::coins);
}

// Overwrites the copies in GameManager, so a change made only in memory is lost here.
void SavedProgress::ReloadCopies(const Balls& balls) {
    PreferenceStore& prefs = Prefs();
    GameManager::coins = prefs.GetInt(keys::kCoins, keys::kCoinsDefault);
    int ball = prefs.GetInt(keys::kBall, keys::kBallDefault);
    if (ball < 0 || static_cast<size_t>(ball) >= balls.balls.size()) {
        LogWarning("<CTRL> Stored ball kind ", ball, " is not in the list of ", balls.balls.size(),
                   "; using kind 0");
        ball = 0;
    }
    GameManager::ballOption = ball;
    GameManager::speedLevel = LoadLevel(keys::kSpeed, keys::kSpeedDefault);
    GameManager::forceLevel = LoadLevel(keys::kForce, keys::kForceDefault);
}

// DeleteAll also removes the settings and the install stamp, so a caller that wants them must read
// them first, as UserSettings::ResetProgress does. The copies in GameManager keep their values
// until ReloadCopies runs.
void SavedProgress::DeveloperReset(Balls& balls, Maps& maps) {
    Prefs().DeleteAll();
    // Entry 0 is skipped in both lists, matching the default strings, where only the first
    // character is "1".
    for (size_t i = 1; i < balls.balls.size(); ++i) {
        balls.balls[i].available = false;
    }
    for (size_t i = 1; i < maps.maps.size(); ++i) {
        maps.maps[i].stars = 0;
        maps.maps[i].available = false;
    }
    Log("<CTRL> Saved progress erased");
}

void SavedProgress::DeveloperUnlockAll(Balls& balls, Maps& maps) {
    for (size_t i = 1; i < balls.balls.size(); ++i) {
        balls.balls[i].available = true;
    }
    for (size_t i = 1; i < maps.maps.size(); ++i) {
        // 9 is the highest code SaveMapsInfo can write as one character without clamping.
        maps.maps[i].stars = 9;
        maps.maps[i].available = true;
    }
    Log("<CTRL> Every ball and map unlocked");
    SaveMapsInfo(maps);
}

std::optional<WallClock::TimePoint> SavedProgress::LoadInstall() {
    std::string stored = Prefs().GetString(keys::kInstall, "");
    if (stored.empty()) {
        return std::nullopt;
    }
    WallClock::TimePoint moment;
    // moment holds a usable value only when decoding succeeds, so a failure returns before it is
    // read.
    if (!InstallStamp::DecodeText(stored, moment)) {
        LogWarning("<MENU> Unreadable comeback check time \"", stored,
                   "\"; counting it as no check yet");
        return std::nullopt;
    }
    return moment;
}

std::string SavedProgress::SaveInstall(WallClock::TimePoint moment) {
    std::string text = InstallStamp::EncodeText(moment);
    Prefs().SetString(keys::kInstall, text);
    return text;
}

}  // namespace rv
