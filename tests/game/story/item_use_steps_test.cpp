// Item-use and combine steps: drops judged on "OnUse" and on the containers' own release poll,
// each drop counted once, the sum container only while it runs, and the use steps' counts.
#include "game/story/item_use_steps.h"

#include <gtest/gtest.h>

#include <map>

#include "game/core/item_info.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/colliders2d.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// Stands in for a drag step's use component: sends "OnUse" to `target` on the release, in
// the same frame as the containers' own poll.
class UseOnRelease : public Behaviour {
  public:
    // The Ref is tested before each send, so a release after the target was destroyed sends
    // nothing.
    Ref<SceneObject> target;
    void Update() override {
        if (Input::GetMouseButtonUp(0) && target) target->SendMessage("OnUse");
    }
};

// The tests lay pieces on one another with MoveTo and then trigger the judgement, either by
// sending "OnUse" or by a real release through Release. The answers arrive in `journal` as "wrong"
// and "end", written by the recorders that Record adds, and Take empties it so that each check
// sees the answers since the last one.
class ItemUseStepsTest : public StoryTest {
  protected:
    // A UI object with a 100 x 100 box collider at `at`, filled by `fill` before it wakes.
    SceneObject* Piece(const std::string& name, Vector2 at,
                       const std::function<void(SceneObject&)>& fill = {}) {
        // The collider is added before `fill` runs, so a step added there already finds it on the
        // object.
        return BuildUi(name, at, {100, 100}, [&](SceneObject& s) {
            s.Add<BoxCollider2D>()->SetSize({100, 100});
            if (fill) fill(s);
        });
    }
    void Record(SceneObject& s) {
        AddRec(s, "wrong", GameState::OnWrong);
        AddRec(s, "end", GameState::End);
    }
    static void MoveTo(SceneObject* o, SceneObject* onto) {
        o->transform()->SetPosition(onto->transform()->position());
    }
    // One release of the primary button (pressed a frame before).
    void Release() {
        // The pointer stays in the corner, away from the pieces; what counts as dropped is decided
        // by where the pieces lie, not by the pointer.
        PressFrame({5, 5});
        ReleaseFrame();
    }
};

TEST_F(ItemUseStepsTest, CombineEndsWhenItsPartnerLiesOnItAndOnlyWhileStarted) {
    SceneObject* partner = Piece("Partner", {800, 800});
    SceneObject* key = Piece("Key", {200, 200}, [&](SceneObject& s) {
        s.Add<JQV_Combine>()->col2 = partner->Get<Collider2D>();
        Record(s);
    });
    // The key already lies on its partner, so the missing answer can come from nothing but the
    // step not being started.
    MoveTo(key, partner);
    key->SendMessage("OnUse");  // not started yet
    EXPECT_EQ(journal.Take(), "");
    key->Get<JQV_Combine>()->JQV_Start();
    // Moved off the partner to test the other half of the rule: started, but not overlapping,
    // gives no answer either.
    key->transform()->SetPosition({200, 200, 0});
    key->SendMessage("OnUse");
    EXPECT_EQ(journal.Take(), "");
    MoveTo(key, partner);
    key->SendMessage("OnUse");
    EXPECT_EQ(journal.Take(), "end");
    // The test never set col1; the step has taken its own object's collider for it.
    EXPECT_EQ(key->Get<JQV_Combine>()->col1.Get(), key->Get<Collider2D>());
}

