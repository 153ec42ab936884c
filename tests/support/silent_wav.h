#pragma once
// Silent sound for tests: a mono 16-bit PCM WAV at 8 kHz of a given length, as bytes or as a
// clip, so that sources and players run on real clips with known lengths.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/io/bytes.h"

namespace TestSupport {

inline Engine::Bytes SilentWav(double seconds) {
    const uint32_t rate = 8000;
    const auto samples = static_cast<uint32_t>(seconds * rate);
    const uint32_t data = samples * 2;
    Engine::Bytes b(44 + data, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    std::memcpy(&b[0], "RIFF", 4);
    put32(4, 36 + data);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    put32(16, 16);        // format chunk size
    put16(20, 1);         // PCM
    put16(22, 1);         // mono
    put32(24, rate);      // samples per second
    put32(28, rate * 2);  // bytes per second
    put16(32, 2);         // bytes per sample frame
    put16(34, 16);        // bits per sample
    std::memcpy(&b[36], "data", 4);
    put32(40, data);
    return b;
}

inline std::shared_ptr<Engine::AudioClip> SilentClip(const std::string& name, double seconds) {
    return Engine::AudioClip::FromBytes(SilentWav(seconds), name);
}

}  // namespace TestSupport
