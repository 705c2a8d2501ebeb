// A screenshot run: opens a real window of the given size, builds a scene,
// runs it for a number of frames at a fixed 1/60 s and saves the last frame
// as a PNG. Used by the command line's screenshot mode and by the check that
// a real frame is drawn.
#pragma once

#include "platform/scene/Scene.h"

#include <functional>
#include <string>

namespace rv {

// 0 when the file was written; 1 (with a log line saying why) otherwise.
int RunScreenshot(const std::string& file, int frames, int width, int height,
                  const std::function<void(Scene&)>& buildScene);

}  // namespace rv
