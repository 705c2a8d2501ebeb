/*
 * Connects a scene component to an emitter owned by the audio system. Awake() creates the emitter
 * and the component keeps only its id, looked up afresh for each call, so a missing service or
 * emitter turns the call into nothing. The public fields are plain settings that reach the emitter
 * when something is played.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioService.h"
#include "platform/scene/Transform.h"

namespace rv {

AudioClipRef SoundClip(std::string_view name) {
    AudioService* s = AudioService::Current();
    return s ? s->system().Library().Get(name) : nullptr;
}

AudioClipRef SongClip(std::string_view name) {
    AudioService* s = AudioService::Current();
    return s ? s->system().Library().GetWhenPlayed(name) : nullptr;
}

void AudioSource::Awake() {
    if (AudioService* s = AudioService::Current()) {
        id_ = s->system().CreateEmitter(group);
    }
}

// Runs on every enable, so playOnAwake also restarts the sound after the object was disabled.
void AudioSource::OnEnable() {
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    if (AudioEmitter* e = Emitter()) {
        e->Stop();
    }
}

void AudioSource::OnDestroy() {
    if (AudioService* s = AudioService::Current()) {
        s->system().DestroyEmitter(id_);
    }
    id_ = {};
}

void AudioSource::LateUpdate() {
    if (AudioEmitter* e = Emitter(); e && spatial) {
        e->SetPosition(transform()->position());
    }
}

AudioEmitter* AudioSource::Emitter() const {
    AudioService* s = AudioService::Current();
    return s ? s->system().Emitter(id_) : nullptr;
}

// Called from Play() and PlayOneShot() only: changing volume or pitch during a sound is not heard
// until the next of these calls. Position is the exception, as LateUpdate() refreshes it.
void AudioSource::Apply(AudioEmitter& e) const {
    if (e.Clip() != clip) {
        e.SetClip(clip);
    }
    e.SetVolume(volume);
    e.SetPitch(pitch);
    e.SetLoop(loop);
    e.SetMute(mute);
    e.SetGroup(group);
    e.SetSpatial(spatial);
    if (spatial) {
        e.SetPosition(transform()->position());
    }
}

void AudioSource::Play() {
    if (AudioEmitter* e = Emitter()) {
        Apply(*e);
        e->Play();
    }
}

void AudioSource::Stop() {
    if (AudioEmitter* e = Emitter()) {
        e->Stop();
    }
}

bool AudioSource::isPlaying() const {
    const AudioEmitter* e = Emitter();
    return e && e->IsPlaying();
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (AudioEmitter* e = Emitter()) {
        Apply(*e);
        e->PlayOneShot(oneShot, volumeScale);
    }
}

void AudioSource::SetClip(std::string_view name) {
    clip = SoundClip(name);
}

}  // namespace rv
