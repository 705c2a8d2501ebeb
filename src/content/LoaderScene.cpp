#include "content/LoaderScene.h"

#include "platform/scene/Scene.h"

namespace rv {

void BuildLoaderScene(Scene& scene) {
    // The camera the start-up screen is seen through; the start-up logic
    // that opens the last map joins this scene with the loader component.
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform()->SetPosition({0, 1, -10});
}

}  // namespace rv
