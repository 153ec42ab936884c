// Presentation components: moves, fades, panel switches, camera steering, random placement and
// particles, driven through real frames.
#include "game/story/presentation_components.h"

#include <gtest/gtest.h>

#include <set>

#include "game/story/flow_action_components.h"
#include "game/story/presentation_motion.h"
#include "engine/anim/particles.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// The fixture builds step objects whose events go to the journal as text, such as P.Start or
// P.OnCall(P). Tests start a step, run frames for a set time and compare what was written. Taking
// the journal also empties it, so each comparison covers only what happened since the last one.
class PresentationTest : public StoryTest {
  protected:
    // A step named `name` (not started) whose Start, End and OnCall are written down.
    template <class C>
    C* OnStep(const std::string& name, const std::function<void(C&, SceneObject&)>& set) {
        C* c = nullptr;
        Build(name, nullptr, [&](SceneObject& s) {
            // The step goes on before the component under test, because a mover, for one, adds
            // none of its own and ownStep() would have nothing to return.
            s.Add<JQV_Base>();
            for (GameState g : {GameState::Start, GameState::End, GameState::OnCall})
                AddRec(s, name + "." + GameStateName(g), g);
            c = s.Add<C>();
            set(*c, s);
        });
        return c;
    }
    // A step that does no work of its own, for use as a follower: its state and journal entries
    // show whether and when another component started it.
    JQV_Base* Plain(const std::string& name) {
        return OnStep<JQV__Component_Template>(name, [](auto&, auto&) {})->ownStep();
    }
    // Starts the step rather than the component, so the component is reached the way it is in
    // play.
    static void Go(JQV__Componnet* c) { c->ownStep()->JQV_Start(); }
    Image* Img(const std::string& name, Vector2 at = {500, 500}) {
        return UiObject(name, nullptr, at, {100, 100})->Add<Image>();
    }
    RectTransform* Rt(const std::string& name, Vector2 at = {500, 500}) {
        return static_cast<RectTransform*>(UiObject(name, nullptr, at, {100, 100})->transform());
    }
};

