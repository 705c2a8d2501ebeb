// Grey copies of interface textures for the grayscale ("locked") material,
// made on first use and remade when the source's version or size changes.
// Sources must stay alive while images draw them.
#pragma once

#include "platform/ui/UiDrawList.h"

#include <memory>
#include <unordered_map>

namespace rv {

class GrayscaleTextures {
public:
    [[nodiscard]] const UiTexture* Get(const UiTexture* source);
    void Clear() { copies_.clear(); }

private:
    struct Copy {
        uint64_t sourceVersion = 0;
        std::unique_ptr<UiTexture> texture;
    };
    std::unordered_map<const UiTexture*, Copy> copies_;
};

[[nodiscard]] float Luminance(float r, float g, float b);

}  // namespace rv
