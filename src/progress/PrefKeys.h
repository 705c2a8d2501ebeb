// Every preference key the game reads or writes, with the defaults used when
// a key is absent. Keys are case-sensitive. The compound strings hold one
// character per list entry: "MAPS" one star-code digit per map record,
// "BALLS" "1"/"0" per ball kind, "GiftClaim" "1"/"0" per skin index.
#pragma once

#include <string_view>

namespace rv::keys {

inline constexpr std::string_view kCoins = "Coins";                  // int, 0
inline constexpr std::string_view kBall = "BALL";                    // int, 0
inline constexpr std::string_view kBalls = "BALLS";                  // string, kBallsDefault
inline constexpr std::string_view kSpeed = "SPEED";                  // int, 1
inline constexpr std::string_view kForce = "FORCE";                  // int, 1
inline constexpr std::string_view kMaps = "MAPS";                    // string, kMapsDefault
inline constexpr std::string_view kLastMap = "LastMap";              // int, 1 (build index)
inline constexpr std::string_view kInstall = "install";              // string, empty
inline constexpr std::string_view kGiftLevel = "GiftLevel";          // int, 1
inline constexpr std::string_view kGiftPercent = "GiftPercent";      // float, 0
inline constexpr std::string_view kGiftClaim = "GiftClaim";          // string, kGiftClaimDefault
inline constexpr std::string_view kSkin = "SKIN";                    // int, 1 (skins 1 to 6)
inline constexpr std::string_view kWings = "Wings";                  // int, written only
inline constexpr std::string_view kNotifica1 = "Notifica1";          // int, 0
inline constexpr std::string_view kShootNum = "ShootNum";            // int, 1
inline constexpr std::string_view kSuperShootNum = "SuperShootNum";  // int, 1
// The player's settings (UserSettings).
inline constexpr std::string_view kSettingsMusic = "SettingsMusic";        // float, 1 (0 to 1)
inline constexpr std::string_view kSettingsEffects = "SettingsEffects";    // float, 1 (0 to 1)
inline constexpr std::string_view kSettingsLanguage = "SettingsLanguage";  // string, "" (automatic)
inline constexpr std::string_view kSettingsMarker = "SettingsMarker";      // int, 1 (on)
// The first-minute hints, once done (FirstHints).
inline constexpr std::string_view kHintMoveDone = "HintMoveDone";  // int, 0
inline constexpr std::string_view kHintTapDone = "HintTapDone";    // int, 0

inline constexpr std::string_view kBallsDefault = "1000000000";
inline constexpr std::string_view kMapsDefault = "100000000000000000000000000000000";
inline constexpr std::string_view kGiftClaimDefault = "1000000";

inline constexpr int kCoinsDefault = 0;
inline constexpr int kBallDefault = 0;
inline constexpr int kSpeedDefault = 1;
inline constexpr int kForceDefault = 1;
inline constexpr int kLastMapDefault = 1;
inline constexpr int kGiftLevelDefault = 1;
inline constexpr float kGiftPercentDefault = 0.0f;
inline constexpr int kSkinDefault = 1;
inline constexpr int kNotifica1Default = 0;
inline constexpr int kShootNumDefault = 1;
inline constexpr int kSuperShootNumDefault = 1;

static_assert(kMapsDefault.size() == 33 && kBallsDefault.size() == 10 &&
              kGiftClaimDefault.size() == 7);

}  // namespace rv::keys