// A move has two phases to check: where the target is during a leg, and whether the step has ended
// after it. Each case gets fresh objects, so no state carries over.
TEST_F(PresentationTest, MoveEndsItsStepOnlyWhenAskedOrWhenThePointsLieFartherApartThanEndPos) {
    struct Case {
        const char* name;
        float moveTime, endPos, distance;
        bool autoEnd, withEnd, loop, ends;
    };
    // The distance rule compares the gap between the points with endPos: 5 apart with endPos 3
    // ends the step, 2 apart does not. A negative endPos turns the rule off, otherwise 5 > -1
    // would end the plain snap too. A loop overrides both the distance and withEnd.
    const Case cases[] = {
        {"snap, not asked", 0, -1, 5, false, false, false, false},
        {"snap, autoEnd", 0, -1, 5, true, false, false, true},
        {"snap, withEnd", 0, -1, 5, false, true, false, true},
        {"5 apart, endPos 3", 1, 3, 5, false, false, false, true},
        {"2 apart, endPos 3", 1, 3, 2, false, false, false, false},
        {"scene autoEnd is cleared by a leg", 1, -1, 5, true, false, false, false},
        {"withEnd after the leg", 1, -1, 5, false, true, false, true},
        {"loop never ends", 1, 3, 5, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* a = Build("A", nullptr, [](SceneObject&) {});
        SceneObject* b = Build("B", nullptr, [&](SceneObject& o) {
            o.transform()->SetPosition({c.distance, 0, 0});
        });
        // The box starts at y 7, away from both points, so finding it at the origin proves that it
        // was put on moveA and did not simply begin there.
        SceneObject* box = Build("Box", nullptr, [](SceneObject& o) {
            o.transform()->SetPosition({0, 7, 0});
        });
        auto* m = OnStep<JQV__Componnet_Move>("M", [&](JQV__Componnet_Move& mv, SceneObject&) {
            mv.target = box->transform();
            mv.moveA = a->transform();
            mv.moveB = b->transform();
            mv.moveTime = c.moveTime;
            mv.endPos = c.endPos;
            mv.autoEnd = c.autoEnd;
            mv.withEnd = c.withEnd;
            mv.loop = c.loop;
        });
        Go(m);
        // With no move time the target jumps to moveB during the start itself, so no frame is run
        // before the check.
        if (c.moveTime <= 0) {
            EXPECT_EQ(box->transform()->position(), Vector3(c.distance, 0, 0));
        } else {
            EXPECT_EQ(box->transform()->position(), Vector3(0, 0, 0)) << "each leg starts at moveA";
            // The check comes just before the leg of 1 s is over. At an even speed 0.02 s of a
            // 5-unit leg is 0.1 units, inside the tolerance of 0.2.
            FramesFor(0.98);
            EXPECT_NEAR(box->transform()->position().x, c.distance, 0.2);
            if (c.loop) {
                FramesFor(1.0);
                EXPECT_NEAR(box->transform()->position().x, 0, 0.2) << "a loop comes back";
                // By now almost four legs have run, so a loop that ended its step after any of the
                // first three would be caught.
                FramesFor(2.0);
            } else {
                // Crosses the end of the leg, at 1.03 s in all, where a step that may end has to
                // do so.
                FramesFor(0.05);
            }
        }
        EXPECT_EQ(m->ownStep()->gameState == GameState::End, c.ends);
        // The next case builds objects with the same names, so these are destroyed at once and the
        // journal is emptied.
        for (SceneObject* o : {a, b, box, m->sceneObject()}) SceneObject::DestroyImmediate(o);
        journal.Take();
    }
}

TEST_F(PresentationTest, AMoverAddsNoStepToItsObject) {
    SceneObject* o = Build("Mover", nullptr, [](SceneObject& s) { s.Add<JQV__Componnet_Move>(); });
    EXPECT_EQ(o->Get<JQV_Base>(), nullptr);
    // No target was given, so the mover falls back to its own transform.
    EXPECT_EQ(o->Get<JQV__Componnet_Move>()->target.Get(), o->transform());
}

TEST_F(PresentationTest, APageFadeCallsTheStepTwiceAtItsMiddleAndAPlainFadeOnce) {
    Image* cover = Img("Cover");
    // The cover starts clear, so the fade has to darken it fully before the pages are swapped and
    // clear it again afterwards.
    cover->SetColor({0, 0, 0, 0});
    SceneObject* oldPage = UiObject("Old", nullptr, {0, 0}, {10, 10});
    auto* oldGroup = oldPage->Add<CanvasGroup>();
    SceneObject* newPage = UiObject("New", nullptr, {0, 0}, {10, 10});
    auto* newGroup = newPage->Add<CanvasGroup>();
    newGroup->SetAlpha(0);
    // The new page waits off to the side at x 2000. Its y of 3 is there to show that the swap
    // changes only x.
    newPage->transform()->SetLocalPosition({2000, 3, 0});

    auto* page = OnStep<JQV__Component_FadePage>("P", [&](JQV__Component_FadePage& f, SceneObject&) {
        f.imgs = {cover};
        f.duration = 1;
        f.hidePage = oldGroup;
        f.showPage = newGroup;
    });
    Go(page);
    EXPECT_EQ(journal.Take(), "P.Start");
    // The middle is at 0.5 s, so nothing may be called yet. An even rise would have reached only
    // 0.9 here, so the bound of 0.95 asks for one that is fast at first.
    FramesFor(0.45);
    EXPECT_EQ(journal.Take(), "");
    EXPECT_GT(cover->color().a, 0.95f);
    FramesFor(0.1);
    // Both calls and the whole swap fall into the same short stretch around 0.5 s, while the cover
    // hides the pages. The old page takes over the parking place at x 2000 and the new one moves
    // to x 0.
    EXPECT_EQ(journal.Take(), "P.OnCall(P) P.OnCall(P)");
    EXPECT_EQ(oldGroup->alpha(), 0);
    EXPECT_FALSE(oldGroup->blocksRaycasts());
    EXPECT_EQ(oldPage->transform()->localPosition().x, 2000);
    EXPECT_EQ(newGroup->alpha(), 1);
    EXPECT_EQ(newPage->transform()->localPosition(), Vector3(0, 3, 0));
    FramesFor(0.6);
    EXPECT_NEAR(cover->color().a, 0, 1e-3);

    auto* plain = OnStep<JQV__Component_ImgFade>("F", [&](JQV__Component_ImgFade& f, SceneObject& o) {
        o.Add<Image>();  // the fallback: its own image
        f.duration = 0.2f;
    });
    Go(plain);
    FramesFor(0.3);
    EXPECT_EQ(journal.Take(), "F.Start F.OnCall(F)");
    // A disabled fade does nothing.
    plain->SetEnabled(false);
    // A running step is not started again, so it is ended first. The journal then shows the step's
    // own events but no OnCall from the disabled fade.
    plain->ownStep()->JQV_End();
    plain->ownStep()->JQV_Start();
    FramesFor(0.3);
    EXPECT_EQ(journal.Take(), "F.End F.Start");
}

TEST_F(PresentationTest, FadeCanvasStartsItsStepsAndOnlyAFadeOutWithHideCanvasDeactivates) {
    for (FadeAnimation anim : {FadeAnimation::FadeIn, FadeAnimation::FadeOut}) {
        for (bool hide : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(anim)) + (hide ? " hide" : ""));
            SceneObject* panel = UiObject("Panel", nullptr, {0, 0}, {10, 10});
            auto* group = panel->Add<CanvasGroup>();
            // The panel starts inactive, so the fade has to switch it on in both directions, even
            // when it is going to fade out.
            panel->SetActive(false);
            JQV_Base* next = Plain("Next");
            auto* fade =
                OnStep<JQV__Component_FadeCanvas>("F", [&](JQV__Component_FadeCanvas& f, SceneObject&) {
                    f.canvas = group;
                    f.fadeAnim = anim;
                    f.hideCanvas = hide;
                    f.duration = 0.5f;
                    f.delay = 0.2f;
                    f.startJQV_Arr = {next};
                });
            Go(fade);
            EXPECT_TRUE(panel->activeSelf());
            // The starting alpha is set at once and not after the delay, so the panel does not
            // flash at the wrong strength while it waits.
            EXPECT_EQ(group->alpha(), anim == FadeAnimation::FadeIn ? 0 : 1);
            // The delay and the fade end together at 0.7 s: the follower still waits at 0.6 s and
            // has started by 0.75 s.
            FramesFor(0.6);
            EXPECT_EQ(next->gameState, GameState::Wait);
            FramesFor(0.15);
            EXPECT_EQ(next->gameState, GameState::Start);
            EXPECT_EQ(group->alpha(), anim == FadeAnimation::FadeIn ? 1 : 0);
            EXPECT_EQ(panel->activeSelf(), !(anim == FadeAnimation::FadeOut && hide));
            for (SceneObject* o : {panel, next->sceneObject(), fade->sceneObject()})
                SceneObject::DestroyImmediate(o);
        }
    }
}

