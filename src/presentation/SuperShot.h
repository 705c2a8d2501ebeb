// Developer pictures: F12 saves the screen as fileName + n + ".png" in the
// data folder's Screenshots folder; "k" draws the main camera once into a
// resWidth x resHeight RGB picture, whatever the window's size, and saves it
// as "Supershot" + n + ".png" in the working folder (in Screenshots, with a
// log line, when the working folder cannot be written). Each kind has its
// own counter in the preference store ("ShootNum", "SuperShootNum"), so
// numbers keep growing across runs; both keys in one frame save one of each.
#pragma once

#include "platform/render/Camera.h"
#include "platform/scene/Component.h"

#include <string>

namespace rv {

class SuperShot : public Component {
public:
    static constexpr std::string_view kFolder = "Screenshots";

    std::string fileName = "Shot";
    int super_shot_num = 0;
    int shot_num = 0;
    int resWidth = 4096;
    int resHeight = 2048;
    Ref<Camera> cam;

    void Start() override;
    void Update() override;

    void Screenshot();
    void Supershot();
};

}  // namespace rv
