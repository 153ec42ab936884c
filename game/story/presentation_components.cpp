/*
 * Carries out the visible effects of story steps: switching objects on and off and fading groups,
 * images and sprites. ActiveStuff() is the entry; it acts at once, or starts a routine that waits
 * and then calls the same helper, so both ways give the same result. DelayShow, FadeCanvas and
 * Sprite_Fade build tweens or sequences instead, whose callbacks hold copies and references rather
 * than the component. The image components share the small list helpers in the middle, and
 * FadePage reuses the whole ImgFade run by overriding only its middle.
 */
#include "game/story/presentation_components.h"

#include <string>

#include <algorithm>
#include <any>

#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "engine/anim/render_tweens.h"
#include "engine/anim/sequence.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/story/story_analytics.h"

// These strings are separate from the C++ class names: renaming a class does not rename its
// registered component.
ENGINE_COMPONENT(JQV__Component_Show, "JQV__Component_Show")
ENGINE_COMPONENT(JQV__Component_Hide, "JQV__Component_Hide")
ENGINE_COMPONENT(JQV__Component_ShowCanvasGroup, "JQV__Component_ShowCanvasGroup")
ENGINE_COMPONENT(JQV__Component_HideCanvasGroup, "JQV__Component_HideCanvasGroup")
ENGINE_COMPONENT(JQV__Component_HideImage, "JQV__Component_HideImage")
ENGINE_COMPONENT(JQV__Component_ShowImage, "JQV__Component_ShowImage")
ENGINE_COMPONENT(JQV__Component_ShowImageThenHide, "JQV__Component_ShowImageThenHide")
ENGINE_COMPONENT(JQV__Component_ImgFade, "JQV__Component_ImgFade")
ENGINE_COMPONENT(JQV__Component_FadePage, "JQV__Component_FadePage")
ENGINE_COMPONENT(JQV__Component_ImgFadeOnly, "JQV__Component_ImgFadeOnly")
ENGINE_COMPONENT(JQV__Component_DelayShow, "JQV__Component_DelayShow")
ENGINE_COMPONENT(JQV__Component_FadeCanvas, "JQV__Component_FadeCanvas")
ENGINE_COMPONENT(JQV__Component_IndexWithSprite, "JQV__Component_IndexWithSprite")
ENGINE_COMPONENT(JQV__Component_Sprite_Fade, "JQV__Component_Sprite_Fade")

void JQV__Component_Show::Describe(Engine::TypeBuilder<JQV__Component_Show>& t) {
    t.Base<JQV__Componnet>().Field("hideGameobjs", &JQV__Component_Show::hideGameobjs);
}
void JQV__Component_Hide::Describe(Engine::TypeBuilder<JQV__Component_Hide>& t) {
    t.Base<JQV__Componnet>()
        .Field("hideGameobjs", &JQV__Component_Hide::hideGameobjs)
        .Field("delay", &JQV__Component_Hide::delay)
        .Field("withParam", &JQV__Component_Hide::withParam);
}
void JQV__Component_ShowCanvasGroup::Describe(Engine::TypeBuilder<JQV__Component_ShowCanvasGroup>& t) {
    t.Base<JQV__Componnet>()
        .Field("blockRaycast", &JQV__Component_ShowCanvasGroup::blockRaycast)
        .Field("delay", &JQV__Component_ShowCanvasGroup::delay)
        .Field("duration", &JQV__Component_ShowCanvasGroup::duration)
        .Field("gameobjs", &JQV__Component_ShowCanvasGroup::gameobjs);
}
void JQV__Component_HideCanvasGroup::Describe(Engine::TypeBuilder<JQV__Component_HideCanvasGroup>& t) {
    t.Base<JQV__Componnet>()
        .Field("blockRaycast", &JQV__Component_HideCanvasGroup::blockRaycast)
        .Field("delay", &JQV__Component_HideCanvasGroup::delay)
        .Field("duration", &JQV__Component_HideCanvasGroup::duration)
        .Field("gameobjs", &JQV__Component_HideCanvasGroup::gameobjs);
}

void JQV__Component_Show::ActiveStuff(Engine::SceneObject*) {
    // Works on a copy, because activating an object can run other code that changes the list
    // during the loop.
    auto objs = hideGameobjs;
    for (auto& o : objs)
        if (o) o->SetActive(true);
}

