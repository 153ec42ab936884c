/*
 * Runs the moving parts of a story scene. The step components work from ActiveStuff: where motion
 * takes time they hand it to a tween, a sequence or a routine and return at once, so it plays out
 * over later frames. Steps are ended through ownStep() or, for a list of further steps, started
 * through StartSteps, mostly from a callback at the right point of the motion. Because a target or
 * a step can be destroyed in between, such callbacks hold Refs or copied lists and test them again
 * when they run. Types, fields and messages are tied to string names first; the behaviour follows.
 */
#include "game/story/presentation_motion.h"

#include <cmath>

#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "engine/anim/particles.h"
#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

// The string stands apart from the class identifier, so the two have to be kept in step by hand,
// odd spelling included.
ENGINE_COMPONENT(JQV__Componnet_Move, "JQV__Componnet_Move")
ENGINE_COMPONENT(JQV__Component_MoveRt, "JQV__Component_MoveRt")
ENGINE_COMPONENT(JQV__Component_RotateRt, "JQV__Component_RotateRt")
ENGINE_COMPONENT(JQV__Component_ScaleRt, "JQV__Component_ScaleRt")
ENGINE_COMPONENT(JQV__Component_SwitchPanel, "JQV__Component_SwitchPanel")
ENGINE_COMPONENT(JQV__Component_RotateRandom, "JQV__Component_RotateRandom")
ENGINE_COMPONENT(JQV__Component_Camera_Focus, "JQV__Component_Camera_Focus")
ENGINE_COMPONENT(JQV__Component_Camera_Move, "JQV__Component_Camera_Move")
ENGINE_COMPONENT(JQV__Component_Camera_Size, "JQV__Component_Camera_Size")
ENGINE_COMPONENT(JQV__Component_RandomGrid, "JQV__Component_RandomGrid")
ENGINE_COMPONENT(JQV__Component_RandomShow, "JQV__Component_RandomShow")
ENGINE_COMPONENT(TemplateCompleteParticle, "TemplateCompleteParticle")

namespace {
constexpr const char* kModule = "Story";
}

