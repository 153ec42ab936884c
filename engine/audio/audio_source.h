#pragma once
// AudioSource: plays clips on its object. Play() starts the main voice (replacing the one
// before); PlayOneShot() starts an extra voice that overlaps everything; Stop() stops every
// voice of the source; isPlaying() is true while any of its voices plays. Muting silences the
// voices without stopping them. Disabling the source (or its object) stops it.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace Engine {

template <class T>
class TypeBuilder;

class AudioSource : public Behaviour {
  public:
    static void Describe(TypeBuilder<AudioSource>& t);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float volume() const { return volume_; }
    void SetVolume(float v);
    bool mute() const { return mute_; }
    void SetMute(bool m);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool p) { playOnAwake_ = p; }

    void Play();
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    void Stop();
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    float Effective(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool playOnAwake_ = false;
    int mainVoice_ = 0;
    std::vector<std::pair<int, float>> oneShots_;  // voice, volume scale
};

}  // namespace Engine