void JQV__Component_Hide::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    // Not subject to the delay: the event's object goes off now, and only the list waits.
    if (withParam && obj) obj->SetActive(false);
    // The fallback is stored in the field, so later firings find a list that is no longer empty.
    if (hideGameobjs.empty()) hideGameobjs.emplace_back(sceneObject());
    // The activity test comes after the withParam step, which may just have switched off this
    // component's own object; in that case no delayed hide is started.
    if (delay <= 0)
        HideAll();
    else if (sceneObject()->activeInHierarchy())
        StartRoutine(Later());
}

void JQV__Component_Hide::HideAll() {
    auto objs = hideGameobjs;
    for (auto& o : objs)
        if (o) o->SetActive(false);
}

Engine::Routine JQV__Component_Hide::Later() {
    co_await Engine::Wait::Seconds(delay);
    HideAll();
}

void JQV__Component_ShowCanvasGroup::ActiveStuff(Engine::SceneObject*) {
    if (delay <= 0)
        ShowAll();
    else
        StartRoutine(Later());
}

void JQV__Component_ShowCanvasGroup::ShowAll() {
    auto groups = gameobjs;
    for (auto& ref : groups) {
        Engine::CanvasGroup* g = ref.Get();
        if (!g) continue;
        // Has to be read before the fade below changes the alpha. A group already at 0.4 or 1 is
        // not reported again, only one that starts fully hidden.
        if (g->sceneObject()->name().find("MenuStory") != std::string::npos && g->alpha() == 0.0f)
            StoryAnalytics::TrackCommonEvent("storyshow");
        // Input is enabled at the start of the fade, not at its end.
        g->SetInteractable(true);
        // With blockRaycast off the group's present setting is left alone; it is not set to false.
        if (blockRaycast) g->SetBlocksRaycasts(true);
        Engine::Tweens::Fade(g, 1.0f, duration);
    }
}

Engine::Routine JQV__Component_ShowCanvasGroup::Later() {
    co_await Engine::Wait::Seconds(delay);
    ShowAll();
}

void JQV__Component_HideCanvasGroup::ActiveStuff(Engine::SceneObject*) {
    // If the object has no group of its own the list stays empty, nothing is hidden, and the next
    // firing looks again.
    if (gameobjs.empty())
        if (auto* own = sceneObject()->Get<Engine::CanvasGroup>()) gameobjs.emplace_back(own);
    if (delay <= 0)
        HideAll();
    else
        StartRoutine(Later());
}

void JQV__Component_HideCanvasGroup::HideAll() {
    auto groups = gameobjs;
    for (auto& ref : groups) {
        Engine::CanvasGroup* g = ref.Get();
        if (!g) continue;
        // A fade to 1 that is still running would otherwise work against the new fade to 0 on the
        // same alpha.
        Engine::Tweens::KillTarget(g);
        // Switched off before the fade, so the group does not react while it is still partly
        // visible.
        g->SetInteractable(false);
        if (blockRaycast) g->SetBlocksRaycasts(false);
        Engine::Tweens::Fade(g, 0.0f, duration);
    }
}

Engine::Routine JQV__Component_HideCanvasGroup::Later() {
    co_await Engine::Wait::Seconds(delay);
    HideAll();
}

// ---------------------------------------------------------------------------------------------
// Images, fades and sprites.

