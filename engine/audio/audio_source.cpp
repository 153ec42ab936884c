/*
 * Turns a component's settings into backend voices: one main voice, where id 0 means none, and a
 * list of one-shots, each with its own scale. Every volume sent to the backend goes through
 * Effective, so mute and volume changes reach running voices too.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_backend.h"
#include "engine/core/mathf.h"
#include "engine/serial/component_registry.h"

namespace Engine {

ENGINE_COMPONENT(Engine::AudioSource, "AudioSource")

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip_)
        .Field("loop", &AudioSource::loop_)
        .Field("volume", &AudioSource::volume_)
        .Field("mute", &AudioSource::mute_)
        .Field("playOnAwake", &AudioSource::playOnAwake_);
}

void AudioSource::SetVolume(float v) {
    volume_ = Mathf::Clamp01(v);
    if (mainVoice_) Audio().SetVolume(mainVoice_, Effective(1));
    for (auto& [voice, scale] : oneShots_) Audio().SetVolume(voice, Effective(scale));
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    // Setting the same volume again pushes the new effective volumes to the running voices;
    // volume_ itself keeps its value for unmuting.
    SetVolume(volume_);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || !clip_) return;
    if (mainVoice_) Audio().Stop(mainVoice_);
    mainVoice_ = Audio().Play(*clip_, Effective(1), loop_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!isActiveAndEnabled() || !clip) return;
    // Drops one-shots that have ended, so the list does not grow with every sound played.
    std::erase_if(oneShots_, [](auto& v) { return !Audio().IsPlaying(v.first); });
    // The scale is stored so SetVolume can work the product out again: scale 0.5 at volume 0.8
    // plays at 0.4.
    if (int voice = Audio().Play(*clip, Effective(volumeScale), false))
        oneShots_.emplace_back(voice, volumeScale);
}

void AudioSource::Stop() {
    // Audio() goes through the current runtime, so with none the stored voices are left as they
    // are.
    if (Runtime::TryCurrent() == nullptr) return;
    if (mainVoice_) Audio().Stop(mainVoice_);
    mainVoice_ = 0;
    for (auto& [voice, scale] : oneShots_) Audio().Stop(voice);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    if (mainVoice_ && Audio().IsPlaying(mainVoice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [](auto& v) { return Audio().IsPlaying(v.first); });
}

void AudioSource::OnEnable() {
    // Runs at each enable, so a source switched off and on starts its clip again from the
    // beginning.
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace Engine
