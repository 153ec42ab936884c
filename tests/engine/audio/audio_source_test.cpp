/*
 * Checks clip loading and voice handling of an audio source against a silent backend that counts
 * voices. Time moves only through the frame helpers, so a voice ends when the simulated time
 * passes its clip length. The tests read the state from both the source and the backend.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_backend.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"
#include "tests/support/silent_wav.h"

using namespace Engine;

namespace {

class AudioSourceTest : public TestSupport::EngineTest {
  protected:
    // Two lengths, so a test can outlast the short clip while the long one is still playing.
    std::shared_ptr<AudioClip> click = AudioClip::FromBytes(TestSupport::SilentWav(0.5), "click");
    std::shared_ptr<AudioClip> music = AudioClip::FromBytes(TestSupport::SilentWav(2.0), "music");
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
    // The first voice is now 0.55 s old and past its 0.5 s; the second is 0.45 s old and still
    // playing.
    FramesFor(0.45);
    EXPECT_EQ(SilentAudio()->playingCount(), 1) << "the first voice ended after its 0.5 s";
    FramesFor(0.1);
    EXPECT_FALSE(source->isPlaying());
    // This counts voices started, so it stays at 2 after both have ended.
    EXPECT_EQ(SilentAudio()->PlayCount("click"), 2);
}

TEST_F(AudioSourceTest, PlayReplacesTheMainVoiceAndStopEndsEverything) {
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    source->Play();
    source->PlayOneShot(click);
    EXPECT_EQ(SilentAudio()->playingCount(), 2) << "one main voice plus the one-shot";
    // Five seconds is more than two passes of the 2 s clip, so only looping can keep it playing.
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
