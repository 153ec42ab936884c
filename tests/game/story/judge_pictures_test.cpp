// Picture judges: the memory game, combining pictures by drop, rubbing through stages,
// overlaps, swaps, slot solutions and the right-position use.
#include "game/story/judge_pictures.h"

#include <gtest/gtest.h>

#include <map>

#include "game/core/zu_randomize.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_script.h"
#include "engine/physics/colliders2d.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// The helpers build small scenes: StepUi makes a running step around one judge, Picture makes
// something that can be overlapped, and Card makes a memory card. A test fires the step by calling
// OnCall or OnTapCallBack directly, or by sending input, and reads the answers from `journal`.
// Objects are destroyed between the cases of a table so that one case cannot answer for the next.
class JudgePicturesTest : public StoryTest {
  protected:
    // A running step on a UI object holding the answer recorders; `fill` adds the judge.
    SceneObject* StepUi(const std::string& name, Transform* parent, Vector2 at, Vector2 size,
                        const std::function<void(SceneObject&)>& fill, bool recordCalls = true) {
        SceneObject* o = UiObject(name, parent, at, size);
        o->Add<JQV_Base>();
        // `fill` runs before the recorders are added, so the judge comes first on the object and
        // its answer is written ahead of the call that fired it: "right call", not "call right".
        // The step starts last, with everything attached.
        fill(*o);
        AddRec(*o, "right", GameState::OnRight);
        AddRec(*o, "wrong", GameState::OnWrong);
        // Left out on request, so that a journal check sees the judge's own answers without a
        // "call" for each firing.
        if (recordCalls) AddRec(*o, "call", GameState::OnCall);
        AddRec(*o, "end", GameState::End);
        o->Get<JQV_Base>()->JQV_Start();
        return o;
    }
    // A picture with a box collider of its own size.
    SceneObject* Picture(const std::string& name, std::shared_ptr<Sprite> sprite, Vector2 at,
                         Transform* parent = nullptr) {
        SceneObject* o = UiObject(name, parent, at, {100, 100});
        o->Add<Image>()->SetSprite(std::move(sprite));
        o->Add<BoxCollider2D>()->SetSize({100, 100});
        return o;
    }
    // A memory card: ItemCompare on the card, its picture on the first child's first child.
    SceneObject* Card(const std::string& name, Transform* board, Vector2 at) {
        SceneObject* card = UiObject(name, board, at, {100, 100});
        card->Add<ItemCompare>();
        // The nesting matters: the deal puts the sprite on the picture two levels down, which Face
        // reads back by the path Back/Face.
        SceneObject* back = UiObject("Back", card->transform(), {50, 50}, {100, 100});
        UiObject("Face", back->transform(), {50, 50}, {100, 100})->Add<Image>();
        return card;
    }
    static Image* Face(SceneObject* card) {
        return card->transform()->Find("Back/Face")->sceneObject()->Get<Image>();
    }

    // Compared by pointer throughout; the names serve the test that turns a deal into text.
    std::shared_ptr<Sprite> S1 = MakeSprite(8, 8, "s1"), S2 = MakeSprite(8, 8, "s2"),
                            S3 = MakeSprite(8, 8, "s3");
};