void JQV__Component_HideImage::Describe(Engine::TypeBuilder<JQV__Component_HideImage>& t) {
    t.Base<JQV__Componnet>()
        .Field("delay", &JQV__Component_HideImage::delay)
        .Field("duration", &JQV__Component_HideImage::duration)
        .Field("hideGameobjs", &JQV__Component_HideImage::hideGameobjs);
}
void JQV__Component_ShowImage::Describe(Engine::TypeBuilder<JQV__Component_ShowImage>& t) {
    t.Base<JQV__Componnet>()
        .Field("fade", &JQV__Component_ShowImage::fade)
        .Field("delay", &JQV__Component_ShowImage::delay)
        .Field("hideGameobjs", &JQV__Component_ShowImage::hideGameobjs);
}
void JQV__Component_ShowImageThenHide::Describe(Engine::TypeBuilder<JQV__Component_ShowImageThenHide>& t) {
    t.Base<JQV__Componnet>()
        .Field("hideTime", &JQV__Component_ShowImageThenHide::hideTime)
        .Field("hideGameobjs", &JQV__Component_ShowImageThenHide::hideGameobjs);
}
void JQV__Component_ImgFade::Describe(Engine::TypeBuilder<JQV__Component_ImgFade>& t) {
    t.Base<JQV__Componnet>()
        .Field("imgs", &JQV__Component_ImgFade::imgs)
        .Field("duration", &JQV__Component_ImgFade::duration);
}
void JQV__Component_FadePage::Describe(Engine::TypeBuilder<JQV__Component_FadePage>& t) {
    // Builds on the ImgFade description instead of the common base, which brings in `imgs` and
    // `duration` without listing them here.
    t.Base<JQV__Component_ImgFade>()
        .Field("withPos", &JQV__Component_FadePage::withPos)
        .Field("hidePage", &JQV__Component_FadePage::hidePage)
        .Field("showPage", &JQV__Component_FadePage::showPage);
}
void JQV__Component_ImgFadeOnly::Describe(Engine::TypeBuilder<JQV__Component_ImgFadeOnly>& t) {
    t.Base<JQV__Componnet>()
        .Field("imgs", &JQV__Component_ImgFadeOnly::imgs)
        .Field("duration", &JQV__Component_ImgFadeOnly::duration)
        .Field("delay", &JQV__Component_ImgFadeOnly::delay)
        .Field("fade", &JQV__Component_ImgFadeOnly::fade);
}
void JQV__Component_DelayShow::Describe(Engine::TypeBuilder<JQV__Component_DelayShow>& t) {
    t.Base<JQV__Componnet>()
        .Field("showGameobjs", &JQV__Component_DelayShow::showGameobjs)
        .Field("delay", &JQV__Component_DelayShow::delay);
}
void JQV__Component_FadeCanvas::Describe(Engine::TypeBuilder<JQV__Component_FadeCanvas>& t) {
    t.Base<JQV__Componnet>()
        .Field("canvas", &JQV__Component_FadeCanvas::canvas)
        .Field("duration", &JQV__Component_FadeCanvas::duration)
        .Field("delay", &JQV__Component_FadeCanvas::delay)
        .Field("hideCanvas", &JQV__Component_FadeCanvas::hideCanvas)
        .Field("fadeAnim", &JQV__Component_FadeCanvas::fadeAnim)
        .Enum<FadeAnimation>({{"FadeIn", FadeAnimation::FadeIn}, {"FadeOut", FadeAnimation::FadeOut}})
        .Field("startJQV_Arr", &JQV__Component_FadeCanvas::startJQV_Arr);
}
void JQV__Component_IndexWithSprite::Describe(Engine::TypeBuilder<JQV__Component_IndexWithSprite>& t) {
    t.Base<JQV__Componnet>()
        .Field("sprites", &JQV__Component_IndexWithSprite::sprites)
        .Field("delay", &JQV__Component_IndexWithSprite::delay);
}
void JQV__Component_Sprite_Fade::Describe(Engine::TypeBuilder<JQV__Component_Sprite_Fade>& t) {
    t.Base<JQV__Componnet>()
        .Field("fadeMode", &JQV__Component_Sprite_Fade::fadeMode)
        .Field("targetSprite", &JQV__Component_Sprite_Fade::targetSprite)
        .Field("duration", &JQV__Component_Sprite_Fade::duration)
        .Field("delay", &JQV__Component_Sprite_Fade::delay)
        .Field("isDeactive", &JQV__Component_Sprite_Fade::isDeactive);
}

namespace {

// Changes only the alpha, at once; red, green and blue are kept.
void SetAlpha(Engine::Graphic* g, float a) {
    Engine::Color c = g->color();
    c.a = a;
    g->SetColor(c);
}

// The own-object fallback of an image list: filled once, at the first firing, and kept.
void FillWithOwnImage(std::vector<Engine::Ref<Engine::Image>>& list, const Engine::SceneObject* own) {
    // Only a list without entries gets the fallback. One whose entries are all empty references
    // counts as filled, and EachImage() then skips them.
    if (!list.empty()) return;
    if (auto* img = own->Get<Engine::Image>()) list.emplace_back(img);
}

// Calls fn for the images that still exist, from a copy of the list, so fn may cause changes to
// the original. fn is used only during the call, which is why callers can capture by reference.
template <class F>
void EachImage(const std::vector<Engine::Ref<Engine::Image>>& list, F fn) {
    auto copy = list;
    for (auto& ref : copy)
        if (Engine::Image* img = ref.Get()) fn(*img);
}

// Copied for the same reason: a started step can run code that alters the caller's list.
void StartSteps(const std::vector<Engine::Ref<JQV_Base>>& steps) {
    auto copy = steps;
    for (auto& s : copy)
        if (JQV_Base* step = s.Get()) step->JQV_Start();
}

}  // namespace

void JQV__Component_HideImage::ActiveStuff(Engine::SceneObject*) {
    if (delay <= 0)
        HideAll();
    else
        StartRoutine(Later());
}

