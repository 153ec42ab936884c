#include "game/story/presentation_components.h"

#include <string>

#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "game/story/story_analytics.h"

ENGINE_COMPONENT(JQV__Component_Show, "JQV__Component_Show")
ENGINE_COMPONENT(JQV__Component_Hide, "JQV__Component_Hide")
ENGINE_COMPONENT(JQV__Component_ShowCanvasGroup, "JQV__Component_ShowCanvasGroup")
ENGINE_COMPONENT(JQV__Component_HideCanvasGroup, "JQV__Component_HideCanvasGroup")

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

void JQV__Component_Show::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    auto objs = hideGameobjs;
    for (auto& o : objs)
        if (o) o->SetActive(true);
}

void JQV__Component_Hide::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (withParam && obj) obj->SetActive(false);
    if (hideGameobjs.empty()) hideGameobjs.emplace_back(sceneObject());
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

void JQV__Component_ShowCanvasGroup::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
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
        if (g->sceneObject()->name().find("MenuStory") != std::string::npos && g->alpha() == 0.0f)
            StoryAnalytics::TrackCommonEvent("storyshow");
        g->SetInteractable(true);
        if (blockRaycast) g->SetBlocksRaycasts(true);
        Engine::Tweens::Fade(g, 1.0f, duration);
    }
}

Engine::Routine JQV__Component_ShowCanvasGroup::Later() {
    co_await Engine::Wait::Seconds(delay);
    ShowAll();
}

void JQV__Component_HideCanvasGroup::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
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
        Engine::Tweens::KillTarget(g);
        g->SetInteractable(false);
        if (blockRaycast) g->SetBlocksRaycasts(false);
        Engine::Tweens::Fade(g, 0.0f, duration);
    }
}

Engine::Routine JQV__Component_HideCanvasGroup::Later() {
    co_await Engine::Wait::Seconds(delay);
    HideAll();
}
