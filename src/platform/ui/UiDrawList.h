// What the interface hands the renderer each frame: indexed, textured,
// coloured 2D triangles in screen pixels (origin bottom-left), in draw order,
// split into commands by texture and clip rectangle. Textures are owned by
// the interface; the renderer uploads one when it first sees it or when its
// version changes.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

namespace rv {

struct UiTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows bottom to top
    uint64_t version = 1;       // bump after changing the pixels
    bool linearFilter = true;
};

struct UiVertex {
    Vec2 position;  // pixels
    Vec2 uv;
    Color color;
};

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct UiDrawCommand {
    const UiTexture* texture = nullptr;  // null draws plain colour
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    UiRect clip;  // pixels; zero width means no clipping
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace rv