TEST_F(PresentationTest, TheStoryMenuSendsStoryshowOnlyWhenShownFromFullyHidden) {
    struct Case {
        const char* name;
        float alpha;
        int events;
    };
    // Only the first case meets both conditions, the panel's name and an alpha of exactly 0. The
    // others each break one of them.
    const Case cases[] = {
        {"MenuStoryPanel", 0, 1}, {"MenuStoryPanel", 0.5f, 0}, {"MenuStoryPanel", 1, 0}, {"Shop", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.alpha));
        events.clear();
        SceneObject* menu = UiObject(c.name, nullptr, {0, 0}, {10, 10});
        auto* group = menu->Add<CanvasGroup>();
        group->SetAlpha(c.alpha);
        group->SetInteractable(false);
        auto* show =
            OnStep<JQV__Component_ShowCanvasGroup>("S", [&](JQV__Component_ShowCanvasGroup& s, SceneObject&) {
                // The empty entry has to be skipped without stopping the rest of the list.
                s.gameobjs = {group, nullptr};
                s.duration = 0.2f;
                s.blockRaycast = true;
            });
        Go(show);
        FramesFor(0.3);
        EXPECT_EQ(Count("storyshow"), c.events);
        // The group was made non-interactable above, so these checks hold for every case only if
        // showing switches input back on, whatever the alpha was before.
        EXPECT_TRUE(group->interactable());
        EXPECT_TRUE(group->blocksRaycasts());
        EXPECT_EQ(group->alpha(), 1);
        SceneObject::DestroyImmediate(menu);
        SceneObject::DestroyImmediate(show->sceneObject());
    }
}

