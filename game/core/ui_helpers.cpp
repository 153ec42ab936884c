/*
 * Gives screens small behaviours for flashing, text fitting, hiding, scaling, passing on presses,
 * stencil drawing and a one-time animation switch. The Describe methods tell the engine each
 * component's base and template fields, and the load hook exposes two methods as named messages.
 * Other work mostly starts from engine callbacks such as Start, Awake, Update and the pointer
 * handlers. The components share no state with one another; CatDex takes its signal from a stored
 * preference.
 */
#include "game/core/ui_helpers.h"

#include <algorithm>

#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/core/time.h"
#include "engine/io/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/event_system.h"

ENGINE_COMPONENT(FlashAnim, "FlashAnim")
ENGINE_COMPONENT(FontAutoSize, "FontAutoSize")
ENGINE_COMPONENT(TouchHide, "TouchHide")
ENGINE_COMPONENT(AspectScale, "AspectScale")
ENGINE_COMPONENT(UI_Raycast_throw, "UI_Raycast_throw")
ENGINE_COMPONENT(SearchLight, "SearchLight")
ENGINE_COMPONENT(CatDex, "CatDex")

ENGINE_ON_LOAD {
    // These strings are the keys that operations bound in templates are looked up by, so they must
    // stay as they are even if a method is renamed.
    Engine::MessageTable::Register("InitAutoSize", &FontAutoSize::InitAutoSize);
    Engine::MessageTable::Register("OnPointerClick", &TouchHide::OnPointerClick);
}

void FlashAnim::Describe(Engine::TypeBuilder<FlashAnim>& t) {
    t.Base<Engine::Behaviour>();
}

void FlashAnim::Start() {
    auto* image = sceneObject()->Get<Engine::Graphic>();
    if (!image) {
        Engine::Log::Warning("FlashAnim", Engine::Log::Cat(objectName(), " has no image to flash"));
        return;
    }
    Engine::Tweens::Fade(image, 0.0f, 1.0f)->SetLoops(-1, Engine::LoopType::Yoyo);
}

void FontAutoSize::Describe(Engine::TypeBuilder<FontAutoSize>& t) {
    t.Base<Engine::Behaviour>()
        .Field("mAdaptiveSize", &FontAutoSize::mAdaptiveSize)
        .Field("mStartAxis", &FontAutoSize::mStartAxis)
        .Enum<StartAxisType>(
            {{"Horizontal", StartAxisType::Horizontal}, {"Vertical", StartAxisType::Vertical}})
        .Field("mMinFontSize", &FontAutoSize::mMinFontSize);
}

int FontAutoSize::ShrinkToFit(Engine::Text* label, Engine::Vector2 box, StartAxisType axis, int minSize) {
    if (!label) return 0;
    // A minSize of 0 or less becomes 1, so the loop below has a positive size to stop at.
    const int floor = std::max(minSize, 1);
    int size = label->fontSize();
    auto tooBig = [&] {
        return axis == StartAxisType::Horizontal ? label->preferredWidth() > box.x
                                                 : label->preferredHeight() > box.y;
    };
    // The text is measured again after each step, since its preferred size follows the font size.
    // From 40 with a floor of 12 this takes at most 28 steps; a label already at or below the
    // floor is left alone, however far it overflows.
    while (size > floor && tooBig()) {
        --size;
        label->SetFontSize(size);
    }
    return label->fontSize();
}

int FontAutoSize::ShrinkToFit(Engine::Text* label, StartAxisType axis, int minSize) {
    if (!label) return 0;
    auto* rt = label->rectTransform();
    return ShrinkToFit(label, rt ? rt->size() : Engine::Vector2{}, axis, minSize);
}

void FontAutoSize::InitAutoSize() {
    mText = sceneObject()->Get<Engine::Text>();
    if (!mText) {
        Engine::Log::Warning("FontAutoSize", Engine::Log::Cat(objectName(), " has no label"));
        return;
    }
    auto* rt = mText->rectTransform();
    mRectSize = rt ? rt->size() : Engine::Vector2{};
    // Recorded before any shrinking, so it keeps the size the label had on entry.
    mBeginFontSize = mText->fontSize();
    if (mAdaptiveSize) ShrinkToFit(mText.Get(), mRectSize, mStartAxis, mMinFontSize);
}

void TouchHide::Describe(Engine::TypeBuilder<TouchHide>& t) {
    t.Base<Engine::Behaviour>();
}

void TouchHide::OnPointerClick() {
    if (auto* group = sceneObject()->Get<Engine::CanvasGroup>()) {
        // Both calls are needed: alpha 0 alone would leave an unseen layer still catching touches.
        group->SetAlpha(0);
        group->SetBlocksRaycasts(false);
        return;
    }
    sceneObject()->SetActive(false);
}

