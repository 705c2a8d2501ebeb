/*
 * Checks how an audio device is chosen, replaced while running, and fed from the main thread. The
 * driver is picked through an environment variable that SDL reads, so each SDL test sets it before
 * opening anything and restores it at the end. Where another thread does the work, the tests poll
 * up to a limit instead of expecting a result at once.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace rv {
namespace {

// Sets SDL's audio driver for one test and puts the old value back.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
            // Copied before setenv, which may invalidate the pointer.
            old_ = old;
        }
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver() {
        if (old_) {
            setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    std::optional<std::string> old_;
};

TEST(AudioDevice, UnopenableDeviceFallsBackToNullWithOneLogLine) {
    ScopedAudioDriver driver("no_such_driver");
    std::vector<std::string> lines;
    int id = log::AddListener([&](LogLevel level, std::string_view line) {
        // Warnings and anything more severe count; ordinary lines do not.
        if (level >= LogLevel::Warn) {
            lines.emplace_back(line);
        }
    });
    auto device = OpenAudioDevice(AudioBackend::Sdl);
    log::RemoveListener(id);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name(), "null");
    // Guards lines[0] below and also proves that the failure is reported once, not at several
    // levels.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("<AUDIO>"), std::string::npos);
    device->Submit({});  // and it is usable
}

TEST(AudioDevice, NullBackendIsAskedForExplicitly) {
    EXPECT_EQ(OpenAudioDevice(AudioBackend::Null)->Name(), "null");
}

TEST(AudioDevice, ADeviceOpenedInTheBackgroundTakesTheMixOnceOpen) {
    ScopedAudioDriver driver("dummy");
    AudioService service;
    EXPECT_EQ(service.system().Device().Name(), "null");
    service.OpenDeviceInBackground(AudioBackend::Sdl);
    // Stops as soon as the name changes, or after 1000 rounds of at least 2 ms. EndFrame is called
    // each time, as the game loop would, so the service can take over the opened device.
    for (int i = 0; i < 1000 && service.system().Device().Name() == "null"; ++i) {
        service.EndFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(service.system().Device().Name(), "sdl:dummy");
}

TEST(AudioDevice, SdlDeviceMixesWhatTheMainThreadSubmits) {
    // SDL's dummy driver runs the real callback thread without hardware.
    ScopedAudioDriver driver("dummy");
    auto device = SdlAudioDevice::Open();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name(), "sdl:dummy");
    // Kept because ownership moves into the audio system below; it stays valid while that system
    // holds the device.
    SdlAudioDevice* sdl = device.get();

    AudioSystem audio(std::move(device));
    AudioEmitter* e = audio.Emitter(audio.CreateEmitter());
    // One second of constant 0.5, so the peak is the same whichever part of the clip has been
    // mixed.
    e->SetClip(
        std::make_shared<const AudioClip>("tone", 1, std::vector<float>(kAudioSampleRate, 0.5f)));
    // The clip is shorter than the five-second limit, so without looping it could end before the
    // callback is seen.
    e->SetLoop(true);
    e->Play();

    // Keep handing over frames, as the game loop would, until the callback
    // has mixed the sound.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // 0.49 is the lower edge of the tolerance checked below; the deadline ends the loop if no
    // sound arrives.
    while (sdl->PeakLevel() < 0.49f && std::chrono::steady_clock::now() < deadline) {
        audio.Update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(sdl->RenderedFrames(), 0);
    EXPECT_NEAR(sdl->PeakLevel(), 0.5f, 0.01f);
}

}  // namespace
}  // namespace rv
