// An audio emitter on a scene object. Spatial sources follow their object's
// world position. Without an audio service (some tests) every call is a
// silent no-op.
#pragma once

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Component.h"

#include <string_view>

namespace rv {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    bool spatial = false;
    AudioGroup group = AudioGroup::Effects;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void Play();
    void Stop();
    [[nodiscard]] bool isPlaying() const;
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
    // Looks the clip up in the run's sound library.
    void SetClip(std::string_view name);

private:
    AudioEmitter* Emitter() const;
    void Apply(AudioEmitter& e) const;
    AudioEmitterId id_;
};

// A clip of the run's library by name; null without an audio service.
[[nodiscard]] AudioClipRef SoundClip(std::string_view name);
// The same, but a song is only made once something plays it (see
// AudioLibrary::GetWhenPlayed): for scenes that hold songs they may not play.
[[nodiscard]] AudioClipRef SongClip(std::string_view name);

}  // namespace rv