TEST_F(PresentationTest, MoveRtStartsItsStepsOnEveryRepetitionWithoutRestartingARunningOne) {
    RectTransform* arrow = Rt("Arrow", {100, 100});
    JQV_Base* next = Plain("Next");
    auto* move = OnStep<JQV__Component_MoveRt>("M", [&](JQV__Component_MoveRt& m, SceneObject&) {
        m.targetRt = arrow;
        m.targetPos = {300, 100};
        m.duration = 0.5f;
        m.back = true;
        m.delayBack = 0.1f;
        m.startJQV_Arr = {next};
    });
    Go(move);
    journal.Take();
    // One repetition: 0.5 s there, 0.1 s pause, 0.5 s back; the steps start at 0.5, 1.6, 2.7.
    FramesFor(0.55);
    EXPECT_EQ(journal.Take(), "Next.Start");
    EXPECT_EQ(arrow->anchoredPosition(), Vector2(300, 100));
    // At 1.05 s the way back, begun at 0.6 s, has run 0.45 of its 0.5 s: 300 - 200 * 0.9 = 120.
    FramesFor(0.5);
    EXPECT_NEAR(arrow->anchoredPosition().x, 120, 5) << "on its way back";
    // Now at 1.7 s, just past the second arrival at 1.6 s. The follower has not been ended, so
    // that arrival must leave it alone.
    FramesFor(0.65);
    EXPECT_EQ(journal.Take(), "") << "the running step is not restarted";
    // Only an ended step can start again. Its own End entry is thrown away so that the last check
    // sees nothing but the start at 2.7 s.
    next->JQV_End();
    journal.Take();
    FramesFor(1.1);
    EXPECT_EQ(journal.Take(), "Next.Start") << "the next repetition starts the ended step again";
}

TEST_F(PresentationTest, RotateRtTurnsTheShortestWayAndAnswersAtTheEndAngleAndAtTheEnd) {
    RectTransform* dial = Rt("Dial");
    // From 350 to 30 the short way is 40 degrees up through 360 and the long way 320 degrees down.
    // Halfway that is about 10 against 190, so the wide bounds still tell them apart.
    dial->SetLocalEulerAngles({0, 0, 350});
    JQV_Base* atEnd = Plain("AtEnd");
    JQV_Base* done = Plain("Done");
    auto* rot = OnStep<JQV__Component_RotateRt>("R", [&](JQV__Component_RotateRt& r, SceneObject&) {
        r.targetRt = dial;
        r.endValue = {0, 0, 30};
        r.duration = 0.4f;
        r.onEndValueStartArr = {atEnd};
        r.startJQV_Arr = {done};
    });
    Go(rot);
    journal.Take();
    FramesFor(0.2);
    float z = dial->localEulerAngles().z;
    EXPECT_TRUE(z > 355 || z < 15) << "went the long way round: " << z;
    // At 0.42 s the turn has reached 30 and begun to go back, so only the first list of steps may
    // have started.
    FramesFor(0.22);
    EXPECT_EQ(journal.Take(), "AtEnd.Start");
    z = dial->localEulerAngles().z;
    EXPECT_TRUE(z > 25 && z <= 30) << "reached 30 and turning back: " << z;
    FramesFor(0.42);
    EXPECT_EQ(journal.Take(), "Done.Start");
    z = dial->localEulerAngles().z;
    // The way back ends at 0 and not at the starting angle of 350. Rounding can leave the angle
    // just below 360, so both sides of zero are accepted.
    EXPECT_TRUE(z < 1e-3 || z > 360 - 1e-3) << z;
}

