#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace Engine {
namespace {

class MixerAudioBackend final : public AudioBackend {
  public:
    ~MixerAudioBackend() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning("Audio", Log::Cat("no audio device: ", SDL_GetError()));
            return false;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            Log::Warning("Audio", Log::Cat("the mixer could not open: ", Mix_GetError()));
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(32);
        return true;
    }

    int Play(AudioClip& clip, float volume, bool loop) override {
        Mix_Chunk* chunk = static_cast<Mix_Chunk*>(clip.backendData);
        if (!chunk) {
            SDL_RWops* rw = SDL_RWFromConstMem(clip.bytes().data(), static_cast<int>(clip.bytes().size()));
            chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
            if (!chunk) {
                Log::Warning("Audio", Log::Cat("cannot decode '", clip.name(), "': ", Mix_GetError()));
                return 0;
            }
            clip.backendData = chunk;
            clip.releaseBackendData = [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); };
        }
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) return 0;
        Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
        int id = next_++;
        voices_[id] = {channel, chunk};
        return id;
    }
    void Stop(int voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        if (Mix_GetChunk(it->second.channel) == it->second.chunk) Mix_HaltChannel(it->second.channel);
        voices_.erase(it);
    }
    bool IsPlaying(int voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return false;
        // A channel may have been reused by a newer voice once this one ended.
        return Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk;
    }
    void SetVolume(int voice, float volume) override {
        auto it = voices_.find(voice);
        if (it != voices_.end() && IsPlaying(voice))
            Mix_Volume(it->second.channel, static_cast<int>(volume * MIX_MAX_VOLUME));
    }
    void Update() override {
        for (auto it = voices_.begin(); it != voices_.end();)
            it = IsPlaying(it->first) ? std::next(it) : voices_.erase(it);
    }

  private:
    struct Voice {
        int channel;
        Mix_Chunk* chunk;
    };
    std::map<int, Voice> voices_;
    int next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeMixerAudioBackend() {
    auto b = std::make_unique<MixerAudioBackend>();
    if (!b->Open()) return nullptr;
    return b;
}

}  // namespace Engine
