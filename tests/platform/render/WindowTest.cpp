#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace rv {
namespace {

// Sets an environment variable for one scope.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvOverride() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Window, WithoutADisplayItSaysWhatIsMissing) {
    EnvOverride driver("SDL_VIDEODRIVER", "no-such-driver");
    EnvOverride display("DISPLAY", nullptr);
    EnvOverride wayland("WAYLAND_DISPLAY", nullptr);
    Window window;
    EXPECT_FALSE(window.Open());
    EXPECT_FALSE(window.isOpen());
    EXPECT_NE(window.error().find("SDL video"), std::string::npos) << window.error();
    EXPECT_NE(window.error().find("--headless"), std::string::npos) << window.error();
    window.BeginFrame();  // polling a closed window is harmless
    window.Present();
    EXPECT_FALSE(window.quitRequested());
}

}  // namespace
}  // namespace rv