TEST_F(PresentationTest, ScaleRtEndsItsStepAndATargetDestroyedMidwayEndsNothing) {
    RectTransform* box = Rt("Box");
    auto* scale = OnStep<JQV__Component_ScaleRt>("S", [&](JQV__Component_ScaleRt& s, SceneObject&) {
        s.targetRt = box;
        s.endValue = {2, 2, 1};
        s.duration = 0.5f;
    });
    Go(scale);
    FramesFor(0.55);
    // The scale is compared exactly, because a finished tween lands on its end value.
    EXPECT_EQ(box->localScale(), Vector3(2, 2, 1));
    EXPECT_EQ(scale->ownStep()->gameState, GameState::End);

    RectTransform* gone = Rt("Gone");
    auto* second = OnStep<JQV__Component_ScaleRt>("T", [&](JQV__Component_ScaleRt& s, SceneObject&) {
        s.targetRt = gone;
        s.endValue = {2, 2, 1};
        s.duration = 0.5f;
    });
    Go(second);
    FramesFor(0.2);
    // The target goes away 0.2 s into a scale of 0.5 s. The tween then never completes, and since
    // completing is what ends the step, the step stays started.
    SceneObject::Destroy(gone->sceneObject());
    FramesFor(0.5);
    EXPECT_EQ(second->ownStep()->gameState, GameState::Start);
    // Fired again with its target gone it does nothing at all.
    second->ownStep()->JQV_End();
    // The step itself starts again, but no tween can run without a target, so nothing ends it.
    second->ownStep()->JQV_Start();
    FramesFor(0.6);
    EXPECT_EQ(second->ownStep()->gameState, GameState::Start);
}

TEST_F(PresentationTest, SwitchPanelSlidesOneInAndTheOtherOutThenStartsItsSteps) {
    RectTransform* in = Rt("In", {0, 0});
    // The incoming panel begins inactive and has to be switched on by the start, already at its
    // place off the screen, before any frame shows it.
    in->sceneObject()->SetActive(false);
    RectTransform* out = Rt("Out", {0, 0});
    JQV_Base* next = Plain("Next");
    auto* sw = OnStep<JQV__Component_SwitchPanel>("W", [&](JQV__Component_SwitchPanel& s, SceneObject&) {
        s.inRt = in;
        s.outRt = out;
        s.duration = 0.5f;
        s.startJQV_Arr = {next};
    });
    Go(sw);
    EXPECT_TRUE(in->sceneObject()->activeSelf());
    EXPECT_EQ(in->anchoredPosition(), Vector2(1440, 0));
    // Halfway through, both panels have gone half of the 1440 units: one from 1440 to 720, the
    // other from 0 to -720.
    FramesFor(0.25);
    EXPECT_NEAR(in->anchoredPosition().x, 720, 30);
    EXPECT_NEAR(out->anchoredPosition().x, -720, 30);
    FramesFor(0.3);
    EXPECT_EQ(in->anchoredPosition(), Vector2(0, 0));
    // The outgoing panel is switched off once it is out of view, and only then do the following
    // steps start.
    EXPECT_FALSE(out->sceneObject()->activeSelf());
    EXPECT_EQ(next->gameState, GameState::Start);
}

