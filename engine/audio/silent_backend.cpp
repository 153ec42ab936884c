/*
 * Simulates playback by comparing end times with the unscaled clock, so a voice ends without any
 * update step. Also here are the service that owns the runtime's backend and the functions that
 * reach or replace it.
 */
#include <algorithm>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"

namespace Engine {

int SilentAudioBackend::Play(AudioClip& clip, float volume, bool loop) {
    double now = Time::unscaledTime();
    int id = next_++;
    // A 2 second clip started at 10.0 ends at 12.0: it is playing at 11.9 and not at 12.0. Loops
    // store -1, which no clock time is compared with.
    voices_.push_back({id, loop ? -1.0 : now + clip.length(), volume});
    played_.push_back({clip.name(), volume, loop, now});
    return id;
}

void SilentAudioBackend::Stop(int voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool SilentAudioBackend::IsPlaying(int voice) const {
    double now = Time::unscaledTime();
    for (auto& v : voices_)
        if (v.id == voice) return v.endsAt < 0 || now < v.endsAt;
    return false;
}

void SilentAudioBackend::SetVolume(int voice, float volume) {
    for (auto& v : voices_)
        if (v.id == voice) v.volume = volume;
}

int SilentAudioBackend::PlayCount(const std::string& clip) const {
    return static_cast<int>(
        std::count_if(played_.begin(), played_.end(), [&](auto& p) { return p.clip == clip; }));
}

int SilentAudioBackend::playingCount() const {
    int n = 0;
    for (auto& v : voices_) n += IsPlaying(v.id) ? 1 : 0;
    return n;
}

AudioService::AudioService() : backend(std::make_unique<SilentAudioBackend>()) {
    // The hook looks up backend at each call, so one installed later is updated without a new
    // hook.
    Runtime::Current().AddFrameHook(
        FramePhase::Animation, "audio.update", [this] { backend->Update(); }, 100);
}

AudioBackend& Audio() {
    return *Runtime::Current().Service<AudioService>().backend;
}

void InstallAudioBackend(std::unique_ptr<AudioBackend> backend) {
    // Null is ignored, so a failed MakeMixerAudioBackend() can be passed straight in and the
    // present backend stays.
    if (backend) Runtime::Current().Service<AudioService>().backend = std::move(backend);
}

SilentAudioBackend* SilentAudio() {
    return dynamic_cast<SilentAudioBackend*>(&Audio());
}

}  // namespace Engine
