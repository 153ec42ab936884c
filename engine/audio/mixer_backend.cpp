#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <map>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace Engine {
namespace {

// The sound library of a Linux desktop writes a line of its own to stderr for every probe of
// a sound card that is not there (a server, a virtual display). While the mixer looks for a
// device those lines are muted; what the search found is logged once by Open.
class QuietSoundProbe {
  public:
    QuietSoundProbe() {
        lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (lib_) setHandler_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
        if (setHandler_) setHandler_(&Mute);
    }
    ~QuietSoundProbe() {
        if (setHandler_) setHandler_(nullptr);  // the library's own reporting again
        if (lib_) dlclose(lib_);
    }
    QuietSoundProbe(const QuietSoundProbe&) = delete;
    QuietSoundProbe& operator=(const QuietSoundProbe&) = delete;

  private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void Mute(const char*, int, const char*, int, const char*, ...) {}
    void* lib_ = nullptr;
    SetHandler setHandler_ = nullptr;
};

class MixerAudioBackend final : public AudioBackend {
  public:
    ~MixerAudioBackend() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // False (with one log line) when there is no sound device: the caller keeps the silent backend.
    bool Open() {
        QuietSoundProbe quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning("Audio", Log::Cat("no sound device (", SDL_GetError(), "): the game plays silent"));
            return false;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            const std::string why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            Log::Warning("Audio", Log::Cat("no sound device (", why, "): the game plays silent"));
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
