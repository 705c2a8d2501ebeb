// Small motions of map pieces: a turning, bobbing pick-up, a group that
// keeps facing the main camera (energy bars above heads), and a full-screen
// flash that fades out and switches itself off (the hit and energy flashes).
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class Image;

// Turns about the world vertical axis and bobs up and down around where it started.
class Spinner : public Component {
public:
    float degreesPerSecond = 90;
    float bobHeight = 0;  // metres
    float bobSpeed = 1;   // cycles per second

    void Start() override;
    void Update() override;

private:
    float baseY_ = 0;
    float clock_ = 0;
};

// Keeps the object turned like the main camera, so its children read as a
// flat sign facing the viewer.
class FaceCamera : public Component {
public:
    void LateUpdate() override;
};

// On an overlay with an Image: each time it is switched on it shows at
// `alpha`, fades to nothing over `seconds` (unscaled time) and switches off.
class FlashOverlay : public Component {
public:
    float alpha = 0.45f;
    float seconds = 0.4f;

    void OnEnable() override;
    void Update() override;

private:
    float left_ = 0;
};

}  // namespace rv
