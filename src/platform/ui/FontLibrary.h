// The two faces texts draw with (regular and bold), found at run time:
//   1. files given to UseFiles (tests, or a build that ships its own font);
//   2. DejaVuSans.ttf / DejaVuSans-Bold.ttf in the folder named by the
//      environment variable RARAVEDU_FONT_DIR;
//   3. the same files in /usr/share/fonts/truetype/dejavu/;
//   4. what `fc-match` answers for "DejaVu Sans" (desktop only).
// No font found: one clear log line, Face() returns null and texts draw
// nothing. A missing bold face falls back to the regular one.
#pragma once

#include "platform/ui/Font.h"

#include <filesystem>

namespace rv {

class FontLibrary {
public:
    // Loaded on first use; null when no font could be found.
    [[nodiscard]] static Font* Face(bool bold);
    // Use exactly these files (no search); empty paths restore the search.
    // Faces loaded before stay alive, so textures already handed out stay valid.
    static void UseFiles(const std::filesystem::path& regular, const std::filesystem::path& bold);
    // Changes whenever the faces in use change; text caches compare it.
    [[nodiscard]] static int Generation();
};

}  // namespace rv
