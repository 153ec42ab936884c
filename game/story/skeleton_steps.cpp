/*
 * Drives skeleton animations for story steps, together with a timed shot, a picture that pops up
 * and a focus ring. Animations run on track 0 under fixed names such as "1", "2" and "2_1", so the
 * skeletons used here must carry them. The component classes work from ActiveStuff, in part
 * through a routine that waits, sets the animation and then polls a flag raised by a completion
 * callback; the step classes extend JQV_Start and end themselves when an animation or a timeline
 * is through. Since a step can be fired again while older animations still run, callbacks are
 * numbered per firing or registered once.
 */
#include "game/story/skeleton_steps.h"

#include <algorithm>

#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"

ENGINE_COMPONENT(JQV__Component_SpinePlay, "JQV__Component_SpinePlay")
ENGINE_COMPONENT(JQV__Component_SpinePlayOne, "JQV__Component_SpinePlayOne")
ENGINE_COMPONENT(JQV__Component_SpinePause, "JQV__Component_SpinePause")
ENGINE_COMPONENT(JQV__Component_SpineSpeed, "JQV__Component_SpineSpeed")
ENGINE_COMPONENT(JQV__Componnet_SpineSkin, "JQV__Componnet_SpineSkin")
ENGINE_COMPONENT(JQV_PlaySpine, "JQV_PlaySpine")
ENGINE_COMPONENT(JQV_SpineShoot, "JQV_SpineShoot")
ENGINE_COMPONENT(JQV_SpineShootCount, "JQV_SpineShootCount")
ENGINE_COMPONENT(JQV_PopShow, "JQV_PopShow")
ENGINE_COMPONENT(JQV_ShowFocus, "JQV_ShowFocus")

// The counting shot is fired by a button of the scene.
ENGINE_ON_LOAD {
    // Nothing in this code calls OnShoot directly; the string is its link to the scene.
    Engine::MessageTable::Register("OnShoot", &JQV_SpineShootCount::OnShoot);
}

namespace {

constexpr const char* kModule = "Story";

// Returns null for a missing view, a view without a state and an empty track alike, so callers
// need one test only.
Engine::TrackEntry* Current(Engine::SkeletonGraphic* view) {
    return view && view->state() ? view->state()->GetCurrent(0) : nullptr;
}

// An empty track plays nothing, so the answer is false for any name.
bool Plays(Engine::SkeletonGraphic* view, const std::string& name) {
    Engine::TrackEntry* e = Current(view);
    return e && e->animationName() == name;
}

// Only an empty list is filled. A list whose entries have been destroyed is not empty and stays as
// it is.
void FillFromOwnObject(SkeletonViews& views, const Engine::Component& owner) {
    if (!views.empty()) return;
    if (auto* own = owner.Get<Engine::SkeletonGraphic>()) views.emplace_back(own);
}

}  // namespace

