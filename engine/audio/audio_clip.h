#pragma once
// AudioClip: a sound asset (WAV or Ogg Vorbis). The clip keeps its encoded bytes; the mixer
// backend decodes them when it first plays the clip, and the silent backend only needs the
// length, which is read from the file's headers.
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/io/bytes.h"

namespace Engine {

class AudioClip final : public Object {
  public:
    // Null (with a log line) when the bytes are neither a PCM WAV nor an Ogg Vorbis file.
    static std::shared_ptr<AudioClip> FromBytes(Bytes bytes, const std::string& name);

    float length() const { return length_; }  // seconds
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    const Bytes& bytes() const { return bytes_; }

    // Backend data (the decoded chunk); owned by the backend that made it.
    void* backendData = nullptr;
    void (*releaseBackendData)(void*) = nullptr;
    ~AudioClip() override;

  private:
    AudioClip() = default;
    Bytes bytes_;
    float length_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
};

}  // namespace Engine
