// The bot's errands between maps, on the screens before START: now and then
// it spends its coins, buying the next ball kind it lacks or a skill level
// (the two in turn, speed and force in turn), watches the store's cash
// video, or picks an open map from the map list instead of the one it is
// on. On some visits it opens the skins panel instead of the store's
// other panels: claims an unlocked skin by video, or puts on another
// claimed one. Decided once per visit to the intro from the bot's own random draws;
// one errand per match, and a store visit ends through the panel's BACK.
// It goes shopping only when the coin counter shows enough for what it last
// saw that errand cost (or when it has not looked yet), and runs no errand
// before its first match. Its draws come from a stream of their own, so
// the way the bot plays a seed does not change with its shopping.
#pragma once

#include "bot/BotRandom.h"
#include "bot/BotScreens.h"

#include <cstdint>

namespace rv {

class RaraveduMenu;

struct ShopperHabits {
    float mapChance = 0.15f;     // picks a map from the list instead
    float cashChance = 0.35f;    // taps the store's cash video when in the ball store
    float skinsChance = 0.2f;    // opens the skins panel instead of shopping
    float aboutChance = 0.3f;    // looks up a skill's levels before buying one
    float privacyChance = 0.1f;  // reads the privacy page from the map list
};

class BotShopper {
public:
    explicit BotShopper(uint64_t seed, ShopperHabits habits = {})
        : habits_(habits), rng_(seed), wardrobe_(seed ^ 0x5c1f5ULL), curious_(seed ^ 0xab0c7ULL) {}

    // A match is being played: the next intro brings a new errand.
    void MatchStarted() {
        planned_ = false;
        played_ = true;
    }
    // The button to press for the errand now; none when there is nothing to
    // do here (the usual screens' buttons then: START, BACK).
    [[nodiscard]] ScreenChoice Choose(RaraveduMenu& menu);
    // Whether the last Choose asked to wait a frame (the map list still
    // moving under a drag); no other button is to be pressed then.
    [[nodiscard]] bool holding() const { return holding_; }
    // The choice was tapped.
    void Pressed(const ScreenChoice& choice);

    [[nodiscard]] int coinsSpent() const { return coinsSpent_; }
    [[nodiscard]] int ballsBought() const { return ballsBought_; }
    [[nodiscard]] int levelsBought() const { return levelsBought_; }
    [[nodiscard]] int cashVideos() const { return cashVideos_; }
    [[nodiscard]] int mapsPicked() const { return mapsPicked_; }
    [[nodiscard]] int mapScrolls() const { return mapScrolls_; }
    [[nodiscard]] int skinVideos() const { return skinVideos_; }
    [[nodiscard]] int skinsWorn() const { return skinsWorn_; }
    [[nodiscard]] int skillPages() const { return skillPages_; }
    [[nodiscard]] int privacyPages() const { return privacyPages_; }

private:
    enum class Errand { None, Shop, Map, Skins };
    enum class Draw { notYet, yes, no };

    void Plan(RaraveduMenu& menu);
    ScreenChoice InBalls(RaraveduMenu& menu);
    ScreenChoice InSkills(RaraveduMenu& menu);
    ScreenChoice InMaps(RaraveduMenu& menu);
    ScreenChoice InSkins(RaraveduMenu& menu);
    ScreenChoice InSkillLevels(RaraveduMenu& menu);
    // Now and then, once an errand, the "?" of the skill about to be bought.
    ScreenChoice LookUp(RaraveduMenu& menu);
    // `c` with `tap` while `draw` says yes, drawn from `chance` the first
    // time `c` can be pressed; nothing once it says no.
    ScreenChoice Curious(Draw& draw, float chance, ScreenChoice c, ShopTap tap);
    ScreenChoice Done();

    ShopperHabits habits_;
    BotRandom rng_;
    BotRandom wardrobe_;  // the skins errands' own draws: the others keep their sequence
    BotRandom curious_;   // the same for looking at the skill and privacy pages
    bool planned_ = false;
    bool played_ = false;
    bool seeded_ = false;
    Errand errand_ = Errand::None;
    bool ballNext_ = true;   // the next purchase is a ball kind (else a level)
    bool speedNext_ = true;  // the next level is speed (else force)
    bool cashWanted_ = false;
    int pages_ = 0;
    static constexpr int kNotDrawn = -2;
    static constexpr int kFurthest = -1;
    int mapPick_ = kNotDrawn;  // else the furthest open map or an old favourite in sight
    bool holding_ = false;
    int scrolls_ = 0;    // drags of the map list in this errand
    int skinPick_ = -1;  // the skin to put on in this errand, once drawn
    // Whether this errand looks up a skill's levels, or reads the privacy
    // page: drawn once the button can be pressed, kept until it is.
    Draw look_ = Draw::notYet;
    Draw privacy_ = Draw::notYet;
    int ballPrice_ = 0;   // of the next kind lacking, as last seen; 0 not seen
    int levelPrice_ = 0;  // of the cheaper next level, as last seen
    int coinsSpent_ = 0;
    int ballsBought_ = 0;
    int levelsBought_ = 0;
    int cashVideos_ = 0;
    int mapsPicked_ = 0;
    int mapScrolls_ = 0;
    int skinVideos_ = 0;
    int skinsWorn_ = 0;
    int skillPages_ = 0;
    int privacyPages_ = 0;
};

}  // namespace rv