// The firing number, the completion count and the routine handle are runtime state and are not
// described.
void JQV__Component_SpinePlay::Describe(Engine::TypeBuilder<JQV__Component_SpinePlay>& t) {
    t.Base<JQV__Componnet>()
        .Field("skeletonArr", &JQV__Component_SpinePlay::skeletonArr)
        .Field("delay", &JQV__Component_SpinePlay::delay)
        .Field("forceStopBefore", &JQV__Component_SpinePlay::forceStopBefore)
        .Field("endAnim", &JQV__Component_SpinePlay::endAnim)
        .Field("loop", &JQV__Component_SpinePlay::loop)
        .Field("autoEnd", &JQV__Component_SpinePlay::autoEnd);
}
void JQV__Component_SpinePlayOne::Describe(Engine::TypeBuilder<JQV__Component_SpinePlayOne>& t) {
    t.Base<JQV__Componnet>()
        .Field("skeletonArr", &JQV__Component_SpinePlayOne::skeletonArr)
        .Field("animName", &JQV__Component_SpinePlayOne::animName)
        .Field("delay", &JQV__Component_SpinePlayOne::delay)
        .Field("forceStopBefore", &JQV__Component_SpinePlayOne::forceStopBefore)
        .Field("loop", &JQV__Component_SpinePlayOne::loop)
        .Field("autoEnd", &JQV__Component_SpinePlayOne::autoEnd);
}
void JQV__Component_SpinePause::Describe(Engine::TypeBuilder<JQV__Component_SpinePause>& t) {
    t.Base<JQV__Componnet>()
        .Field("skeletonArr", &JQV__Component_SpinePause::skeletonArr)
        .Field("delay", &JQV__Component_SpinePause::delay)
        .Field("duration", &JQV__Component_SpinePause::duration);
}
void JQV__Component_SpineSpeed::Describe(Engine::TypeBuilder<JQV__Component_SpineSpeed>& t) {
    t.Base<JQV__Componnet>()
        .Field("skeletonArr", &JQV__Component_SpineSpeed::skeletonArr)
        .Field("startScale", &JQV__Component_SpineSpeed::startScale)
        .Field("addScale", &JQV__Component_SpineSpeed::addScale)
        .Field("finishscale", &JQV__Component_SpineSpeed::finishscale)
        .Field("curScale", &JQV__Component_SpineSpeed::curScale)
        .Field("sigh", &JQV__Component_SpineSpeed::sigh);
}
void JQV__Componnet_SpineSkin::Describe(Engine::TypeBuilder<JQV__Componnet_SpineSkin>& t) {
    t.Base<JQV__Componnet>()
        .Field("skinName", &JQV__Componnet_SpineSkin::skinName)
        .Field("skeleton", &JQV__Componnet_SpineSkin::skeleton);
}
void JQV_PlaySpine::Describe(Engine::TypeBuilder<JQV_PlaySpine>& t) {
    t.Base<JQV_Base>();
}
void JQV_SpineShoot::Describe(Engine::TypeBuilder<JQV_SpineShoot>& t) {
    t.Base<JQV_Base>().Field("isOn", &JQV_SpineShoot::isOn).Field("trackTime", &JQV_SpineShoot::trackTime);
}
void JQV_SpineShootCount::Describe(Engine::TypeBuilder<JQV_SpineShootCount>& t) {
    t.Base<JQV_SpineShoot>()
        .Field("targetCount", &JQV_SpineShootCount::targetCount)
        .Field("count", &JQV_SpineShootCount::count)
        .Field("goToHide1", &JQV_SpineShootCount::goToHide1)
        .Field("goToHide2", &JQV_SpineShootCount::goToHide2);
}
void JQV_PopShow::Describe(Engine::TypeBuilder<JQV_PopShow>& t) {
    t.Base<JQV_Base>().Field("showImg", &JQV_PopShow::showImg).Field("showing", &JQV_PopShow::showing);
}
void JQV_ShowFocus::Describe(Engine::TypeBuilder<JQV_ShowFocus>& t) {
    t.Base<JQV_Base>()
        .Field("focusCircle", &JQV_ShowFocus::focusCircle)
        .Field("popShow", &JQV_ShowFocus::popShow)
        .Field("skeletonGraphic", &JQV_ShowFocus::skeletonGraphic);
}

// ---- SpinePlay ----

void JQV__Component_SpinePlay::ActiveStuff(Engine::SceneObject*) {
    // Firing again drops a routine that is still waiting or polling, so one firing at most can end
    // the step. On an inactive object the old routine is stopped and no new one starts.
    StopRoutine(routine_);
    routine_ = {};
    FillFromOwnObject(skeletonArr, *this);
    if (sceneObject()->activeInHierarchy()) routine_ = StartRoutine(Play());
}