TEST_F(JudgePicturesTest, MemoryCardsAreDealtInPairsWithSpritesWrapping) {
    // Four cards with two sprites is the even case, six cards with one sprite makes that sprite
    // repeat for all three pairs, and five cards leave one over and must log the warning.
    struct Case {
        int cards;
        int sprites;
        bool oddWarning;
    } cases[] = {{4, 2, false}, {6, 1, false}, {5, 2, true}};
    for (const Case& c : cases) {
        // The same seed for each case keeps the deals repeatable from run to run.
        ZuRandomize::Seed(7);
        log.Clear();
        SceneObject* board = UiObject("Board", nullptr, {540, 960}, {1000, 1000});
        std::vector<std::shared_ptr<Sprite>> all{S1, S2, S3};
        auto* deal = board->Add<JQV__Componnet_RememberSetUp>();
        // Takes the first c.sprites of the three, so the case decides how many there are to deal.
        deal->sprites.assign(all.begin(), all.begin() + c.sprites);
        std::vector<SceneObject*> cards;
        for (int i = 0; i < c.cards; ++i)
            cards.push_back(Card("Card" + std::to_string(i), board->transform(), {100.0f * i, 0}));
        deal->ActiveStuff(nullptr);
        std::map<Sprite*, int> perSprite;
        int unpaired = 0;
        for (SceneObject* card : cards) {
            auto& compare = card->Get<ItemCompare>()->compare;
            if (!compare) {
                // A card without a sprite is one the deal could not pair. It is counted and
                // skipped, since there is no face to compare.
                ++unpaired;
                continue;
            }
            EXPECT_EQ(Face(card)->sprite(), compare);
            ++perSprite[compare.get()];
        }
        EXPECT_EQ(unpaired, c.cards % 2);
        // Cards are dealt in twos, so a sprite may appear on two, four or six cards, but never on
        // an odd number, which would leave a card without a partner.
        for (auto& [s, n] : perSprite) EXPECT_EQ(n % 2, 0) << "sprite dealt to an odd number of cards";
        // There are as many different sprites as there are pairs to fill, unless the sprites run
        // out first: six cards make three pairs, but with one sprite the answer is min(1, 3) = 1.
        EXPECT_EQ(static_cast<int>(perSprite.size()), std::min(c.sprites, c.cards / 2));
        EXPECT_EQ(log.Contains("数量不对称"), c.oddWarning);
        // The cards are children of the board and go with it.
        SceneObject::DestroyImmediate(board);
    }
}

// The deal follows the run's seed (the engine's random source): one seed, one deal.
TEST_F(JudgePicturesTest, TheDealRepeatsForTheRunsSeed) {
    auto deal = [&](uint32_t seed) {
        // Seeded before the board is built and dealt, so each call starts from the same random
        // state and depends on `seed` alone.
        Engine::Random::InitState(seed);
        SceneObject* board = UiObject("Board", nullptr, {540, 960}, {1000, 1000});
        auto* setUp = board->Add<JQV__Componnet_RememberSetUp>();
        setUp->sprites = {S1, S2, S3};
        std::vector<SceneObject*> cards;
        for (int i = 0; i < 6; ++i)
            cards.push_back(Card("Card" + std::to_string(i), board->transform(), {100.0f * i, 0}));
        setUp->ActiveStuff(nullptr);
        std::string faces;
        // Joins the sprite names in card order, so two deals are equal exactly when each card
        // shows the same name.
        for (SceneObject* card : cards) faces += Face(card)->sprite()->name() + " ";
        SceneObject::DestroyImmediate(board);
        return faces;
    };
    const std::string first = deal(42);
    EXPECT_EQ(deal(42), first);
    bool anotherDeal = false;
    // Two different seeds may happen to give the same order, so up to eight are tried and one that
    // differs is enough. The loop stops at the first one.
    for (uint32_t seed = 1; seed <= 8 && !anotherDeal; ++seed) anotherDeal = deal(seed) != first;
    EXPECT_TRUE(anotherDeal) << "other seeds deal other orders";
}

TEST_F(JudgePicturesTest, NoSpritesToDealLeavesTheCardsAndSaysSo) {
    SceneObject* board = UiObject("Board", nullptr, {540, 960}, {1000, 1000});
    auto* deal = board->Add<JQV__Componnet_RememberSetUp>();
    SceneObject* card = Card("Card", board->transform(), {0, 0});
    SceneObject* other = Card("Other", board->transform(), {200, 0});
    // With an empty sprite list the deal must leave both cards without a sprite and log the
    // reason, rather than wrap around a list of length zero.
    deal->ActiveStuff(nullptr);
    EXPECT_EQ(card->Get<ItemCompare>()->compare, nullptr);
    EXPECT_EQ(other->Get<ItemCompare>()->compare, nullptr);
    EXPECT_TRUE(log.Contains("no sprites to deal"));
}

