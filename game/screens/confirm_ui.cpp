/*
 * Plays the confirmation panel's opening and closing as tween sequences. The running_ handle names
 * the latest one, so that a new show or hide kills the one before it. The three handlers are
 * registered by name in the message table, and OnQuit and OnCancel both end in Hide. There
 * isShowing drops at once, while the object stays active until the closing sequence reaches its
 * last callback.
 */
#include "game/screens/confirm_ui.h"

#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

ENGINE_COMPONENT(ConfirmUI, "ConfirmUI")

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("OnShow", &ConfirmUI::OnShow);
    Engine::MessageTable::Register("OnQuit", &ConfirmUI::OnQuit);
    Engine::MessageTable::Register("OnCancel", &ConfirmUI::OnCancel);
}

void ConfirmUI::Describe(Engine::TypeBuilder<ConfirmUI>& t) {
    t.Base<Engine::Behaviour>()
        .Field("duration", &ConfirmUI::duration)
        .Field("panel", &ConfirmUI::panel)
        .Field("background", &ConfirmUI::background);
}

void ConfirmUI::OnShow() {
    if (running_) running_->Kill();  // a closing animation must not hide the panel again
    sceneObject()->SetActive(true);
    isShowing = true;
    if (background) background->SetAlpha(0);
    if (panel) panel->SetLocalScale({0, 0, 0});
    Engine::Sequence* s = Engine::Sequence::Create();
    // Without a background an empty interval takes the fade's place, so the panel still starts to
    // grow after 0.5 s at the default duration.
    if (background)
        s->Append(Engine::Tweens::Fade(background.Get(), 1.0f, duration));
    else
        s->AppendInterval(duration);
    if (panel) s->Append(Engine::Tweens::Scale(panel.Get(), 1.0f, duration)->SetEase(Engine::Ease::OutBack));
    running_ = s;
}

void ConfirmUI::Hide() {
    if (running_) running_->Kill();
    isShowing = false;
    Engine::Sequence* s = Engine::Sequence::Create();
    if (panel)
        s->Append(Engine::Tweens::Scale(panel.Get(), 0.0f, duration));
    else
        s->AppendInterval(duration);
    if (background) s->Join(Engine::Tweens::Fade(background.Get(), 0.0f, duration));
    // The callback holds a Ref and tests it, since the object may be gone before the sequence
    // ends.
    s->AppendCallback([self = Engine::Ref<ConfirmUI>(this)] {
        if (!self) return;
        self->running_ = nullptr;
        self->sceneObject()->SetActive(false);
    });
    running_ = s;
}

void ConfirmUI::OnQuit() {
    Hide();
}
void ConfirmUI::OnCancel() {
    Hide();
}
