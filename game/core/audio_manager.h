#pragma once
// AudioManager: the makeover's sound player (tools, HUD, result screens), a scene singleton
// with a music source and an effect source. Clips belong to the callers.
//
//   PlaySoundOnce(clip)   when soundOn: one play over whatever the effect source is playing
//                         (effects may overlap) — one-off effects
//   PlaySound(clip)       when soundOn and the effect source is idle: one play; otherwise
//                         nothing. Called every frame of a drag (and StopSound when it stops)
//                         this gives a continuous sound that never doubles up.
//   StopSound()           stops the effect source, whatever soundOn is
//   SetSoundsOnOff(s, m)  soundOn = s; the music source is muted while m is false (it keeps
//                         playing silently, so switching music back on resumes it in place)
//   PlaySoundWithInterval(clip)   PlaySound, then a 1 s pause, as one tween sequence
//
// One music switch for the game: SetSoundsOnOff also hands the music switch to the story
// player (SoundController::SetMusicOn), so a story track is silent while music is off. One
// track at a time: while a story track plays (SetMusicYielded(true), from the story player)
// the makeover's track is muted, and it is heard again, in place, when the story track stops —
// unless the music switch is off.
//
// The effect source is added to this object when it starts (nothing plays an effect before);
// bgmSource is set in the scene and played by the makeover controller at start-up. A missing
// clip or source is skipped. Main thread only.
#include <memory>

#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"

namespace Engine {
class AudioClip;
class AudioSource;
template <class C>
class TypeBuilder;
}  // namespace Engine

class AudioManager : public ZuSingleMono<AudioManager> {
  public:
    Engine::Ref<Engine::AudioSource> soundSource;  // effect source, added when the object starts
    Engine::Ref<Engine::AudioSource> bgmSource;    // music source (scene value)
    bool soundOn = true;                           // effect switch

    void PlaySoundOnce(const std::shared_ptr<Engine::AudioClip>& clip);
    void PlaySound(const std::shared_ptr<Engine::AudioClip>& clip);
    void StopSound();
    void SetSoundsOnOff(bool soundOn, bool musicOn);
    void PlaySoundWithInterval(const std::shared_ptr<Engine::AudioClip>& clip);
    void SetMusicYielded(bool yielded);
    bool musicOn() const { return musicOn_; }

    void Start() override;
    static void Describe(Engine::TypeBuilder<AudioManager>& t);

  private:
    void ApplyMusicMute();
    bool musicOn_ = true;
    bool yielded_ = false;
};