TEST_F(JudgePicturesTest, CompareTwoJudgesPairsAndWinsWhenNoCardIsLeft) {
    SceneObject* board = UiObject("Board", nullptr, {540, 960}, {1000, 1000});
    SceneObject* a1 = Card("A1", board->transform(), {0, 0});
    SceneObject* a2 = Card("A2", board->transform(), {200, 0});
    SceneObject* b1 = Card("B1", board->transform(), {400, 0});
    SceneObject* b2 = Card("B2", board->transform(), {600, 0});
    // The pairs are set by hand instead of being dealt, so the test knows which cards match.
    a1->Get<ItemCompare>()->compare = a2->Get<ItemCompare>()->compare = S1;
    b1->Get<ItemCompare>()->compare = b2->Get<ItemCompare>()->compare = S2;
    SceneObject* plain = UiObject("Plain", nullptr, {0, 0}, {10, 10});
    JQV_Base* step = nullptr;
    StepUi(
        "Judge", board->transform(), {0, 0}, {10, 10},
        [&](SceneObject& s) {
            s.Add<JQV__Componnet_CompareTwo>()->activeState = GameState::OnCall;
            step = s.Get<JQV_Base>();
        },
        false);
    // A found pair hides itself (the scene's hide component does this).
    step->sceneObject()->GetAll<JqvTesting::Rec>()[0]->then = [&](JqvTesting::Rec&) {
        for (auto& o : step->storeObjs)
            if (o) o->SetActive(false);
    };
    auto choose = [&](SceneObject* card) {
        step->OnCall(card);
        return journal.Take();
    };
    EXPECT_EQ(choose(a1), "");
    EXPECT_EQ(choose(a1), "");  // the same card again: still one chosen
    EXPECT_EQ(step->storeObjs.size(), 1u);
    EXPECT_EQ(choose(plain), "");  // not a card: dropped from the choice
    EXPECT_EQ(step->storeObjs.size(), 1u);
    // A1 was still chosen, so B1 is the second card. The sprites differ, and the choice is emptied
    // so that the next card starts a new pair.
    EXPECT_EQ(choose(b1), "wrong");
    EXPECT_TRUE(step->storeObjs.empty());
    EXPECT_EQ(choose(a1), "");
    EXPECT_EQ(choose(a2), "right");
    // Longer than the delay before the win is judged, so the silence shows that the cards left on
    // the board prevent the win and not that the check is still pending.
    FramesFor(0.7);
    EXPECT_EQ(journal.Take(), "");  // B1 and B2 are still on the board
    EXPECT_EQ(choose(b2), "");
    EXPECT_EQ(choose(b1), "right");
    // The last pair is gone, but "end" comes with a delay: not within 0.5 s of the match, but by
    // 0.65 s.
    FramesFor(0.5);
    EXPECT_EQ(journal.Take(), "");
    FramesFor(0.15);
    EXPECT_EQ(journal.Take(), "end");
}

TEST_F(JudgePicturesTest, AMemoryJudgeWithoutABoardSaysItCannotBeWon) {
    // Built without a parent, so the judge has nowhere to look for cards. JudgeWin is called
    // directly and has to cope with that by logging.
    SceneObject* root = Build("Loose", nullptr, [](SceneObject& s) {
        s.Add<JQV_Base>();
        s.Add<JQV__Componnet_CompareTwo>();
    });
    root->Get<JQV__Componnet_CompareTwo>()->JudgeWin();
    EXPECT_TRUE(log.Contains("has no parent holding the cards"));
}

