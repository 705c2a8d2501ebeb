// The stored strings ("MAPS", "BALLS", "GiftClaim", "install") and the stored
// numbers the match copies ("Coins", "BALL", "SPEED", "FORCE"), as a damaged
// or edited store may hold them: each loads as its format promises.
// Input: four little-endian ints, one byte for the gift index, then the text
// stored under every string key.
#include "FuzzCheck.h"

#include "platform/storage/MemoryPreferenceStore.h"
#include "progress/GameManager.h"
#include "progress/InstallStamp.h"
#include "progress/PrefKeys.h"
#include "progress/SavedProgress.h"

#include <charconv>
#include <cstring>

namespace {

using rv::fuzz::Require;

// Has to be a single digit: records past the text keep it, and CheckMaps then expects them to be
// saved as one character, '7'.
constexpr int kSentinelStars = 7;

// Takes four bytes off the front and moves data and size on, so the order of the calls decides
// which bytes feed which value. With fewer than four left it gives 0 and consumes nothing: of six
// bytes, the first call takes four, later calls return 0 and the last two stay for the gift and
// the text. The memcpy avoids a misaligned read.
int TakeInt(const uint8_t*& data, size_t& size) {
    int32_t value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}

// Presets each record to a state the loader must either replace or leave, loads, then saves the
// result and compares the string digit by digit.
void CheckMaps(const std::string& text) {
    rv::Maps maps;
    maps.maps.resize(rv::keys::kMapsDefault.size());
    for (rv::MapInfo& map : maps.maps) {
        map.stars = kSentinelStars;
        map.available = true;
    }
    rv::SavedProgress::LoadMapsInfo(maps);
    for (size_t i = 0; i < maps.maps.size(); ++i) {
        const rv::MapInfo& map = maps.maps[i];
        if (i >= text.size()) {
            Require(map.stars == kSentinelStars && map.available, "records past the text stay");
            continue;
        }
        // Any other character counts as 0, so "3x" gives the first record 3 stars and the second
        // 0.
        const int digit = text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0;
        Require(map.stars == digit, "each record gets its digit, or 0");
        Require(map.available == (digit > 0), "available follows the stars");
    }
    rv::SavedProgress::SaveMapsInfo(maps);
    const std::string saved = rv::Prefs().GetString(rv::keys::kMaps, "");
    Require(saved.size() == maps.maps.size(), "the saved string has one digit per record");
    for (size_t i = 0; i < saved.size(); ++i) {
        Require(saved[i] == static_cast<char>('0' + maps.maps[i].stars), "and holds its digit");
    }
}

void CheckBalls(const std::string& text) {
    rv::Balls balls;
    balls.balls.resize(rv::keys::kBallsDefault.size());
    // Record 3 starts as owned to tell "left alone" from "set to not owned": the text "01" must
    // leave it owned, while "0100" must clear it.
    balls.balls[3].available = true;
    rv::SavedProgress::LoadSpheres(balls);
    for (size_t i = 0; i < balls.balls.size(); ++i) {
        const bool want = i < text.size() ? text[i] == '1' : i == 3;
        Require(balls.balls[i].available == want, "a kind is owned exactly where a '1' stands");
    }
}

void CheckGifts(const std::string& text, int gift) {
    // All start as claimed, so an entry past the end of the text must still be claimed after
    // loading.
    std::vector<bool> claimed(6, true);
    rv::SavedProgress::LoadClaimedGifts(claimed);
    for (size_t i = 0; i < claimed.size(); ++i) {
        const bool want = i < text.size() ? text[i] == '1' : true;
        Require(claimed[i] == want, "a gift is claimed exactly where a '1' stands");
    }
    rv::SavedProgress::RewardGiftClaim(gift);
    const std::string after = rv::Prefs().GetString(rv::keys::kGiftClaim, "");
    // A short string grows to its full length with '0's before a claim that
    // falls within the full length, so a paid claim is never lost.
    std::string want = text;
    const size_t full = rv::keys::kGiftClaimDefault.size();
    // An index that is negative or past the full length does not pad. With a full length of 6,
    // "01" and gift 4 would become "010010", while gift 9 would leave "01".
    if (gift >= 0 && static_cast<size_t>(gift) < full && want.size() < full) {
        want.resize(full, '0');
    }
    // Tested against the current length, so a text longer than the default can also be marked
    // beyond the default's length.
    if (gift >= 0 && static_cast<size_t>(gift) < want.size()) {
        want[static_cast<size_t>(gift)] = '1';
    }
    Require(after.size() == want.size(), "claiming keeps the length, or pads a short string");
    Require(after == want, "claiming changes only the claimed position");
}

// Checks one direction: whatever loads must be well formed. A text that does not load passes
// without further checks.
void CheckInstall(const std::string& text) {
    const auto moment = rv::SavedProgress::LoadInstall();
    if (!moment) {
        return;
    }
    int64_t stored = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), stored);
    // from_chars stops at the first character it cannot use, so "-5x" parses but leaves end short
    // of the text.
    Require(ec == std::errc() && end == text.data() + text.size(),
            "only a decimal 64-bit integer loads");
    Require(stored < 0, "a loaded moment carries the local-time mark");
    // Compared with the number and not with the text, since "-05" and "-5" are the same value.
    Require(rv::SavedProgress::SaveInstall(*moment) == std::to_string(stored),
            "a loaded moment saves back as the same number");
}

void CheckCopies(int ball) {
    rv::Balls balls;
    balls.balls.resize(rv::keys::kBallsDefault.size());
    rv::SavedProgress::ReloadCopies(balls);
    Require(rv::GameManager::ballOption >= 0 &&
                rv::GameManager::ballOption < static_cast<int>(balls.balls.size()),
            "the ball in use is in the list");
    // The 10 is the length of the ball list, so it has to change together with kBallsDefault.
    // Balls -1 and 10 both load as 0, and 9 stays 9.
    Require(rv::GameManager::ballOption == (ball >= 0 && ball < 10 ? ball : 0),
            "a ball outside the list loads as 0");
    Require(rv::GameManager::speedLevel >= 1 && rv::GameManager::speedLevel <= 10,
            "speed level 1 to 10");
    Require(rv::GameManager::forceLevel >= 1 && rv::GameManager::forceLevel <= 10,
            "force level 1 to 10");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rv::fuzz::Quiet();
    rv::MemoryPreferenceStore store;
    rv::SetPrefs(&store);
    // GameManager's values are static and would otherwise carry over from the input before.
    rv::GameManager::ResetForTests();
    store.SetInt(rv::keys::kCoins, TakeInt(data, size));
    const int ball = TakeInt(data, size);
    store.SetInt(rv::keys::kBall, ball);
    store.SetInt(rv::keys::kSpeed, TakeInt(data, size));
    store.SetInt(rv::keys::kForce, TakeInt(data, size));
    int gift = 0;
    if (size > 0) {
        // The signed cast gives -128 to 127, so byte 0xFF tries gift -1 and negative indexes get
        // tested too.
        gift = static_cast<int8_t>(*data);
        ++data;
        --size;
    }
    const std::string text = rv::fuzz::Text(data, size);
    for (std::string_view key :
         {rv::keys::kMaps, rv::keys::kBalls, rv::keys::kGiftClaim, rv::keys::kInstall}) {
        store.SetString(key, text);
    }
    CheckMaps(text);
    CheckBalls(text);
    CheckGifts(text, gift);
    CheckInstall(text);
    CheckCopies(ball);
    // The store is a local of this function, so the global pointer to it must go before it does.
    rv::SetPrefs(nullptr);
    return 0;
}
