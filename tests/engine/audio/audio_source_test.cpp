#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/audio_backend.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// A silent mono 16-bit PCM WAV of `seconds` at 8 kHz.
Bytes Wav(double seconds) {
    uint32_t rate = 8000, samples = static_cast<uint32_t>(seconds * rate), data = samples * 2;
    Bytes b(44 + data, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    std::memcpy(&b[0], "RIFF", 4);
    put32(4, 36 + data);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&b[36], "data", 4);
    put32(40, data);
    return b;
}

class AudioSourceTest : public TestSupport::EngineTest {
  protected:
    std::shared_ptr<AudioClip> click = AudioClip::FromBytes(Wav(0.5), "click");
    std::shared_ptr<AudioClip> music = AudioClip::FromBytes(Wav(2.0), "music");
    AudioSource* source = SceneObject::Create("Sound")->Add<AudioSource>();
};

TEST_F(AudioSourceTest, ClipLengthComesFromTheHeader) {
    ASSERT_TRUE(click);
    EXPECT_NEAR(click->length(), 0.5f, 1e-4);
    EXPECT_EQ(click->frequency(), 8000);
    EXPECT_EQ(AudioClip::FromBytes(Bytes{'n', 'o', 'p', 'e'}, "bad"), nullptr);
    EXPECT_TRUE(log.Contains("Audio: 'bad' is not a PCM WAV"));
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndWithTheirClip) {
    source->PlayOneShot(click);
    Frames(6);  // 0.1 s later a second voice joins the first
    source->PlayOneShot(click);
    EXPECT_EQ(SilentAudio()->playingCount(), 2);
    EXPECT_TRUE(source->isPlaying());
    FramesFor(0.45);
    EXPECT_EQ(SilentAudio()->playingCount(), 1) << "the first voice ended after its 0.5 s";
    FramesFor(0.1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(SilentAudio()->PlayCount("click"), 2);
}

TEST_F(AudioSourceTest, PlayReplacesTheMainVoiceAndStopEndsEverything) {
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    source->Play();
    source->PlayOneShot(click);
    EXPECT_EQ(SilentAudio()->playingCount(), 2) << "one main voice plus the one-shot";
    FramesFor(5);
    EXPECT_TRUE(source->isPlaying()) << "a looping clip plays on";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(SilentAudio()->playingCount(), 0);
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStoppingAndDisablingStops) {
    source->SetClip(music);
    source->Play();
    source->SetMute(true);
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "a disabled source does not play";
}

}  // namespace