TEST_F(JudgePicturesTest, CombineStepsMatchesEitherWayAndPlacesTheResult) {
    auto A = MakeSprite(8, 8, "a"), B = MakeSprite(8, 8, "b"), C = MakeSprite(8, 8, "c"),
         D = MakeSprite(8, 8, "d");
    // The first three cases pair up and place a result; the last two are short lists. A missing
    // result picture still counts as "right" and hides both pictures, while a missing partner
    // gives no answer and leaves the dropped picture where it is.
    struct Case {
        const char* name;
        bool dropFirstColumn;  // drop the picture of combines1 onto its partner, or the other way
        int pair;
        int results;  // how many result pictures the scene set
        int secondColumn;
        const char* answer;
        const char* logLine;
    } cases[] = {
        {"1 onto 2", true, 0, 2, 2, "right", nullptr},
        {"2 onto 1", false, 0, 2, 2, "right", nullptr},
        {"second pair", false, 1, 2, 2, "right", nullptr},
        {"no result for the pair", true, 1, 1, 2, "right", "has no result picture"},
        {"short second column", true, 1, 2, 1, "", "has no partner picture"},
    };
    for (const Case& c : cases) {
        log.Clear();
        SceneObject* scene = UiObject("Scene", nullptr, {540, 960}, {1080, 1920});
        SceneObject* a = Picture("A", A, {100, 100}, scene->transform());
        SceneObject* b = Picture("B", B, {300, 100}, scene->transform());
        SceneObject* cc = Picture("C", C, {500, 100}, scene->transform());
        SceneObject* d = Picture("D", D, {700, 100}, scene->transform());
        Image* r0 = UiObject("R0", scene->transform(), {0, 0}, {10, 10})->Add<Image>();
        Image* r1 = UiObject("R1", scene->transform(), {0, 0}, {10, 10})->Add<Image>();
        // Both results start disabled, so an enabled one afterwards was switched on by the judge.
        r0->SetEnabled(false);
        r1->SetEnabled(false);
        SceneObject* stepObj = StepUi(
            "Combine", scene->transform(), {0, 0}, {10, 10},
            [&](SceneObject& s) {
                auto* j = s.Add<JQV__Componnet_CombineSteps>();
                j->activeState = GameState::OnCall;
                // Column entries with the same index form a pair: A with B, and C with D. In the
                // short case D is not added, which leaves C without a partner.
                j->combines1 = {a->Get<Image>(), cc->Get<Image>()};
                j->combines2 = {b->Get<Image>()};
                if (c.secondColumn > 1) j->combines2.emplace_back(d->Get<Image>());
                j->results = {r0};
                if (c.results > 1) j->results.emplace_back(r1);
            },
            false);
        Frames(1);  // the component reads the pairs' sprites when it starts
        // Picks the moving picture and its counterpart from the case: pair 0 is A and B, pair 1 is
        // C and D, and dropFirstColumn tells which of the two is moved.
        SceneObject* dropped = c.pair == 0 ? (c.dropFirstColumn ? a : b) : (c.dropFirstColumn ? cc : d);
        SceneObject* onto = c.pair == 0 ? (c.dropFirstColumn ? b : a) : (c.dropFirstColumn ? d : cc);
        // The offset of 20 keeps the 100 wide boxes overlapping by 80, and makes the drop point
        // differ from the partner's position. The later check can thus tell that the result
        // appears where the piece was dropped.
        const Vector3 dropAt = onto->transform()->position() + Vector3{20, 0, 0};
        dropped->transform()->SetPosition(dropAt);
        journal.Take();
        stepObj->Get<JQV_Base>()->OnCall(dropped);
        EXPECT_EQ(journal.Take(), c.answer) << c.name;
        Image* result = c.pair == 0 ? r0 : r1;
        if (std::string(c.answer) == "right") {
            EXPECT_FALSE(dropped->activeSelf()) << c.name;
            EXPECT_FALSE(onto->activeSelf()) << c.name;
            // The result is checked only if the scene has one for this pair: with one result, pair
            // 1 has none to look at.
            if (c.results > c.pair) {
                EXPECT_TRUE(result->enabled()) << c.name;
                EXPECT_EQ(result->transform()->position(), dropAt) << c.name;
            }
        } else {
            EXPECT_TRUE(dropped->activeSelf()) << c.name;
        }
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.name;
        }
        // Takes the pictures, the results and the step along, since all are children of the scene
        // object.
        SceneObject::DestroyImmediate(scene);
    }
}

