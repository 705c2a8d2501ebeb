/*
 * Turns two key presses into numbered PNG files by two different routes. Update starts either
 * route. The screen route hands the renderer a callback that encodes and writes the picture, while
 * the camera route draws, reads back, encodes and writes within the one call. Both take their
 * number before doing anything else, and they share the writer for the data folder. Start must
 * have stored the main camera before the camera route can draw.
 */
#include "presentation/SuperShot.h"

#include "platform/app/Application.h"
#include "platform/app/DataFiles.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/PrefKeys.h"

#include <filesystem>
#include <system_error>

namespace rv {
namespace {

// Writes into the data folder's screenshot folder; false (logged) without one.
bool WriteToScreenshots(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const Application* app = Application::Current();
    if (!app) {
        LogError("SCREENSHOT :: no data folder in this run for '", name, "'");
        return false;
    }
    return app->WriteFile(std::string(SuperShot::kFolder) + "/" + name, bytes);
}

// The new number is stored before the picture exists, so a picture that then fails leaves a gap
// instead of having its name used again. With 4 stored, this stores and returns 5.
int NextNumber(std::string_view key, int defaultValue) {
    const int n = Prefs().GetInt(key, defaultValue) + 1;
    Prefs().SetInt(key, n);
    return n;
}

}  // namespace

void SuperShot::Start() {
    cam = Camera::Main();
}

void SuperShot::Update() {
    if (Input::GetKeyDown(Key::F12)) {
        Screenshot();
    }
    if (Input::GetKeyDown("k")) {
        Supershot();
    }
}

void SuperShot::Screenshot() {
    shot_num = NextNumber(keys::kShootNum, keys::kShootNumDefault);
    const std::string name = fileName + std::to_string(shot_num) + ".png";
    RenderSystem* render = RenderSystem::Current();
    if (!render) {
        LogError("SCREENSHOT :: no renderer to capture '", name, "'");
        return;
    }
    // The name is captured by value because the callback must not depend on this function's locals
    // still existing when it runs.
    render->RequestScreenCapture([name](const PixelImage& image) {
        if (image.empty()) {
            LogError("SCREENSHOT :: nothing was drawn for '", name, "'");
            return;
        }
        WriteToScreenshots(name, EncodePng(image));
    });
    Log("SCREENSHOT :: screenshot to: ", name);
}

void SuperShot::Supershot() {
    super_shot_num = NextNumber(keys::kSuperShootNum, keys::kSuperShootNumDefault);
    const std::string name = "Supershot" + std::to_string(super_shot_num) + ".png";
    if (!cam) {
        LogError("SUPERSHOT :: no main camera for '", name, "'");
        return;
    }
    PixelImage image;
    {
        RenderTarget target(resWidth, resHeight);
        // The camera's previous target is kept so that it can be put back after the one draw.
        RenderTarget* screen = cam->targetTexture();
        cam->SetTargetTexture(&target);
        const bool drawn = cam->Render() && target.ReadPixels(image);
        // Restored before the result is checked, so the failure path also leaves the camera as it
        // was, and before target is destroyed at the end of this block.
        cam->SetTargetTexture(screen);
        if (!drawn) {
            LogError("SUPERSHOT :: the camera could not draw '", name, "'");
            return;
        }
    }
    const std::vector<std::uint8_t> png = EncodePng(image);
    std::error_code ec;
    const DataFiles workingFolder(std::filesystem::current_path(ec));
    // A failed current_path sets ec, which skips the first write and goes straight to the data
    // folder.
    if (ec || !workingFolder.WriteFile(name, png)) {
        LogWarning("SUPERSHOT :: the working folder cannot be written; '", name, "' goes to ",
                   SuperShot::kFolder, " in the data folder");
        if (!WriteToScreenshots(name, png)) {
            return;
        }
    }
    Log("SUPERSHOT :: Took screenshot to: ", name);
}

}  // namespace rv
