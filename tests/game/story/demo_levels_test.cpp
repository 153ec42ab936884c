// The two demo levels of the judges, counters, skeletal, item-use and combine steps play from
// their files to the end, as a player plays them: pairs found, halves put together, a window
// rubbed clean, tiles swapped, tools tapped, gadgets dragged and held; the lantern sped up,
// re-papered and lit, two timed shots, the focus ring, paper, gifts, candles, coins and keys.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/input/input_script.h"
#include "engine/io/content_source.h"
#include "engine/io/json.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/story/judge_pictures.h"
#include "game/story/skeleton_steps.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// Plays two level files to their end by sending pointer input to their objects, with no shortcut
// into the steps' own logic. Load builds a level under the canvas, At finds an object by path, and
// Tap, DragTo and Play turn positions into input spread over frames. A later stage's objects
// become active only after the earlier work is done, so the tests call WaitFor before they touch
// them. PlayTheLanternToItsFocus holds the opening of the lantern level, which two tests share.
class DemoLevelsTest : public StoryTest {
  protected:
    // The lantern lit, painted and the two shots hit: the focus stage comes next.
    void PlayTheLanternToItsFocus(SceneObject* level) {
        SceneObject* lantern = At(level, "S1/Lantern");
        FramesFor(1.0);
        // The fourth tap is the last one needed; the lantern's step must have stopped running
        // right after it.
        for (int i = 0; i < 4; ++i) Tap(lantern);
        EXPECT_FALSE(lantern->Get<JQV_Base>()->isRunning());
        SceneObject* paint = At(level, "S1/Paint");
        // A failing ASSERT leaves only this helper, and the calling test carries on with its next
        // line.
        ASSERT_TRUE(paint->activeInHierarchy());
        Tap(paint);
        EXPECT_EQ(lantern->Get<SkeletonGraphic>()->initialSkin(), "blue");
        SceneObject* target = At(level, "S2/Target");
        ASSERT_TRUE(WaitFor([&] { return target->activeInHierarchy(); }, 5));
        // The shot counts on timing, so the tap is sent only once the target's animation has
        // reached its open part.
        ASSERT_TRUE(WaitFor([&] { return WindowOpen(target); }, 3));
        Tap(target);
        SceneObject* target2 = At(level, "S2/Second/Target2");
        ASSERT_TRUE(WaitFor([&] { return target2->activeInHierarchy(); }, 3));
        Frames(10);
        ASSERT_TRUE(WaitFor([&] { return WindowOpen(target2); }, 3));
        // The second shot is fired with a button of its own, while the first is a tap on the
        // target itself.
        Tap(At(level, "S2/Second/Shoot"));
    }
    DemoLevelsTest() {
        Resources::SetSource(std::make_shared<FolderContentSource>(std::string(GD_BINARY_DIR) + "/content"));
        // The resolver and the content source are global, so the destructor clears both and later
        // tests do not inherit them. They have to be in place before Load builds a level.
        InstallDefaultAssetResolver();
        MakeHud(3);
    }
    ~DemoLevelsTest() override {
        AssetResolver::Set(nullptr);
        Resources::SetSource(nullptr);
    }

    // The level object of a level file, built and woken under the canvas.
    SceneObject* Load(const std::string& file) {
        nlohmann::json object = ReadLevelObject(file);
        EXPECT_FALSE(object.is_discarded()) << file;
        // The EXPECT above only records the failure, so this return is what keeps a file that
        // could not be read from being built. Callers check for null.
        if (object.is_discarded()) return nullptr;
        auto loaded = Prefab::FromJson(object.dump(), file);
        EXPECT_TRUE(loaded.ok()) << loaded.error();
        if (!loaded.ok()) return nullptr;
        // Held by the fixture, so the prefab lives as long as the test that plays the level made
        // from it.
        prefab = loaded.value();
        SceneObject* level = Instantiate(*prefab, canvasObject->transform());
        level->SetActive(true);
        Frames(2);
        return level;
    }
    // Inactive objects are found too, so a test can fetch an object of a stage that is still
    // hidden and then wait for it to become active. A wrong path fails the test with the path as
    // its message.
    SceneObject* At(SceneObject* root, const std::string& path) {
        Transform* t = root->transform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->sceneObject() : nullptr;
    }
    // Uses the world position as the pointer position, so it is right only where the two coincide,
    // as they do for objects on this canvas. It is read at the time of the call; an object that
    // moves later needs a new call.
    static Vector2 Screen(SceneObject* o) { return o->transform()->position().xy(); }
    void Tap(SceneObject* o) {
        PressFrame(Screen(o));
        Frames(2);
    }
    // The script runs while frames pass, so frames must cover its whole length. Callers add a few
    // on top, such as 64 for a drag of 60, so that the release is handled as well.
    void Play(InputScript s, int frames) {
        InputScriptPlayer::Current().Play(std::move(s));
        Frames(frames);
    }
    void DragTo(SceneObject* from, Vector2 to, int frames = 12) {
        InputScript s;
        s.Drag({Screen(from), to}, frames);
        Play(std::move(s), frames + 4);
    }
    // Counts 60 frames to the second, so 3 seconds means at most 180 frames. The condition is
    // checked before each frame, which means no frame runs if it already holds.
    bool WaitFor(const std::function<bool()>& cond, double seconds) {
        for (int i = 0; i < seconds * 60 && !cond(); ++i) Frames(1);
        return cond();
    }
    // True while a tap would hit: the shot is switched on and animation "1" on track 0 is between
    // 0.6 and 1.0 s. That is 0.4 s or about 24 frames, enough for a tap sent right after the
    // check. With no animation on the track it is false.
    static bool WindowOpen(SceneObject* o) {
        auto* shoot = o->Get<JQV_SpineShoot>();
        TrackEntry* e = o->Get<SkeletonGraphic>()->state()->GetCurrent(0);
        return e && e->animationName() == "1" && shoot->isOn && e->animationTime() > 0.6f &&
               e->animationTime() < 1.0f;
    }
    std::shared_ptr<Prefab> prefab;
};