TEST_F(JudgePicturesTest, RubStagesFollowAFloatRunningSumAndAFastRubShowsTheLast) {
    // StageFor gets the distance rubbed, the whole distance of 100 and three stages, so each stage
    // covers a third. The limit itself still belongs to the lower stage: 33.333332 gives stage 0,
    // the slightly larger 33.33334 gives 1. At and beyond 100 the last stage, 2, is kept, so 250
    // cannot run past the list.
    struct Case {
        float rubbed;
        size_t stage;
    } cases[] = {{0, 0},         {33.333332f, 0}, {33.33334f, 1}, {66.66666f, 1},
                 {66.66668f, 2}, {100, 2},        {100.001f, 2},  {250, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(JQV__Componnet_ChangeImgArr::StageFor(c.rubbed, 100, 3), c.stage) << c.rubbed;
    EXPECT_EQ(JQV__Componnet_ChangeImgArr::StageFor(5, 100, 1), 0u);

    // Rubs a fresh picture along the given x positions and returns it with the sprite it showed
    // after each of them.
    auto rub = [&](std::vector<float> xs) {
        SceneObject* o = UiObject("Dirt", nullptr, {540, 960}, {300, 300});
        Image* self = o->Add<Image>();
        self->SetSprite(S1);
        Image* mid = UiObject("Mid", nullptr, {0, 0}, {10, 10})->Add<Image>();
        mid->SetSprite(S2);
        Image* clean = UiObject("Clean", nullptr, {0, 0}, {10, 10})->Add<Image>();
        clean->SetSprite(S3);
        // The colour is set so that the test can see it carried over to the rubbed picture
        // together with the last sprite.
        clean->SetColor({1, 0.5f, 0.5f, 1});
        o->Add<JQV_Base>();
        auto* j = o->Add<JQV__Componnet_ChangeImgArr>();
        j->activeState = GameState::OnCall;
        j->selfImg = self;
        // Two pictures besides the object's own sprite make three stages: S1, S2, S3.
        j->changeImgArr = {mid, clean};
        AddRec(*o, "end", GameState::End);
        o->Get<JQV_Base>()->JQV_Start();
        std::vector<std::shared_ptr<Sprite>> shown;
        for (float x : xs) {
            InputScript script;
            script.MoveTo({x, 960});
            // The pointer moves in one frame and the judge is fired after it, so each firing sees
            // one stroke. The first position has no stroke before it and shows S1.
            InputScriptPlayer::Current().Play(std::move(script));
            Frames(1);
            o->Get<JQV_Base>()->OnCall(nullptr);
            shown.push_back(self->sprite());
        }
        return std::make_pair(self, shown);
    };
    auto [slowImg, slow] = rub({100, 120, 150, 170, 190, 210});  // 110 px in 20 px and 30 px strokes
    EXPECT_EQ(slow[0], S1);
    // Index 2 is the pointer at 150, which is 20 + 30 = 50 px from the start and shows the middle
    // stage.
    EXPECT_EQ(slow[2], S2);  // 50 rubbed
    EXPECT_EQ(slow.back(), S3);
    EXPECT_EQ(slowImg->color(), Color(1, 0.5f, 0.5f, 1));
    // The journal has collected all six firings, so this also checks that the step ended just
    // once.
    EXPECT_EQ(journal.Take(), "end");
    auto [fastImg, fast] = rub({100, 700});  // 600 px at once: past the whole distance
    // One stroke longer than the whole distance skips the middle picture and ends the step in the
    // same firing.
    EXPECT_EQ(fast.back(), S3);
    EXPECT_EQ(journal.Take(), "end");
}

TEST_F(JudgePicturesTest, OverlapJudgesAnswerByWhatTheyTouch) {
    SceneObject* right = Picture("Right", S1, {300, 300});
    SceneObject* wrong = Picture("Wrong", S2, {700, 300});
    SceneObject* piece = nullptr;
    SceneObject* judge = StepUi("Piece", nullptr, {100, 100}, {100, 100}, [&](SceneObject& s) {
        s.Add<BoxCollider2D>()->SetSize({100, 100});
        auto* j = s.Add<JQV__Componnet_CombineTwoState>();
        j->activeState = GameState::OnCall;
        j->rightCol = right->Get<Collider2D>();
        j->wrongCol = wrong->Get<Collider2D>();
        piece = &s;
    });
    // At {100, 100} the piece touches neither picture and the call alone is recorded. At 700 it
    // lies on the wrong one, and at 320 it overlaps the right one at 300 by 80 of its 100 width.
    struct Case {
        Vector3 at;
        const char* answer;
    } cases[] = {{{100, 100, 0}, "call"}, {{700, 300, 0}, "wrong call"}, {{320, 300, 0}, "right call"}};
    for (const Case& c : cases) {
        piece->transform()->SetPosition(c.at);
        judge->Get<JQV_Base>()->OnCall(nullptr);
        EXPECT_EQ(journal.Take(), c.answer);
    }

    SceneObject* key = UiObject("Key", nullptr, {0, 0}, {10, 10});
    SceneObject* same = StepUi("Lock", nullptr, {0, 0}, {10, 10}, [&](SceneObject& s) {
        // With judgeObj set, the answer depends on which object the call hands over: another
        // object gives no verdict, the key gives "right".
        s.Add<JQV__Componnet_JudgeSame>()->judgeObj = key;
        s.Get<JQV__Componnet_JudgeSame>()->activeState = GameState::OnCall;
    });
    same->Get<JQV_Base>()->OnCall(right);
    EXPECT_EQ(journal.Take(), "call(Right)");
    same->Get<JQV_Base>()->OnCall(key);
    EXPECT_EQ(journal.Take(), "right call(Key)");
    // judgeObj is left unset here, and the judge then takes its own object as the one to match.
    SceneObject* self = StepUi("Self", nullptr, {0, 0}, {10, 10}, [&](SceneObject& s) {
        s.Add<JQV__Componnet_JudgeSame>()->activeState = GameState::OnCall;
    });
    self->Get<JQV_Base>()->OnCall(self);
    EXPECT_EQ(journal.Take(), "right call(Self)");
}

TEST_F(JudgePicturesTest, SwapSpriteExchangesWithTheFirstSlotOfItsType) {
    SceneObject* other = Picture("Other", S2, {300, 300});
    // This slot has another type than the piece under test, while Same below shares its type 1.
    // Both overlap it in turn, so the type alone decides the outcome.
    other->Add<JQV__Componnet_SwapSprite>()->swapType = 2;
    SceneObject* same = Picture("Same", S3, {700, 300});
    same->Add<JQV__Componnet_SwapSprite>()->swapType = 1;
    SceneObject* mine = nullptr;
    SceneObject* step = StepUi("Mine", nullptr, {100, 100}, {100, 100}, [&](SceneObject& s) {
        s.Add<Image>()->SetSprite(S1);
        s.Add<BoxCollider2D>()->SetSize({100, 100});
        auto* j = s.Add<JQV__Componnet_SwapSprite>();
        j->swapType = 1;
        j->activeState = GameState::Tap;
        mine = &s;
    });
    Frames(1);                                      // the slots take their collider and image when they start
    mine->transform()->SetPosition({320, 300, 0});  // over a slot of another type
    step->Get<JQV_Base>()->OnTapCallBack(nullptr);
    EXPECT_EQ(journal.Take(), "");
    EXPECT_EQ(mine->Get<Image>()->sprite(), S1);
    // Overlaps Same, centred at 700, by 80 and is far from the slot at 300.
    mine->transform()->SetPosition({680, 300, 0});
    step->Get<JQV_Base>()->OnTapCallBack(nullptr);
    // The step is fired by a tap and the judge answers through OnCall, passing its own object,
    // although the tap itself came with none.
    EXPECT_EQ(journal.Take(), "call(Mine)");
    EXPECT_EQ(mine->Get<Image>()->sprite(), S3);
    // Checked on both sides: the sprites change places and are not just copied one way.
    EXPECT_EQ(same->Get<Image>()->sprite(), S1);
}

TEST_F(JudgePicturesTest, SlotSolutionsAreCheckedAFrameAfterEachRelease) {
    // The solution is S1, S2. With order, each slot must hold the sprite at its own index, so {2,
    // 1} and the too short {1} fail. Without order it is enough that each solution sprite is in
    // some slot: {3, 1, 2} passes with a spare picture, and {2, 2} fails because S1 is missing.
    struct Case {
        bool withOrder;
        std::vector<int> slots;  // sprite per slot: 1, 2, 3
        bool solved;
    } cases[] = {
        {true, {1, 2}, true},  {true, {2, 1}, false},  {true, {1}, false},
        {false, {2, 1}, true}, {false, {2, 2}, false}, {false, {3, 1, 2}, true},
    };
    // Entry 0 is a filler, so the numbers 1 to 3 in the cases can index the array directly.
    std::shared_ptr<Sprite> byNumber[] = {nullptr, S1, S2, S3};
    for (const Case& c : cases) {
        Image* sol1 = UiObject("Sol1", nullptr, {0, 0}, {10, 10})->Add<Image>();
        sol1->SetSprite(S1);
        Image* sol2 = UiObject("Sol2", nullptr, {0, 0}, {10, 10})->Add<Image>();
        sol2->SetSprite(S2);
        std::vector<Ref<Image>> slots;
        for (size_t i = 0; i < c.slots.size(); ++i) {
            Image* slot = UiObject("Slot", nullptr, {0, 0}, {10, 10})->Add<Image>();
            slot->SetSprite(byNumber[c.slots[i]]);
            slots.emplace_back(slot);
        }
        JQV__Componnet_TargetGetRightSprite* judge = nullptr;
        SceneObject* board = StepUi("Slots", nullptr, {0, 0}, {10, 10}, [&](SceneObject& s) {
            judge = s.Add<JQV__Componnet_TargetGetRightSprite>();
            judge->withOrder = c.withOrder;
            judge->targetImgs = slots;
            judge->rightSprites = {sol1, sol2};
        });
        // Lets the judge start before Solved is asked and the button is used.
        Frames(1);
        EXPECT_EQ(judge->Solved(), c.solved);
        journal.Take();
        PressFrame({10, 10});  // down
        // Two frames are needed: the button goes up in the first, and the judge looks at the slots
        // in the second. With one frame, the journal would still be empty for a solved board.
        Frames(2);             // up, then the check a frame later
        EXPECT_EQ(journal.Take(), c.solved ? "right" : "");
        PressFrame({10, 10});
        Frames(2);
        EXPECT_EQ(journal.Take(), c.solved ? "right" : "");  // again after every release
        // The judge answers after every release, so one left over from a solved case would add its
        // "right" to the cases that follow.
        SceneObject::DestroyImmediate(board);
    }
}

TEST_F(JudgePicturesTest, UseRightPosEndsOnUseOnlyOnceFiredAndInPlace) {
    SceneObject* zone = Picture("Zone", S1, {500, 500});
    SceneObject* key = nullptr;
    SceneObject* step = StepUi("Key", nullptr, {100, 100}, {50, 50}, [&](SceneObject& s) {
        auto* j = s.Add<JQV__Componnet_UseRightPos>();
        // A tap fires the judge; until then "OnUse" has no effect, wherever the key is.
        j->activeState = GameState::Tap;
        j->rightCollider = zone->Get<Collider2D>();
        key = &s;
    });
    Frames(1);
    // The zone is 100 wide around {500, 500}, so it reaches from 450 to 550 each way and {520,
    // 480} is inside it.
    key->transform()->SetPosition({520, 480, 0});
    key->SendMessage("OnUse");  // not fired yet
    EXPECT_EQ(journal.Take(), "");
    step->Get<JQV_Base>()->OnTapCallBack(nullptr);
    // Fired but out of place: together with the first "OnUse", in place but not fired, this shows
    // that neither condition is enough alone.
    key->transform()->SetPosition({200, 200, 0});
    key->SendMessage("OnUse");
    EXPECT_EQ(journal.Take(), "");
    // Back in place without a second tap, so the firing has outlasted the failed "OnUse".
    key->transform()->SetPosition({520, 480, 0});
    key->SendMessage("OnUse");
    EXPECT_EQ(journal.Take(), "end");
}

}  // namespace
