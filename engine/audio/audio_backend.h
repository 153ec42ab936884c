#pragma once
// Where sound goes: the SDL2_mixer backend in a window, or the silent backend, which plays
// nothing but keeps time (clips end after their length of unscaled time) and records every
// play so tests and CI can check what the game played.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace Engine {

class AudioClip;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Starts a voice; returns its id (> 0), or 0 when nothing could play.
    virtual int Play(AudioClip& clip, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    // Called once per frame.
    virtual void Update() {}
};

struct PlayRecord {
    std::string clip;
    float volume = 1;
    bool loop = false;
    double time = 0;  // unscaled seconds when it started
};

class SilentAudioBackend final : public AudioBackend {
  public:
    int Play(AudioClip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetVolume(int voice, float volume) override;
    const std::vector<PlayRecord>& played() const { return played_; }
    int PlayCount(const std::string& clip) const;
    int playingCount() const;
    void ClearRecords() { played_.clear(); }

  private:
    struct Voice {
        int id;
        double endsAt;  // < 0: loops until stopped
        float volume;
    };
    std::vector<Voice> voices_;
    std::vector<PlayRecord> played_;
    int next_ = 1;
};

// Opens the audio device through SDL2_mixer; null (with a log line) when there is none.
std::unique_ptr<AudioBackend> MakeMixerAudioBackend();

// The runtime's audio: the silent backend unless the app installs another.
struct AudioService : RuntimeService {
    AudioService();
    std::unique_ptr<AudioBackend> backend;
};
AudioBackend& Audio();
void InstallAudioBackend(std::unique_ptr<AudioBackend> backend);
// The silent backend in use, or null when another is installed (tests).
SilentAudioBackend* SilentAudio();

}  // namespace Engine