// ---- AspectScale ---------------------------------------------------------------------------------

void AspectScale::Describe(Engine::TypeBuilder<AspectScale>& t) {
    t.Base<Engine::Behaviour>()
        .Field("k", &AspectScale::k)
        .Field("defaltAspect", &AspectScale::defaltAspect)
        .Field("curAspect", &AspectScale::curAspect);
}

void AspectScale::Awake() {
    // Replaces whatever the field held, so the scale is worked out from 2100 / 1080; k keeps its
    // field value.
    defaltAspect = kDefaultAspect;
    CheckAspect();
}

void AspectScale::CheckAspect() {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) {
        Engine::Log::Warning("AspectScale", Engine::Log::Cat(objectName(), ": no main camera to measure"));
        return;
    }
    curAspect = camera->aspect();
    // Guards the division below; the object then keeps the scale it had.
    if (curAspect <= 0) return;
    // With the default k, a 16:9 camera gives 1.944 / 1.778 * 0.2645, about 0.289; a narrower view
    // gives a larger scale.
    const float s = defaltAspect / curAspect * k;
    transform()->SetLocalScale({s, s, s});
}

// ---- UI_Raycast_throw ----------------------------------------------------------------------------

void UI_Raycast_throw::Describe(Engine::TypeBuilder<UI_Raycast_throw>& t) {
    t.Base<Engine::Behaviour>();
}

template <class Handler, class Send>
void UI_Raycast_throw::PassOn(Engine::PointerEventData& e, Send send) {
    // The object under the pointer is the one to look beneath; the dragged object stands in when
    // the event names none.
    Engine::SceneObject* current = e.pointerCurrentRaycastObject();
    if (!current) current = e.pointerDrag.Get();
    std::vector<Engine::RaycastResult> hits;
    Engine::EventSystem::current().RaycastAll(e, hits);
    for (const Engine::RaycastResult& hit : hits) {
        Engine::SceneObject* object = hit.gameObject.Get();
        if (!object || object == current) continue;
        Engine::SceneObject* handler = Engine::ExecuteEvents::GetEventHandler<Handler>(object);
        // The layer never hands an event back to itself (that would loop).
        if (handler == current || handler == sceneObject()) continue;
        // At most one handler receives the event, since the loop ends at the first hit that passes
        // both skips.
        if (handler) send(handler);
        return;
    }
}

void UI_Raycast_throw::OnPointerDown(Engine::PointerEventData& e) {
    PassOn<Engine::IPointerDownHandler>(
        e, [&e](Engine::SceneObject* o) { Engine::ExecuteEvents::PointerDown(o, e); });
}

// Casts afresh and remembers nothing from the press, so a release may go to a different object
// than the press did.
void UI_Raycast_throw::OnPointerUp(Engine::PointerEventData& e) {
    PassOn<Engine::IPointerUpHandler>(
        e, [&e](Engine::SceneObject* o) { Engine::ExecuteEvents::PointerUp(o, e); });
}

// ---- SearchLight ---------------------------------------------------------------------------------

void SearchLight::Describe(Engine::TypeBuilder<SearchLight>& t) {
    t.Base<Engine::Image>();
}

std::shared_ptr<Engine::Material> SearchLight::materialForRendering() {
    std::shared_ptr<Engine::Material> base = baseMaterial();
    if (!base) return nullptr;
    // The change goes into a copy because setting it on the base material would affect whatever
    // else draws with it. Each call makes a new copy.
    auto copy = std::make_shared<Engine::Material>(*base);
    copy->SetInt("_StencilComp", kStencilNotEqual);
    return copy;
}

// ---- CatDex --------------------------------------------------------------------------------------

void CatDex::Describe(Engine::TypeBuilder<CatDex>& t) {
    t.Base<Engine::Behaviour>().Field("catDexAnim", &CatDex::catDexAnim).Field("icon", &CatDex::icon);
}

void CatDex::Update() {
    // Passes on frames 0, 41, 82 and so on, so a flag set during frame 42 is acted on at frame 82.
    if (Engine::Time::frameCount() % kEveryFrames != 0) return;
    if (Engine::Prefs::GetInt(kKey, 0) == 0) return;
    if (catDexAnim) catDexAnim->sceneObject()->SetActive(true);
    if (icon) icon->SetActive(false);
    // Clearing the flag makes the switch happen once per setting; later checks return early until
    // something stores a nonzero value again. It is cleared even when neither reference is set.
    Engine::Prefs::SetInt(kKey, 0);
}