TEST_F(ItemUseStepsTest, Combine2ObjJudgesByNameAndCanWaitForEveryWrongDrop) {
    // allWrongTrigger delays the answer to the last wrong piece when hideWrongObj is on as well,
    // as in the first case. Without hiding, the second case answers "wrong" on each drop although
    // allWrongTrigger is set.
    struct Case {
        bool hide, all;
        const char* answers[3];  // after each of three wrong drops
    } cases[] = {
        {true, true, {"", "", "wrong"}},
        {false, true, {"wrong", "wrong", "wrong"}},
        {true, false, {"wrong", "wrong", "wrong"}},
    };
    for (const Case& c : cases) {
        std::vector<SceneObject*> wrongs;
        // Centres are 150 apart and boxes 100 wide, so neighbours leave a gap of 50 and do not
        // touch.
        for (int i = 0; i < 3; ++i)
            wrongs.push_back(Piece("Wrong" + std::to_string(i), {100.0f + 150 * i, 1500}));
        SceneObject* right = Piece("Right", {700, 1500});
        SceneObject* target = Piece("Target", {540, 600}, [&](SceneObject& s) {
            auto* step = s.Add<JQV_Combine2Obj>();
            step->hideWrongObj = c.hide;
            step->allWrongTrigger = c.all;
            for (SceneObject* w : wrongs) step->onWrongObj.emplace_back(w->Get<Collider2D>());
            step->onEndObj = {right->Get<Collider2D>()};
            Record(s);
        });
        auto* step = target->Get<JQV_Combine2Obj>();
        step->JQV_Start();
        for (int i = 0; i < 3; ++i) {
            // Each piece goes back home after its drop. A piece that was not hidden would
            // otherwise still lie on the target when the next one is judged.
            const Vector3 home = wrongs[i]->transform()->position();
            MoveTo(wrongs[i], target);
            step->OnUse();
            EXPECT_EQ(journal.Take(), c.answers[i]) << c.hide << c.all << i;
            EXPECT_EQ(wrongs[i]->activeSelf(), !c.hide);
            wrongs[i]->transform()->SetPosition(home);
        }
        // Wrong drops, even all three, leave the step running, so the right piece can still end
        // it.
        EXPECT_TRUE(step->isRunning());
        MoveTo(right, target);
        step->OnUse();
        EXPECT_EQ(journal.Take(), "end");
        // The next case builds pieces with the same names, and the step judges by name, so the old
        // ones must be gone at once rather than at the end of a frame.
        for (SceneObject* w : wrongs) SceneObject::DestroyImmediate(w);
        SceneObject::DestroyImmediate(right);
        SceneObject::DestroyImmediate(target);
    }
}

TEST_F(ItemUseStepsTest, ANameInBothListsCountsAsRight) {
    SceneObject* both = Piece("Both", {700, 1500});
    SceneObject* target = Piece("Target", {540, 600}, [&](SceneObject& s) {
        auto* step = s.Add<JQV_Combine2Obj>();
        // The same collider is put in both lists. The journal then holds a single "end" and no
        // "wrong", so the right list wins.
        step->onWrongObj = {both->Get<Collider2D>()};
        step->onEndObj = {both->Get<Collider2D>()};
        Record(s);
    });
    target->Get<JQV_Base>()->JQV_Start();
    MoveTo(both, target);
    target->SendMessage("OnUse");
    EXPECT_EQ(journal.Take(), "end");
}

TEST_F(ItemUseStepsTest, ThePictureSequenceCountsEachDropOnceEvenWhenJudgedTwiceInAFrame) {
    std::vector<Image*> images;
    SceneObject* box = Piece("Box", {540, 600}, [&](SceneObject& s) {
        // autoStart makes the step begin in the first frame. The pictures are children of the box
        // and can be built only after it, so the lists are filled between building and that frame.
        s.Add<JQV_ItemsCombine>()->autoStart = true;
        Record(s);
    });
    // Four pictures for three drops: picture 0 is the state before any drop, and drop i reveals
    // picture i + 1.
    for (int i = 0; i < 4; ++i)
        images.push_back(
            UiObject("Img" + std::to_string(i), box->transform(), {0, 0}, {10, 10})->Add<Image>());
    std::vector<SceneObject*> drops;
    for (int i = 0; i < 3; ++i) drops.push_back(Piece("Drop" + std::to_string(i), {100.0f + 150 * i, 1500}));
    SceneObject* stranger = Piece("Stranger", {900, 1500});
    auto* step = box->Get<JQV_ItemsCombine>();
    step->col1 = box->Get<Collider2D>();
    for (auto* i : images) step->images.emplace_back(i);
    for (auto* d : drops) step->colliders.emplace_back(d->Get<Collider2D>());
    // Gives the step a second trigger for the same release, so each Release below has it judged
    // twice in one frame.
    box->Add<UseOnRelease>()->target = box;
    Frames(1);  // starts: image 0 shows
    ASSERT_TRUE(step->isRunning());
    EXPECT_TRUE(images[0]->enabled());
    EXPECT_FALSE(images[1]->enabled());

    MoveTo(stranger, box);  // not an accepted drop
    // The stranger overlaps the box but is not in `colliders`, so the index stays at 0.
    Release();
    EXPECT_EQ(step->index, 0);
    // Cleared from the box so that it plays no part in the accepted drops.
    stranger->transform()->SetPosition({900, 1500, 0});

    for (int i = 0; i < 3; ++i) {
        // Earlier drops are not moved away by the test, yet the index rises by exactly one each
        // time: 0, 1, 2, 3. A drop that has been counted must not count again.
        MoveTo(drops[i], box);
        Release();  // the step's own poll and the "OnUse" of the same release
        EXPECT_EQ(step->index, i + 1) << "drop " << i;
        EXPECT_TRUE(images[i + 1]->enabled());
        EXPECT_FALSE(images[i]->enabled());
        EXPECT_EQ(journal.Take(), i == 2 ? "end" : "");
    }
    // Every accepted drop has been used up by the time the step ends.
    EXPECT_TRUE(step->colliderArr.empty());
}