Engine::Routine JQV__Component_SpinePlay::Play() {
    co_await Engine::Wait::Seconds(delay);
    finished_ = false;
    completions_ = 0;
    // Each firing takes a new number and its callbacks keep a copy. If the first firing's "2"
    // completes after the second has begun, it compares 1 with 2 and does nothing. The number
    // changes only after the delay, so an old completion during the wait still counts, but the
    // flags are cleared above before this firing uses them.
    const int firing = ++firing_;
    for (auto& ref : skeletonArr) {
        Engine::SkeletonGraphic* view = ref.Get();
        if (!view || !view->state()) continue;
        // Without forceStopBefore, only a view that already has something on track 0 is switched
        // over; one with an empty track is passed by.
        if (!forceStopBefore && !Current(view)) continue;
        if (!endAnim) {
            // This branch registers no callback, so finished_ stays false. autoEnd can therefore
            // end the step only when endAnim is set and at least one "2" was started.
            view->SetAnimation(0, "1", loop);
            continue;
        }
        Engine::TrackEntry* entry = view->SetAnimation(0, "2", false);
        if (!entry) continue;
        Engine::Ref<Engine::SkeletonGraphic> viewRef(view);
        // Counted per firing: the first "2" of this firing to complete queues "3" on its view.
        entry->onComplete.Add(Engine::Delegate<void(Engine::TrackEntry&)>::Keyed(
            "SpinePlay",
            [this, viewRef, firing](Engine::TrackEntry&) {
                if (firing != firing_) return;
                // With two views both play "2", but only the one that completes first goes on to
                // "3"; the other completion stops here.
                if (++completions_ > 1) return;
                finished_ = true;
                if (Engine::SkeletonGraphic* v = viewRef.Get()) v->AddAnimation(0, "3", loop, 0);
            },
            this));
    }
    if (!autoEnd) co_return;
    // At least one frame passes between setting the animation and ending the step, even if a
    // completion arrives at once.
    co_await Engine::Wait::Frame();
    while (!finished_) co_await Engine::Wait::Frame();
    if (JQV_Base* step = ownStep()) step->JQV_End();
}

// ---- SpinePlayOne ----

void JQV__Component_SpinePlayOne::ActiveStuff(Engine::SceneObject*) {
    // As in SpinePlay, a new firing replaces the waiting one. An empty list is not filled from the
    // own object here, so it plays nothing.
    StopRoutine(routine_);
    routine_ = {};
    if (sceneObject()->activeInHierarchy()) routine_ = StartRoutine(Play());
}

Engine::Routine JQV__Component_SpinePlayOne::Play() {
    co_await Engine::Wait::Seconds(delay);
    completed_ = false;
    const int firing = ++firing_;
    for (auto& ref : skeletonArr) {
        Engine::SkeletonGraphic* view = ref.Get();
        if (!view || !view->state()) continue;
        Engine::TrackEntry* now = Current(view);
        // Without forceStopBefore, a view in the middle of an animation is left alone, while an
        // empty track or a completed animation is replaced. This differs from SpinePlay, which
        // passes by the empty track.
        if (!forceStopBefore && now && !now->isComplete()) continue;
        Engine::TrackEntry* entry = view->SetAnimation(0, animName, loop);
        if (!entry) continue;
        entry->onComplete.Add(Engine::Delegate<void(Engine::TrackEntry&)>::Keyed(
            "SpinePlayOne",
            [this, firing](Engine::TrackEntry&) {
                // One completion from any view is enough: with animations of 1 s and 2 s, the step
                // ends after about 1 s. A looping animation completes at the end of each pass, so
                // the step can end after the first pass while the loop goes on. If every view was
                // passed by, nothing sets the flag.
                if (firing == firing_) completed_ = true;
            },
            this));
    }
    if (!autoEnd) co_return;
    co_await Engine::Wait::Frame();
    while (!completed_) co_await Engine::Wait::Frame();
    if (JQV_Base* step = ownStep()) step->JQV_End();
}

// ---- SpinePause ----

void JQV__Component_SpinePause::ActiveStuff(Engine::SceneObject*) {
    StopRoutine(routine_);
    routine_ = {};
    if (sceneObject()->activeInHierarchy()) routine_ = StartRoutine(Pause());
}

// Brings the views to a stop, at once or over duration seconds, by lowering their time scale. It
// does not end the step.
Engine::Routine JQV__Component_SpinePause::Pause() {
    co_await Engine::Wait::Seconds(delay);
    auto setAll = [this](float scale) {
        for (auto& v : skeletonArr)
            if (v) v->SetTimeScale(scale);
    };
    // Handled apart because the slowdown below divides by duration.
    if (duration == 0) {
        setAll(0);
        co_return;
    }
    // The first view sets the starting speed for all, so the slowdown cannot run without it, even
    // if later entries are alive.
    if (skeletonArr.empty() || !skeletonArr.front()) {
        Engine::Log::Warning(kModule,
                             "pause on '" + sceneObject()->name() + "' has no first skeleton to slow down");
        co_return;
    }
    const float start = skeletonArr.front()->timeScale();
    // The first view already stands still, so there is nothing to lower, and the others are left
    // as they are.
    if (start <= 0) co_return;
    float scale = start;
    while (scale > 0) {
        co_await Engine::Wait::Frame();
        // Multiplying by start makes the stop take duration seconds from any speed. From scale 2
        // over 0.5 s, a frame of 0.02 s takes off 0.08, so 25 frames reach 0. The max keeps a long
        // last frame from going negative. Every view gets this value, so one that ran at another
        // speed jumps to the first view's on the first frame.
        scale = std::max(0.0f, scale - Engine::Time::deltaTime() * start / duration);
        setAll(scale);
    }
}

