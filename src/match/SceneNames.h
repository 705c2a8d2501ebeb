// The layers and tags the game's code tests, named once. Scenes are built
// with these (content/), and the match, enemies, cameras and the bot read
// them back.
#pragma once

#include <cstdint>
#include <string_view>

namespace rv {

namespace layers {
inline constexpr int kScenery = 0;       // floors, walls, props: what blocks a view
inline constexpr int kPlayerBody = 8;    // the player's own body: hidden from its eyes
inline constexpr int kEnemy = 9;         // enemy bodies, dummies, a ball an enemy carries
inline constexpr int kPlayer = 10;       // the player's capsule
inline constexpr int kFreeBall = 11;     // a ball an enemy has thrown or dropped
inline constexpr int kFirstPerson = 12;  // the hands: seen only by the main camera
inline constexpr int kIconStudio = 13;   // models drawn once into interface pictures
inline constexpr int kGlass = 14;        // glass pane pieces: enemies may see through them

[[nodiscard]] constexpr uint32_t Mask(int layer) {
    return 1u << layer;
}
}  // namespace layers

namespace tags {
inline constexpr std::string_view kBall = "Bola";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kOut = "Out";  // trigger zones outside the arena
inline constexpr std::string_view kWater = "Water";
inline constexpr std::string_view kDummy = "Dummy";  // tutorial dummies' colliders
inline constexpr std::string_view kMove = "Move";    // loose props with a body
inline constexpr std::string_view kBreak = "Break";  // fracture chunks
inline constexpr std::string_view kExplosive = "Explosive";
inline constexpr std::string_view kHeart = "Heart";    // energy pick-ups
inline constexpr std::string_view kTarget = "Target";  // enemy target points
inline constexpr std::string_view kIntroCam = "IntroCam";
inline constexpr std::string_view kMainCamera = "MainCamera";
}  // namespace tags

}  // namespace rv
