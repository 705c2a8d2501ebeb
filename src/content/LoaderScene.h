// Assembles the loader scene (build index 0), the first scene of every run.
#pragma once

namespace rv {

class Scene;

void BuildLoaderScene(Scene& scene);

}  // namespace rv