// ---- SpineSpeed ----

void JQV__Component_SpineSpeed::Apply() {
    for (auto& v : skeletonArr)
        if (v) v->SetTimeScale(curScale);
}

void JQV__Component_SpineSpeed::Start() {
    // Marks a falling speed, which ActiveStuff treats differently. A rising one leaves sigh as
    // configured.
    if (startScale > finishscale) sigh = -1;
    curScale = startScale;
    Apply();
}

// Each firing moves the speed by one notch. Rising from 1 to 2 with addScale 0.5, the first firing
// gives 1.5 and the second gives 2, which is the finish and ends the step.
void JQV__Component_SpineSpeed::ActiveStuff(Engine::SceneObject*) {
    curScale += addScale;
    if (sigh < 0) {
        // On the way down the speed is also pulled towards the finish, weighted by the speed
        // itself. From 1 towards 0.2 with addScale -0.1: curScale is 0.9, the weight is 0.9, and
        // the result is 0.9 - 0.7 * 0.9 = 0.27. At a speed of 1 or more the weight is 1 and the
        // finish is reached in one firing.
        const float t = std::clamp(curScale, 0.0f, 1.0f);
        curScale = curScale + (finishscale - curScale) * t;
    }
    Apply();
    // The end test is a window around the finish because repeated float sums seldom hit it
    // exactly. curScale is not limited, so addScale has to be small enough to land inside the
    // window and not step over it.
    if (curScale > finishscale - kWindow && curScale < finishscale + kWindow)
        if (JQV_Base* step = ownStep()) step->JQV_End();
}

// ---- SpineSkin ----

void JQV__Componnet_SpineSkin::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // The fallback is stored, so later firings use the same skeleton.
    if (!skeleton) skeleton = Get<Engine::SkeletonGraphic>();
    Engine::Log::Info(kModule, skinName);
    Engine::SkeletonGraphic* view = skeleton.Get();
    if (!view) {
        Engine::Log::Warning(kModule,
                             "skin '" + skinName + "' on '" + sceneObject()->name() + "': no skeleton");
        return;
    }
    // When the skin is not taken, the pose stays untouched.
    if (!view->SetSkin(skinName)) return;
    if (Engine::Skeleton* s = view->skeleton()) {
        // Slots keep the old skin's attachments until they are reset. The reset also wipes what
        // the animation had set, so the state has to be applied after it, not before.
        s->SetSlotsToSetupPose();
        // The new skin shows in this frame's drawing already.
        if (view->state()) view->state()->Apply(*s);
    }
    // The pose alone does not rebuild the mesh; marking it dirty makes the graphic draw the new
    // skin.
    view->SetVerticesDirty();
}

// ---- PlaySpine ----

void JQV_PlaySpine::JQV_Start() {
    skeletonGraphic = Get<Engine::SkeletonGraphic>();
    // Tested before the base call, so a step without a skeleton never counts as started.
    if (!skeletonGraphic || !skeletonGraphic->state()) {
        Engine::Log::Warning(kModule,
                             "step '" + sceneObject()->name() + "' has no skeleton to play: not started");
        return;
    }
    // The base start comes before the animation, so the step is already running when the
    // completion ends it.
    JQV_Base::JQV_Start();
    Engine::TrackEntry* entry = skeletonGraphic->SetAnimation(0, "2", false);
    // On the entry itself: a step started again never ends twice for one animation.
    if (entry)
        entry->onComplete.AddUnique(
            Engine::Delegate<void(Engine::TrackEntry&)>::Bind(this, &JQV_PlaySpine::OnFinished));
}

