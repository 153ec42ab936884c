// The makeover and story sound players on the silent backend, which keeps time and writes down
// every play.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/audio_manager.h"
#include "game/core/sound_controller.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/silent_wav.h"

using Engine::SceneObject;

namespace {

using TestSupport::SilentClip;

// Both players share one scene and one silent backend, so the play records mix makeover, story and
// music sounds. The tests tell them apart by clip name, which is why each clip they make gets a
// name of its own.
class SoundPlayersTest : public CoreTesting::CoreTest {
  protected:
    // Wires the two players by hand: the makeover player gets a looping music source, the story
    // player an effect source and a looping music source. The makeover player's own effect source
    // is not set here, because it appears during the frame run at the end.
    SoundPlayersTest() {
        SceneObject* o = SceneObject::Create("AudioManager");
        makeover = o->Add<AudioManager>();
        music = SceneObject::Create("Bgm", o->transform())->Add<Engine::AudioSource>();
        music->SetLoop(true);
        makeover->bgmSource = music;

        SceneObject* s = SceneObject::Create("SoundController");
        story = s->Add<SoundController>();
        story->audioSource = SceneObject::Create("Fx", s->transform())->Add<Engine::AudioSource>();
        story->bgmSource = SceneObject::Create("StoryBgm", s->transform())->Add<Engine::AudioSource>();
        story->bgmSource->SetLoop(true);
        Frames(1);  // the makeover player adds its effect source when it starts
        // The tests compare exact play counts, so whatever was recorded during setup has to be
        // dropped first.
        silent()->ClearRecords();
    }
    Engine::SilentAudioBackend* silent() { return Engine::SilentAudio(); }

