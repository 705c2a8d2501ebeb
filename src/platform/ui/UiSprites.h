// Pictures the interface draws without image files: shapes rendered into one
// atlas texture (anti-aliased, white unless the shape has its own colours, so
// an Image's colour tints them), once per process. Where each shape sits is
// known at once; the pixels are painted on a worker a window starts, or else
// at the first use that reads them (Atlas, EnsurePixels), so a run that draws
// nothing never paints them. The rounded rectangle has
// borders for sliced drawing. Sprites are also found by name ("circle",
// "rounded", ...) for authored data, and so are pictures the game makes at
// run time and registers under a name of its own (main thread only).
#pragma once

#include "platform/ui/UiSprite.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rv {

enum class UiShape {
    White,        // plain square, for bars and backgrounds that want a sprite
    RoundedRect,  // panel and button background; slice it
    Circle,
    Ring,        // joystick base
    SoftCircle,  // glow, shadow
    Star,
    Stars3,  // three stars in a row, for star-strip fills
    Heart,
    Coin,   // gold, with rim
    Arrow,  // pointing right
    Play,
    Pause,
    Lock,
    Check,
    Cross,
    Count
};

class UiSprites {
public:
    // Paints the atlas if needed (waiting for a background run under way).
    static void Generate();
    // Starts making the atlas on a worker thread, so start-up can go on
    // meanwhile; the first use waits for it. Safe to call more than once.
    static void GenerateInBackground();
    [[nodiscard]] static UiSprite Get(UiShape shape);
    // False (and `out` untouched) for an unknown name.
    static bool Find(std::string_view name, UiSprite& out);
    // Makes `Find(name)` give the whole picture `make` returns, asked for at
    // the first Find and kept (none: Find is false for the name from then
    // on); a shape's name cannot be taken. Registering again or unregistering
    // ends the picture that Find gave for the name.
    using Maker = std::function<std::shared_ptr<const UiTexture>()>;
    static void Register(std::string name, Maker make);
    static void Unregister(std::string_view name);
    [[nodiscard]] static std::string_view NameOf(UiShape shape);
    // The atlas, painted.
    [[nodiscard]] static const UiTexture& Atlas();
    // Paints the atlas first when `texture` is it: for whatever reads a
    // sprite's pixels through its texture pointer.
    static void EnsurePixels(const UiTexture* texture);
};

}  // namespace rv