TEST_F(DemoLevelsTest, TheWorkshopPlaysToItsEnd) {
    SceneObject* level = Load("04_workshop.json");
    ASSERT_TRUE(level);
    std::vector<SceneObject*> cards;
    for (int i = 0; i < 6; ++i) cards.push_back(At(level, "S1/Board/Card" + std::to_string(i)));
    for (int i = 0; i < 6; ++i) {
        // Cards of a pair already found are inactive and are passed over. For each card left, the
        // first later one with the same compare value is its partner, and the break stops the
        // search there.
        if (!cards[i]->activeSelf()) continue;
        for (int j = i + 1; j < 6; ++j)
            if (cards[j]->activeSelf() &&
                cards[j]->Get<ItemCompare>()->compare == cards[i]->Get<ItemCompare>()->compare) {
                Tap(cards[i]);
                Tap(cards[j]);
                break;
            }
    }
    SceneObject* gearL = At(level, "S2/GearL");
    ASSERT_TRUE(WaitFor([&] { return gearL->activeInHierarchy(); }, 3));
    Frames(2);
    DragTo(gearL, Screen(At(level, "S2/GearR")));
    DragTo(At(level, "S2/BearBody"), Screen(At(level, "S2/BearHead")));
    SceneObject* window = At(level, "S3/Window");
    ASSERT_TRUE(WaitFor([&] { return window->activeInHierarchy(); }, 3));
    Frames(2);
    Vector2 c = Screen(window);
    std::vector<Vector2> rub{c};
    // Starts at the centre and goes on in a zigzag. The offsets are (-200, 100), (200, 100),
    // (-200, -100) and (200, -100), then the same four again, so both halves of the window are
    // rubbed twice.
    for (int i = 0; i < 8; ++i)
        rub.push_back({c.x + (i % 2 ? 200.0f : -200.0f), c.y + (i % 4 < 2 ? 100.0f : -100.0f)});
    InputScript rubbing;
    rubbing.Drag(rub, 60);
    Play(std::move(rubbing), 64);
    SceneObject* tile0 = At(level, "S4/Tile0");
    ASSERT_TRUE(WaitFor([&] { return tile0->activeInHierarchy(); }, 3));
    Frames(2);
    DragTo(tile0, Screen(At(level, "S4/Tile2")));
    SceneObject* wrench = At(level, "S5/Wrench");
    ASSERT_TRUE(WaitFor([&] { return wrench->activeInHierarchy(); }, 3));
    Frames(2);
    // The hammer is tapped before the wrench; the bell and the balloon each get three taps, and
    // the pump comes last.
    Tap(At(level, "S5/Hammer"));
    Tap(wrench);
    for (int i = 0; i < 3; ++i) Tap(At(level, "S5/Bell"));
    for (int i = 0; i < 3; ++i) Tap(At(level, "S5/Balloon"));
    Tap(At(level, "S5/Pump"));
    SceneObject* key = At(level, "S6/Key");
    ASSERT_TRUE(WaitFor([&] { return key->activeInHierarchy(); }, 3));
    Frames(2);
    DragTo(key, Screen(At(level, "S6/Lock")));
    DragTo(At(level, "S6/Bear"), Screen(At(level, "S6/Toybox")));
    Vector2 car = Screen(At(level, "S6/Car"));
    InputScript drive;
    // One drag back and forth without letting go: 700 left, 800 right, 800 left and 700 back to
    // the start, 3000 units in 40 frames.
    drive.Drag({car, {car.x - 700, car.y}, {car.x + 100, car.y}, {car.x - 700, car.y}, car}, 40);
    Play(std::move(drive), 44);
    DragTo(At(level, "S6/KnobA"), Screen(At(level, "S6/KnobA")) + Vector2{300, 0});
    DragTo(At(level, "S6/KnobB"), Screen(At(level, "S6/KnobB")) + Vector2{300, 0});
    // A single script keeps the pointer down from the magnet to the lamp and on to the plate;
    // separate drags would let go in between. It rests for 90 frames, or 1.5 s, at each place.
    InputScript hold;
    hold.Press(Screen(At(level, "S6/Magnet")))
        .MoveTo(Screen(At(level, "S6/Lamp")))
        .WaitFrames(90)
        .MoveTo(Screen(At(level, "S6/Plate")))
        .WaitFrames(90)
        .Release();
    // The two rests take 180 frames, and the other 10 leave room for the press, the moves and the
    // release.
    Play(std::move(hold), 190);
    FramesFor(1);
    EXPECT_EQ(At(level, "S6")->Get<JQV_Base>()->gameState, GameState::End);
}