    AudioManager* makeover = nullptr;
    SoundController* story = nullptr;
    Engine::AudioSource* music = nullptr;
    // One second long at 60 frames a second, which makes restart counts easy to work out. Its
    // plays are looked up under "brush", not under the field's name.
    std::shared_ptr<Engine::AudioClip> second = SilentClip("brush", 1.0);
};

TEST_F(SoundPlayersTest, TheEffectSourceExistsOnceThePlayerHasStarted) {
    ASSERT_TRUE(makeover->soundSource);
    EXPECT_EQ(makeover->soundSource->sceneObject(), makeover->sceneObject());
}

TEST_F(SoundPlayersTest, PlaySoundEveryFrameNeverOverlapsAndRestartsWhenTheClipEnds) {
    int mostAtOnce = 0;
    for (int frame = 0; frame < 150; ++frame) {  // 2.5 s of a drag
        makeover->PlaySound(second);
        // Sampled right after the call and before the frame advances, the moment at which a second
        // copy would be heard over the first.
        mostAtOnce = std::max(mostAtOnce, silent()->playingCount());
        Frames(1);
    }
    EXPECT_EQ(mostAtOnce, 1);
    // Plays start at 0 s, 1 s and 2 s, and the third is still running when the loop ends at 2.5 s.
    // The calls in between find the clip playing and start nothing.
    EXPECT_EQ(silent()->PlayCount("brush"), 3) << "once a second, back to back";
}

TEST_F(SoundPlayersTest, PlaySoundOnceOverlapsWhateverIsPlaying) {
    auto tap = SilentClip("tap", 0.5);
    makeover->PlaySound(second);
    makeover->PlaySoundOnce(tap);
    makeover->PlaySoundOnce(tap);
    // One brush and two taps: the one-shot call neither stops the running clip nor replaces an
    // earlier one-shot of the same clip.
    EXPECT_EQ(silent()->playingCount(), 3);
    EXPECT_EQ(silent()->PlayCount("tap"), 2);
}

TEST_F(SoundPlayersTest, EffectsSwitchedOffPlayNothingButStopStillStops) {
    makeover->PlaySound(second);
    // The first flag is for effects and the second for music. The brush started before the switch
    // and is one second long, so it is still playing two frames later.
    makeover->SetSoundsOnOff(false, true);
    makeover->PlaySound(SilentClip("other", 1.0));
    makeover->PlaySoundOnce(SilentClip("other", 1.0));
    makeover->PlaySoundWithInterval(SilentClip("other", 1.0));
    // The interval variant plays on a later tween update, so without these frames its zero count
    // would prove nothing.
    Frames(2);
    EXPECT_EQ(silent()->PlayCount("other"), 0);
    EXPECT_TRUE(makeover->soundSource->isPlaying());
    makeover->StopSound();
    EXPECT_FALSE(makeover->soundSource->isPlaying());
}

// The switch works through the source's mute flag. The play count stays at 1 after switching back
// on, so the loop goes on from where it was instead of starting over.
TEST_F(SoundPlayersTest, MusicSwitchMutesTheMusicWithoutStoppingIt) {
    music->SetClip(SilentClip("loop", 20));
    music->Play();
    makeover->SetSoundsOnOff(true, false);
    EXPECT_TRUE(music->mute());
    EXPECT_TRUE(music->isPlaying());
    makeover->SetSoundsOnOff(true, true);
    EXPECT_FALSE(music->mute());
    EXPECT_EQ(silent()->PlayCount("loop"), 1);
}

TEST_F(SoundPlayersTest, PlaySoundWithIntervalPlaysOnTheNextTweenUpdate) {
    makeover->PlaySoundWithInterval(second);
    EXPECT_EQ(silent()->PlayCount("brush"), 0) << "a sequence's callback never runs inside the call";
    Frames(1);
    EXPECT_EQ(silent()->PlayCount("brush"), 1);
}

TEST_F(SoundPlayersTest, StoryEffectsMapTheirTypesAndIgnoreUnknownValues) {
    story->btnSound = SilentClip("btn", 0.2);
    story->rightSound = SilentClip("right", 0.2);
    story->right1Sound = SilentClip("right1", 0.2);
    story->wrongSound = SilentClip("wrong", 0.2);
    story->winSound = SilentClip("win", 0.2);
    story->storyWinSound = SilentClip("storyWin", 0.2);
    struct Case {
        SoundType type;
        const char* clip;
    };
    for (Case c : {Case{SoundType::Buton, "btn"}, Case{SoundType::Right, "right"},
                   Case{SoundType::Wrong, "wrong"}, Case{SoundType::Win, "win"},
                   Case{SoundType::Right1, "right1"}, Case{SoundType::StoryWin, "storyWin"}}) {
        // Clearing before each call leaves exactly one record to check, although the earlier
        // effects may still be sounding. The size is asserted before the first record is read.
        silent()->ClearRecords();
        story->PlaySound(c.type);
        ASSERT_EQ(silent()->played().size(), 1u) << c.clip;
        EXPECT_EQ(silent()->played()[0].clip, c.clip);
    }
    silent()->ClearRecords();
    // None of the six types above has this value, and it must neither play a clip nor fall back to
    // one.
    story->PlaySound(static_cast<SoundType>(9));
    EXPECT_TRUE(silent()->played().empty());
    FramesFor(0.5);  // the effects above have ended
    story->PlaySound(SoundType::Buton);
    story->PlaySound(SoundType::Buton);
    EXPECT_EQ(silent()->playingCount(), 2) << "story effects overlap";
}

TEST_F(SoundPlayersTest, StoryEffectsPlayWhateverTheSettingsSoundSwitchSays) {
    story->btnSound = SilentClip("btn", 0.2);
    // Both switches are off on the makeover player, yet the story effect is still recorded: the
    // story player does not follow these settings.
    makeover->SetSoundsOnOff(false, false);
    story->PlaySound(SoundType::Buton);
    EXPECT_EQ(silent()->PlayCount("btn"), 1);
}

TEST_F(SoundPlayersTest, PlayBgmKeepsTheSameClipPlayingAndSwitchesToAnotherAtOnce) {
    auto a = SilentClip("storyA", 10), b = SilentClip("storyB", 10);
    story->PlayBgm(a);
    // Half a second into a ten-second clip, so a restart by the next call would show up as a
    // second play of storyA.
    Frames(30);
    story->PlayBgm(a);
    EXPECT_EQ(silent()->PlayCount("storyA"), 1) << "not restarted";
    story->PlayBgm(b);
    EXPECT_EQ(silent()->PlayCount("storyB"), 1);
    EXPECT_EQ(story->bgmSource->clip(), b);
}

TEST_F(SoundPlayersTest, MissingClipsAndSourcesAreSkipped) {
    makeover->PlaySound(nullptr);
    makeover->PlaySoundOnce(nullptr);
    story->PlaySound(SoundType::Win);  // no clip set
    // With the source gone but a real clip passed, this covers the missing source apart from the
    // missing clips above.
    story->bgmSource = nullptr;
    story->PlayBgm(second);
    EXPECT_TRUE(silent()->played().empty());
}

}  // namespace