void JQV__Component_HideImage::HideAll() {
    // There is no own-image fallback here, so an empty list does nothing. The images end at alpha
    // 0 but stay enabled.
    EachImage(hideGameobjs, [&](Engine::Image& img) { Engine::Tweens::Fade(&img, 0.0f, duration); });
}

Engine::Routine JQV__Component_HideImage::Later() {
    co_await Engine::Wait::Seconds(delay);
    HideAll();
}

void JQV__Component_ShowImage::ActiveStuff(Engine::SceneObject*) {
    // Done before the delay is looked at, so the immediate and the delayed way see the same list.
    FillWithOwnImage(hideGameobjs, sceneObject());
    if (delay <= 0)
        ShowAll();
    else
        StartRoutine(Later());
}

void JQV__Component_ShowImage::ShowAll() {
    EachImage(hideGameobjs, [&](Engine::Image& img) {
        img.SetEnabled(true);
        if (fade <= 0) {
            SetAlpha(&img, 1);
        } else {
            // Forces the start to transparent, so an image that is already visible also fades in
            // from nothing. `fade` is a time here: 0.5 means from 0 to 1 in half a second.
            SetAlpha(&img, 0);
            Engine::Tweens::Fade(&img, 1.0f, fade);
        }
    });
}

Engine::Routine JQV__Component_ShowImage::Later() {
    co_await Engine::Wait::Seconds(delay);
    ShowAll();
}

void JQV__Component_ShowImageThenHide::ActiveStuff(Engine::SceneObject*) {
    // Firing again restarts the wait. With hideTime 0.3 and firings at 0 s and 0.2 s the images go
    // off at 0.5 s; without the stop, the first routine would switch them off at 0.3 s.
    StopAllRoutines();
    StartRoutine(Blink());
}

Engine::Routine JQV__Component_ShowImageThenHide::Blink() {
    EachImage(hideGameobjs, [](Engine::Image& img) {
        img.SetEnabled(true);
        SetAlpha(&img, 1);
    });
    co_await Engine::Wait::Seconds(hideTime);
    // The list is walked afresh after the wait, so images destroyed in between are passed over.
    EachImage(hideGameobjs, [](Engine::Image& img) {
        img.SetEnabled(false);
        SetAlpha(&img, 0);
    });
}

void JQV__Component_ImgFade::ActiveStuff(Engine::SceneObject*) {
    // ActiveStuff() is a plain call that would run on a disabled component too, so the check is
    // made here.
    if (!enabled()) return;
    FillWithOwnImage(imgs, sceneObject());
    StartRoutine(Fade());
}

// Fades the images in, makes the change behind them, and fades them out. With duration 1 they
// reach alpha 1 at 0.5 s, the step and CenterCall() run there, and the images are gone at 1 s.
Engine::Routine JQV__Component_ImgFade::Fade() {
    const float half = duration / 2;
    EachImage(imgs, [&](Engine::Image& img) { Engine::Tweens::Fade(&img, 1.0f, half); });
    // The wait equals the fade time, so the middle is reached when the images should be fully
    // shown. The second fade is not waited for.
    co_await Engine::Wait::Seconds(half);
    if (JQV_Base* step = ownStep()) step->OnCall(sceneObject());
    CenterCall();
    EachImage(imgs, [&](Engine::Image& img) { Engine::Tweens::Fade(&img, 0.0f, half); });
}

// Swaps the pages in one go, without fades, because ImgFade's images cover the change. Either page
// may be left empty. If both name the same group it ends up shown, since the show part runs last.
void JQV__Component_FadePage::CenterCall() {
    if (Engine::CanvasGroup* hide = hidePage.Get()) {
        hide->SetAlpha(0);
        hide->SetBlocksRaycasts(false);
        if (withPos) {
            // Only x is replaced. A page at (0, 50, 0) is parked at (2000, 50, 0) and comes back
            // to (0, 50, 0) when it is next shown.
            Engine::Vector3 p = hide->transform()->localPosition();
            hide->transform()->SetLocalPosition({2000, p.y, p.z});
        }
    }
    if (Engine::CanvasGroup* show = showPage.Get()) {
        show->SetAlpha(1);
        show->SetBlocksRaycasts(true);
        if (withPos) {
            Engine::Vector3 p = show->transform()->localPosition();
            show->transform()->SetLocalPosition({0, p.y, p.z});
        }
    }
    // ImgFade's routine has already called the step just before this method, with the old page
    // still up; this call comes after the swap. A step's OnCall therefore runs twice per fade.
    if (JQV_Base* step = ownStep()) step->OnCall(sceneObject());
}