// The ease is described by name: each row pairs a string with the engine value, and an ease
// without a row has no name here.
void JQV__Componnet_Move::Describe(Engine::TypeBuilder<JQV__Componnet_Move>& t) {
    using E = Engine::Ease;
    t.Base<JQV__Componnet>()
        .Field("target", &JQV__Componnet_Move::target)
        .Field("moveA", &JQV__Componnet_Move::moveA)
        .Field("moveB", &JQV__Componnet_Move::moveB)
        .Field("endPos", &JQV__Componnet_Move::endPos)
        .Field("moveTime", &JQV__Componnet_Move::moveTime)
        .Field("loop", &JQV__Componnet_Move::loop)
        .Field("autoEnd", &JQV__Componnet_Move::autoEnd)
        .Field("withEnd", &JQV__Componnet_Move::withEnd)
        .Field("ease", &JQV__Componnet_Move::ease)
        .Enum<Engine::Ease>({{"Linear", E::Linear},
                             {"InSine", E::InSine},
                             {"OutSine", E::OutSine},
                             {"InOutSine", E::InOutSine},
                             {"InQuad", E::InQuad},
                             {"OutQuad", E::OutQuad},
                             {"InOutQuad", E::InOutQuad},
                             {"InCubic", E::InCubic},
                             {"OutCubic", E::OutCubic},
                             {"InOutCubic", E::InOutCubic},
                             {"InQuart", E::InQuart},
                             {"OutQuart", E::OutQuart},
                             {"InOutQuart", E::InOutQuart},
                             {"InQuint", E::InQuint},
                             {"OutQuint", E::OutQuint},
                             {"InOutQuint", E::InOutQuint},
                             {"InExpo", E::InExpo},
                             {"OutExpo", E::OutExpo},
                             {"InOutExpo", E::InOutExpo},
                             {"InCirc", E::InCirc},
                             {"OutCirc", E::OutCirc},
                             {"InOutCirc", E::InOutCirc},
                             {"InElastic", E::InElastic},
                             {"OutElastic", E::OutElastic},
                             {"InOutElastic", E::InOutElastic},
                             {"InBack", E::InBack},
                             {"OutBack", E::OutBack},
                             {"InOutBack", E::InOutBack},
                             {"InBounce", E::InBounce},
                             {"OutBounce", E::OutBounce},
                             {"InOutBounce", E::InOutBounce}});
}
void JQV__Component_MoveRt::Describe(Engine::TypeBuilder<JQV__Component_MoveRt>& t) {
    t.Base<JQV__Componnet>()
        .Field("targetPos", &JQV__Component_MoveRt::targetPos)
        .Field("targetRt", &JQV__Component_MoveRt::targetRt)
        .Field("duration", &JQV__Component_MoveRt::duration)
        .Field("delay", &JQV__Component_MoveRt::delay)
        .Field("loop", &JQV__Component_MoveRt::loop)
        .Field("back", &JQV__Component_MoveRt::back)
        .Field("delayBack", &JQV__Component_MoveRt::delayBack)
        .Field("startJQV_Arr", &JQV__Component_MoveRt::startJQV_Arr);
}
// The sequence member is left out on purpose of the field list's role: it is a runtime handle that
// ActiveStuff sets on each run.
void JQV__Component_RotateRt::Describe(Engine::TypeBuilder<JQV__Component_RotateRt>& t) {
    t.Base<JQV__Componnet>()
        .Field("targetRt", &JQV__Component_RotateRt::targetRt)
        .Field("duration", &JQV__Component_RotateRt::duration)
        .Field("endValue", &JQV__Component_RotateRt::endValue)
        .Field("delay", &JQV__Component_RotateRt::delay)
        .Field("loop", &JQV__Component_RotateRt::loop)
        .Field("back", &JQV__Component_RotateRt::back)
        .Field("startJQV_Arr", &JQV__Component_RotateRt::startJQV_Arr)
        .Field("onEndValueStartArr", &JQV__Component_RotateRt::onEndValueStartArr);
}
void JQV__Component_ScaleRt::Describe(Engine::TypeBuilder<JQV__Component_ScaleRt>& t) {
    t.Base<JQV__Componnet>()
        .Field("targetRt", &JQV__Component_ScaleRt::targetRt)
        .Field("duration", &JQV__Component_ScaleRt::duration)
        .Field("endValue", &JQV__Component_ScaleRt::endValue);
}
void JQV__Component_SwitchPanel::Describe(Engine::TypeBuilder<JQV__Component_SwitchPanel>& t) {
    t.Base<JQV__Componnet>()
        .Field("inRt", &JQV__Component_SwitchPanel::inRt)
        .Field("outRt", &JQV__Component_SwitchPanel::outRt)
        .Field("duration", &JQV__Component_SwitchPanel::duration)
        .Field("startJQV_Arr", &JQV__Component_SwitchPanel::startJQV_Arr);
}
void JQV__Component_RotateRandom::Describe(Engine::TypeBuilder<JQV__Component_RotateRandom>& t) {
    t.Base<JQV__Componnet>()
        .Field("target", &JQV__Component_RotateRandom::target)
        .Field("angleRange", &JQV__Component_RotateRandom::angleRange)
        .Field("speedRange", &JQV__Component_RotateRandom::speedRange);
}
void JQV__Component_Camera_Focus::Describe(Engine::TypeBuilder<JQV__Component_Camera_Focus>& t) {
    t.Base<JQV__Componnet>()
        .Field("targetCamera", &JQV__Component_Camera_Focus::targetCamera)
        .Field("targetTransform", &JQV__Component_Camera_Focus::targetTransform)
        .Field("duration", &JQV__Component_Camera_Focus::duration)
        .Field("delay", &JQV__Component_Camera_Focus::delay);
}
void JQV__Component_Camera_Move::Describe(Engine::TypeBuilder<JQV__Component_Camera_Move>& t) {
    t.Base<JQV__Componnet>()
        .Field("targetCamera", &JQV__Component_Camera_Move::targetCamera)
        .Field("duration", &JQV__Component_Camera_Move::duration)
        .Field("delay", &JQV__Component_Camera_Move::delay)
        .Field("targetPos", &JQV__Component_Camera_Move::targetPos);
}
void JQV__Component_Camera_Size::Describe(Engine::TypeBuilder<JQV__Component_Camera_Size>& t) {
    t.Base<JQV__Componnet>()
        .Field("targetCamera", &JQV__Component_Camera_Size::targetCamera)
        .Field("duration", &JQV__Component_Camera_Size::duration)
        .Field("delay", &JQV__Component_Camera_Size::delay)
        .Field("endValue", &JQV__Component_Camera_Size::endValue);
}
// rightPos is described although Draw writes it. A described value lasts only while Draw finds no
// holder left over, because then rightPos is not touched.
void JQV__Component_RandomGrid::Describe(Engine::TypeBuilder<JQV__Component_RandomGrid>& t) {
    t.Base<JQV__Componnet>()
        .Field("holders", &JQV__Component_RandomGrid::holders)
        .Field("images", &JQV__Component_RandomGrid::images)
        .Field("rightImage", &JQV__Component_RandomGrid::rightImage)
        .Field("rightPos", &JQV__Component_RandomGrid::rightPos);
}
void JQV__Component_RandomShow::Describe(Engine::TypeBuilder<JQV__Component_RandomShow>& t) {
    t.Base<JQV__Componnet>()
        .Field("targets", &JQV__Component_RandomShow::targets)
        .Field("delay", &JQV__Component_RandomShow::delay);
}
// The base is Engine::Behaviour, not JQV__Componnet, so this type has no ActiveStuff and is driven
// by its two messages.
void TemplateCompleteParticle::Describe(Engine::TypeBuilder<TemplateCompleteParticle>& t) {
    t.Base<Engine::Behaviour>().Field("allParticleSystemList",
                                      &TemplateCompleteParticle::allParticleSystemList);
}

