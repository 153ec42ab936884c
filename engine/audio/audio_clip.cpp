/*
 * Recognises a sound by its header bytes and works out length, sample rate and channel count
 * without decoding it. FromBytes tries the WAV reader, then the Ogg one, and keeps the encoded
 * bytes for the backend. The load hook registers one loader for both extensions, so the content
 * decides the format and a misnamed file still loads.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/static_init.h"
#include "engine/io/resources.h"
#include "engine/serial/asset_ref.h"

namespace Engine {
namespace {

// Little-endian read. Past the end it gives 0, so the readers can use offsets taken from the file
// without a bounds check of their own.
uint32_t U32(const Bytes& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}
uint16_t U16(const Bytes& b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}
bool Tag(const Bytes& b, size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(&b[at], tag, 4) == 0;
}

// RIFF/WAVE: walk the chunks for "fmt " and "data".
bool ReadWav(const Bytes& b, float& length, int& freq, int& channels) {
    if (!Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return false;
    size_t at = 12;
    uint32_t byteRate = 0, dataSize = 0;
    bool fmt = false, data = false;
    while (at + 8 <= b.size()) {
        uint32_t size = U32(b, at + 4);
        if (Tag(b, at, "fmt ")) {
            channels = U16(b, at + 10);
            freq = static_cast<int>(U32(b, at + 12));
            byteRate = U32(b, at + 16);
            fmt = true;
        } else if (Tag(b, at, "data")) {
            // A declared size larger than the file is cut to what is there: 1000 declared with 600
            // bytes left counts as 600, so the length matches the real data.
            dataSize = static_cast<uint32_t>(std::min<size_t>(size, b.size() - (at + 8)));
            data = true;
        }
        // The chunk header takes 8 bytes and an odd-sized body is followed by one pad byte: a size
        // of 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    if (!fmt || !data || byteRate == 0 || freq <= 0) return false;
    // For example, 88200 data bytes at 176400 bytes per second last 0.5 seconds.
    length = static_cast<float>(dataSize) / static_cast<float>(byteRate);
    return true;
}

// Ogg Vorbis: the identification header gives the rate; the last page's granule position is
// the total number of samples.
bool ReadOgg(const Bytes& b, float& length, int& freq, int& channels) {
    if (!Tag(b, 0, "OggS")) return false;
    size_t id = 0;
    for (size_t i = 0; i + 7 < b.size() && i < 4096; ++i)
        if (b[i] == 1 && std::memcmp(&b[i + 1], "vorbis", 6) == 0) {
            id = i;
            break;
        }
    // Offset 0 can stand for "not found" because the page tag checked above sits there.
    if (id == 0 || id + 16 > b.size()) return false;
    channels = b[id + 11];
    freq = static_cast<int>(U32(b, id + 12));
    if (freq <= 0) return false;
    int64_t granule = 0;
    // Searches backwards, so the first tag met is the last page's. It starts 14 bytes from the
    // end, the least room for the tag and the 8-byte granule at offset 6. The index is unsigned,
    // so the loop leaves at 0 from inside instead of testing for a negative.
    for (size_t i = b.size() >= 14 ? b.size() - 14 : 0;; --i) {
        if (Tag(b, i, "OggS")) {
            granule = static_cast<int64_t>(U32(b, i + 6)) | static_cast<int64_t>(U32(b, i + 10)) << 32;
            break;
        }
        if (i == 0) break;
    }
    // 96000 samples at 48000 Hz give 2 seconds; a zero or negative granule gives length 0, and the
    // clip still loads.
    length = granule > 0 ? static_cast<float>(static_cast<double>(granule) / freq) : 0.0f;
    return true;
}

}  // namespace

AudioClip::~AudioClip() {
    if (backendData && releaseBackendData) releaseBackendData(backendData);
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(Bytes bytes, const std::string& name) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    // A failed WAV read may leave some fields set; a successful Ogg read overwrites all three.
    if (!ReadWav(bytes, clip->length_, clip->frequency_, clip->channels_) &&
        !ReadOgg(bytes, clip->length_, clip->frequency_, clip->channels_)) {
        Log::Error("Audio", Log::Cat("'", name, "' is not a PCM WAV or Ogg Vorbis sound"));
        return nullptr;
    }
    clip->bytes_ = std::move(bytes);
    clip->SetName(name);
    return clip;
}

ENGINE_ASSET_TYPE(Engine::AudioClip, "AudioClip")

ENGINE_ON_LOAD {
    Resources::RegisterLoader<AudioClip>({".wav", ".ogg"}, [](const Bytes& bytes, const std::string& path) {
        // "sfx/ui/click.wav" becomes "click". Without a slash, npos + 1 wraps to 0 and the whole
        // path is kept.
        std::string name = path.substr(path.find_last_of('/') + 1);
        name = name.substr(0, name.find_last_of('.'));
        return AudioClip::FromBytes(bytes, name);
    });
}

}  // namespace Engine