void JQV_PlaySpine::OnFinished(Engine::TrackEntry&) {
    JQV_End();
}

// ---- SpineShoot ----

void JQV_SpineShoot::Listen() {
    skeletonGraphic = Get<Engine::SkeletonGraphic>();
    Engine::AnimationState* state = skeletonGraphic ? skeletonGraphic->state() : nullptr;
    if (!state) {
        Engine::Log::Warning(kModule,
                             "timing step '" + sceneObject()->name() + "' has no skeleton to listen to");
        return;
    }
    // Once per state: a second registration would count every miss twice.
    if (state == listening_) return;
    listening_ = state;
    // Both callbacks sit on the state, not on a track entry, because each shot and each resume
    // puts a new entry on the track and the listeners must outlast them.
    state->onEvent.AddUnique(Engine::Delegate<void(Engine::TrackEntry&, const Engine::SkeletonEvent&)>::Bind(
        this, &JQV_SpineShoot::OnEvent));
    state->onComplete.AddUnique(
        Engine::Delegate<void(Engine::TrackEntry&)>::Bind(this, &JQV_SpineShoot::OnComplete));
}

void JQV_SpineShoot::JQV_Start() {
    JQV_Base::JQV_Start();
    // An inactive object starts the step without listening, and Update then ignores clicks for as
    // long as no state has been listened to.
    if (sceneObject()->activeInHierarchy()) Listen();
}

// Events inside the animation open and close the time in which a shot hits. Other event names
// leave isOn unchanged.
void JQV_SpineShoot::OnEvent(Engine::TrackEntry&, const Engine::SkeletonEvent& e) {
    if (e.name() == "on")
        isOn = true;
    else if (e.name() == "off")
        isOn = false;
}

void JQV_SpineShoot::Update() {
    // Polled in every state once the step has known its view.
    if (!listening_ || !Engine::Input::GetMouseButtonDown(0)) return;
    Shoot();
}

void JQV_SpineShoot::Shoot() {
    Engine::SkeletonGraphic* view = skeletonGraphic.Get();
    // A shot counts only while the loop "1" plays, so clicks during "2" or "2_1" do nothing.
    if (!view || !Plays(view, "1")) return;
    // Only a miss stores the time, as only a miss goes back to the loop. It must be read before
    // ClearTracks, which removes the entry. A miss 1.3 s into "1" stores 1.3, plays "2_1", and
    // ResumeLoop then continues "1" from 1.3.
    if (!isOn) trackTime = Current(view)->trackTime();
    view->state()->ClearTracks();
    view->SetAnimation(0, isOn ? "2" : "2_1", false);
}

void JQV_SpineShoot::ResumeLoop() {
    if (Engine::SkeletonGraphic* view = skeletonGraphic.Get())
        if (Engine::TrackEntry* e = view->SetAnimation(0, "1", true)) e->SetTrackTime(trackTime);
}

// The looping "1" also completes on each pass; testing the name keeps those completions from
// having any effect.
void JQV_SpineShoot::OnComplete(Engine::TrackEntry& entry) {
    if (entry.animationName() == "2_1")
        ResumeLoop();
    else if (entry.animationName() == "2")
        JQV_End();
}

// ---- SpineShootCount ----

void JQV_SpineShootCount::JQV_Start() {
    JQV_SpineShoot::JQV_Start();
    // A new start counts misses from 0, but the objects hidden by earlier misses are not shown
    // again here.
    count = 0;
}

void JQV_SpineShootCount::OnShoot() {
    Shoot();
}

// Counts misses as their animation ends. With targetCount 3, the first miss hides goToHide1 and
// resumes the loop, the second hides goToHide2 and resumes, and the third calls OnWrong without
// resuming. A hit ends the step whatever the count.
void JQV_SpineShootCount::OnComplete(Engine::TrackEntry& entry) {
    if (entry.animationName() == "2") {
        JQV_End();
        return;
    }
    if (entry.animationName() != "2_1") return;
    count += 1;
    // The hiding is tied to the first and second miss, not to targetCount. It comes before the
    // limit test, so with targetCount 1 the only miss still hides goToHide1.
    if (count == 1 && goToHide1) goToHide1->SetActive(false);
    if (count == 2 && goToHide2) goToHide2->SetActive(false);
    if (count >= targetCount) {
        if (Engine::TrackEntry* now = Current(skeletonGraphic.Get())) now->SetTrackTime(trackTime);
        OnWrong();
        return;
    }
    ResumeLoop();
}