void JQV__Component_ImgFadeOnly::ActiveStuff(Engine::SceneObject*) {
    if (!enabled()) return;
    FillWithOwnImage(imgs, sceneObject());
    StartRoutine(Fade());
}

Engine::Routine JQV__Component_ImgFadeOnly::Fade() {
    co_await Engine::Wait::Seconds(delay);
    // `fade` is the target alpha and `duration` the time, unlike in JQV__Component_ShowImage,
    // where `fade` is the time.
    EachImage(imgs, [&](Engine::Image& img) { Engine::Tweens::Fade(&img, fade, duration); });
}

void JQV__Component_DelayShow::ActiveStuff(Engine::SceneObject*) {
    // A tween, not a routine: it keeps time while this object is inactive.
    auto objs = showGameobjs;
    // Serves purely as a timer: the running value is ignored. The callback owns its copy of the
    // list and does not touch the component, so later changes to showGameobjs have no effect on
    // it.
    Engine::Tween::Float(0, 1, delay, [](float) {})->OnComplete([objs] {
        for (auto& o : objs)
            if (o) o->SetActive(true);
    });
}

void JQV__Component_FadeCanvas::ActiveStuff(Engine::SceneObject*) {
    Engine::CanvasGroup* group = canvas.Get();
    if (!group) return;
    // Earlier tweens go first, or they would overwrite the starting alpha set below.
    Engine::Tweens::KillTarget(group);
    group->sceneObject()->SetActive(true);
    const bool in = fadeAnim == FadeAnimation::FadeIn;
    // Set before the delay starts: a FadeIn group stays invisible while waiting, and a FadeOut
    // group is fully visible.
    group->SetAlpha(in ? 0.0f : 1.0f);
    auto steps = startJQV_Arr;
    const bool hide = !in && hideCanvas;
    // The callback runs much later than this method, so it holds a reference it can test instead
    // of the raw pointer.
    Engine::Ref<Engine::CanvasGroup> ref(group);
    Engine::Sequence* seq = Engine::Sequence::Create();
    // The parts run one after another: with delay 1 and duration 0.5 the callback comes at 1.5 s.
    seq->AppendInterval(delay)
        ->Append(Engine::Tweens::Fade(group, in ? 1.0f : 0.0f, duration))
        ->AppendCallback([steps, hide, ref] {
            // The steps start before the group is switched off, and `ref` is tested after them
            // because a step may have destroyed the group.
            StartSteps(steps);
            if (hide && ref) ref->sceneObject()->SetActive(false);
        });
}

void JQV__Component_IndexWithSprite::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!obj) return;
    JQV_Base* step = obj->Get<JQV_Base>();
    if (!step) return;
    // The pointer form of any_cast gives null when `var` is empty or holds another type, where the
    // value form would throw. The type must be exactly int; a float or a long does not match.
    const int* n = std::any_cast<int>(&step->var);
    if (!n) return;
    Fun::Log(Engine::Log::Cat("Index: ", *n));
    // Must come before size() - 1 below, which would wrap round to a huge number for an empty
    // list.
    if (sprites.empty()) return;
    auto* img = sceneObject()->Get<Engine::Image>();
    if (!img) return;
    const size_t last = sprites.size() - 1;
    // The sign is tested before the cast, since -1 as size_t is huge and would pick the last
    // sprite. With 3 sprites, -1 gives 0, 1 gives 1 and 7 gives 2.
    const size_t i = *n < 0 ? 0 : std::min(static_cast<size_t>(*n), last);
    img->SetSprite(sprites[i]);
}

void JQV__Component_Sprite_Fade::ActiveStuff(Engine::SceneObject*) {
    Engine::SpriteRenderer* sr = targetSprite.Get();
    if (!sr) return;
    Engine::Sequence* s = Engine::Sequence::Create();
    // No starting alpha is set, unlike in FadeCanvas, and a fade in does not activate the sprite's
    // object.
    s->AppendInterval(delay);
    if (fadeMode == FadeAnimation::FadeIn) {
        s->Append(Engine::Tweens::Fade(sr, 1.0f, duration));
    } else {
        s->Append(Engine::Tweens::Fade(sr, 0.0f, duration));
        // isDeactive, true by default, counts only for a fade out. The callback is appended after
        // the fade, so the object stays active until the sprite has faded.
        if (isDeactive) {
            Engine::Ref<Engine::SpriteRenderer> ref(sr);
            s->AppendCallback([ref] {
                if (ref) ref->sceneObject()->SetActive(false);
            });
        }
    }
    seq = s;
}
