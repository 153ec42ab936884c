// Found items: the tap steps, the found-item and find components, and the bar items' merge and
// use rules (an item's identity is its sprite).
#include "game/story/item_container.h"

#include <gtest/gtest.h>

#include "game/story/jqv_tap.h"
#include "game/story/story_item_components.h"
#include "engine/physics/colliders2d.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;
using JqvTesting::Rec;

namespace {

// Each test first makes the bar with MakeHud, because Land sends items through `hud`, then lands
// its items in the order it wants them to fill the slots from the left. A drop is two steps here:
// DropOn moves the item, and the test calls JudgeItemUse itself to get the verdict at once.
// Whatever the recorded steps answer is read back from `journal`.
class ItemBarTest : public StoryTest {
  protected:
    // Puts `item` into the bar (the flight, then the bar item's start).
    ItemContainer* Land(SceneObject* item) {
        // The flight needs frames to finish, and 0.7 s is enough for it; the ItemContainer is
        // fetched after that, once the item sits in the bar.
        hud->MovingItem(item->transform(), nullptr, false);
        FramesFor(0.7);
        return item->Get<ItemContainer>();
    }
    // Lays `item` over `other` as a drag would.
    static void DropOn(SceneObject* item, SceneObject* other) {
        // Copies the position and leaves the parent alone, so the item still belongs to its slot
        // and a failed drop can be undone by setting its local position back to zero.
        item->transform()->SetPosition(other->transform()->position());
    }
    // A use target accepting `icon`, with a running step whose OnRight is recorded as "used".
    SceneObject* Target(const std::string& name, std::shared_ptr<Sprite> icon, Vector2 at) {
        // The step is started last, when the collider, the accepted sprite and the recorder are
        // all in place.
        SceneObject* t = UiObject(name, nullptr, at, {200, 200});
        t->Add<Image>();
        t->Add<BoxCollider2D>()->SetSize({200, 200});
        t->Add<JQV_Base>();
        t->Add<JQV__Component_StoryItemUser>()->itemIcon = std::move(icon);
        AddRec(*t, "used", GameState::OnRight);
        t->Get<JQV_Base>()->JQV_Start();
        return t;
    }