// ---- PopShow ----

void JQV_PopShow::OnPointerDown(Engine::PointerEventData& e) {
    JQV_Base::OnPointerDown(e);
    // A press pops the picture only while this step runs; ShowFocus calls Pop directly and is not
    // bound by that.
    if (isRunning()) Pop();
}

void JQV_PopShow::Pop() {
    // One showing at a time: a call during a showing is dropped, not queued, so two fades never
    // work on the same image.
    if (showing || !sceneObject()->activeInHierarchy()) return;
    StartRoutine(PopUp());
}

Engine::Routine JQV_PopShow::PopUp() {
    showing = true;
    if (showImg) Engine::Tweens::Fade(showImg.Get(), 1.0f, kFadeIn);
    // This wait starts with the fade-in, not after it, so the picture is at full strength for
    // kHoldFromFadeIn minus kFadeIn seconds.
    co_await Engine::Wait::Seconds(kHoldFromFadeIn);
    // Tested again because the image may have been destroyed during the wait.
    if (showImg) Engine::Tweens::Fade(showImg.Get(), 0.0f, kFadeOut);
    co_await Engine::Wait::Seconds(kFadeOut);
    // Cleared only after the fade-out has run, so the next Pop starts from an invisible picture.
    showing = false;
}

// ---- ShowFocus ----

void JQV_ShowFocus::JQV_Start() {
    JQV_Base::JQV_Start();
    if (!sceneObject()->activeInHierarchy()) return;
    focusRend = focusCircle ? focusCircle->sceneObject()->GetInChildren<Engine::Graphic>(true) : nullptr;
    // A step started again must drop the old timeline, or both would scale the ring and end the
    // step.
    StopAllRoutines();
    StartRoutine(Focus());
}

// The timeline in seconds from the start: at 1.5 the ring grows to 3 within 1 s, at 2.5 the
// picture pops up, and at 4.5 the ring grows to 20 while it fades and the step ends.
Engine::Routine JQV_ShowFocus::Focus() {
    if (Engine::Graphic* g = focusRend.Get()) {
        Engine::Color c = g->color();
        // An earlier run leaves the ring faded to 0, so full alpha is restored first.
        c.a = 1;
        g->SetColor(c);
    }
    if (Engine::SkeletonGraphic* view = skeletonGraphic.Get(); view && view->state()) {
        view->state()->ClearTracks();
        Engine::Ref<Engine::SkeletonGraphic> viewRef(view);
        // The intro plays once, and its completion starts the loop "1". The callback sits on the
        // intro's own entry, so the passes of the loop do not call it.
        if (Engine::TrackEntry* intro = view->SetAnimation(0, "1_1", false))
            intro->onComplete.Add(Engine::Delegate<void(Engine::TrackEntry&)>::Keyed(
                "ShowFocus",
                [viewRef](Engine::TrackEntry&) {
                    if (Engine::SkeletonGraphic* v = viewRef.Get()) v->SetAnimation(0, "1", true);
                },
                this));
    } else {
        Engine::Log::Warning(
            kModule, "focus step '" + sceneObject()->name() + "' has no skeleton: the ring stays still");
    }
    co_await Engine::Wait::Seconds(1.5f);
    if (focusCircle) Engine::Tweens::Scale(focusCircle.Get(), 3.0f, 1.0f);
    co_await Engine::Wait::Seconds(1.0f);
    if (popShow) popShow->Pop();
    co_await Engine::Wait::Seconds(2.0f);
    if (focusCircle) Engine::Tweens::Scale(focusCircle.Get(), 20.0f, 2.0f);
    if (focusRend) Engine::Tweens::Fade(focusRend.Get(), 0.0f, 0.6f);
    // The step ends as the last tweens start, without waiting: the fade runs another 0.6 s and the
    // scaling another 2 s.
    JQV_End();
}
