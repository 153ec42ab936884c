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

ENGINE_COMPONENT(FlashAnim, "FlashAnim")
ENGINE_COMPONENT(FontAutoSize, "FontAutoSize")
ENGINE_COMPONENT(TouchHide, "TouchHide")

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("InitAutoSize", &FontAutoSize::InitAutoSize);
    Engine::MessageTable::Register("OnPointerClick", &TouchHide::OnPointerClick);
}

void FlashAnim::Describe(Engine::TypeBuilder<FlashAnim>& t) { t.Base<Engine::Behaviour>(); }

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
        .Enum<StartAxisType>({{"Horizontal", StartAxisType::Horizontal}, {"Vertical", StartAxisType::Vertical}})
        .Field("mMinFontSize", &FontAutoSize::mMinFontSize);
}

int FontAutoSize::ShrinkToFit(Engine::Text* label, Engine::Vector2 box, StartAxisType axis, int minSize) {
    if (!label) return 0;
    const int floor = std::max(minSize, 1);
    int size = label->fontSize();
    auto tooBig = [&] {
        return axis == StartAxisType::Horizontal ? label->preferredWidth() > box.x : label->preferredHeight() > box.y;
    };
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
    mBeginFontSize = mText->fontSize();
    if (mAdaptiveSize) ShrinkToFit(mText.Get(), mRectSize, mStartAxis, mMinFontSize);
}

void TouchHide::Describe(Engine::TypeBuilder<TouchHide>& t) { t.Base<Engine::Behaviour>(); }

void TouchHide::OnPointerClick() {
    if (auto* group = sceneObject()->Get<Engine::CanvasGroup>()) {
        group->SetAlpha(0);
        group->SetBlocksRaycasts(false);
        return;
    }
    sceneObject()->SetActive(false);
}
