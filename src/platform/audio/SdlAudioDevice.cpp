/*
 * Feeds SDL's audio callback from voice lists that the game hands over. Submit puts a list in the
 * slot, the callback moves it to current and gives it to the mixer, and later callbacks keep
 * rendering from that mixer until a fresh list arrives. The slot and its flag are shared under a
 * mutex, while the two counters are atomics that other threads may read.
 */
#include "platform/audio/SdlAudioDevice.h"

#include "platform/audio/VoiceMixer.h"
#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace rv {

struct SdlAudioDevice::Impl {
    SDL_AudioDeviceID device = 0;
    std::string name;

    std::mutex slotMutex;
    std::vector<AudioVoice> slot;  // guarded by slotMutex
    bool slotFresh = false;        // guarded by slotMutex

    // Audio thread only.
    std::vector<AudioVoice> current;
    VoiceMixer mixer;

    std::atomic<std::int64_t> rendered{0};
    std::atomic<float> peak{0.0f};

    static void SDLCALL Callback(void* user, Uint8* stream, int len);
};

void SDLCALL SdlAudioDevice::Impl::Callback(void* user, Uint8* stream, int len) {
    auto& self = *static_cast<Impl*>(user);
    std::unique_lock lock(self.slotMutex, std::try_to_lock);
    // The flag matters as much as the lock: without it, a second callback before the next Submit
    // would swap the old list back into current.
    if (lock.owns_lock() && self.slotFresh) {
        // The old list goes back into the slot and is freed by the main thread.
        std::swap(self.slot, self.current);
        self.slotFresh = false;
        lock.unlock();
        self.mixer.SetVoices(self.current);
    } else if (lock.owns_lock()) {
        lock.unlock();
    }

    auto* out = reinterpret_cast<float*>(stream);
    // len is in bytes: 1024 stereo float frames arrive as 8192 bytes, and 8192 / (4 * 2) gives
    // 1024 again.
    int frames = len / static_cast<int>(sizeof(float) * VoiceMixer::kChannels);
    self.mixer.Render(out, frames);

    // A plain load and store is enough here, because the callback is the one place that writes
    // peak.
    float peak = self.peak.load(std::memory_order_relaxed);
    for (int i = 0; i < frames * VoiceMixer::kChannels; ++i) {
        peak = std::max(peak, std::fabs(out[i]));
    }
    self.peak.store(peak, std::memory_order_relaxed);
    self.rendered.fetch_add(frames, std::memory_order_relaxed);
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning("<AUDIO> no audio output (SDL: ", SDL_GetError(), "); running silent");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = VoiceMixer::kChannels;
    want.samples = 1024;
    want.callback = &Impl::Callback;
    // SDL keeps this raw pointer. It stays valid when impl is moved into the device below, since
    // moving a unique_ptr leaves the Impl where it is.
    want.userdata = impl.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants.
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (impl->device == 0) {
        LogWarning("<AUDIO> cannot open an audio device (SDL: ", SDL_GetError(),
                   "); running silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    impl->name = Str("sdl:", driver != nullptr ? driver : "unknown");
    Log("<AUDIO> output open: ", impl->name, ", ", have.freq, " Hz, ",
        static_cast<int>(have.channels), " channels, ", have.samples, " frames per buffer");
    // SDL opens a device paused, so callbacks start here, once the fields are set.
    SDL_PauseAudioDevice(impl->device, 0);
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(impl)));
}

void SdlAudioDevice::ReleaseThreadState() {
    SDL_TLSCleanup();
}

SdlAudioDevice::SdlAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for a running callback, so Impl outlives it.
    SDL_CloseAudioDevice(impl_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string_view SdlAudioDevice::Name() const {
    return impl_->name;
}

void SdlAudioDevice::Submit(std::vector<AudioVoice> voices) {
    {
        std::lock_guard lock(impl_->slotMutex);
        // If two Submits come before a callback, the newer list replaces the one that was not yet
        // played.
        std::swap(impl_->slot, voices);
        impl_->slotFresh = true;
    }
    // `voices` now holds the list the callback gave back; it is freed here.
}

std::int64_t SdlAudioDevice::RenderedFrames() const {
    return impl_->rendered.load(std::memory_order_relaxed);
}

float SdlAudioDevice::PeakLevel() const {
    return impl_->peak.load(std::memory_order_relaxed);
}

}  // namespace rv
