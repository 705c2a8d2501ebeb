// The OpenGL ES 3.0 / GL 3.3 core back-end. Made with the window's context
// current; null (with `error` saying what is missing) when the context
// cannot do what the renderer needs.
#pragma once

#include "platform/render/RenderBackend.h"

#include <memory>
#include <string>

namespace rv {

class Window;

[[nodiscard]] std::unique_ptr<RenderBackend> CreateGlBackend(Window& window, std::string& error);

}  // namespace rv
