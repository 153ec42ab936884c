#pragma once
// SoundController: the story mode's sound player, a scene singleton with a music source, an
// effect source and a fixed set of six effects (set in the scene).
//
//   PlaySound(SoundType)  when soundOn: the type's clip once on the effect source, over what
//                         is playing (effects may overlap); a value outside the enumeration
//                         plays nothing
//   PlaySound(clip)       when soundOn: `clip` once, overlapping
//   PlayBgm(clip)         nothing when the music source already holds `clip` (no restart);
//                         otherwise `clip` becomes the music and plays (looping as the
//                         source is set up)
//                         The makeover's track is muted meanwhile (one track at a time).
//   StopBgm()             the story music stops and lets its clip go (the next PlayBgm of the
//                         same clip starts it again); the makeover's track is heard again.
//                         A story level's root calls it when the level is left.
//   SetMusicOn(on)        the settings' music switch (handed on by AudioManager::SetSoundsOnOff):
//                         while off the story music is muted (it keeps its place)
//   SoundStop(), SetSoundsOnOff(s, m)   as the makeover player's StopSound / SetSoundsOnOff
//
// soundOn starts true and nothing in the game switches it: story effects play whatever the
// settings' sound switch says. Missing clips or sources are skipped. Main thread only.
#include <memory>

#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"

namespace Engine {
class AudioClip;
class AudioSource;
template <class C>
class TypeBuilder;
}  // namespace Engine

enum class SoundType { Buton = 0, Right = 1, Wrong = 2, Win = 3, Right1 = 4, StoryWin = 5 };

class SoundController : public ZuSingleMono<SoundController> {
  public:
    std::shared_ptr<Engine::AudioClip> btnSound, rightSound, right1Sound, wrongSound, winSound, storyWinSound;
    bool soundOn = true;
    Engine::Ref<Engine::AudioSource> bgmSource;    // story music (scene value)
    Engine::Ref<Engine::AudioSource> audioSource;  // story effects (scene value)

    void PlaySound(SoundType soundType);
    void PlaySound(const std::shared_ptr<Engine::AudioClip>& clip);
    void PlayBgm(const std::shared_ptr<Engine::AudioClip>& clip);
    void StopBgm();
    void SetMusicOn(bool on);
    bool musicOn() const { return musicOn_; }
    void SoundStop();
    void SetSoundsOnOff(bool soundOn, bool musicOn);

    void PlayBtnSound();
    void PlayRightSound();
    void PlayWrongSound();
    void PlayWinSound();

    static void Describe(Engine::TypeBuilder<SoundController>& t);

  private:
    bool musicOn_ = true;
};