    // All six sprites have the same size, so size cannot tell them apart; two items given the same
    // pointer count as the same item.
    std::shared_ptr<Sprite> A = MakeSprite(193, 193, "A"), B = MakeSprite(193, 193, "B"),
                            C = MakeSprite(193, 193, "C"), D = MakeSprite(193, 193, "D"),
                            AB = MakeSprite(193, 193, "AB"), X = MakeSprite(193, 193, "X");
};

TEST_F(ItemBarTest, MergePairsAreFoundBySpriteIdentity) {
    MakeHud(4);
    StoryLevelStuff* level = MakeLevel(1);
    // The sprites are read two by two: A and B are pair 0 with result AB, C and D are pair 1 with
    // result CD. A result's index is therefore half the index of its pair's first sprite.
    level->itemsCombineArr = {A, B, C, D};
    level->itemsCombineFinalArr = {AB, MakeSprite(193, 193, "CD")};
    SceneObject* receiver = Build("Receiver", nullptr, [&](SceneObject& s) {
        s.Add<JQV_Base>();
        AddRec(s, "merged", GameState::OnCall);
    });
    receiver->Get<JQV_Base>()->JQV_Start();
    // Indexed by pair like the results. Entry 0 is called with the merged item, hence "merged(b)"
    // below.
    level->itemsCombineFinalOncallArr = {receiver->Get<JQV_Base>()};

    SceneObject* a = Item("a", A, {100, 900});
    SceneObject* b = Item("b", B, {300, 900});
    SceneObject* c = Item("c", C, {500, 900});
    Land(a);
    ItemContainer* bc = Land(b);
    ItemContainer* cc = Land(c);

    DropOn(c, b);  // C (pair 1) onto B (pair 0): nothing
    EXPECT_FALSE(cc->JudgeItemUse());
    // Takes c off b again, back to the origin of its slot, before the next drop is judged.
    c->transform()->SetLocalPosition({0, 0, 0});
    DropOn(b, a);  // B onto A: pair 0
    EXPECT_TRUE(bc->JudgeItemUse());
    EXPECT_EQ(journal.Take(), "merged(b)");
    // The dragged item survives the merge and carries the result sprite; the item it was dropped
    // on is the one that goes.
    EXPECT_EQ(b->Get<Image>()->sprite(), AB);
    Frames(1);
    // The partner is gone and the bar closed up from the left.
    EXPECT_EQ(InSlot(0), b);
    EXPECT_EQ(InSlot(1), c);
    EXPECT_EQ(InSlot(2), nullptr);
}

TEST_F(ItemBarTest, UnknownSpritesMergeNothingAndTwinsOfOnePairMerge) {
    MakeHud(4);
    StoryLevelStuff* level = MakeLevel(1);
    level->itemsCombineArr = {A, B};
    level->itemsCombineFinalArr = {AB};  // no result step for pair 0: only the sprite changes
    SceneObject* x = Item("x", X, {100, 900});
    SceneObject* a = Item("a", A, {300, 900});
    SceneObject* a2 = Item("a2", A, {500, 900});
    ItemContainer* xc = Land(x);
    Land(a);
    ItemContainer* a2c = Land(a2);
    // X is in no pair, so lying on A gives no merge.
    DropOn(x, a);
    EXPECT_FALSE(xc->JudgeItemUse());
    x->transform()->SetLocalPosition({0, 0, 0});
    // Both items show A. Belonging to the same pair is enough, even though B is not involved.
    DropOn(a2, a);
    EXPECT_TRUE(a2c->JudgeItemUse());
    EXPECT_EQ(a2->Get<Image>()->sprite(), AB);
}

TEST_F(ItemBarTest, AnItemIsUsedOnlyOnATargetThatShowsItsSprite) {
    MakeHud(3);
    MakeLevel(1);
    SceneObject* wrong = Target("Wrong", B, {540, 1200});
    SceneObject* right = Target("Right", A, {900, 1200});
    // Held as a Ref because a successful use destroys the item, and the Ref then tests false.
    Ref<SceneObject> a(Item("a", A, {100, 900}));
    ItemContainer* ac = Land(a.Get());
    // The overlap is real, but this target wants B: the use fails and its step records nothing.
    DropOn(a.Get(), wrong);
    EXPECT_FALSE(ac->JudgeItemUse());
    EXPECT_EQ(journal.Take(), "");
    DropOn(a.Get(), right);
    EXPECT_TRUE(ac->JudgeItemUse());
    EXPECT_EQ(journal.Take(), "used");
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_EQ(InSlot(0), nullptr);
}

TEST_F(ItemBarTest, TapStepsRefuseWhileAnItemFliesAndTapShowRepeats) {
    MakeHud(3);
    SceneObject* first = Item("first", A, {300, 900});
    SceneObject* key = Item("key", B, {600, 900});
    key->Add<JQV_TapFind>();
    key->Add<TapFindBtn>();
    AddRec(*key, "found", GameState::End);
    key->Get<JQV_TapFind>()->JQV_Start();

    hud->MovingItem(first->transform(), nullptr, false);
    EXPECT_FALSE(key->Get<JQV_TapFind>()->OnTap());  // another item flies
    FramesFor(0.7);
    // The refused tap did not use the step up. "found" is recorded at the tap itself, before the
    // key's own flight brings it to slot 1.
    EXPECT_TRUE(key->Get<JQV_TapFind>()->OnTap());
    EXPECT_EQ(journal.Take(), "found");
    FramesFor(0.7);
    EXPECT_EQ(InSlot(1), key);

    SceneObject* window = UiObject("Window", nullptr, {540, 960}, {100, 100});
    window->SetActive(false);
    SceneObject* show = Item("show", C, {800, 400});
    show->Add<JQV_TapShow>()->targetWindow = window;
    show->Get<JQV_TapShow>()->JQV_Start();
    // The window is closed by hand after each tap, so the second round proves that the step opens
    // it anew.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(show->Get<JQV_TapShow>()->OnTap());
        EXPECT_TRUE(window->activeSelf());
        window->SetActive(false);
    }
    EXPECT_TRUE(show->Get<JQV_TapShow>()->isRunning());
}

TEST_F(ItemBarTest, TheFoundItemComponentWaitsForTheFlightThenStripsItsObject) {
    MakeHud(3);
    SceneObject* first = Item("first", A, {300, 900});
    hud->MovingItem(first->transform(), nullptr, false);
    auto icon = MakeSprite(120, 80, "icon");
    SceneObject* item = BuildUi("gem", {700, 700}, {193, 193}, [&](SceneObject& s) {
        s.Add<Image>()->SetSprite(C);
        s.Add<JQV_Base>();
        auto* found = s.Add<JQV__Component_StoryItem>();
        found->itemIcon = icon;
        found->canUseOnDrag = true;
        AddRec(s, "ended", GameState::End);
    });
    item->Get<JQV_Base>()->JQV_Start();
    // At 0.3 s the first item is still flying; at 0.7 s it has landed, the step ends and the gem's
    // own flight begins, which the next 0.7 s completes.
    FramesFor(0.3);
    EXPECT_EQ(journal.Take(), "");  // waits while the first item flies
    FramesFor(0.4);
    EXPECT_EQ(journal.Take(), "ended");
    FramesFor(0.7);
    EXPECT_EQ(InSlot(1), item);
    // The sprite set at build time was C; the component's itemIcon has replaced it.
    EXPECT_EQ(item->Get<Image>()->sprite(), icon);
    EXPECT_TRUE(item->Get<ItemContainer>()->useItemOnDrag);
    EXPECT_TRUE(item->GetAll<JQV__Componnet>().empty());
}

}  // namespace