TEST_F(PresentationTest, CameraComponentsMoveFocusAndZoomAfterTheirDelay) {
    SceneObject* camObj = Build("Cam", nullptr, [](SceneObject& o) { o.Add<Camera>(); });
    Camera* cam = camObj->Get<Camera>();
    camObj->transform()->SetLocalPosition({1, 1, -10});
    SceneObject* spot = Build("Spot", nullptr, [](SceneObject& o) {
        o.transform()->SetLocalPosition({2, 3, 0});
    });
    auto* focus = OnStep<JQV__Component_Camera_Focus>("F", [&](JQV__Component_Camera_Focus& f, SceneObject&) {
        f.targetCamera = cam;
        f.targetTransform = spot->transform();
        f.duration = 0.5f;
        f.delay = 0.2f;
    });
    auto* size = OnStep<JQV__Component_Camera_Size>("Z", [&](JQV__Component_Camera_Size& z, SceneObject&) {
        z.targetCamera = cam;
        z.endValue = 3;
        z.duration = 0.5f;
    });
    Go(focus);
    Go(size);
    // At 0.15 s the focus is still inside its delay of 0.2 s, so the camera must not have moved.
    // The zoom has no delay and runs meanwhile.
    FramesFor(0.15);
    EXPECT_EQ(camObj->transform()->localPosition(), Vector3(1, 1, -10));
    FramesFor(0.6);
    // The target is not simply the spot: x and y are the camera's start plus the spot's position,
    // 1 + 2 and 1 + 3, while z ends at 0 and not at -10.
    EXPECT_EQ(camObj->transform()->localPosition(), Vector3(3, 4, 0));
    EXPECT_EQ(cam->orthographicSize(), 3);

    auto* move = OnStep<JQV__Component_Camera_Move>("M", [&](JQV__Component_Camera_Move& m, SceneObject&) {
        m.targetCamera = cam;
        m.targetPos = {-5, 0, -10};
        m.duration = 0.3f;
    });
    Go(move);
    FramesFor(0.35);
    // Unlike the focus, the move goes to the given position as it stands, with nothing added from
    // where the camera was.
    EXPECT_EQ(camObj->transform()->position(), Vector3(-5, 0, -10));
}

TEST_F(PresentationTest, RandomGridPutsEveryPictureOnItsOwnHolderAndTheRightOneOnTheLast) {
    // The fixed seed makes every run draw the same arrangement, so a failure can be repeated.
    Random::InitState(7);
    std::vector<Ref<RectTransform>> holders;
    for (int i = 0; i < 4; ++i) holders.emplace_back(Rt("H" + std::to_string(i), {100.0f + 200 * i, 300}));
    std::vector<Ref<RectTransform>> images = {Rt("I0"), Rt("I1"), Rt("I2")};
    RectTransform* right = Rt("Right");
    auto* grid = OnStep<JQV__Component_RandomGrid>("G", [&](JQV__Component_RandomGrid& g, SceneObject&) {
        g.holders = holders;
        g.images = images;
        g.rightImage = right;
    });
    // Collects the x of each picture in a set. The holders stand at 100, 300, 500 and 700, so two
    // pictures on one holder would leave fewer than four values and fail the comparison.
    auto taken = [&] {
        std::set<float> xs;
        for (auto& i : images) xs.insert(i->position().x);
        xs.insert(right->position().x);
        return xs;
    };
    Go(grid);
    EXPECT_EQ(taken(), (std::set<float>{100, 300, 500, 700}));
    // rightPos is what other code can ask for, so it has to agree with where the right picture
    // really went.
    EXPECT_EQ(right->position().xy(), grid->rightPos);
    grid->ResetPos();
    // A reset moves the pictures over time instead of placing them at once, so their places are
    // compared only after the movement is over.
    FramesFor(0.35);
    EXPECT_EQ(taken(), (std::set<float>{100, 300, 500, 700}));

    // Too few holders: what fits is placed, the rest stays, and it says so.
    grid->holders = {holders[0], holders[1]};
    // Four pictures now share two holders, so an index taken from the number of pictures would run
    // past the list.
    grid->ResetPos();
    FramesFor(0.35);
    EXPECT_TRUE(log.Contains("RandomGrid"));
}