TEST_F(ItemUseStepsTest, ASequenceIndexOutsideTheImagesIsLoggedAndIgnored) {
    SceneObject* box = Piece("Box", {540, 600}, [&](SceneObject& s) {
        auto* step = s.Add<JQV_ItemsCombine>();
        // The step has no pictures at all, so index 5 lies outside the list. The step logs this
        // and keeps running.
        step->index = 5;
        step->autoStart = true;
    });
    Frames(1);
    EXPECT_TRUE(log.Contains("images length error"));
    EXPECT_TRUE(box->Get<JQV_ItemsCombine>()->isRunning());
}

TEST_F(ItemUseStepsTest, TheSumContainerJudgesDropsOnlyWhileStarted) {
    // Sums start at 16. 3 and 5 give 19 and 24, which ends the step; 6, 4 and 4 give 22, 26 and
    // 30, which is wrong; 4 and 2 give 20 and 22, which is no answer yet.
    struct Case {
        std::vector<int> values;
        const char* answer;
    } cases[] = {{{3, 5}, "end"}, {{6, 4, 4}, "wrong"}, {{4, 2}, ""}};
    for (const Case& c : cases) {
        std::vector<SceneObject*> drops;
        for (size_t i = 0; i < c.values.size(); ++i)
            drops.push_back(Piece("Drop" + std::to_string(i), {100.0f + 150 * i, 1500},
                                  [&](SceneObject& s) { s.Add<ItemInfo>()->intValue = c.values[i]; }));
        SceneObject* box = Piece("Sum", {540, 600}, [&](SceneObject& s) {
            s.Add<JQV_ItemsCombineExt>();
            Record(s);
        });
        std::map<int, Image*> shows;
        auto* step = box->Get<JQV_ItemsCombineExt>();
        // Each picture carries the total it stands for in its ItemInfo. Total 20 has none,
        // although the third case passes through it.
        for (int total : {16, 19, 22, 24, 26, 30}) {
            SceneObject* o = UiObject("At" + std::to_string(total), box->transform(), {0, 0}, {10, 10});
            o->Add<ItemInfo>()->intValue = total;
            shows[total] = o->Add<Image>();
            step->images.emplace_back(shows[total]);
        }
        step->col1 = box->Get<Collider2D>();
        for (auto* d : drops) step->colliders.emplace_back(d->Get<Collider2D>());
        // One frame is enough to show the picture for 16 and hide the one for 24, before the step
        // has been started.
        Frames(1);
        EXPECT_TRUE(shows[16]->enabled());
        EXPECT_FALSE(shows[24]->enabled());

        MoveTo(drops[0], box);
        box->SendMessage("OnUse");  // not started: the drop is not judged
        // The drop lies on the box but the sum is untouched, so the same drop can still be counted
        // after the start.
        EXPECT_EQ(step->startNum, 16);
        step->JQV_Start();
        int total = 16;
        for (size_t i = 0; i < drops.size(); ++i) {
            MoveTo(drops[i], box);
            box->SendMessage("OnUse");
            box->SendMessage("OnUse");  // judged again in the same frame: counted once
            total += c.values[i];
            EXPECT_EQ(step->startNum, total);
            // Looked up with count first, because indexing the map with a total that has no
            // picture, such as 20, would insert a null pointer and then dereference it.
            if (shows.count(total)) {
                EXPECT_TRUE(shows[total]->enabled()) << total;
            }
            // Ends the frame in which the drop was judged twice, so the next drop is judged in a
            // frame of its own.
            Frames(1);
        }
        EXPECT_EQ(journal.Take(), c.answer);
        SceneObject::DestroyImmediate(box);
    }
}

