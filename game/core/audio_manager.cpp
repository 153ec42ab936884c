/*
 * Plays effects through one source and controls the muting of another that carries the music.
 * Effect calls pass the soundOn switch first, while the music's mute is worked out from two flags,
 * the player's switch and the story player's claim, whenever either is set.
 */
#include "game/core/audio_manager.h"

#include "engine/anim/sequence.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "game/core/sound_controller.h"

ENGINE_COMPONENT(AudioManager, "AudioManager")

void AudioManager::Describe(Engine::TypeBuilder<AudioManager>& t) {
    t.Base<Engine::Behaviour>()
        .Field("bgmSource", &AudioManager::bgmSource)
        .Field("soundOn", &AudioManager::soundOn);
}

void AudioManager::Start() {
    soundSource = sceneObject()->Add<Engine::AudioSource>();
}

void AudioManager::PlaySoundOnce(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (!soundOn || !clip || !soundSource) return;
    soundSource->PlayOneShot(clip);
}

void AudioManager::PlaySound(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (!soundOn || !clip || !soundSource || soundSource->isPlaying()) return;
    soundSource->SetLoop(false);
    soundSource->SetClip(clip);
    soundSource->Play();
}

void AudioManager::StopSound() {
    if (soundSource) soundSource->Stop();
}

void AudioManager::SetSoundsOnOff(bool on, bool musicOn) {
    soundOn = on;
    musicOn_ = musicOn;
    ApplyMusicMute();
    if (SoundController* story = SoundController::Ins()) story->SetMusicOn(musicOn);
}

void AudioManager::SetMusicYielded(bool yielded) {
    yielded_ = yielded;
    ApplyMusicMute();
}

void AudioManager::ApplyMusicMute() {
    // Worked out from both flags so that the order of calls does not matter: if music is switched
    // off during a story track, the end of that track leaves it muted.
    if (bgmSource) bgmSource->SetMute(!musicOn_ || yielded_);
}

void AudioManager::PlaySoundWithInterval(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (!soundOn) return;
    // The clip is held by the callback, so it lives until the step has run. The manager is tested
    // again there, and PlaySound checks soundOn once more.
    Engine::Sequence::Create()
        ->AppendCallback([self = Engine::Ref<AudioManager>(this), clip] {
            if (self) self->PlaySound(clip);
        })
        ->AppendInterval(1.0f)
        ->SetTarget(this);
}