// These methods are reached by message name and nothing in this code calls them directly, so
// renaming a string breaks its callers without a compile error.
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("ResetPos", &JQV__Component_RandomGrid::ResetPos);
    Engine::MessageTable::Register("Refresh", &JQV__Component_RandomShow::Refresh);
    Engine::MessageTable::Register("AllParticlePlay", &TemplateCompleteParticle::AllParticlePlay);
    Engine::MessageTable::Register("AllParticleStop", &TemplateCompleteParticle::AllParticleStop);
}

namespace {

void StartSteps(const std::vector<Engine::Ref<JQV_Base>>& steps) {
    // A started step can run code that changes or destroys the list passed in, for example by
    // killing the sequence whose callback owns it. The copy keeps the loop valid; steps that are
    // gone by their turn are skipped.
    auto copy = steps;
    for (auto& s : copy)
        if (JQV_Base* step = s.Get()) step->JQV_Start();
}

// `from` moved by whole turns so that going on to `to` is the shortest way round.
float NearestTurn(float from, float to) {
    // fmod keeps the sign of its first argument, so d lies between -360 and 360 and needs a
    // correction on either side. From 350 to 10: d is 340, becomes -20, and the result is -10, so
    // the tween runs 20 degrees up instead of 340 down. From 10 to 350: d is -340, becomes 20, and
    // the result is 370. A difference of exactly 180 is left as it is.
    float d = std::fmod(from - to, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return to + d;
}

// A tween of the local rotation to `end` taking the shortest way for each angle; the start is
// read when the tween starts.
Engine::Tween* RotateShortest(Engine::RectTransform* rt, Engine::Vector3 end, float duration) {
    // Both closures hold a Ref, not the raw pointer, because the tween can outlive the transform.
    Engine::Ref<Engine::RectTransform> ref(rt);
    auto* tween = Engine::Tween::To(
        [ref, end]() -> Engine::Vector3 {
            // With the transform gone, start equals end, so the tween has nothing to cover.
            if (!ref) return end;
            Engine::Vector3 a = ref->localEulerAngles();
            // Each axis is unwrapped by itself. The start may therefore be negative or above 360,
            // which is the same rotation but a different path to the end.
            return {NearestTurn(a.x, end.x), NearestTurn(a.y, end.y), NearestTurn(a.z, end.z)};
        },
        [ref](Engine::Vector3 v) {
            if (ref) ref->SetLocalEulerAngles(v);
        },
        end, duration);
    // A tween made from closures does not know its object; the target ties it to rt.
    tween->SetTarget(rt);
    tween->SetEase(Engine::Ease::Linear);
    return tween;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void JQV__Componnet_Move::Awake() {
    // No base call: a mover adds no step to its object.
    if (!target) target = transform();
    // With neither target nor moveA set, both are this object's own transform, so the placing at
    // moveA in Legs leaves it where it stands.
    if (!moveA) moveA = transform();
}

// Either flag is enough. withEnd is used as configured, while autoEnd is worked out anew by Legs,
// so its configured value counts only on the path that snaps without a routine.
void JQV__Componnet_Move::EndIfAsked() {
    if (!autoEnd && !withEnd) return;
    if (JQV_Base* step = ownStep()) step->JQV_End();
}

void JQV__Componnet_Move::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    JQV_Base* step = ownStep();
    Fun::Log(Engine::Log::Cat("Move: ", step ? GameStateName(step->gameState) : "no step"));
    // No routine runs here, so loop and endPos are not looked at: the target jumps to moveB and
    // the step may end within this same call.
    if (moveTime <= 0) {
        if (target && moveB) target->SetPosition(moveB->position());
        EndIfAsked();
        return;
    }
    StartRoutine(Legs());
}

// The routine behind a timed move. It fixes autoEnd, puts the target on moveA, then runs one leg
// per pass, swapping the goal after each when loop is set.
Engine::Routine JQV__Componnet_Move::Legs() {
    autoEnd = false;
    // Only x and y count, and the distance must be greater than endPos. With endPos 5, moveA at
    // (0, 0) and moveB at (3, 4), the distance is 5 and autoEnd stays false; with moveB at (6, 8)
    // it is 10 and autoEnd becomes true. An endPos of 0 or less, such as the default -1, turns the
    // test off.
    if (endPos > 0 && moveA && moveB &&
        Engine::Vector2::Distance(moveA->position().xy(), moveB->position().xy()) > endPos)
        autoEnd = true;
    if (target && moveA) target->SetPosition(moveA->position());
    bool towardB = true;
    for (;;) {
        // The goal is read at the start of each leg, so a point that has been moved counts from
        // the next leg on.
        Engine::Transform* to = towardB ? moveB.Get() : moveA.Get();
        if (target && to) Engine::Tweens::Move(target.Get(), to->position(), moveTime)->SetEase(ease);
        // The wait runs on its own clock of moveTime and does not watch the tween. A missing
        // target or goal therefore skips the motion, but the step still ends on time.
        co_await Engine::Wait::Seconds(moveTime);
        if (!loop) {
            EndIfAsked();
            co_return;
        }
        towardB = !towardB;
    }
}

void JQV__Component_MoveRt::ActiveStuff(Engine::SceneObject*) {
    Engine::RectTransform* rt = targetRt.Get();
    if (!rt) return;
    // The way back leads to the position held at this moment, before the delay, not to the one
    // held when the outward tween starts.
    const Engine::Vector2 home = rt->anchoredPosition();
    // The callback owns this copy, so it needs nothing from the component when it runs.
    auto steps = startJQV_Arr;
    Engine::Sequence* s = Engine::Sequence::Create();
    // The delay is part of the sequence and so is repeated in each loop. With delay 1, duration 2,
    // back and delayBack 1, the steps start at 3 s, the return runs from 4 s to 6 s, and a loop
    // begins again at 6 s.
    s->AppendInterval(delay)
        ->Append(Engine::Tweens::AnchorPos(rt, targetPos, duration)->SetEase(Engine::Ease::Linear))
        ->AppendCallback([steps] { StartSteps(steps); });
    if (back)
        s->AppendInterval(delayBack)->Append(
            Engine::Tweens::AnchorPos(rt, home, duration)->SetEase(Engine::Ease::Linear));
    // Restart begins each round from the sequence's start, so without back the object jumps home
    // between rounds.
    if (loop) s->SetLoops(-1, Engine::LoopType::Restart);
}

void JQV__Component_RotateRt::ActiveStuff(Engine::SceneObject*) {
    Engine::RectTransform* rt = targetRt.Get();
    if (!rt) return;
    auto atEnd = onEndValueStartArr;
    auto steps = startJQV_Arr;
    Engine::Sequence* s = Engine::Sequence::Create();
    // The two lists differ only in when they start. With delay 1 and duration 2,
    // onEndValueStartArr starts at 3 s; startJQV_Arr follows at 5 s with back, or straight after
    // it at 3 s without.
    s->AppendInterval(delay)->Append(RotateShortest(rt, endValue, duration))->AppendCallback([atEnd] {
        StartSteps(atEnd);
    });
    // Turning back also takes the short way: from 270 the start becomes -90, so the object makes a
    // quarter turn up to 0.
    if (back) s->Append(RotateShortest(rt, {0, 0, 0}, duration));
    s->AppendCallback([steps] { StartSteps(steps); });
    if (loop) s->SetLoops(-1, Engine::LoopType::Restart);
    sequence = s;
}

void JQV__Component_ScaleRt::ActiveStuff(Engine::SceneObject*) {
    Engine::RectTransform* rt = targetRt.Get();
    if (!rt) return;
    // The step is looked up now and held as a Ref, so the completion does not touch this component
    // and does nothing if the step is gone.
    Engine::Ref<JQV_Base> step(ownStep());
    Engine::Tweens::Scale(rt, endValue, duration)->SetEase(Engine::Ease::Linear)->OnComplete([step] {
        if (step) step->JQV_End();
    });
}

void JQV__Component_SwitchPanel::ActiveStuff(Engine::SceneObject*) {
    Engine::RectTransform* in = inRt.Get();
    Engine::RectTransform* out = outRt.Get();
    // The incoming panel is switched on and parked off to the right before the sequence exists, so
    // it does not show at its old place first.
    if (in) {
        in->sceneObject()->SetActive(true);
        in->SetAnchoredPosition({1440, 0});
    }
    auto steps = startJQV_Arr;
    Engine::Ref<Engine::RectTransform> outRef(out);
    Engine::Sequence* s = Engine::Sequence::Create();
    s->SetEase(Engine::Ease::Linear);
    if (out) s->Append(Engine::Tweens::AnchorPos(out, {-1440, 0}, duration)->SetEase(Engine::Ease::Linear));
    if (in) {
        auto* slideIn = Engine::Tweens::AnchorPos(in, {0, 0}, duration)->SetEase(Engine::Ease::Linear);
        // Join makes the slide run alongside the tween appended before it, so both panels move
        // together. Without an outgoing panel there is nothing to join, and the slide has to be
        // appended as a part of its own.
        if (out)
            s->Join(slideIn);
        else
            s->Append(slideIn);
    }
    // Appended after the slides, so it runs once both are done. The old panel is switched off
    // before the further steps start, so they find it inactive. With both panels missing, this
    // callback is the whole sequence.
    s->AppendCallback([outRef, steps] {
        if (outRef) outRef->sceneObject()->SetActive(false);
        StartSteps(steps);
    });
}

void JQV__Component_RotateRandom::ActiveStuff(Engine::SceneObject*) {
    if (!target) target = transform();
    StartRoutine(Turn());
}

Engine::Routine JQV__Component_RotateRandom::Turn() {
    co_return;
}

void JQV__Component_Camera_Focus::ActiveStuff(Engine::SceneObject*) {
    Engine::Camera* cam = targetCamera.Get();
    Engine::Transform* focus = targetTransform.Get();
    if (!cam || !focus) return;
    // Both positions are read before the delay, so movement during it is not taken into account.
    // The focus position is added as an offset, not used as the goal: a camera at (2, 1) with a
    // focus at (3, -1) goes to (5, 0). Local z ends at 0, and a second run adds the offset again.
    Engine::Vector3 c = cam->transform()->localPosition();
    Engine::Vector3 f = focus->localPosition();
    Engine::Sequence::Create()->AppendInterval(delay)->Append(
        Engine::Tweens::LocalMove(cam->transform(), {c.x + f.x, c.y + f.y, 0}, duration));
}

void JQV__Component_Camera_Move::ActiveStuff(Engine::SceneObject*) {
    Engine::Camera* cam = targetCamera.Get();
    if (!cam) return;
    // Unlike the focus move, this one goes to an absolute goal through Move instead of LocalMove,
    // and z is taken from targetPos as well.
    Engine::Sequence::Create()->AppendInterval(delay)->Append(
        Engine::Tweens::Move(cam->transform(), targetPos, duration));
}

void JQV__Component_Camera_Size::ActiveStuff(Engine::SceneObject*) {
    Engine::Camera* cam = targetCamera.Get();
    if (!cam) return;
    Engine::Ref<Engine::Camera> ref(cam);
    // The getter must return a number even when the camera has gone; the 0 is never written, as
    // the setter tests the same Ref.
    auto* zoom = Engine::Tween::To([ref] { return ref ? ref->orthographicSize() : 0.0f; },
                                   [ref](float v) {
                                       if (ref) ref->SetOrthographicSize(v);
                                   },
                                   endValue, duration);
    // Ties the closure tween to the camera, so it stops when the camera is destroyed.
    zoom->SetTarget(cam);
    Engine::Sequence::Create()->AppendInterval(delay)->Append(zoom);
}

// Draws without putting back: each position taken leaves the pool, so no two images share a
// holder. With 4 live holders and 3 images, three positions are returned in image order and the
// fourth becomes rightPos. Besides returning the list, it writes rightPos, so callers must run it
// before they place rightImage.
std::vector<Engine::Vector2> JQV__Component_RandomGrid::Draw() {
    std::vector<Engine::Vector2> left;
    for (auto& h : holders)
        if (h) left.push_back(h->position().xy());
    std::vector<Engine::Vector2> drawn;
    // Counts slots, not live images: a destroyed image still uses up a holder, which keeps the
    // result's index equal to the image's index.
    for (size_t i = 0; i < images.size(); ++i) {
        // The holders ran out early. The shorter list is returned and rightPos keeps its previous
        // value.
        if (left.empty()) {
            Engine::Log::Warning(kModule,
                                 Engine::Log::Cat("RandomGrid on '", objectName(), "': ", images.size(),
                                                  " pictures need more than ", holders.size(), " holders"));
            return drawn;
        }
        int k = Engine::Random::Range(0, static_cast<int>(left.size()));
        drawn.push_back(left[static_cast<size_t>(k)]);
        left.erase(left.begin() + k);
    }
    // Any one of the rest would do, since the draws before were random; with exactly one spare
    // holder, this is it. With as many images as holders, nothing is left and rightPos stays
    // unchanged.
    if (!left.empty())
        rightPos = left.front();
    else
        Engine::Log::Warning(kModule, Engine::Log::Cat("RandomGrid on '", objectName(),
                                                       "': no holder is left for the right picture"));
    return drawn;
}

void JQV__Component_RandomGrid::ActiveStuff(Engine::SceneObject*) {
    std::vector<Engine::Vector2> at = Draw();
    // The bound is at, not images, because Draw may return fewer positions than there are images.
    for (size_t i = 0; i < at.size(); ++i)
        if (Engine::RectTransform* img = images[i].Get()) img->SetPosition({at[i].x, at[i].y, 0});
    if (Engine::RectTransform* right = rightImage.Get()) right->SetPosition({rightPos.x, rightPos.y, 0});
}

void JQV__Component_RandomGrid::ResetPos() {
    // Same draw and same index pairing as ActiveStuff, but moved by tween. Nothing excludes the
    // current places, so a picture may draw its own position and stay put.
    std::vector<Engine::Vector2> at = Draw();
    for (size_t i = 0; i < at.size(); ++i)
        if (Engine::RectTransform* img = images[i].Get())
            Engine::Tweens::Move(img, {at[i].x, at[i].y, 0}, 0.3f);
    if (Engine::RectTransform* right = rightImage.Get())
        Engine::Tweens::Move(right, {rightPos.x, rightPos.y, 0}, 0.3f);
}

void JQV__Component_RandomShow::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // An inactive object starts no routine, and then the pictures keep the state they have.
    if (targets.empty() || !sceneObject()->activeInHierarchy()) return;
    StartRoutine(Pick());
}

Engine::Routine JQV__Component_RandomShow::Pick() {
    // Loops over a copy, so a change to targets while pictures are being switched off does not
    // upset the iteration.
    auto allOff = [this] {
        auto copy = targets;
        for (auto& t : copy)
            if (t) t->SetEnabled(false);
    };
    allOff();
    co_await Engine::Wait::Seconds(delay);
    // Done again because a picture may have been switched on during the wait; otherwise two could
    // show at once.
    allOff();
    // Refresh can shrink the list during the wait, and a draw needs at least one entry.
    if (targets.empty()) co_return;
    int k = Engine::Random::Range(0, static_cast<int>(targets.size()));
    if (Engine::Image* img = targets[static_cast<size_t>(k)].Get()) img->SetEnabled(true);
}

void JQV__Component_RandomShow::Refresh() {
    // Going from the back, an erase shifts only entries already looked at. With three pictures and
    // the middle one inactive, index 2 is kept, index 1 is erased, and index 0 is still in its
    // place. The i-- > 0 form also handles an empty list, where an unsigned i must not go below 0.
    for (size_t i = targets.size(); i-- > 0;) {
        Engine::Image* img = targets[i].Get();
        // A destroyed picture counts as gone, like an inactive one.
        if (!img || !img->sceneObject()->activeInHierarchy())
            targets.erase(targets.begin() + static_cast<long>(i));
    }
    Fun::Log(Engine::Log::Cat("RandomShow: ", targets.size(), " left"));
    // The test above looks at the picture's object, not at the enabled flag that Pick sets, so
    // pictures that are merely switched off still count as left.
    if (targets.size() <= 1) {
        // Stops a Pick still waiting for its delay, which would otherwise switch a picture on
        // after the step has ended.
        StopAllRoutines();
        if (JQV_Base* step = ownStep()) step->JQV_End();
    }
}

void TemplateCompleteParticle::AllParticlePlay() {
    auto copy = allParticleSystemList;
    for (auto& ps : copy)
        if (ps) ps->Play();
}

void TemplateCompleteParticle::AllParticleStop() {
    auto copy = allParticleSystemList;
    for (auto& ps : copy) {
        if (!ps) continue;
        // The children are gathered here and each gets its own Stop, so a system that is listed
        // and also lies below another listed one is stopped more than once.
        for (Engine::ParticleSystem* p : ps->sceneObject()->GetAllInChildren<Engine::ParticleSystem>(true))
            p->Stop(false);
    }
}