// The focus ring finishes its zoom-out (to scale 20 in 2 s) after its stage has gone.
TEST_F(DemoLevelsTest, TheLanternsFocusRingZoomsOutToItsEnd) {
    SceneObject* level = Load("05_lantern.json");
    ASSERT_TRUE(level);
    PlayTheLanternToItsFocus(level);
    SceneObject* focus = At(level, "S3/Focus");
    ASSERT_TRUE(WaitFor([&] { return focus->Get<JQV_Base>()->gameState == GameState::End; }, 12));
    // The ring hangs directly under the level and not under S3, so it stays active when that stage
    // is hidden.
    SceneObject* ring = At(level, "Ring");
    EXPECT_FALSE(At(level, "S3")->activeSelf()) << "the stage hides when the focus ends";
    EXPECT_TRUE(ring->activeInHierarchy());
    // The scale is noted at the moment the focus ends. One second later it must have grown by more
    // than 1, and after 2.2 s in all, past the 2 s of the zoom, it must rest at 20.
    const float atEnd = ring->transform()->localScale().x;
    FramesFor(1.0);
    EXPECT_GT(ring->transform()->localScale().x, atEnd + 1) << "still zooming out";
    FramesFor(1.2);
    EXPECT_NEAR(ring->transform()->localScale().x, 20.0f, 0.01f);
}

TEST_F(DemoLevelsTest, TheLanternFestivalPlaysToItsEnd) {
    SceneObject* level = Load("05_lantern.json");
    ASSERT_TRUE(level);
    PlayTheLanternToItsFocus(level);
    SceneObject* paper = At(level, "S4/Paper");
    ASSERT_TRUE(WaitFor([&] { return paper->activeInHierarchy(); }, 8));
    DragTo(paper, Screen(At(level, "S4/Frame")));
    SceneObject* candle = At(level, "S4/Gifts/Candle");
    ASSERT_TRUE(WaitFor([&] { return candle->activeInHierarchy(); }, 2));
    // The stone and the candle both go into the basket before the jar's stage opens.
    DragTo(At(level, "S4/Gifts/Stone"), Screen(At(level, "S4/Gifts/Basket")));
    DragTo(candle, Screen(At(level, "S4/Gifts/Basket")));
    SceneObject* jar = At(level, "S5/Jar");
    ASSERT_TRUE(WaitFor([&] { return jar->activeInHierarchy(); }, 2));
    Frames(2);
    for (int i = 0; i < 3; ++i) DragTo(At(level, "S5/Candle" + std::to_string(i)), Screen(jar));
    DragTo(At(level, "S5/Coin3"), Screen(At(level, "S5/Pan")));
    DragTo(At(level, "S5/Coin5"), Screen(At(level, "S5/Pan")));
    SceneObject* keyA = At(level, "S6/KeyA");
    ASSERT_TRUE(WaitFor([&] { return keyA->activeInHierarchy(); }, 2));
    Frames(2);
    // Each key is dragged to the lock with its own letter, and the door appears only after both.
    DragTo(keyA, Screen(At(level, "S6/Gate/LockA")));
    DragTo(At(level, "S6/KeyB"), Screen(At(level, "S6/Gate/LockB")));
    SceneObject* door = At(level, "S6/Door");
    ASSERT_TRUE(WaitFor([&] { return door->activeInHierarchy(); }, 2));
    Frames(2);
    Tap(door);
    // Checked right after the tap with no further wait, so the door's step must end within the two
    // frames that Tap runs.
    EXPECT_EQ(door->Get<JQV_Base>()->gameState, GameState::End);
}

}  // namespace
