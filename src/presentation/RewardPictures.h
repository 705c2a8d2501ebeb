// The pictures of the gift and skin panels, drawn in code so that they are
// the same with or without a GPU: five gift boxes (each its own colours and
// pattern), the six skins as head-and-shoulders portraits in their bodies'
// colours, and a locked skin (a dark figure behind a padlock), kSize pixels
// square, transparent around the subject. A sprite is handed out clear and
// drawn once, when a panel about to show it asks (Prepare): building a scene
// costs nothing.
#pragma once

#include "platform/ui/UiSprite.h"

namespace rv {

class RewardPictures {
public:
    RewardPictures() = delete;

    static constexpr int kGifts = 5;
    static constexpr int kSkins = 6;
    static constexpr int kSize = 256;

    // Gift g (1 to kGifts); an empty sprite outside that range.
    [[nodiscard]] static UiSprite Gift(int g);
    // Skin k (1 to kSkins); an empty sprite outside that range.
    [[nodiscard]] static UiSprite Skin(int k);
    [[nodiscard]] static UiSprite LockedSkin();
    // Draws the picture of a sprite handed out above, the first time; other
    // sprites are left alone.
    static void Prepare(const UiSprite& sprite);
};

}  // namespace rv
