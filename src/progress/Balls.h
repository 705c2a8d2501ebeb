// The ball kinds, authored in assets/balls.json. A kind's position in the
// list is its index everywhere ("BALL", each character of "BALLS",
// GameManager::ballOption). Index 0 is the kind every player owns from the
// start. One shared list per run: edits to it in memory survive scene loads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

// How a kind looks: the model its balls and its store picture show.
enum class BallModel {
    plain,  // one colour
    classic,
    tennis,
    soccer,
    beach,
    basket,
    rugby,
    spiky,
    bomb,
    bowling,
    meteor,
};

// The model's name in the ball list ("tennis"), and back; false for a name
// that is none of them.
[[nodiscard]] std::string_view BallModelName(BallModel model);
[[nodiscard]] bool BallModelFromName(std::string_view name, BallModel& out);

struct BallInfo {
    std::string name = "Ball";  // shown in the ball store
    std::string icon;           // picture name; empty for none
    BallModel model = BallModel::plain;
    int price = 100;         // coins
    float hitPower = 0.15f;  // energy an enemy loses per hit
    float mass = 15.0f;      // physics mass of a ball of this kind
    bool explosive = false;  // balls of this kind explode on impact
    bool available = false;  // owned; loaded from "BALLS"
    bool selected = false;   // the kind in use; kept by the ball store
};

class Balls {
public:
    static constexpr std::string_view kAssetPath = "balls.json";

    std::vector<BallInfo> balls;

    // Reads and checks a list. On failure returns false, leaves out untouched
    // and error names the file, line, column and problem.
    [[nodiscard]] static bool Parse(std::string fileName, std::string text, Balls& out,
                                    std::string& error);
    [[nodiscard]] static bool LoadAsset(std::string_view relative, Balls& out, std::string& error);

    // Loads kAssetPath into the shared list the first time; later calls keep
    // the list as it is. False (with the message) when the file is unusable.
    [[nodiscard]] static bool LoadShared(std::string& error);
    // The shared list. Before a successful load it holds one default kind
    // (owned), and the mistake is logged once.
    [[nodiscard]] static Balls& Shared();
    // Replaces the shared list (tests and tools).
    static void SetShared(Balls list);
    // Forgets the shared list: the next LoadShared reads the file again.
    static void ForgetShared();
};

}  // namespace rv