TEST_F(PresentationTest, RandomShowShowsOnePictureAndRefreshEndsTheStepWhenOneIsLeft) {
    Random::InitState(3);
    Image* a = Img("A");
    Image* b = Img("B");
    auto* show = OnStep<JQV__Component_RandomShow>("R", [&](JQV__Component_RandomShow& r, SceneObject&) {
        r.targets = {a, b};
        r.delay = 0.3f;
    });
    Go(show);
    // Both pictures are hidden at the start, before the delay, so neither can be seen until the
    // choice is made at 0.3 s.
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled());
    FramesFor(0.35);
    EXPECT_EQ(int(a->enabled()) + int(b->enabled()), 1);
    // Both targets are still active, so more than one is left and the step has to go on.
    show->Refresh();
    EXPECT_EQ(show->ownStep()->gameState, GameState::Start);
    b->sceneObject()->SetActive(false);
    // Refresh drops targets whose object is inactive. Taking out b leaves one, and that ends the
    // step.
    show->Refresh();
    EXPECT_EQ(show->targets.size(), 1u);
    EXPECT_EQ(show->ownStep()->gameState, GameState::End);

    // With no targets there is nothing to choose from, so the start and the delay must pass
    // without reading the empty list.
    auto* empty = OnStep<JQV__Component_RandomShow>("E", [](JQV__Component_RandomShow&, SceneObject&) {});
    Go(empty);
    FramesFor(1);
    EXPECT_TRUE(empty->active);
}

TEST_F(PresentationTest, ShowsHidesAndDelayedShows) {
    // A delayed hide on an inactive object hides nothing.
    SceneObject* lamp = Build("Lamp", nullptr, [](SceneObject&) {});
    auto* hide = OnStep<JQV__Component_Hide>("H", [&](JQV__Component_Hide& h, SceneObject&) {
        h.hideGameobjs = {lamp};
        h.delay = 0.2f;
    });
    Go(hide);
    // The hide's own object is switched off during the delay of 0.2 s, which must cancel the
    // pending hide and leave the lamp on.
    hide->sceneObject()->SetActive(false);
    FramesFor(0.3);
    EXPECT_TRUE(lamp->activeSelf());

    // The delayed show keeps time while its own object is inactive.
    lamp->SetActive(false);
    auto* later = OnStep<JQV__Component_DelayShow>("D", [&](JQV__Component_DelayShow& d, SceneObject&) {
        d.showGameobjs = {lamp};
        d.delay = 0.3f;
    });
    Go(later);
    // The same switch-off as above with the opposite result: this component's delay must not
    // depend on its own object being active.
    later->sceneObject()->SetActive(false);
    FramesFor(0.35);
    EXPECT_TRUE(lamp->activeSelf());

    // Show image with a fade, then show-then-hide.
    Image* star = Img("Star");
    star->SetEnabled(false);
    auto* showImg = OnStep<JQV__Component_ShowImage>("I", [&](JQV__Component_ShowImage& s, SceneObject&) {
        // In spite of its name, hideGameobjs lists the images that this component shows.
        s.hideGameobjs = {star};
        s.fade = 0.4f;
    });
    Go(showImg);
    // The image is enabled at once but fully clear, and the fade then brings it up over 0.4 s.
    EXPECT_TRUE(star->enabled());
    EXPECT_EQ(star->color().a, 0);
    FramesFor(0.45);
    EXPECT_EQ(star->color().a, 1);
    auto* blink =
        OnStep<JQV__Component_ShowImageThenHide>("B", [&](JQV__Component_ShowImageThenHide& s, SceneObject&) {
            s.hideGameobjs = {star};
            s.hideTime = 0.2f;
        });
    Go(blink);
    // Once the hide time of 0.2 s is over the image is both disabled and clear, so enabling it
    // alone would not bring it back into view.
    FramesFor(0.25);
    EXPECT_FALSE(star->enabled());
    EXPECT_EQ(star->color().a, 0);
}