TEST_F(ItemUseStepsTest, UseStepsCountTheirItemUsers) {
    auto key = MakeSprite(8, 8, "key"), other = MakeSprite(8, 8, "other");
    SceneObject* door = Build("Door", canvasObject->transform(), [&](SceneObject& s) {
        s.Add<JQV_UsetItemAllChildren>();
        Record(s);
    });
    Image* lit = nullptr;
    for (int i = 0; i < 2; ++i) {
        SceneObject* lock = UiObject("Lock" + std::to_string(i), door->transform(), {0, 0}, {10, 10});
        auto* user = lock->Add<ItemUser>();
        // The sprite on this picture is what the lock accepts; an item is matched against it.
        user->targetItem = UiObject("Want", lock->transform(), {0, 0}, {10, 10})->Add<Image>();
        user->targetItem->SetSprite(key);
        lit = UiObject("Lit", lock->transform(), {0, 0}, {10, 10})->Add<Image>();
        lit->SetEnabled(false);
        // Starts disabled and is switched on by the accepted item, which the check on Lock0/Lit
        // confirms.
        user->actImg = lit;
        if (i == 1) lock->SetActive(false);  // inactive users count too
    }
    // The accepted item is moved under `hud->temp`, so the bar has to exist before UseItem is
    // called.
    MakeHud(1);
    Frames(1);
    auto* step = door->Get<JQV_UsetItemAllChildren>();
    EXPECT_EQ(step->allItemUser.size(), 2u);
    EXPECT_FALSE(step->OnUse());  // not started
    step->JQV_Start();
    auto* user = door->transform()->Find("Lock0")->sceneObject()->Get<ItemUser>();
    ASSERT_EQ(user->jqvUseItem.Get(), step);  // the parent's use step
    Image* wrongItem = Item("Wrong", other, {100, 100})->Get<Image>();
    // The sprite differs from the wanted one, so the item is refused and the count does not move.
    EXPECT_FALSE(user->UseItem(wrongItem));
    Ref<SceneObject> item(Item("Key", key, {100, 100}));
    EXPECT_TRUE(user->UseItem(item->Get<Image>()));
    EXPECT_EQ(item->transform()->parent(), hud->temp.Get());
    EXPECT_TRUE(door->transform()->Find("Lock0/Lit")->sceneObject()->Get<Image>()->enabled());
    // One of two users is done, so there is no "end" yet. The "OnUse" sent next raises the count
    // to two and ends the step.
    EXPECT_EQ(step->usedCount, 1);
    EXPECT_EQ(journal.Take(), "");
    door->SendMessage("OnUse");
    EXPECT_EQ(journal.Take(), "end");
    // The used item stays alive under `temp` until this frame has run; the Ref then tests false.
    Frames(1);
    EXPECT_FALSE(item);

    SceneObject* empty = Build("Empty", nullptr, [&](SceneObject& s) {
        s.Add<JQV_UsetItemAllChildren>()->autoStart = true;
        Record(s);
    });
    Frames(1);
    // OnUse accepts each call, but with zero users the count has nothing to reach, so even three
    // calls do not end the step.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(empty->Get<JQV_UseItem>()->OnUse());
    EXPECT_EQ(journal.Take(), "");  // no users: never done

    SceneObject* plain = Build("Plain", nullptr, [&](SceneObject& s) {
        s.Add<JQV_UseItem>();
        Record(s);
    });
    // The plain step has no users to count and ends on its first "OnUse".
    plain->Get<JQV_UseItem>()->JQV_Start();
    plain->SendMessage("OnUse");
    EXPECT_EQ(journal.Take(), "end");
    // This ItemUser has no use step above it, which is reported in the log.
    Build("Lonely", nullptr, [](SceneObject& s) { s.Add<ItemUser>(); });
    Frames(1);
    EXPECT_TRUE(log.Contains("道具没有使用者"));
}

}  // namespace
