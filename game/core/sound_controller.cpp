/*
 * Plays the story mode's effects and music on two separate sources, and coordinates the music with
 * AudioManager. The typed and named effect calls end in the clip overload of PlaySound, which
 * holds the checks. PlayBgm copies AudioManager's music switch and makes that player yield;
 * StopBgm ends the yielding, so the two calls belong together.
 */
#include "game/core/sound_controller.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/serial/component_registry.h"
#include "game/core/audio_manager.h"

ENGINE_COMPONENT(SoundController, "SoundController")

void SoundController::Describe(Engine::TypeBuilder<SoundController>& t) {
    t.Base<Engine::Behaviour>()
        .Field("btnSound", &SoundController::btnSound)
        .Field("rightSound", &SoundController::rightSound)
        .Field("right1Sound", &SoundController::right1Sound)
        .Field("wrongSound", &SoundController::wrongSound)
        .Field("winSound", &SoundController::winSound)
        .Field("storyWinSound", &SoundController::storyWinSound)
        .Field("soundOn", &SoundController::soundOn)
        .Field("bgmSource", &SoundController::bgmSource)
        .Field("audioSource", &SoundController::audioSource)
        .Enum<SoundType>({{"Buton", SoundType::Buton},
                          {"Right", SoundType::Right},
                          {"Wrong", SoundType::Wrong},
                          {"Win", SoundType::Win},
                          {"Right1", SoundType::Right1},
                          {"StoryWin", SoundType::StoryWin}});
}

void SoundController::PlaySound(SoundType soundType) {
    switch (soundType) {
        case SoundType::Buton:
            PlayBtnSound();
            break;
        case SoundType::Right:
            PlayRightSound();
            break;
        case SoundType::Wrong:
            PlayWrongSound();
            break;
        case SoundType::Win:
            PlayWinSound();
            break;
        case SoundType::Right1:
            PlaySound(right1Sound);
            break;
        case SoundType::StoryWin:
            PlaySound(storyWinSound);
            break;
    }
}

void SoundController::PlaySound(const std::shared_ptr<Engine::AudioClip>& clip) {
    // An effect asked for while soundOn is false is dropped, not kept for later.
    if (!soundOn || !clip || !audioSource) return;
    audioSource->PlayOneShot(clip);
}

void SoundController::PlayBtnSound() {
    PlaySound(btnSound);
}
void SoundController::PlayRightSound() {
    PlaySound(rightSound);
}
void SoundController::PlayWrongSound() {
    PlaySound(wrongSound);
}
void SoundController::PlayWinSound() {
    PlaySound(winSound);
}

void SoundController::PlayBgm(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (!bgmSource || !clip) return;
    // Leaves before the switch is read and AudioManager is told to yield, so a repeated request
    // changes neither.
    if (bgmSource->clip() == clip) return;
    AudioManager* makeover = AudioManager::Ins();
    // The makeover player holds the game's music switch.
    if (makeover) musicOn_ = makeover->musicOn();
    bgmSource->SetClip(clip);
    // The track is muted rather than left unstarted, so SetMusicOn(true) can make it heard without
    // another PlayBgm. Muting comes before Play so that nothing is heard at the start while music
    // is off.
    bgmSource->SetMute(!musicOn_);
    bgmSource->Play();
    if (makeover) makeover->SetMusicYielded(true);
}

void SoundController::StopBgm() {
    if (bgmSource) {
        bgmSource->Stop();
        // PlayBgm returns early when the source already holds the requested clip, so a stopped
        // clip left here could not be started again.
        bgmSource->SetClip(nullptr);
    }
    // Runs even without a music source, so AudioManager's track is released in that case too.
    if (AudioManager* makeover = AudioManager::Ins()) makeover->SetMusicYielded(false);
}

void SoundController::SetMusicOn(bool on) {
    // The value lasts until PlayBgm starts a different clip, which copies AudioManager's switch
    // over it when that player exists.
    musicOn_ = on;
    if (bgmSource) bgmSource->SetMute(!on);
}

void SoundController::SoundStop() {
    if (audioSource) audioSource->Stop();
}

void SoundController::SetSoundsOnOff(bool on, bool musicOn) {
    soundOn = on;
    SetMusicOn(musicOn);
}