TEST_F(PresentationTest, IndexWithSpriteNeverReadsPastItsSprites) {
    auto s0 = MakeSprite(4, 4, "s0"), s1 = MakeSprite(4, 4, "s1"), s2 = MakeSprite(4, 4, "s2");
    JQV_Base* counter = Plain("Counter");
    auto* pick =
        OnStep<JQV__Component_IndexWithSprite>("P", [&](JQV__Component_IndexWithSprite& p, SceneObject& o) {
            o.Add<Image>();
            p.sprites = {s0, s1, s2};
            // The component acts when its step is called and not when it starts. The caller passed
            // to OnCall supplies the number through its own step's var.
            p.activeState = GameState::OnCall;
        });
    Go(pick);
    Image* img = pick->sceneObject()->Get<Image>();
    struct Case {
        int n;
        std::shared_ptr<Sprite> shown;
    };
    // The number is held between 0 and the last index: 3 and 99 both show s2, and -4 shows s0.
    for (const Case& c : {Case{1, s1}, Case{2, s2}, Case{3, s2}, Case{99, s2}, Case{-4, s0}, Case{0, s0}}) {
        counter->var = c.n;
        pick->ownStep()->OnCall(counter->sceneObject());
        EXPECT_EQ(img->sprite(), c.shown) << c.n;
    }
    counter->var.reset();
    // The loop left s0 on the image. Setting s1 first means that treating a missing number as 0
    // would show up as a change.
    img->SetSprite(s1);
    pick->ownStep()->OnCall(counter->sceneObject());
    pick->ownStep()->OnCall(nullptr);
    EXPECT_EQ(img->sprite(), s1) << "no number: nothing changes";
}

TEST_F(PresentationTest, SpriteFadeOutDeactivatesAndParticlesStopWithTheirChildren) {
    SceneObject* ghost = Build("Ghost", nullptr, [](SceneObject& o) { o.Add<SpriteRenderer>(); });
    auto* fade = OnStep<JQV__Component_Sprite_Fade>("F", [&](JQV__Component_Sprite_Fade& f, SceneObject&) {
        f.fadeMode = FadeAnimation::FadeOut;
        f.targetSprite = ghost->Get<SpriteRenderer>();
        f.duration = 0.2f;
    });
    Go(fade);
    FramesFor(0.25);
    EXPECT_EQ(ghost->Get<SpriteRenderer>()->color().a, 0);
    // A finished fade-out also switches the object off, not just its colour to clear.
    EXPECT_FALSE(ghost->activeSelf());

    SceneObject* burst =
        Build("Burst", nullptr, [](SceneObject& o) { o.Add<ParticleSystem>()->main.playOnAwake = false; });
    // Sparks is a child of Burst in the hierarchy, which the stop further down depends on. Neither
    // plays on awake, so only the message can start them.
    SceneObject* sparks = Build("Sparks", burst->transform(),
                                [](SceneObject& o) { o.Add<ParticleSystem>()->main.playOnAwake = false; });
    auto* fx = Build("Fx", nullptr, [](SceneObject&) {})->Add<TemplateCompleteParticle>();
    // The empty entry stands between the two systems, so one that ended the loop early would leave
    // the second silent.
    fx->allParticleSystemList = {burst->Get<ParticleSystem>(), nullptr, sparks->Get<ParticleSystem>()};
    fx->sceneObject()->SendMessage("AllParticlePlay");
    Frames(2);
    EXPECT_TRUE(burst->Get<ParticleSystem>()->IsEmitting());
    EXPECT_TRUE(sparks->Get<ParticleSystem>()->IsEmitting());
    // The list is cut down to the parent, so the second system can only be stopped through its
    // place in the hierarchy.
    fx->allParticleSystemList = {burst->Get<ParticleSystem>()};
    fx->sceneObject()->SendMessage("AllParticleStop");
    EXPECT_FALSE(burst->Get<ParticleSystem>()->IsEmitting());
    EXPECT_FALSE(sparks->Get<ParticleSystem>()->IsEmitting()) << "the child system stops with its parent";
}

}  // namespace
